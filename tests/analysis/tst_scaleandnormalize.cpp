// Scale and offset of X and Y data, and normalisation of the front group's episodes.

#include "TransformFixture.h"

#include "data/DataPreferences.h"
#include "graph-view/GraphPreferences.h"
#include "standin/GraphViewTestMain.h"
#include "support/LiveDialogAnswerer.h"
#include "support/ModalAnswerer.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Six evenly spaced points. The normalisation rows rely on this: a range of [0, 3] picks exactly
// the first four Y values.
const QList<double> kX{0, 1, 2, 3, 4, 5};

// OK on the scale-and-offset dialog with these fields.
void answerScale(ModalAnswerer& answerer, const QString& scale, const QString& offset, bool divide, bool adjust,
                 QStringList* seen = nullptr)
{
    // Captures by value because the handler runs after this function has returned, once the
    // command opens the dialog. Only the pointer seen is copied, so the caller's list must outlive
    // that command.
    answerer.clickButton(QStringLiteral("OK"), [=](QWidget* dialog) {
        // Tests pick these out by position: 0 object name, 1 window title, 2 formula, 3 units.
        // Keep the order when adding to it.
        if (seen)
            *seen << dialog->objectName() << dialog->windowTitle() << child<QLabel>(dialog, "textLabel1")->text()
                  << child<QLabel>(dialog, "unitsLabel")->text();
        child<QLineEdit>(dialog, "scaleLineEdit")->setText(scale);
        child<QLineEdit>(dialog, "offsetLineEdit")->setText(offset);
        child<QRadioButton>(dialog, divide ? "divideBy" : "multiplyBy")->setChecked(true);
        child<QCheckBox>(dialog, "adjustAxis")->setChecked(adjust);
    });
}

