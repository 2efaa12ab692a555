// The straight-line fit: its statistics against known answers, the log in displayed units,
// the skipped traces, the appended traces, the label's place and the fitted-function dialog.

#include "FitFixture.h"
#include "MeasurementFixture.h"

#include "analysis/FitDialogs.h"
#include "analysis/LinearFitter.h"
#include "data/Variable.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "standin/GraphViewTestMain.h"
#include "support/LiveDialogAnswerer.h"
#include "support/ModalAnswerer.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

namespace {

// Each value is computed from its index, not by adding the step again and again, so rounding
// errors do not build up along the list. counting(8, -1.0, 9.0) gives 9, 8 ... 2; n of zero or
// less gives an empty list.
QList<double> counting(int n, double step = 1.0, double from = 0.0)
{
    QList<double> values;
    for (int i = 0; i < n; ++i)
        values << from + i * step;
    return values;
}

// Twelve points at x = 0 ... 11 whose correlation coefficient is r.
QList<double> correlatedPoints(double r)
{
    // Twelve points leave 10 degrees of freedom, which the critical value in statistics_data()
    // depends on; another n needs another expected probability.
    const int n = 12;
    // u is x moved to its centre, -5.5 to 5.5, so it sums to zero. v becomes the part of y that a
    // straight line cannot explain.
    QList<double> u;
    QList<double> v;
    for (int i = 0; i < n; ++i)
        u << i - 5.5;
    // uu comes to 143, and uu / n, about 11.917, is the mean square. Subtracting that mean from
    // each square makes v sum to zero; without it v would not be orthogonal to a constant.
    double uu = 0.0;
    for (double value : u)
        uu += value * value;
    // A centred quadratic: orthogonal to the line and to a constant by symmetry.
    for (double value : u)
        v << value * value - uu / n;
    double vv = 0.0;
    for (double value : v)
        vv += value * value;
    // Both parts are divided by their lengths, so y is a mix of two orthogonal unit vectors with
    // weights r and sqrt(1 - r * r). Its own length is then 1 and its correlation with x is r. For
    // r = 0.576 the second weight is about 0.817. r must lie within -1 and 1, or the root is NaN.
    QList<double> y;
    for (int i = 0; i < n; ++i)
        y << r * u[i] / std::sqrt(uu) + std::sqrt(1 - r * r) * v[i] / std::sqrt(vv);
    return y;
}

// Reads element by element through the column's dataArray, so tests can compare the result with
// plain lists however the column holds its numbers. The column and its array must exist.
QList<double> valuesOf(const Column* column)
{
    QList<double> values;
    for (unsigned i = 0; i < column->dataArray->size(); ++i)
        values << column->dataArray->at(i);
    return values;
}

// Answers the fitted-function dialog: append or not, limit or not.
void answerFittedFunction(ModalAnswerer& answerer, bool append, bool limit)
{
    // The callback runs only when the dialog opens, after this function has returned, so it
    // captures both flags by value; references would dangle.
    answerer.clickButton(QStringLiteral("OK"), [append, limit](QWidget* dialog) {
        auto* choice = dialog->findChild<QRadioButton*>(append ? QStringLiteral("appendToGraph")
                                                                : QStringLiteral("dontSave"));
        // click() acts as a user's click and sends the clicked signal; setChecked() would send
        // only toggled.
        choice->click();
        // setChecked() also works on a disabled box, so the limit can be set with either radio
        // button selected.
        dialog->findChild<QCheckBox*>(QStringLiteral("limitRange"))->setChecked(limit);
    });
}

} // namespace

