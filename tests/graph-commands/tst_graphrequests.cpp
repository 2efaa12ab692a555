// Programs that ask the user for a point, an X location or an X range on a graph.

#include "GraphProgramFixture.h"

#include "analysis/LocationDialog.h"
#include "analysis/RangeDialog.h"
#include "analysis/ViewMeasurementHooks.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GroupView.h"
#include "support/LiveDialogAnswerer.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// Programs name their target window by this number, which is known once the window is open.
QString number(QWidget *window) { return QString::number(gWindowManager->getWindowNumberFromWindow(window)); }

// A point in the middle of the panel's plot, in view coordinates, moved right by dx pixels.
QPoint inPlot(const GroupView *panel, int dx = 0)
{
    // The plot rectangle is relative to its panel, so the panel's own offset is added. With a
    // panel at left 10, a plot centre at 100 and dx 9, x is 119.
    return QPoint(panel->left() + panel->plotRect.center().x() + dx, panel->top() + panel->plotRect.center().y());
}

// A move sent to the view itself, so that a move to the place of an earlier one still counts.
void moveMouse(GraphView &view, QPoint at)
{
    // No button is pressed, so the view sees the pointer hovering and not a drag.
    QMouseEvent event(QEvent::MouseMove, QPointF(at), view.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    // sendEvent returns after the view has handled the event, so callers can rely on the move at
    // once and the event can live on the stack.
    QApplication::sendEvent(&view, &event);
}

QString fieldText(QWidget *dialog, const char *name)
{
    auto *field = dialog->findChild<QLineEdit *>(QString::fromLatin1(name));
    // A missing field gives a text that no real field should hold, so it cannot be mistaken for an
    // empty one.
    return field ? field->text() : QStringLiteral("<none>");
}

} // namespace

// In each test the dialog's answer is queued before the program runs, because the run does not
// return until the request is over. While the dialog is up, the answerer calls the test's
// function, which can read fields, move the dialog or use the mouse on the live graph; then the
// text is typed and the named button pressed. What the program received is read from its global
// variables afterwards.
class GraphRequestsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewMeasurementHooks::install(); }
    void init()
    {
        // The stored dialog place is shared by the requests and outlives a test, so it starts at
        // 0, 0 each time. Tests that move a dialog compare against that.
        graphPreferences().rangeDialogLocationX = 0;
        graphPreferences().rangeDialogLocationY = 0;
    }
    void cleanup()
    {
        // Every path restores the cursor stack and lowers the dialog-showing flag.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!wmApp()->dialogShowing);
    }
    void cancelEndsTheRunQuietly_data();
    void cancelEndsTheRunQuietly();
    void location_data();
    void location();
    void rangeRemembersTheLastChoice();
    void point_data();
    void point();
    void missingWindowIsReportedBeforeAnyDialog();
    void screenshotOfTheRangeRequest();
};

// The requests differ in one respect on cancel: those for a location and a point store where the
// dialog was moved to, the one for a range does not.
void GraphRequestsTest::cancelEndsTheRunQuietly_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("dialogName");
    QTest::addColumn<bool>("placeKept");
    QTest::newRow("location") << "GetLocation(%1, \"Pick\", x);" << "locationDialog" << true;
    QTest::newRow("range") << "GetRange(%1, \"Pick\", a, b);" << "rangeDialog" << false;
    QTest::newRow("point") << "GetPoint(%1, \"Pick\", g, px, py);" << "pointDialog" << true;
}

// Inside a procedure: neither the rest of it nor the caller's next statement runs.
void GraphRequestsTest::cancelEndsTheRunQuietly()
{
    QFETCH(QString, statement);
    QFETCH(QString, dialogName);
    QFETCH(bool, placeKept);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    // Opened second and therefore in front, so that the later check proves the request brought its
    // own window forward.
    GraphWindow *other = runner.openWindow(documentWithGroups({ 1 }), QStringLiteral("other"));
    QCOMPARE(gWindowManager->getFrontWindow(), other);

    LiveDialogAnswerer answerer;
    answerer.answer(dialogName, {}, QStringLiteral("cancel"), [](QWidget *dialog) { dialog->move(150, 130); });
    // The window number goes into the statement first, then the statement into the program. The
    // copy is needed because replace changes the string it is called on.
    const QString out = runner.run(
        QStringLiteral("double x = 3; double a = 1; double b = 2; double g = 7; double px = 8; double py = 9; "
                       "double after = 0;\nvoid ask() { %1 after = 1; }\nask(); after = 2; print(42);")
            .arg(QString(statement).replace(QStringLiteral("%1"), number(window))));
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure() + runner.output));
    // Cancelling is not an error: there is no message, and the missing 42 shows that print was not
    // reached either.
    QVERIFY2(out.trimmed().isEmpty() && runner.errorText().isEmpty(), qPrintable(out));
    QCOMPARE(runner.global("after"), 0.0);
    const QList<double> values{ runner.global("x"), runner.global("a"), runner.global("b"), runner.global("g"),
                                runner.global("px"), runner.global("py") };
    // The starting values all differ, so a variable that was overwritten or swapped would show up.
    QCOMPARE(values, QList<double>({ 3, 1, 2, 7, 8, 9 }));
    QCOMPARE(gWindowManager->getFrontWindow(), window);
    QCOMPARE(graphPreferences().rangeDialogLocationX, placeKept ? 150 : 0);
    QCOMPARE(graphPreferences().rangeDialogLocationY, placeKept ? 130 : 0);
}