// Builds the expected values, factor first and offset second: 4 with factor 2 and offset 1 gives
// 9. Where rounding cannot be matched exactly, tests compare with closeTo instead.
QList<double> transformed(const QList<double>& values, double factor, double offset)
{
    QList<double> result;
    for (double v : values)
        result.append(v * factor + offset);
    return result;
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a matching _data slot exists. The
// dialogs block the command that opens them, so every test arms its answerer first, then runs the
// command, then checks allAnswered() before looking at the data. changeCount() shows whether the
// document was marked as changed, and how often.
class ScaleAndNormalizeTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row. The preferences are global, and some tests alter
    // them (adjustAxes, bypassNormalizeDialog), so without this reset the result would depend on
    // the order of tests.
    void init()
    {
        graphPreferences() = GraphPreferences();
        dataPreferences() = DataPreferences();
    }

    // Two groups with their own X columns; the second group's X is a series.
    void xChangesEveryXColumn()
    {
        MeasuredGraph graph(kX, {{{1, 2, 3, 4, 5, 6}}, {{6, 5, 4, 3, 2, 1}}});
        XColumn* second = giveOwnXColumn(graph, 1, {10, 12, 14, 16, 18, 20});
        // Stored as a series, so the checks below can show that scaling keeps the compact form:
        // 10, 12, ... 20 becomes 21, 25, ... 41, which is still evenly spaced.
        convertColumn(second, Storage::Series);
        QStringList seen;
        ModalAnswerer answerer;
        answerScale(answerer, QStringLiteral("2"), QStringLiteral("1"), false, true, &seen);
        graph.view->scaleAndOffsetX();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(seen.mid(0, 3), (QStringList{QStringLiteral("scaleOffsetDialog"),
                                              QStringLiteral("Scale and Offset X Data"), QStringLiteral("X = X")}));
        QCOMPARE(valuesOf(graph.document->xColumns.at(0)), transformed(kX, 2, 1));
        QCOMPARE(valuesOf(second), transformed({10, 12, 14, 16, 18, 20}, 2, 1));
        QCOMPARE(second->dataArray->type.code, qint32(VariableType::SeriesArray));
        QVERIFY(second->regularX());
        // Two columns were scaled by one command, yet this counts as a single change.
        QCOMPARE(graph.document->changeCount(), 1);
    }

    // Traces 0 to 2 belong to the front group and trace 3 to the other. Trace 1 is hidden and
    // episode 2 is masked, and neither state may stop the group's data from being scaled.
    void yChangesTheFrontGroupOnly()
    {
        MeasuredGraph graph(kX, {{{1, 2, 3, 4, 5, 6}, {2, 2, 2, 2, 2, 2}, {0, 1, 0, 1, 0, 1}}, {{6, 5, 4, 3, 2, 1}}},
                            {}, QStringLiteral("A"));
        GraphView& view = *graph.view;
        view.setFrontGroup(graph.panel(0));
        graph.document->traces.at(1)->hidden = true;
        view.episodesMasked[2] = true;
        // A column shared by two episodes is scaled once.
        graph.document->traces.at(2)->yColumn = graph.document->traces.at(0)->yColumn;
        QStringList seen;
        ModalAnswerer answerer;
        answerScale(answerer, QStringLiteral("-3"), QStringLiteral("0.5"), false, true, &seen);
        QVERIFY(view.scaleAndOffsetY());
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(seen.mid(1, 2), (QStringList{QStringLiteral("Scale and Offset Y Data"), QStringLiteral("Y = Y")}));
        // Scaled once, the first value goes from 1 to -2.5. A second pass through the column
        // shared with trace 2 would turn that into 8.
        QCOMPARE(valuesOf(graph.document->traces.at(0)->yColumn), transformed({1, 2, 3, 4, 5, 6}, -3, 0.5));
        QCOMPARE(valuesOf(graph.document->traces.at(1)->yColumn), transformed({2, 2, 2, 2, 2, 2}, -3, 0.5));
        QCOMPARE(valuesOf(graph.document->traces.at(3)->yColumn), (QList<double>{6, 5, 4, 3, 2, 1}));
        QCOMPARE(graph.document->changeCount(), 1);
    }

    // The factor column is what the axis is expected to be multiplied by. In the multiply rows the
    // data may use another factor: "keep numbers" doubles the data but leaves the axis at 1.
    void axisRange_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<bool>("divide");
        QTest::addColumn<bool>("adjust");
        QTest::addColumn<double>("factor");
        QTest::newRow("adjust") << "2" << false << true << 2.0;
        QTest::newRow("adjust, negative factor") << "-1" << false << true << -1.0;
        QTest::newRow("keep numbers") << "2" << false << false << 1.0;
        // A divisor of 0 is taken as a factor of 1, so data and axis are only shifted by the
        // offset.
        QTest::newRow("divide by 0 scales by 1") << "0" << true << true << 1.0;
        QTest::newRow("divide by 4") << "4" << true << true << 0.25;
    }

    // With adjust the axis follows the data (factor x old + offset, ordered); without it
    // the axis keeps its numbers.
    void axisRange()
    {
        QFETCH(QString, scale);
        QFETCH(bool, divide);
        QFETCH(bool, adjust);
        QFETCH(double, factor);
        MeasuredGraph graph(kX, {{{1, 2, 3, 4, 5, 6}}});
        GraphView& view = *graph.view;
        view.xDisplayMin = 1;
        view.xDisplayMax = 4;
        view.xAxisDisplayRangeChanged();
        ModalAnswerer answerer;
        answerScale(answerer, scale, QStringLiteral("3"), divide, adjust);
        view.scaleAndOffsetX();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // In the divide rows the typed scale is the divisor, so the multiplier comes from the
        // factor column. In the multiply rows the typed scale is the multiplier itself, which
        // differs from factor when the axis is not adjusted.
        const double dataFactor = divide ? factor : scale.toDouble();
        QCOMPARE(valuesOf(graph.document->xColumns.at(0)), transformed(kX, dataFactor, 3));
        const double offset = adjust ? 3 : 0;
        // The images of the old limits 1 and 4. A factor of -1 with offset 3 gives 2 and -1, so
        // the ends swap and min and max are needed below to put them in order. A divisor of 4
        // gives 3.25 and 4.
        const double a = factor * 1 + offset;
        const double b = factor * 4 + offset;
        QCOMPARE(view.xDisplayMin, std::min(a, b));
        QCOMPARE(view.xDisplayMax, std::max(a, b));
    }

    // The offset is typed in the units the axis shows, not those the data is stored in. With a
    // display scale of 1000, an entry of 5 means 5 ms and adds 0.005 to values held in seconds.
    void offsetInDisplayedUnits()
    {
        const QList<double> x{0, 0.001, 0.002, 0.003, 0.004, 0.005};
        MeasuredGraph graph(x, {{{1, 2, 3, 4, 5, 6}}}, QStringLiteral("s"));
        // Precondition for the rest: unless the axis really shows ms, the typed offset would mean
        // something else.
        QCOMPARE(graph.view->xDisplayScale, 1000.0);
        QCOMPARE(graph.view->xDisplayUnits.convertToString(false), QStringLiteral("ms"));
        QStringList seen;
        ModalAnswerer answerer;
        answerScale(answerer, QStringLiteral("1"), QStringLiteral("5"), false, true, &seen);
        graph.view->scaleAndOffsetX();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(seen.value(3), QStringLiteral("ms"));
        const QList<double> result = valuesOf(graph.document->xColumns.at(0));
        for (int i = 0; i < x.size(); ++i)
            QVERIFY(closeTo(result.at(i), x.at(i) + 0.005));
    }

    void languageChangeKeepsTheAxis_data()
    {
        QTest::addColumn<bool>("yData");
        QTest::addColumn<QStringList>("texts"); // title, formula, units
        QTest::newRow("X") << false << QStringList{"Scale and Offset X Data", "X = X", "ms"};
        QTest::newRow("Y") << true << QStringList{"Scale and Offset Y Data", "Y = Y", "mV"};
    }

    // A change of language while the form is up keeps the axis and units it was posed with.
    void languageChangeKeepsTheAxis()
    {
        QFETCH(bool, yData);
        // The values are small enough for the axes to show ms and mV, which differ from the stored
        // s and V. Units lost or reset by the language change would therefore show up in the
        // label.
        MeasuredGraph graph({0, 0.001, 0.002}, {{{0.001, 0.002, 0.003}}}, QStringLiteral("s"),
                            QStringLiteral("V"));
        GraphView& view = *graph.view;
        view.setFrontGroup(graph.panel(0));
        QStringList texts;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            // sendEvent() delivers before it returns, so the texts read next are those left after
            // the change. It also does not take ownership, which is why the event can live on the
            // stack.
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(dialog, &change);
            texts << dialog->windowTitle() << child<QLabel>(dialog, "textLabel1")->text()
                  << child<QLabel>(dialog, "unitsLabel")->text();
        });
        if (yData)
            view.scaleAndOffsetY();
        else
            view.scaleAndOffsetX();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QTEST(texts, "texts");
    }

    void unreadableFieldsChangeNothing_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("offset");
        QTest::newRow("scale") << "abc" << "0";
        QTest::newRow("offset") << "2" << "";
        QTest::newRow("nan scale") << "nan" << "0";
        QTest::newRow("infinite offset") << "2" << "inf";
    }

    void unreadableFieldsChangeNothing()
    {
        QFETCH(QString, scale);
        QFETCH(QString, offset);
        MeasuredGraph graph(kX, {{{1, 2, 3, 4, 5, 6}}});
        ModalAnswerer answerer;
        answerScale(answerer, scale, offset, false, true);
        // Returns true although nothing was changed. False is what noFrontGroupWarns expects when
        // there is no group to work on.
        QVERIFY(graph.view->scaleAndOffsetY());
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(valuesOf(graph.document->traces.at(0)->yColumn), (QList<double>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(graph.document->changeCount(), 0);
    }

    // The offset of -3 moves the limits 1 and 10 to -2 and 7, and the data to -2, -1, 0, 1, 2, 3.
    // A log axis cannot start at or below zero, so the minimum becomes 1, the smallest positive
    // value in the data.
    void logAxisKeepsAPositiveMinimum()
    {
        MeasuredGraph graph(kX, {{{1, 2, 3, 4, 5, 6}}});
        GraphView& view = *graph.view;
        GroupView* panel = graph.panel(0);
        view.yLogAxis = true;
        panel->yDisplayMin = 1;
        panel->yDisplayMax = 10;
        ModalAnswerer answerer;
        answerScale(answerer, QStringLiteral("1"), QStringLiteral("-3"), false, true);
        view.scaleAndOffsetY();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(panel->yDisplayMin, 1.0);  // -2 replaced by the smallest positive value
        QCOMPARE(panel->yDisplayMax, 7.0);
    }

    // Without a front group a warning box appears in place of the form, the call returns false and
    // the document stays unmarked.
    void noFrontGroupWarns()
    {
        MeasuredGraph graph(kX, {{{1, 2, 3, 4, 5, 6}}});
        graph.view->frontGroupView = nullptr;
        QString warning;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* box) { warning = box->windowTitle(); });
        QVERIFY(!graph.view->scaleAndOffsetY());
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(warning, QStringLiteral("Warning"));
        QCOMPARE(graph.document->changeCount(), 0);
    }

    // Only the first four Y values lie in the range; the last two are there to show that they are
    // ignored when the factor is found but still scaled by it. Type 0 uses a peak and type 1 the
    // mean.
    void normalizeGroup_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QList<double>>("y");
        QTest::addColumn<double>("factor");
        QTest::newRow("positive over negatives: unchanged") << 0 << 1 << QList<double>{-1, -3, -2, -4, -1, 0} << 1.0;
        QTest::newRow("automatic: most negative to -1") << 0 << 0 << QList<double>{-1, -3, -2, -4, 2, 0} << 0.25;
        // With direction -1 the peak is -2, although 8 is larger in size. Dividing by the
        // magnitude gives 0.5, so the peak ends at -1 and keeps its sign.
        QTest::newRow("negative") << 0 << -1 << QList<double>{5, -2, 1, 8, 3, 0} << 0.5;
        // The mean of -1, -3, -2 and -2 is -2, giving 0.5. Including the two 9s would give another
        // factor.
        QTest::newRow("mean of -2") << 1 << 0 << QList<double>{-1, -3, -2, -2, 9, 9} << 0.5;
        QTest::newRow("mean of 0: unchanged") << 1 << 0 << QList<double>{-1, 1, -2, 2, 9, 9} << 1.0;
        QTest::newRow("no point in range: unchanged") << 2 << 0 << QList<double>{1, 2, 3, 4, 5, 6} << 1.0;
    }

    // Over x in [0, 3]; type 2 stands for an average over a range that holds no point.
    void normalizeGroup()
    {
        QFETCH(int, type);
        QFETCH(int, direction);
        QFETCH(QList<double>, y);
        QFETCH(double, factor);
        MeasuredGraph graph(kX, {{y}});
        GraphView& view = *graph.view;
        view.normalizeType = type == 2 ? 1 : type;
        view.normalizePeakDirection = direction;
        view.normalizeRangeMin = type == 2 ? 10 : 0;
        view.normalizeRangeMax = type == 2 ? 11 : 3;
        view.normalizeGroup(graph.panel(0)->group);
        QCOMPARE(valuesOf(graph.document->traces.at(0)->yColumn), transformed(y, factor, 0));
        // Holds for the unchanged rows too: normalising with a factor of 1 still counts as one
        // change.
        QCOMPARE(graph.document->changeCount(), 1);
    }

    // 16-bit samples keep fractional results; a trace without data is passed over.
    void normalizeKeepsFractionsAndSkipsEmptyTraces()
    {
        MeasuredGraph graph(kX, {{{1, 2, 3}, {3, 1, 2, 3, 1, 2}, {4, 2, 1, 1, 1, 1}}});
        GraphView& view = *graph.view;
        Trace* empty = graph.document->traces.at(0);
        // The contents are freed before the object that holds them, and the pointer is then
        // cleared so that the column reads as having no data instead of pointing at freed memory.
        empty->yColumn->dataArray->deleteArray();
        delete empty->yColumn->dataArray;
        empty->yColumn->dataArray = nullptr;
        // Dividing by the peak of 3 gives thirds, which 16-bit integers cannot hold, so the result
        // has to be stored in another form.
        convertColumn(graph.document->traces.at(1)->yColumn, Storage::Short);
        view.normalizeRangeMin = 0;
        view.normalizeRangeMax = 5;
        view.normalizeGroup(graph.panel(0)->group);
        QCOMPARE(valuesOf(graph.document->traces.at(1)->yColumn), transformed({3, 1, 2, 3, 1, 2}, 1.0 / 3, 0));
        // Each trace is scaled by its own peak: 4 here, 3 for the trace above.
        QCOMPARE(valuesOf(graph.document->traces.at(2)->yColumn), (QList<double>{1, 0.5, 0.25, 0.25, 0.25, 0.25}));
        QCOMPARE(graph.document->changeCount(), 1);
    }

    void adjustAxes_data()
    {
        QTest::addColumn<bool>("adjust");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void adjustAxes()
    {
        QFETCH(bool, adjust);
        MeasuredGraph graph(kX, {{{10, 20, 30, 40, 50, 60}}});
        GraphView& view = *graph.view;
        graphPreferences().adjustAxes = adjust;
        // With automatic scaling off, a change of the Y range can be put down to the adjustAxes
        // preference.
        view.autoScaleY = false;
        GroupView* panel = graph.panel(0);
        const double top = panel->yDisplayMax;
        view.normalizeRangeMin = 0;
        view.normalizeRangeMax = 5;
        view.normalizeGroup(panel->group);
        QCOMPARE(panel->yDisplayMax == top, !adjust);
        // The peak falls from 60 to 1, so an axis that follows the data must end below 2.
        QVERIFY(!adjust || panel->yDisplayMax < 2);
    }

    // The whole command: options (average), then the range, then the scaling.
    void normalizeCommand()
    {
        // The mean over x from 0 to 2 is -2, so everything is multiplied by 0.5 and the 7s outside
        // the range become 3.5.
        MeasuredGraph graph(kX, {{{-2, -2, -2, 7, 7, 7}}});
        GraphView& view = *graph.view;
        ModalAnswerer options;
        options.clickButton(QStringLiteral("OK"), [](QWidget* dialog) {
            // click() also emits clicked(), as a user's press would, which setChecked() does not.
            // The peak options must be disabled straight afterwards.
            child<QRadioButton>(dialog, "averageAmplitude")->click();
            // A failure here returns from the handler only, not from the test, and leaves the
            // bypass box unchecked.
            QVERIFY(!child<QGroupBox>(dialog, "peakDetectionGroup")->isEnabled());
            child<QCheckBox>(dialog, "bypass")->setChecked(true);
        });
        QString title;
        LiveDialogAnswerer range;
        range.answer(QStringLiteral("rangeDialog"),
                     {{QStringLiteral("fromLineEdit"), QStringLiteral("0")},
                      {QStringLiteral("toLineEdit"), QStringLiteral("2")}},
                     QStringLiteral("ok"),
                     [&](QWidget* dialog) { title = child<QLabel>(dialog, "messageLabel")->text(); });
        view.normalize();
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        QCOMPARE(title, QStringLiteral("Normalize Average Amplitude"));
        // The choice is kept both in this view and in the global preferences.
        QCOMPARE(view.normalizeType, 1);
        QCOMPARE(graphPreferences().normalizeType, 1);
        QVERIFY(graphPreferences().bypassNormalizeDialog);
        QCOMPARE(valuesOf(graph.document->traces.at(0)->yColumn), (QList<double>{-1, -1, -1, 3.5, 3.5, 3.5}));

        // From the toolbar the options are bypassed now; Cancel in the range changes nothing.
        graph.host->setFromToolbar(true);
        // No ModalAnswerer is armed this time, because the options dialog should not appear. The
        // empty list leaves the range fields as they are.
        LiveDialogAnswerer cancelled;
        cancelled.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("cancel"));
        view.normalize();
        graph.host->setFromToolbar(false);
        QVERIFY2(cancelled.allAnswered(), qPrintable(cancelled.failure()));
        // Still the one change from the first run.
        QCOMPARE(graph.document->changeCount(), 1);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included below, after
// the class is defined.
VESPOLAR_GRAPHVIEW_TEST_MAIN(ScaleAndNormalizeTest)
#include "tst_scaleandnormalize.moc"