// The numerical tests set a range on the view, point a fitter at one trace and call fitTrace(),
// which leaves its figures in that trace. The workflow tests run the whole command instead:
// answers for the dialogs must be queued first, because the call returns only after the dialogs
// have closed. Afterwards they check the log and the traces added to the panel's group.
class LinearFitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewMeasurementHooks::install(); }
    // Runs before each test function and data row. The tests change the global preferences, such
    // as the append choice and the dialog place, so without this reset one row's answers would
    // become the next row's defaults.
    void init() { graphPreferences() = GraphPreferences(); }

    // NaN marks a figure with no expected value. statistics() tests only slope and p for it: a NaN
    // slope leaves out the intercept too, while r is compared in every row.
    void statistics_data()
    {
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<QList<double>>("y");
        QTest::addColumn<double>("slope");
        QTest::addColumn<double>("intercept");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("tolerance"); // relative for slope and intercept, absolute for r and p

        // The values are 1, 3 ... 15, all exact as doubles, so the fit may miss slope 2 and
        // intercept 1 by rounding alone.
        QList<double> line;
        for (double x : counting(8))
            line << 2 * x + 1;
        QTest::newRow("y = 2x + 1") << counting(8) << line << 2.0 << 1.0 << 1.0 << 0.0 << 1e-12;
        // The correlation of the fitted values with the data: 1 for a falling line too.
        QTest::newRow("two points, falling") << QList<double>{0, 1} << QList<double>{3, 1} << -2.0 << 3.0 << 1.0
                                             << 0.0 << 1e-12;
        // The published two-tailed 5 % critical value of r for 10 degrees of freedom.
        QTest::newRow("r = 0.576 of 12 points") << counting(12) << correlatedPoints(0.576) << qQNaN() << qQNaN()
                                                << 0.576 << 0.050 << 1e-3;
        // The reference holds r squared, so the expected r is its positive root. No probability is
        // given, hence the NaN.
        QTest::newRow("NIST Norris") << Norris::x << Norris::y << Norris::slope << Norris::intercept
                                     << std::sqrt(Norris::rSquared) << qQNaN() << 1e-9;
    }

    void statistics()
    {
        QFETCH(QList<double>, x);
        QFETCH(QList<double>, y);
        QFETCH(double, slope);
        QFETCH(double, intercept);
        QFETCH(double, r);
        QFETCH(double, p);
        QFETCH(double, tolerance);

        // The outer list holds the panels and each inner list the traces of one panel, so this is
        // one panel with one trace.
        MeasuredGraph graph(x, {{y}});
        Trace* trace = graph.panel(0)->group->traces.at(0);
        // The range is far wider than the x values of the rows, so every point takes part in the
        // fit.
        graph.view->linearRangeMin = -1e6;
        graph.view->linearRangeMax = 1e6;
        LinearFitter fitter(graph.view);
        // fitTrace() works on currentTrace, so this must be set before the call.
        fitter.currentTrace = trace;
        QVERIFY(fitter.fitTrace());
        if (!qIsNaN(slope)) {
            QVERIFY2(relativeError(trace->lineFitSlope, slope) < tolerance, qPrintable(QString::number(trace->lineFitSlope, 'g', 17)));
            QVERIFY2(relativeError(trace->lineFitIntercept, intercept) < tolerance,
                     qPrintable(QString::number(trace->lineFitIntercept, 'g', 17)));
        }
        QVERIFY2(std::fabs(trace->lineFitCorrelation - r) < tolerance,
                 qPrintable(QString::number(trace->lineFitCorrelation, 'g', 17)));
        if (!qIsNaN(p))
            QVERIFY2(std::fabs(trace->lineFitProbability - p) < tolerance,
                     qPrintable(QString::number(trace->lineFitProbability, 'g', 17)));
    }

    // A computed (series) X column gives the very results of the same values stored.
    void seriesXAsStored_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<bool>("fits");

        // The last x is 0.0999, so the range takes in all 1000 points. The step 1e-4 has no exact
        // binary form, which brings rounding into each x.
        QTest::newRow("whole trace") << 0.0 << 1e-4 << 1000 << -1.0 << 1.0 << true;
        // The range holds 10002.25 to 10007.25, indices 9 to 29, so 21 of the 40 points are
        // fitted.
        QTest::newRow("inside, far from zero") << 1e4 << 0.25 << 40 << 10002.1 << 10007.3 << true;
        // Only 2.0 to 4.0 lie in the range, the first five points; the lower limit is well before
        // the first sample.
        QTest::newRow("over the start") << 2.0 << 0.5 << 30 << -7.0 << 4.2 << true;
        // With a negative step the upper limit is met first: x = 2.0 at index 6, down to -3.0 at
        // index 16.
        QTest::newRow("falling") << 5.0 << -0.5 << 30 << -3.1 << 2.2 << true;
        // x runs from 5 down to -9.5, so the range takes the last seven points, -6.5 to -9.5.
        QTest::newRow("falling, over the end") << 5.0 << -0.5 << 30 << -30.0 << -6.2 << true;
        // Both limits fall exactly on samples, x = 1.0 at index 2 and 3.0 at index 6, so the two
        // kinds of column must agree on whether the ends count.
        QTest::newRow("ends on points") << 0.0 << 0.5 << 30 << 1.0 << 3.0 << true;
        // Only x = 1.0 lies in the range, and one point gives no line.
        QTest::newRow("one point") << 0.0 << 0.5 << 30 << 0.9 << 1.2 << false;
        // The last x is 14.5, so the range from 20 holds no point.
        QTest::newRow("past the end") << 0.0 << 0.5 << 30 << 20.0 << 30.0 << false;
        // A step of zero puts all 30 points at x = 3. They are in the range but have no spread, so
        // there is no slope.
        QTest::newRow("one X") << 3.0 << 0.0 << 30 << 0.0 << 5.0 << false;
    }

    void seriesXAsStored()
    {
        QFETCH(double, first);
        QFETCH(double, step);
        QFETCH(int, n);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(bool, fits);

        QList<double> x;
        QList<double> y;
        for (int i = 0; i < n; ++i) {
            // Index times step plus first, in one expression. The results are later compared bit
            // for bit, so stored values built another way, for example by adding the step
            // repeatedly, could differ in the last digits and fail the test.
            x << double(quint32(i)) * step + first;
            // The sine keeps the points off a straight line, so the correlation and probability
            // are not just the trivial 1 and 0.
            y << 0.3 * i + std::sin(1.7 * i);
        }
        MeasuredGraph graph(x, {{y}});
        Trace* trace = graph.panel(0)->group->traces.at(0);
        graph.view->linearRangeMin = min;
        graph.view->linearRangeMax = max;
        LinearFitter fitter(graph.view);
        fitter.currentTrace = trace;
        QCOMPARE(fitter.fitTrace(), fits);
        // Copied now because the second fit writes to the same fields of the same trace.
        const double stored[] = {trace->lineFitSlope, trace->lineFitIntercept, trace->lineFitCorrelation,
                                 trace->lineFitProbability};

        auto* series = new XColumn(first, step, n);
        graph.document->appendXColumn(series);
        // Only the X column changes between the two fits; the y values, range and fitter stay, so
        // a difference can come only from how X is read.
        trace->xColumn = series;
        QCOMPARE(fitter.fitTrace(), fits);
        const double computed[] = {trace->lineFitSlope, trace->lineFitIntercept, trace->lineFitCorrelation,
                                   trace->lineFitProbability};
        // Compared with == and no tolerance. k is 0 for the slope, 1 for the intercept, 2 for the
        // correlation and 3 for the probability. Rows where both fits fail are compared too, so a
        // failed fit must leave the same figures with either column.
        for (int k = 0; k < 4; ++k)
            QVERIFY2(computed[k] == stored[k], qPrintable(QStringLiteral("%1: %2 against %3")
                                                              .arg(k)
                                                              .arg(computed[k], 0, 'g', 17)
                                                              .arg(stored[k], 0, 'g', 17)));
    }

    // Y in V and X in s, shown as mV and ms (the range is typed in ms): the log in the shown
    // units, the appended line in base units on the fitted trace's own X column.
    void commandLogsShownUnitsAndAppendsBaseUnits()
    {
        // x is 0 to 0.007 s, shown as 0 to 7 ms. y starts at 0.002 V, shown as 2 mV, and rises by
        // 0.5 V/s.
        const QList<double> x = counting(8, 0.001);
        QList<double> y;
        for (double value : x)
            y << 0.002 + 0.5 * value;
        LogBuffer log;
        MeasuredGraph graph(x, {{y}}, QStringLiteral("s"), QStringLiteral("V"));
        graph.host->setCaption(QStringLiteral("Recording"));
        LiveDialogAnswerer range;
        range.answer(QStringLiteral("rangeDialog"),
                     {{QStringLiteral("fromLineEdit"), QStringLiteral("1")},
                      {QStringLiteral("toLineEdit"), QStringLiteral("6")}},
                     QStringLiteral("ok"));
        ModalAnswerer question;
        answerFittedFunction(question, true, false);
        // Both dialogs open inside this call, the range first in a live dialog and then the append
        // question, so both answers are queued above it.
        graph.view->fitLine();
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        QVERIFY2(question.allAnswered(), qPrintable(question.failure()));

        // The caption set above stands before the bar. The comparison is exact, so the two
        // trailing spaces belong to the expected text.
        QCOMPARE(log.files, QStringList{QStringLiteral("Recording|Linear Fit  ")});
        QCOMPARE(log.headers, QStringList{QStringLiteral(
                                  "Slope  (mV/ms)\tY Intercept  (mV)\tCorrelation Coef. \tUncorrelated Prob. ( p ) \t")});
        const QStringList rows = log.rows();
        // One row for the fitted trace and one more that is empty; skippedTraces() shows the empty
        // one alone.
        QCOMPARE(rows.size(), 2);
        const QStringList row = rows.first().split(QLatin1Char('\t'));
        QCOMPARE(row.size(), 4);
        // The slope reads 0.5 in both unit systems because the two factors of 1000 cancel, while
        // the intercept 0.002 V must read 2. Only the intercept would reveal a missing conversion.
        QCOMPARE(row.mid(0, 2), (QStringList{QStringLiteral("0.5"), QStringLiteral("2")}));
        // Read back as a number, because rounding may print a perfect correlation as slightly off
        // 1.
        QVERIFY(std::fabs(row[2].toDouble() - 1.0) < 1e-12);
        QVERIFY(row[3].toDouble() < 1e-12);
        // The choice made in the dialog is kept in the preferences, which init() had reset.
        QVERIFY(graphPreferences().appendLinearFit);

        Group* group = graph.panel(0)->group;
        QCOMPARE(group->traces.size(), 2);
        Trace* fitted = group->traces.at(1);
        QCOMPARE(fitted->xColumn, group->traces.at(0)->xColumn);
        QCOMPARE(fitted->yColumn->getTitle(), QStringLiteral("Linear Fit Current"));
        QCOMPARE(fitted->color, graphPreferences().linearFitColor);
        // The fit used only 1 to 6 ms, but without a limit the line is appended over all eight
        // samples of the X column.
        const QList<double> appended = valuesOf(fitted->yColumn);
        QCOMPARE(appended.size(), y.size());
        for (qsizetype i = 0; i < y.size(); ++i)
            QVERIFY(std::fabs(appended[i] - y[i]) < 1e-15);
        QVERIFY(graph.document->changeCount() > 0);
    }

    void skippedTraces_data()
    {
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");

        // Only x = 3 lies between 2.9 and 3.1.
        QTest::newRow("one sample in range") << counting(8) << 2.9 << 3.1;
        // Irregular X whose points in range share one X value: no slope exists.
        QTest::newRow("no X spread") << QList<double>{0, 1, 3, 3, 3, 7, 9, 15} << 2.5 << 3.5;
    }

    // Both traces are skipped, yet the command still asks its question and writes the log's title
    // and header. It must add no row of figures and no trace, although append was chosen.
    void skippedTraces()
    {
        QFETCH(QList<double>, x);
        QFETCH(double, from);
        QFETCH(double, to);

        LogBuffer log;
        MeasuredGraph graph(x, {{counting(8, 1.0, 5.0), counting(8, -1.0, 9.0)}});
        graph.view->linearRangeMin = from;
        graph.view->linearRangeMax = to;
        ModalAnswerer question;
        answerFittedFunction(question, true, false);
        LinearFitter fitter(graph.view);
        fitter.performLinearFit();
        QVERIFY2(question.allAnswered(), qPrintable(question.failure()));
        QCOMPARE(log.files.size(), 1);
        QCOMPARE(log.headers.size(), 1);
        // A single empty row means that no figures were logged.
        QCOMPARE(log.rows(), QStringList{QString()});
        const Group* group = graph.panel(0)->group;
        QCOMPARE(group->traces.size(), 2);
        // Still the starting value: a skipped trace gets no slope.
        QCOMPARE(group->traces.at(0)->lineFitSlope, 0.0);
    }

    void appending_data()
    {
        QTest::addColumn<bool>("limit");
        QTest::addColumn<QString>("appendTo");     // typed upper end of the append range
        QTest::addColumn<int>("appendedPoints");   // per appended trace, 0 for none

        QTest::newRow("whole X column") << false << QString() << 10;
        // Typed 2 to 6 selects x = 2, 3, 4, 5 and 6, hence five points.
        QTest::newRow("limited range") << true << QStringLiteral("6") << 5;
        // Typed 2 to 2 selects one sample, too few for a line, so nothing is appended although the
        // fits themselves succeed.
        QTest::newRow("one-sample range") << true << QStringLiteral("2") << 0;
    }

    // Four episodes, the second masked, the fourth hidden: the others are fitted and appended.
    void appending()
    {
        QFETCH(bool, limit);
        QFETCH(QString, appendTo);
        QFETCH(int, appendedPoints);

        LogBuffer log;
        const QList<double> x = counting(10);
        // The slopes are 1, 2, -1 and 3. Only the first trace has an intercept, 1, so the third is
        // exactly -x.
        MeasuredGraph graph(x, {{counting(10, 1.0, 1.0), counting(10, 2.0), counting(10, -1.0), counting(10, 3.0)}});
        GraphView& view = *graph.view;
        // Episode indices start at zero: 1 is the second trace and 3 the fourth.
        view.episodesMasked[1] = true;
        view.episodesDisplayed[3] = false;
        // The fit range 1 to 8 is separate from the append range 2 to 6 typed later; the first
        // decides the figures, the second only where the line is drawn.
        view.linearRangeMin = 1;
        view.linearRangeMax = 8;
        ModalAnswerer question;
        answerFittedFunction(question, true, limit);
        LiveDialogAnswerer range;
        if (limit)
            range.answer(QStringLiteral("rangeDialog"),
                         {{QStringLiteral("fromLineEdit"), QStringLiteral("2")},
                          {QStringLiteral("toLineEdit"), appendTo}},
                         QStringLiteral("ok"));
        LinearFitter fitter(&view);
        fitter.performLinearFit();
        QVERIFY2(question.allAnswered(), qPrintable(question.failure()));
        if (limit)
            QVERIFY2(range.allAnswered(), qPrintable(range.failure()));

        // Two fitted traces and the closing empty row.
        QCOMPARE(log.rows().size(), 3);
        Group* group = graph.panel(0)->group;
        // The data of these two traces have slopes 2 and 3, so zero shows that they were not
        // fitted.
        QCOMPARE(group->traces.at(1)->lineFitSlope, 0.0);
        QCOMPARE(group->traces.at(3)->lineFitSlope, 0.0);
        QCOMPARE(group->traces.size(), appendedPoints ? 6 : 4);
        // Without appended traces the indices 4 and 5 used below do not exist.
        if (!appendedPoints)
            return;
        const Trace* first = group->traces.at(4);
        const Trace* third = group->traces.at(5);
        // The third trace is -x, so its line starts at minus its first x: -2 for the limited
        // range. This also shows that the lines are appended in the order of their traces.
        QCOMPARE(valuesOf(third->yColumn).first(), -valuesOf(third->xColumn).first());
        for (const Trace* fitted : {first, third}) {
            QCOMPARE(fitted->groupNumber, 1);
            // Trace numbers count from 1 over the whole document, so each is its list position
            // plus one.
            QCOMPARE(fitted->traceNumber, int(graph.document->traces.indexOf(fitted)) + 1);
            QCOMPARE(valuesOf(fitted->yColumn).size(), appendedPoints);
            if (limit) {
                // A limited line needs an X column with just the selected samples, 2 to 6; the
                // original has ten and would not match five y values.
                QVERIFY(fitted->xColumn != group->traces.at(0)->xColumn);
                QCOMPARE(valuesOf(fitted->xColumn), counting(appendedPoints, 1.0, 2.0));
            } else {
                QCOMPARE(fitted->xColumn, group->traces.at(0)->xColumn);
            }
        }
        // With a limit each line has an X column of its own; without one both share the original.
        QVERIFY(first->xColumn != third->xColumn || !limit);
    }

    void labelPlace_data()
    {
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<QPoint>("shift");
        QTest::addColumn<QPoint>("place");

        // The plot from (60, 10), 200 by 100 pixels; the text is 50 pixels wide.
        QTest::newRow("below a rising line") << QPoint(100, 50) << QPoint(4, 18) << QPoint(104, 68);
        QTest::newRow("above a falling line") << QPoint(100, 50) << QPoint(4, -4) << QPoint(104, 46);
        // 12 - 4 is 8, above the plot's top at 10, so the text is moved down to 10 + 14 = 24.
        QTest::newRow("kept 14 below the top") << QPoint(100, 12) << QPoint(4, -4) << QPoint(104, 24);
        // 105 + 18 is 123, past the bottom edge at 10 + 100 = 110. QRect::bottom() would give 109,
        // so the limit is top plus height.
        QTest::newRow("kept above the bottom") << QPoint(100, 105) << QPoint(4, 18) << QPoint(104, 110);
        QTest::newRow("kept right of the left edge") << QPoint(20, 50) << QPoint(4, 18) << QPoint(60, 68);
        // The text would run from 254 to 304, past the right edge at 60 + 200 = 260, so it starts
        // at 260 - 50 = 210.
        QTest::newRow("kept left of the right edge") << QPoint(250, 50) << QPoint(4, 18) << QPoint(210, 68);
    }

    void labelPlace()
    {
        QFETCH(QPoint, anchor);
        QFETCH(QPoint, shift);
        QFETCH(QPoint, place);
        QCOMPARE(placeFitLabel(anchor, shift, QRect(60, 10, 200, 100), 50), place);
    }

    void fittedFunctionDialog_data()
    {
        QTest::addColumn<bool>("append");
        QTest::addColumn<bool>("limit");
        QTest::addColumn<bool>("pressOk");

        // The dialog starts on append with the limit checked. Switching to don't save disables the
        // box but must not clear it, so the limit comes back as true.
        QTest::newRow("don't save, limit kept checked") << false << true << true;
        QTest::newRow("closed without OK") << true << false << false;
    }

    void fittedFunctionDialog()
    {
        QFETCH(bool, append);
        QFETCH(bool, limit);
        QFETCH(bool, pressOk);

        MeasuredGraph graph(counting(4), {{counting(4)}});
        // Starts as the opposite of the choice to be made, so a written result can be told from an
        // untouched one.
        bool appendOption = !append;
        bool limitOption = limit;
        QPoint moved(0, 0);
        ModalAnswerer answerer;
        auto probe = [&](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("FittedFunctionDialog"));
            QCOMPARE(dialog->findChild<QGroupBox*>(QStringLiteral("FittedFunctionGroup"))->title(),
                     QStringLiteral("Exponential Fit"));
            auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("limitRange"));
            // The limit box is enabled only while append is selected. The dialog opens on the
            // opposite choice, so the state is checked before and after the click.
            QCOMPARE(box->isEnabled(), !append);
            QCOMPARE(box->isChecked(), limit);
            dialog->findChild<QRadioButton*>(append ? QStringLiteral("appendToGraph") : QStringLiteral("dontSave"))
                ->click();
            QCOMPARE(box->isEnabled(), append);
            QCOMPARE(box->isChecked(), limit);
            dialog->move(dialog->pos() + QPoint(7, 5));
            // Read back after the move, since the window system may place the dialog elsewhere
            // than asked.
            moved = dialog->pos();
        };
        if (pressOk)
            answerer.clickButton(QStringLiteral("OK"), probe);
        else
            answerer.pressEscape(probe);
        Fitter fitter(graph.view);
        fitter.poseFittedFunctionDialog(QStringLiteral("Exponential Fit"), appendOption, limitOption);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // Only OK writes the choice back; after Escape the variable keeps its starting value.
        QCOMPARE(appendOption, pressOk ? append : !append);
        QCOMPARE(limitOption, limit);
        // The dialog's place is saved on both ways out.
        QCOMPARE(QPoint(graphPreferences().appendFittedDialogLocationX, graphPreferences().appendFittedDialogLocationY),
                 moved);
        QVERIFY(!wmApp()->dialogShowing);
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(LinearFitTest)
#include "tst_linearfit.moc"
#include "moc_FitFixture.cpp"