// In these rows a typed value 0.004 away from a sample moves onto it, while one 0.3 away is kept
// as typed.
void GraphRequestsTest::location_data()
{
    QTest::addColumn<QString>("typed"); // empty: a press in the plot
    QTest::addColumn<double>("expected"); // NaN: where the press put the cursor
    QTest::newRow("typed near a sample snaps") << "12.004" << 12.0;
    QTest::newRow("typed between samples") << "12.3" << 12.3;
    QTest::newRow("press in the plot") << "" << qQNaN();
}

void GraphRequestsTest::location()
{
    QFETCH(QString, typed);
    QFETCH(double, expected);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }, 31));
    GraphView &view = *runner.viewOf(window);

    QString start;
    QString field;
    LiveDialogAnswerer::Typing typing;
    if (!typed.isEmpty())
        typing << qMakePair(QStringLiteral("locationLineEdit"), typed);
    LiveDialogAnswerer answerer;
    answerer.answer(QStringLiteral("locationDialog"), typing, QStringLiteral("ok"), [&](QWidget *dialog) {
        // Read before the answerer types anything, so it is the proposed start in the typed rows
        // too.
        start = fieldText(dialog, "locationLineEdit");
        if (typed.isEmpty()) {
            // The press is 13 pixels right of the plot's centre, away from the proposed 10.5, so a
            // press that had no effect would be noticed.
            QTest::mouseClick(&view, Qt::LeftButton, {}, inPlot(view.frontGroupView, 13));
            field = fieldText(dialog, "locationLineEdit");
        }
    });
    runner.run(QStringLiteral("double x = 0;\nSetXRange(%1, 10, 20); GetLocation(%1, \"Where?\", x);")
                   .arg(number(window)));
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure() + runner.output));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // 0 lies outside 10 ... 20: the start is 5 % into the displayed range.
    QCOMPARE(start.toDouble(), 10.5);
    const double x = runner.global("x");
    // isnan is needed because NaN does not compare equal to anything, itself included.
    if (std::isnan(expected)) {
        QVERIFY2(x > 10.5 && x < 20, qPrintable(QString::number(x)));
        // The field shows the place before snapping, while the program receives it after. The test
        // therefore applies the view's own snapping to the field's value, changing it in place,
        // before comparing.
        double unsnapped = field.toDouble();
        view.snapToVeryCloseAxisPoint(unsnapped);
        QCOMPARE(x, unsnapped);
    } else {
        QVERIFY2(std::fabs(x - expected) < 1e-12, qPrintable(QString::number(x, 'g', 17)));
    }
}

void GraphRequestsTest::rangeRemembersTheLastChoice()
{
    GraphProgramRunner runner;
    // The first pair is the last choice, here none yet. The second pair gives the first proposal
    // as fractions of the displayed range: 0.05 and 0.1 of 0 to 100 are 5 and 10.
    runner.macro().rangeQueryValues = { 0.0, 0.0, 0.05, 0.1 };
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }, 101));
    QStringList proposed;
    const auto probe = [&](QWidget *dialog) {
        proposed << fieldText(dialog, "fromLineEdit") + u'-' + fieldText(dialog, "toLineEdit");
        dialog->move(120, 110);
    };
    LiveDialogAnswerer answerer;
    answerer.answer(QStringLiteral("rangeDialog"),
                    { { QStringLiteral("fromLineEdit"), QStringLiteral("20") },
                      { QStringLiteral("toLineEdit"), QStringLiteral("30") } },
                    QStringLiteral("ok"), probe);
    // Types nothing, so OK accepts whatever the second dialog proposes.
    answerer.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("ok"), probe);
    // The first answer is copied to c and d, and a and b are cleared before the second request.
    // The proposal 20-30 can then come from the remembered choice alone, not from the variables.
    runner.run(QStringLiteral("double a = 0; double b = 0; double c = 0; double d = 0;\n"
                              "SetXRange(%1, 0, 100); GetRange(%1, \"Range\", a, b); "
                              "c = a; d = b; a = 0; b = 0; GetRange(%1, \"Again\", a, b);")
                   .arg(number(window)));
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure() + runner.output));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(proposed, QStringList({ QStringLiteral("5-10"), QStringLiteral("20-30") }));
    QCOMPARE(runner.global("c"), 20.0);
    QCOMPARE(runner.global("d"), 30.0);
    QCOMPARE(runner.global("a"), 20.0);
    QCOMPARE(runner.global("b"), 30.0);
    QCOMPARE(runner.macro().rangeQueryValues[0], 20.0);
    QCOMPARE(runner.macro().rangeQueryValues[1], 30.0);
    // Confirming a range stores the dialog's place, unlike cancelling it.
    QCOMPARE(graphPreferences().rangeDialogLocationX, 120);
}

