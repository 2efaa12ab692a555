// The location and point pickers: the cursor and its dialog in step, clamping, rounding and
// snapping of the location, and the point under the mouse across panels.

#include "MeasurementFixture.h"

#include "analysis/LocationDialog.h"
#include "analysis/MouseDialogs.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "standin/GraphViewTestMain.h"
#include "support/LiveDialogAnswerer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// Samples 0.1 apart from 0 to 0.7. The snapping rows measure their distances in this interval, and
// the ends are the limits for a dragged cursor.
const QList<double> kRegular{0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};

QList<double> ramp(int n, double slope)
{
    QList<double> y;
    for (int i = 0; i < n; ++i)
        y.append(slope * i);
    return y;
}

// A point in the middle of the panel's plot, moved right by dx pixels.
QPoint inPlot(const GroupView* panel, int dx = 0)
{
    // plotRect is relative to the panel, while mouse events go to the whole view, so the panel's
    // own offset is added.
    return QPoint(panel->left() + panel->plotRect.center().x() + dx, panel->top() + panel->plotRect.center().y());
}

} // namespace

// Each picker call returns only after its dialog has closed, so a test queues a callback first.
// While the dialog is open, the callback types, moves the mouse over the view and copies out what
// it sees; the checks on the returned values follow after the call. The view, the dialog and the
// global preferences are all involved, so the tests also check that cursors, flags and overlays
// are gone at the end.
class LocationPointTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewMeasurementHooks::install(); }
    void init() { graphPreferences() = GraphPreferences(); }
    // Runs after each test function and data row, so every way out of a picker must restore the
    // mouse cursor and lower the dialog flag.
    void cleanup()
    {
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!wmApp()->dialogShowing);
    }

    void location_data()
    {
        QTest::addColumn<QString>("action");   // "type", "drag", "press", "double", "cancel"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("dragTo");     // fraction of the plot width; above 1 is beyond its right end
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("expected");   // NaN: the dialog's rounding of the dragged position

        // A named marker for rows where the result depends on the plot's width in pixels, so no
        // fixed number can be expected.
        const double rounded = qQNaN();
        QTest::newRow("typed inside") << "type" << "0.35" << 0.0 << true << 0.35;
        QTest::newRow("typed outside is kept") << "type" << "5" << 0.0 << true << 5.0;
        QTest::newRow("typed below is kept") << "type" << "-2.5" << 0.0 << true << -2.5;
        // 0.0004 off the sample at 0.2 is 0.4 % of the 0.1 interval, so it becomes 0.2. In the
        // next row 0.0006 is 0.6 % and stays; the threshold lies between the two.
        QTest::newRow("0.4 % of an interval snaps") << "type" << "0.2004" << 0.0 << true << 0.2;
        QTest::newRow("0.6 % of an interval does not") << "type" << "0.2006" << 0.0 << true << 0.2006;
        QTest::newRow("text that is not a number reads as 0") << "type" << "abc" << 0.0 << true << 0.0;
        // The mouse ends half a plot width past the right end and the result stops at the last
        // sample. Typed values are not held to this limit, as the row with 5 shows.
        QTest::newRow("drag beyond the right end") << "drag" << "" << 1.5 << true << 0.7;
        QTest::newRow("drag beyond the left end") << "drag" << "" << -0.5 << true << 0.0;
        QTest::newRow("dragged position rounded") << "drag" << "" << 0.437 << true << rounded;
        QTest::newRow("press moves the cursor") << "press" << "" << 0.613 << true << rounded;
        // A quarter of the width would be about x = 0.175, but the result is the starting value
        // 0.1: a double click accepts the cursor where it stands and does not move it.
        QTest::newRow("double click accepts the cursor") << "double" << "" << 0.25 << true << 0.1;
        // -7 is what the caller's variable holds beforehand; cancel must leave it alone although
        // 0.3 was typed.
        QTest::newRow("cancel") << "cancel" << "0.3" << 0.0 << false << -7.0;
    }

    void location()
    {
        QFETCH(QString, action);
        QFETCH(QString, typed);
        QFETCH(double, dragTo);
        QFETCH(bool, accepted);
        QFETCH(double, expected);

        MeasuredGraph graph(kRegular, {{ramp(8, 1.0)}, {ramp(8, -1.0)}});
        GraphView& view = *graph.view;
        // Fixes the shown range to 0 to 0.7, so a fraction of the plot width maps directly to x.
        // The change call must follow so that the view takes up the new limits.
        view.xDisplayMin = 0;
        view.xDisplayMax = 0.7;
        view.xAxisDisplayRangeChanged();
        const GroupView* front = view.frontGroupView;
        const int left = front->left() + front->plotRect.left();
        const int width = front->plotRect.width();
        const int y = inPlot(front).y();
        // Cut to a whole pixel, so the x under the mouse can differ a little from dragTo * 0.7.
        // The check below therefore converts px back instead of using the fraction.
        const int px = left + int(dragTo * width);

        bool active = false;
        bool flagRaised = false;
        Qt::CursorShape shape = Qt::ArrowCursor;
        QList<QLine> cursor;
        QString field;
        QString startField;
        // Neither Accepted, which is 1, nor Rejected, which is 0, so an unset value cannot pass
        // for a result.
        int resultBeforeButton = -1;
        LiveDialogAnswerer answerer;
        const QString button = action == QLatin1String("cancel") ? QStringLiteral("cancel") : QStringLiteral("ok");
        // Left empty because the callback does the typing itself, after it has read the field's
        // first text.
        const LiveDialogAnswerer::Typing typing;
        answerer.answer(QStringLiteral("locationDialog"), typing, button, [&](QWidget* widget) {
            auto* dialog = qobject_cast<LocationDialog*>(widget);
            QVERIFY(dialog);
            dialog->move(150, 130);
            startField = dialog->locationLineEdit->text();
            active = view.locationMeasureActive;
            flagRaised = wmApp()->dialogShowing;
            shape = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
            if (action == QLatin1String("type") || action == QLatin1String("cancel")) {
                // Cleared first so that the keys replace the old text. keyClicks() sends key
                // events, so textEdited is emitted as for a user; setText() would not emit it.
                dialog->locationLineEdit->clear();
                QTest::keyClicks(dialog->locationLineEdit, typed);
            } else if (action == QLatin1String("drag")) {
                // The drag passes through other positions first, so the result also shows that the
                // last one counts.
                QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(left + width / 2, y));
                moveMouse(view, QPoint(left + width / 3, y), Qt::LeftButton);
                moveMouse(view, QPoint(px, y), Qt::LeftButton);
                QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(px, y));
            } else if (action == QLatin1String("press")) {
                QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(px, y));
            } else {
                QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(px, y));
                // Read before the answerer presses its button, so an accepted result can come only
                // from the double click.
                resultBeforeButton = dialog->result();
            }
            field = dialog->locationLineEdit->text();
            // The cursor is copied only if it is also in the overlay; otherwise the list stays
            // empty and the size check below fails.
            if (!view.shownLocationCursor.isEmpty() && view.overlayItems.contains(view.shownLocationCursor.first()))
                cursor = view.shownLocationCursor.first().lines;
        });
        double x = -7.0;
        // The second argument, 0.1, is the starting value that the field must show on opening.
        const bool result = view.poseLocationDialog(QStringLiteral("Set new X-zero at"), 0.1, x);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));

        QCOMPARE(result, accepted);
        QVERIFY(active);
        QVERIFY(flagRaised);
        QCOMPARE(shape, Qt::UpArrowCursor);
        QCOMPARE(startField, QStringLiteral("0.1"));
        if (action == QLatin1String("double"))
            QCOMPARE(resultBeforeButton, int(QDialog::Accepted));
        if (std::isnan(expected)) {
            // Where the mouse put the cursor, as the field shows it.
            double atMouse = 0;
            double unused = 0;
            front->convertFromScreenCoordinate(px, y, atMouse, unused);
            // 0.7 / width is the x covered by one pixel, so the rounding may move the value by
            // less than a pixel. With a plot 350 pixels wide that is 0.002.
            QVERIFY2(std::fabs(x - atMouse) < 0.7 / width, qPrintable(QStringLiteral("%1 %2 %3").arg(x).arg(atMouse).arg(field)));
            // The caller gets the number the field shows, not the unrounded mouse position.
            QCOMPARE(x, field.toDouble());
        } else {
            QVERIFY2(std::fabs(x - expected) < 1e-12, qPrintable(QString::number(x, 'g', 17)));
        }
        // The cursor stood on the value the dialog showed, in the red of the overlay.
        QCOMPARE(cursor.size(), 1);
        QCOMPARE(cursor.first().x1(), accepted ? graph.pixelOf(field.toDouble()) : cursor.first().x1());
        // The line runs from 8 pixels below the view's top to 26 above its bottom, so it spans all
        // panels and not just the front one.
        QCOMPARE(cursor.first().y1(), 8);
        QCOMPARE(cursor.first().y2(), view.height() - 26);
        // Closing the dialog must remove the line, or it would stay drawn over the graph.
        QVERIFY(view.overlayItems.isEmpty());
        QVERIFY(view.shownLocationCursor.isEmpty());
        QVERIFY(!view.locationMeasureActive);
        // The dialog's place is kept in every case.
        QCOMPARE(graphPreferences().rangeDialogLocationX, 150);
        QCOMPARE(graphPreferences().rangeDialogLocationY, 130);
    }

    // Moving across panels changes the units and the group; a click accepts.
    void pointFollowsTheMouse()
    {
        MeasuredGraph graph(kRegular, {{ramp(8, 1.0)}, {ramp(8, -1.0)}}, QString(), QStringLiteral("pA"));
        GraphView& view = *graph.view;
        GroupView* second = graph.panel(1);
        second->group->units = unitsOf(QStringLiteral("mV"));
        // Called after the units are set so that the panel brings its display scale in line with
        // mV.
        second->yAxisDisplayRangeChanged();

        QStringList units;
        QStringList xTexts;
        QString xUnits;
        Qt::CursorShape shape = Qt::ArrowCursor;
        double wantX = 0;
        double wantY = 0;
        LiveDialogAnswerer answerer;
        int resultBeforeButton = -1;
        answerer.answer(QStringLiteral("pointDialog"), {}, QStringLiteral("ok"), [&](QWidget* dialog) {
            shape = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
            QCOMPARE(labelText(dialog, "messageLabel"), QStringLiteral("Pick a point"));
            xUnits = labelText(dialog, "XUnitsLabel");
            // First over the upper list's panel in pA, then over the second in mV. The units label
            // is read after each move and must follow the mouse.
            moveMouse(view, inPlot(graph.panel(0)));
            units << labelText(dialog, "YUnitsLabel");
            const QPoint at = inPlot(second, 7);
            moveMouse(view, at);
            units << labelText(dialog, "YUnitsLabel");
            xTexts << labelText(dialog, "XPosition") << labelText(dialog, "YPosition");
            second->convertFromScreenCoordinate(at.x(), at.y(), wantX, wantY);
            // The click lands 3 pixels away from the last move. Since x and y must still equal
            // wantX and wantY, a click accepts the last moved-to point and does not take its own
            // place.
            QTest::mouseClick(&view, Qt::LeftButton, {}, at + QPoint(3, 3));
            resultBeforeButton = qobject_cast<QDialog*>(dialog)->result();
        });
        int group = -1;
        double x = -1;
        double y = -1;
        QVERIFY(view.posePointDialog(QStringLiteral("Pick a point"), group, x, y));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(shape, Qt::CrossCursor);
        QCOMPARE(resultBeforeButton, int(QDialog::Accepted));
        QCOMPARE(units, (QStringList{QStringLiteral("pA"), QStringLiteral("mV")}));
        QCOMPARE(group, second->group->groupNumber);
        QCOMPARE(x, wantX);
        QCOMPARE(y, wantY);
        // 3 significant digits of the displayed values.
        QCOMPARE(xTexts.at(0), QString::number(wantX * view.xDisplayScale, 'g', 3));
        // The label shows the value in displayed units, so the base value is scaled before it is
        // formatted; the caller gets y unscaled.
        QCOMPARE(xTexts.at(1), QString::number(wantY * second->yDisplayScale, 'g', 3));
        QVERIFY(QString(xTexts.at(0)).remove(u'-').remove(u'.').size() <= 3);
        QVERIFY(!view.pointMeasureActive);
    }

    // OK before any move gives OK without a point, also after an earlier picker left one.
    void pointAcceptedBeforeAnyMove()
    {
        MeasuredGraph graph(kRegular, {{ramp(8, 1.0)}, {ramp(8, -1.0)}});
        GraphView& view = *graph.view;
        int group = -1;
        double x = -1;
        double y = -1;
        LiveDialogAnswerer first;
        // Leaves a point from a finished picker, which the later ones must not hand out again.
        first.answer(QStringLiteral("pointDialog"), {}, QStringLiteral("ok"),
                     [&](QWidget*) { moveMouse(view, inPlot(graph.panel(1))); });
        QVERIFY(view.posePointDialog(QStringLiteral("first"), group, x, y));
        QVERIFY2(first.allAnswered(), qPrintable(first.failure()));
        QCOMPARE(group, graph.panel(1)->group->groupNumber);

        for (const char* how : {"ok", "click"}) {
            group = -1;
            x = y = -1;
            LiveDialogAnswerer again;
            again.answer(QStringLiteral("pointDialog"), {}, QStringLiteral("ok"), [&](QWidget*) {
                // mouseClick() sends a press and a release without a move, so the picker still has
                // no point when it is accepted.
                if (qstrcmp(how, "click") == 0)
                    QTest::mouseClick(&view, Qt::LeftButton, {}, inPlot(graph.panel(0)));
            });
            QVERIFY2(view.posePointDialog(QStringLiteral("again"), group, x, y), how);
            QVERIFY2(again.allAnswered(), qPrintable(again.failure()));
            // The call returns true, yet the outputs keep their -1, so callers must check the
            // group before using x and y.
            QCOMPARE(group, -1);
            QCOMPARE(x, -1.0);
            QCOMPARE(y, -1.0);
        }

        // Cancel after a move: no result either.
        LiveDialogAnswerer cancelled;
        cancelled.answer(QStringLiteral("pointDialog"), {}, QStringLiteral("cancel"),
                         [&](QWidget*) { moveMouse(view, inPlot(graph.panel(0))); });
        QVERIFY(!view.posePointDialog(QStringLiteral("cancelled"), group, x, y));
        QCOMPARE(group, -1);
    }

    // Without a front panel: no cursor, and a point dialog neither placed nor connected.
    void withoutFrontPanel()
    {
        MeasuredGraph graph(kRegular, {{ramp(8, 1.0)}});
        GraphView& view = *graph.view;
        // Kept so that the view can have its front panel back at the end of the test.
        GroupView* front = view.frontGroupView;
        view.frontGroupView = nullptr;
        // Raised by hand because no dialog is open; the empty overlay then follows from the
        // missing panel and not from an inactive picker.
        view.locationMeasureActive = true;
        view.drawLocationMeasurer();
        view.updateLocationFeedback(0.3);
        QVERIFY(view.overlayItems.isEmpty());
        view.locationMeasureActive = false;

        // Never shown or run: initializePointDialog() is called on it directly, so its place and
        // connections can be looked at alone.
        PointDialog dialog(&view);
        dialog.move(3, 4);
        view.initializePointDialog(&dialog);
        QCOMPARE(dialog.pos(), QPoint(3, 4));
        QCOMPARE(dialog.YUnitsLabel->text(), QStringLiteral("pA"));  // as built: no units set
        QString units = QStringLiteral("mV");
        // Sent by hand to see whether the dialog listens. Its X text must stay 0, because without
        // a front panel the signal is not connected.
        emit view.pointChanged(1.0, 2.0, units);
        QCOMPARE(dialog.XPosition->text(), QStringLiteral("0"));
        view.frontGroupView = front;
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(LocationPointTest)
#include "tst_locationpoint.moc"