void GraphRequestsTest::point_data()
{
    QTest::addColumn<bool>("moved");
    QTest::newRow("move and press") << true;
    QTest::newRow("OK before any move") << false;
}

// Window 0 is the front window; the point comes back in stored units.
void GraphRequestsTest::point()
{
    QFETCH(bool, moved);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1, 1 }));
    GraphView &view = *runner.viewOf(window);

    double wantX = 0;
    double wantY = 0;
    LiveDialogAnswerer answerer;
    answerer.answer(QStringLiteral("pointDialog"), {}, QStringLiteral("ok"),
                    [&](QWidget *dialog) {
                        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("messageLabel"))->text(),
                                 QStringLiteral("Pick a point"));
                        // In this row OK is pressed without the mouse ever having been over the
                        // graph.
                        if (!moved)
                            return;
                        // Display scales other than 1 are set before the move, so that a result in
                        // displayed units would differ from one in stored units by a factor of
                        // 1000.
                        view.xDisplayScale = 1000.0;
                        GroupView *second = view.getGroupViewByGroupNumber(2);
                        second->yDisplayScale = 0.001;
                        // Aims at the second panel, so that the group number 2 has to come from
                        // the mouse position and not from a default of the first group.
                        const QPoint at = inPlot(second, 9);
                        moveMouse(view, at);
                        // Computes the expected values from the same pixel that is moved to and
                        // pressed.
                        second->convertFromScreenCoordinate(at.x(), at.y(), wantX, wantY);
                        QTest::mouseClick(&view, Qt::LeftButton, {}, at);
                    });
    // The variables start with impossible answers. If no point was picked, they must still hold
    // them after OK.
    runner.run(QStringLiteral("double g = -1; double x = -2; double y = -3; GetPoint(0, \"Pick a point\", g, x, y);"));
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure() + runner.output));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    if (moved) {
        QCOMPARE(runner.global("g"), 2.0);
        QCOMPARE(runner.global("x"), wantX);
        QCOMPARE(runner.global("y"), wantY);
        // Guards the test itself: the expected y must be a real value in the second panel. In
        // displayed units it would be about 0.2 instead.
        QVERIFY(wantY > 200 && wantY < 211);
    } else {
        QCOMPARE(runner.global("g"), -1.0);
        QCOMPARE(runner.global("x"), -2.0);
        QCOMPARE(runner.global("y"), -3.0);
    }
    QCOMPARE(gWindowManager->getFrontWindow(), window);
}

// An answer is queued but must stay unused, which proves that no dialog came up. Should one appear
// after all, it would be cancelled and the run could still end.
void GraphRequestsTest::missingWindowIsReportedBeforeAnyDialog()
{
    GraphProgramRunner runner;
    runner.openWindow(documentWithGroups({ 1 }));
    LiveDialogAnswerer answerer(300);
    answerer.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("cancel"));
    runner.run(QStringLiteral("double a = 0; double b = 0; GetRange(99, \"Range\", a, b);"));
    QCOMPARE(runner.errorText(), QStringLiteral("Window not found"));
    QVERIFY(!answerer.allAnswered());
}

void GraphRequestsTest::screenshotOfTheRangeRequest()
{
    GraphProgramRunner runner;
    runner.macro().rangeQueryValues = { 0.0, 0.0, 0.05, 0.1 };
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1, 1 }, 101));
    window->resize(640, 480);
    QImage shot;
    LiveDialogAnswerer answerer;
    answerer.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("ok"), [&](QWidget *dialog) {
        // The dialog is a window of its own and needs screen coordinates. It goes 20 pixels from
        // the right edge and 40 down: 200 pixels wide in a 640 pixel window, it would start at x
        // 420.
        dialog->move(window->mapToGlobal(QPoint(window->width() - dialog->width() - 20, 40)));
        // Lets the move and any pending painting take effect before the pictures are taken.
        QCoreApplication::processEvents();
        // grab renders the graph window and its children but not other windows, so the dialog is
        // grabbed separately and painted at its place relative to the graph window.
        shot = window->grab().toImage();
        QPainter painter(&shot);
        painter.drawPixmap(window->mapFromGlobal(dialog->mapToGlobal(QPoint(0, 0))), dialog->grab());
    });
    runner.run(QStringLiteral("double a = 0; double b = 0;\nSetXRange(%1, 0, 100); GetRange(%1, \"Range to measure\", a, b);")
                   .arg(number(window)));
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure() + runner.output));
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    // If the dialog never came up, the image is still null and save returns false, so the test
    // fails.
    QVERIFY(shot.save(folder + QStringLiteral("/range-request.png")));
}

// The application object must exist and be started before the test object runs, as the tests open
// real windows through it.
int main(int argc, char **argv)
{
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    GraphRequestsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphrequests.moc"
