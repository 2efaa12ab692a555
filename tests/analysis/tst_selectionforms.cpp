// The episode selection, power spectrum, filter and cross-correlation forms: their texts,
// the episode lists they write into the view, the select-all accelerator, the segment
// count's rounding, the filter fields and the trace lists.

#include "FormFixture.h"
#include "NewGraphFixture.h"

#include "analysis/CrossCorrelateDialog.h"
#include "analysis/EpisodeDialogs.h"
#include "analysis/SpectrumAndFilterDialogs.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphAnalyzer.h"
#include "graph-view/ViewDialogs.h"
#include "standin/GraphViewTestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Evenly spaced x values starting at 0: regular(4) gives 0, 0.001, 0.002 and 0.003.
QList<double> regular(int n)
{
    QList<double> x;
    for (int i = 0; i < n; ++i)
        x.append(i * 0.001);
    return x;
}

// One group of count episodes.
QList<QList<QList<double>>> episodes(int count)
{
    // The nesting is groups, then episodes, then points. Each episode has four points, to match
    // regular(4): the first is 1, 2, 3, 4 and the third is 3, 2, 1, 4.
    QList<QList<double>> group;
    for (int k = 0; k < count; ++k)
        group.append({1.0 + k, 2.0, 3.0 - k, 4.0});
    return {group};
}

// The 1-based numbers of the flagged episodes.
QList<int> flagged(const QList<bool>& flags)
{
    QList<int> numbers;
    for (qsizetype i = 0; i < flags.size(); ++i)
        if (flags.at(i))
            numbers.append(int(i) + 1);
    return numbers;
}

// The inverse of flagged. Numbers are 1-based and must lie within 1 to count, because k - 1 is
// used as an index unchecked: flagsFor(12, {1, 2}) sets indexes 0 and 1.
QList<bool> flagsFor(int count, const QList<int>& numbers)
{
    QList<bool> flags(count, false);
    for (int k : numbers)
        flags[k - 1] = true;
    return flags;
}


} // namespace

// Drives the forms through their named child widgets and checks what reaches the view's flags, the
// shared preferences and the result windows. Some tests build a form directly; others call the
// view's own method, which opens the form modally. For those, the answers are queued on a
// ModalAnswerer before the call, are used in the order queued, and are checked with allAnswered
// afterwards.
class SelectionFormsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewMeasurementHooks::install(); }
    // Runs before each test and each data row. The preferences are shared and some tests store
    // into them, so without the reset one row's answers would become the next row's defaults.
    void init() { graphPreferences() = GraphPreferences(); }
    // No form may leave the application believing that a dialog is still open. The check is
    // skipped when wmApp returns null.
    void cleanup()
    {
        if (WindowManagerApplication* app = wmApp())
            QVERIFY(!app->dialogShowing);
    }

    void builtTexts_data()
    {
        // A row carries a function instead of a dialog, so the form is built only when its own row
        // runs.
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QStringList>("texts");  // child name, then its text, in pairs
        QTest::addColumn<QStringList>("tips");   // child name, then its tool tip

        // Texts and tips are flat lists of pairs, so one missing entry would shift all the names
        // and texts after it. The caption is read as UTF-8, the object name as Latin-1.
        auto row = [](const char* name, Factory make, const char* objectName, const char* caption, QSize minimum,
                      const QStringList& texts, const QStringList& tips = {}) {
            QTest::newRow(name) << make << QString::fromLatin1(objectName) << QString::fromUtf8(caption) << minimum
                                << texts << tips;
        };
        // The children that the average, review and mask forms share. The empty text for
        // selectedEpisodes holds because the forms are built here without a view, so there is no
        // list to show.
        const QStringList episodeTexts{"all", "All Episodes", "selected", "Selected", "selectedEpisodes", "",
                                       "cancel", "Cancel", "OK", "OK"};
        row("average", [] { return new AverageDialog; }, "AverageEpisodes", "Ensemble Average", QSize(267, 424),
            episodeTexts
                + QStringList{"buttonGroup3", "Average", "buttonGroup1", "Display", "average", "Average",
                              "buttonGroup2", "Include", "errorBars", "Error Bars (\u00b1SEM)", "confidenceLimits",
                              "Confidence Limits (\u00b12 SEM)", "buttonGroup4", "Also Display", "SEM",
                              "SEM (Standard Error of Mean)", "SD", "SD (Standard Deviation)", "variance", "Variance",
                              "residualVariance", "Residual Variance", "trialToTrialVariance",
                              "Trial-to-Trial Variance"},
            {"average",
             "Ensemble average amplitude at each point in time, calculated for selected, non-masked episodes.",
             "trialToTrialVariance",
             "Ensemble variance of : (current episode - (previous episode + next episode) / 2). Consider using when "
             "events run down gradually."});
        // buttonGroup3 is present in all three episode forms, but its title differs, so each row
        // adds its own instead of taking it from episodeTexts.
        row("review", [] { return new ReviewEpisodesDialog; }, "ReviewEpisodesDialog", "Review Episodes",
            QSize(276, 131), episodeTexts + QStringList{"buttonGroup3", "Review"});
        row("mask", [] { return new MaskSelectedDialog; }, "MaskSelectedDialog", "Mask Selected Episodes",
            QSize(312, 131), episodeTexts + QStringList{"buttonGroup3", "Do not display or analyze"});
        row("power spectrum", [] { return new PowerSpectrumDialog; }, "PowerSpectrumDialog", "Power Spectrum",
            QSize(476, 394),
            {"processInSegments", "Process trace in segments", "powerOfTwo",
             "Number of points in each segment is a power of 2", "textLabel1", "Points in each segment",
             "multiplyByTwo", "x2", "divideByTwo", "\u00f72", "buttonGroup1", "", "cancel", "Cancel", "OK", "OK"});
        // The tips are looked up on the two labels, not on the edit fields beside them.
        row("filter", [] { return new FilterDialog; }, "FilterDialog", "Low-Pass Gaussian Filter", QSize(388, 79),
            {"textLabel1", "Filter Cutoff", "filterCutoffUnits", "Hz", "textLabel1_2", "Filter Width",
             "filterWidthUnits", "ms", "allGroups", "Filter All Groups", "cancel", "Cancel", "OK", "OK"},
            {"textLabel1", "Filter out frequencies above the cutoff", "textLabel1_2",
             "Width of the shortest event after filter is applied"});
        row("cross-correlation", [] { return new CrossCorrelateDialog; }, "CrossCorrelateDialog",
            "Cross Correlate Pairs of Traces", QSize(462, 403),
            {"firstTraceListLabel", "Correlate This Trace", "secondTraceListLabel", "With This Trace", "allButton_1",
             "All", "noneButton_1", "None", "allButton_2", "All", "noneButton_2", "None", "cancel", "Cancel", "OK",
             "OK"});
    }

    void builtTexts()
    {
        QFETCH(Factory, make);
        QFETCH(QString, objectName);
        QFETCH(QString, caption);
        QFETCH(QSize, minimum);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, tips);
        std::unique_ptr<QDialog> dialog(make());
        QCOMPARE(dialog->objectName(), objectName);
        QCOMPARE(dialog->windowTitle(), caption);
        QVERIFY(dialog->isModal());
        // The form's own size is a floor, raised to what its rows need in the running font.
        QCOMPARE(dialog->minimumSize(), minimum.expandedTo(dialog->minimumSizeHint()));
        QVERIFY(dialog->size().height() >= dialog->minimumSizeHint().height());
        // An empty result means that all pairs matched; otherwise the returned text becomes the
        // failure message.
        const QString text = firstMismatch(dialog.get(), texts);
        QVERIFY2(text.isEmpty(), qPrintable(text));
        // The last argument makes the same lookup compare tool tips instead of texts.
        const QString tip = firstMismatch(dialog.get(), tips, true);
        QVERIFY2(tip.isEmpty(), qPrintable(tip));
        const auto buttons = dialog->findChildren<QPushButton*>();
        const auto isDefault = [](QPushButton* button) { return button->isDefault(); };
        // With exactly one default button, Enter has a single, predictable target.
        QCOMPARE(std::count_if(buttons.begin(), buttons.end(), isDefault), 1);
    }

    // A typed list reaches the flags at once and checks "Selected".
    void typedLists_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("expected");
        // A dash makes a range with both ends included; a comma and a space separate the entries.
        QTest::newRow("range and single") << "3-5, 8" << QList<int>{3, 4, 5, 8};
        QTest::newRow("reversed") << "5-3" << QList<int>{3, 4, 5};
        // A range without an end runs to the last of the graph's 12 episodes.
        QTest::newRow("open end") << "10-" << QList<int>{10, 11, 12};
        // A number above the count is brought down to the last episode, not dropped.
        QTest::newRow("beyond the count") << "20" << QList<int>{12};
        QTest::newRow("two dots") << "4..6" << QList<int>{4, 5, 6};
        // Numbering starts at 1, so 0 selects nothing and is not raised to episode 1.
        QTest::newRow("zero") << "0" << QList<int>{};
        // A single dot reads as if it were not there, giving 12, whereas two dots mark a range.
        QTest::newRow("single dot") << "1.2" << QList<int>{12};
        QTest::newRow("empty") << "" << QList<int>{};
    }

    void typedLists()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, expected);
        MeasuredGraph graph(regular(4), episodes(12));
        GraphView& view = *graph.view;
        // No row expects episodes 1 and 2, so a typed list that never reached the view cannot pass
        // by chance.
        view.episodesDisplayed = flagsFor(12, {1, 2});
        ReviewEpisodesDialog dialog(&view);
        dialog.initialize(&view);
        auto* field = child<QLineEdit>(&dialog, "selectedEpisodes");
        // Clicking "All" first puts text in the field and moves the check away from "Selected".
        // QLineEdit signals a change only when its text differs, so without this step the empty
        // row would change nothing.
        child<QRadioButton>(&dialog, "all")->click();
        QVERIFY(child<QRadioButton>(&dialog, "all")->isChecked());
        QCOMPARE(flagged(view.episodesDisplayed), (QList<int>{1, 2}));  // "All" writes the text only
        field->setText(typed);
        // Read while the form is still open and unanswered: the flags must not wait for OK.
        QCOMPARE(flagged(view.episodesDisplayed), expected);
        QVERIFY(child<QRadioButton>(&dialog, "selected")->isChecked());
    }

    // The review and mask forms open on the current flags, written as a list.
    void shownLists_data()
    {
        QTest::addColumn<QList<int>>("masked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("selectedChecked");
        // Neighbouring numbers are joined with a dash and the parts are separated by a space, so
        // 1, 2, 3, 4, 5 and 7 become "1-5 7".
        QTest::newRow("runs") << QList<int>{1, 2, 3, 4, 5, 7} << "1-5 7" << true;
        QTest::newRow("last alone") << QList<int>{12} << "12" << true;
        // With nothing masked the field stays empty and "All" is the checked button.
        QTest::newRow("none") << QList<int>{} << "" << false;
    }

    void shownLists()
    {
        QFETCH(QList<int>, masked);
        QFETCH(QString, text);
        QFETCH(bool, selectedChecked);
        MeasuredGraph graph(regular(4), episodes(12));
        graph.view->episodesMasked = flagsFor(12, masked);
        // The form has two owners, this pointer and its parent view. Declared after graph, the
        // pointer is destroyed first and the form detaches from its parent; in the opposite order
        // the view would delete it and the pointer would delete it again.
        std::unique_ptr<QDialog> dialog(viewDialogs().maskSelected(graph.view));
        QCOMPARE(dialog->parentWidget(), graph.view);
        QCOMPARE(textOf(dialog.get(), QStringLiteral("selectedEpisodes")), text);
        QCOMPARE(child<QRadioButton>(dialog.get(), "selected")->isChecked(), selectedChecked);
        QCOMPARE(child<QRadioButton>(dialog.get(), "all")->isChecked(), !selectedChecked);
        // Opening the form, which fills its field, must not alter the flags it was filled from.
        QCOMPARE(flagged(graph.view->episodesMasked), masked);
    }

    // Ctrl+A, with the focus in the list and elsewhere: the callers' one accelerator writes
    // every episode in the average and review forms; in the mask form it selects the text.
    void selectAll_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("average") << "average";
        QTest::newRow("review") << "review";
        QTest::newRow("mask") << "mask";
    }

    void selectAll()
    {
        QFETCH(QString, form);
        // The average and review forms carry one QShortcut for Ctrl+A; the mask form has none and
        // leaves the key to the focused widget.
        const bool accelerator = form != QLatin1String("mask");
        MeasuredGraph graph(regular(4), episodes(12));
        GraphView& view = *graph.view;
        QStringList seen;
        ModalAnswerer answerer;
        // Runs while the form is open. The first entry in seen is the number of shortcuts; then
        // comes one entry for each widget that held the focus.
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            // Keyboard focus goes only to the active window.
            QApplication::setActiveWindow(dialog);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QCOMPARE(QApplication::activeWindow(), dialog);
            seen << QString::number(dialog->findChildren<QShortcut*>().size());
            auto* field = child<QLineEdit>(dialog, "selectedEpisodes");
            auto* all = child<QRadioButton>(dialog, "all");
            // The casts give both entries one type, which the braced list needs.
            for (QWidget* focus : {static_cast<QWidget*>(field), static_cast<QWidget*>(child<QPushButton>(dialog, "cancel"))}) {
                // Both passes start from "Selected" with "2 4", because the first Ctrl+A may have
                // rewritten the text and checked "All". Setting the text also clears any selection
                // left in the field.
                child<QRadioButton>(dialog, "selected")->click();
                field->setText(QStringLiteral("2 4"));
                focus->setFocus();
                QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
                // Appends the state to the text: "1-12 selected all" means that the whole list was
                // written, is highlighted, and "All" is checked.
                seen << field->text() + (field->selectedText() == field->text() ? " selected" : "")
                            + (all->isChecked() ? " all" : "");
            }
        });
        if (form == QLatin1String("average"))
            view.averageEpisodes();
        else if (form == QLatin1String("review"))
            view.reviewEpisodesViaDialog();
        else
            view.maskSelected();
        // Comes before the comparisons of seen, so an unanswered form reports its own reason
        // instead of a puzzling list difference.
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // In the mask form only the first entry shows a selection: the line edit handles Ctrl+A
        // itself when it has the focus, while the Cancel button does nothing with the key.
        if (accelerator)
            QCOMPARE(seen, (QStringList{"1", "1-12 selected all", "1-12 selected all"}));
        else
            QCOMPARE(seen, (QStringList{"0", "2 4 selected", "2 4"}));
    }

    // Typed flags stay after Cancel without a redraw; OK redraws.
    void reviewRedrawsOnOk()
    {
        MeasuredGraph graph(regular(4), episodes(12));
        GraphView& view = *graph.view;
        view.episodesDisplayed = flagsFor(12, {1});
        // Cancel goes first and leaves episode 3 flagged, so the second form opens on that flag
        // and has to replace it with 5.
        for (bool accept : {false, true}) {
            ReviewEpisodesDialog dialog(&view);
            dialog.initialize(&view);
            // Cleared after initialize, so a redraw requested while the form was being filled is
            // not counted.
            view.redrawPending = false;
            child<QLineEdit>(&dialog, "selectedEpisodes")->setText(accept ? QStringLiteral("5") : QStringLiteral("3"));
            accept ? dialog.accept() : dialog.reject();
            QCOMPARE(flagged(view.episodesDisplayed), QList<int>{accept ? 5 : 3});
            // The loop variable is also the expected result: true only in the pass that ends with
            // OK.
            QCOMPARE(view.redrawPending, accept);
        }
    }

    // OK with an empty list unmasks every episode; Cancel still counts a change.
    void maskEmptyListUnmasks()
    {
        MeasuredGraph graph(regular(4), episodes(12));
        GraphView& view = *graph.view;
        view.episodesMasked = flagsFor(12, {2, 3});
        ModalAnswerer answerer;
        // The two answers serve the two maskSelected calls below, in this order.
        answerer.clickButton(QStringLiteral("OK"), [](QWidget* dialog) {
            child<QLineEdit>(dialog, "selectedEpisodes")->clear();
        });
        answerer.clickButton(QStringLiteral("Cancel"), [](QWidget* dialog) {
            child<QLineEdit>(dialog, "selectedEpisodes")->setText(QStringLiteral("7"));
        });
        view.maskSelected();
        QCOMPARE(flagged(view.episodesMasked), QList<int>{});
        QCOMPARE(graph.document->changeCount(), 1);
        view.maskSelected();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(flagged(view.episodesMasked), QList<int>{7});
        // The typed 7 was already in the flags when Cancel was pressed, so the document counts a
        // second change.
        QCOMPARE(graph.document->changeCount(), 2);
    }

    // The statistics come back as left at the last OK; Cancel stores nothing.
    void averageBoxesRemembered()
    {
        MeasuredGraph graph(regular(4), episodes(3));
        GraphView& view = *graph.view;
        RecordingResultWindows windows;
        QList<bool> opened;
        // Adds three entries at each opening: average, SD and variance. Three openings give the
        // nine values compared at the end.
        const auto record = [&](QWidget* dialog) {
            for (const char* name : {"average", "SD", "variance"})
                opened << child<QCheckBox>(dialog, name)->isChecked();
        };
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            // Recorded before any box is touched, so the entries show how the form opened.
            record(dialog);
            child<QCheckBox>(dialog, "SD")->setChecked(true);
            child<QLineEdit>(dialog, "selectedEpisodes")->setText(QStringLiteral("1 3"));
        });
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            record(dialog);
            // The last OK chose episodes 1 and 3, yet the form reopens with all three: the boxes
            // are remembered, the episode list is not.
            QCOMPARE(textOf(dialog, QStringLiteral("selectedEpisodes")), QStringLiteral("1-3"));
            child<QCheckBox>(dialog, "variance")->setChecked(true);
            child<QCheckBox>(dialog, "average")->setChecked(false);
        });
        answerer.clickButton(QStringLiteral("Cancel"), record);
        view.averageEpisodes();
        QCOMPARE(flagged(view.episodesSelected), (QList<int>{1, 3}));
        // Only the OK produces a result window; the count is still 1 after the two cancelled
        // calls.
        QCOMPARE(windows.windows.size(), size_t(1));
        view.averageEpisodes();
        view.averageEpisodes();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(windows.windows.size(), size_t(1));
        // First opening: the defaults, with only average on. Second: SD is on as well, from the
        // OK. Third: the same again, because the cancelled form's changes to variance and average
        // were dropped.
        QCOMPARE(opened, (QList<bool>{true, false, false, true, true, false, true, true, false}));
        QVERIFY(graphPreferences().calculateEnsembleSD);
        QVERIFY(!graphPreferences().calculateEnsembleVar);
    }

    // The segment count with and without the power-of-two option.
    void segmentCount_data()
    {
        QTest::addColumn<bool>("powerOfTwo");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");  // empty, "multiplyByTwo" or "divideByTwo"
        QTest::addColumn<QString>("shown");
        // 512 is the largest power of two that does not exceed 1000; the next one, 1024, is too
        // large.
        QTest::newRow("1000 rounds down") << true << "1000" << "" << "512";
        QTest::newRow("1 stays") << true << "1" << "" << "1";
        // 1 is the floor for zero and for text that is no number, so the field never shows an
        // empty segment.
        QTest::newRow("0 gives 1") << true << "0" << "" << "1";
        QTest::newRow("no number gives 1") << true << "abc" << "" << "1";
        QTest::newRow("x2 on 512") << true << "512" << "multiplyByTwo" << "1024";
        // Halving 1 in whole numbers would give 0, so the count stays at 1.
        QTest::newRow("halved 1") << true << "1" << "divideByTwo" << "1";
        // Doubling 2^30 gives 2^31, one more than the largest int. The next lower power of two is
        // 2^30 again, so the count stays.
        QTest::newRow("x2 on 2^30") << true << "1073741824" << "multiplyByTwo" << "1073741824";
        QTest::newRow("x2 on 1000, off") << false << "1000" << "multiplyByTwo" << "2000";
        // 1001 / 2 is 500.5, and the half is dropped.
        QTest::newRow("halved 1001, off") << false << "1001" << "divideByTwo" << "500";
        // Twice 2000000000 is beyond the int range, so the result stops at its largest value,
        // 2147483647, instead of wrapping to a negative count.
        QTest::newRow("x2 past the integers, off") << false << "2000000000" << "multiplyByTwo" << "2147483647";
    }

    void segmentCount()
    {
        QFETCH(bool, powerOfTwo);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, shown);
        PowerSpectrumDialog dialog;
        auto* field = child<QLineEdit>(&dialog, "pointsInEachSegment");
        // The text goes in before the boxes are set, so in the rows without a button 1000 has to
        // become 512 with no further typing.
        field->setText(typed);
        child<QCheckBox>(&dialog, "processInSegments")->setChecked(true);
        child<QCheckBox>(&dialog, "powerOfTwo")->setChecked(powerOfTwo);
        // With the option on, the field is locked and the count is changed through the x2 and
        // halving buttons.
        QCOMPARE(field->isEnabled(), !powerOfTwo);
        // The group depends on processInSegments alone, so it is enabled for both settings of
        // powerOfTwo.
        QVERIFY(child<QGroupBox>(&dialog, "sectionLengthGroup")->isEnabled());
        if (!button.isEmpty())
            dialog.findChild<QToolButton*>(button)->click();
        QCOMPARE(field->text(), shown);
    }

    void powerOfTwoRounding_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<int>("rounded");
        // Counts below 1 have no power of two beneath them and give 1, not 0.
        QTest::newRow("negative") << qint64(-5) << 1;
        QTest::newRow("2") << qint64(2) << 2;
        // Rounding goes down even when the next power is equally near: 3 gives 2, while exact
        // powers such as 2 and 4096 are returned unchanged.
        QTest::newRow("3") << qint64(3) << 2;
        QTest::newRow("4096") << qint64(4096) << 4096;
        // The answer is 2^30, because the next power, 2^31, would not fit in the int result.
        QTest::newRow("largest int") << qint64(2147483647) << 1073741824;
    }

    void powerOfTwoRounding()
    {
        QFETCH(qint64, count);
        QFETCH(int, rounded);
        QCOMPARE(powerOfTwoAtMost(count), rounded);
    }

    // Cancel, or OK with fewer than 2 points per segment, computes the whole range as one
    // segment and keeps the stored count; OK with a count computes in segments.
    void segmentAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("frequencies");
        QTest::addColumn<int>("storedCount");
        // All 5000 points taken as one segment give 2500 frequencies, half the number of points;
        // by the same rule 512 points give 256. The typed 512 is ignored and the stored 1024
        // stays.
        QTest::newRow("Cancel") << "Cancel" << "512" << 2500 << 1024;
        // Even OK does not store a count too small to make a segment, so 1024 survives for the
        // next opening.
        QTest::newRow("OK with 0") << "OK" << "0" << 2500 << 1024;
        QTest::newRow("OK with no number") << "OK" << "abc" << 2500 << 1024;
        QTest::newRow("OK with 512") << "OK" << "512" << 256 << 512;
    }

    void segmentAnswers()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(int, frequencies);
        QFETCH(int, storedCount);
        // Set to differ from every typed value, so a stored count that changes, or fails to, can
        // be told apart.
        graphPreferences().powerSpectrumProcessInSegments = true;
        graphPreferences().powerSpectrumPointsPerSegment = 1024;
        QList<double> x;
        QList<double> y;
        for (int i = 0; i < 5000; ++i) {
            x.append(i * 0.001);
            y.append(std::sin(i * 0.3));
        }
        MeasuredGraph graph(x, {{y}});
        // The range covers all the x data, which is what makes the unsegmented result 2500
        // frequencies long.
        graph.view->powerSpectrumRangeMin = graph.view->xDataMin;
        graph.view->powerSpectrumRangeMax = graph.view->xDataMax;
        RecordingResultWindows windows;
        ModalAnswerer answerer;
        answerer.clickButton(button, [&](QWidget* dialog) {
            child<QLineEdit>(dialog, "pointsInEachSegment")->setText(typed);
        });
        graph.view->calculatePowerSpectrum();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // Checked first because the next line reads through this pointer.
        QVERIFY(windows.only());
        QCOMPARE(int(valuesOf(windows.only()->columns.at(0)).size()), frequencies);
        QCOMPARE(graphPreferences().powerSpectrumPointsPerSegment, storedCount);
        // Computing without segments after Cancel or a bad count must not switch the stored option
        // off.
        QVERIFY(graphPreferences().powerSpectrumProcessInSegments);
    }

    // A field with the keyboard focus is not rewritten from the other.
    void filterFocusedFieldKept()
    {
        FilterDialog dialog;
        auto* cutoff = child<QLineEdit>(&dialog, "filterCutoff");
        auto* width = child<QLineEdit>(&dialog, "filterWidth");
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // A widget gets the keyboard focus only in an active window, and the whole test depends on
        // which field has it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        width->setFocus();
        QVERIFY(width->hasFocus());
        // The cutoff does not have the focus, so it follows: a width of 2 ms gives 265.01 Hz.
        width->setText(QStringLiteral("2"));
        QCOMPARE(cutoff->text(), QStringLiteral("265.01"));
        // Now the changed field is the one without the focus. The width has it, so it keeps its 2
        // although the two values no longer agree.
        cutoff->setText(QStringLiteral("1000"));
        QCOMPARE(width->text(), QStringLiteral("2"));
        // An infinite width gives no usable cutoff, so the cutoff keeps its 1000 even though it is
        // free to be rewritten.
        width->setText(QStringLiteral("inf"));
        QCOMPARE(cutoff->text(), QStringLiteral("1000"));
        // Moving the focus reverses the roles: from here the cutoff is protected and the width may
        // be rewritten.
        cutoff->setFocus();
        width->setText(QStringLiteral("4"));
        QCOMPARE(cutoff->text(), QStringLiteral("1000"));
        // A cutoff of zero is accepted and shows as an infinite width.
        cutoff->setText(QStringLiteral("0"));
        QCOMPARE(width->text(), QStringLiteral("inf"));
    }

    // The lists show every trace, none checked; the pairs follow the checks, first list outside.
    void correlatedPairs_data()
    {
        QTest::addColumn<bool>("allFirst");
        QTest::addColumn<QString>("second");  // the box checked in the second list, or none
        QTest::addColumn<QStringList>("titles");
        // The first column of the result has an empty title; one column for each pair follows.
        // Trace 2 paired with itself is titled as an auto-correlation, the others as
        // cross-correlations.
        QTest::newRow("all with 2") << true << "2"
                                    << QStringList{"", "Cross-Correlation  1 : 2", "Auto-Correlation  2 : 2",
                                                   "Cross-Correlation  3 : 2"};
        // One empty list is enough to leave no pairs. The result window still opens, holding just
        // the untitled first column.
        QTest::newRow("none in the second list") << true << "" << QStringList{""};
        QTest::newRow("none in the first list") << false << "1" << QStringList{""};
    }

    void correlatedPairs()
    {
        QFETCH(bool, allFirst);
        QFETCH(QString, second);
        QFETCH(QStringList, titles);
        // Three groups of one episode each, which become traces 1 to 3. Each has eight points, to
        // match regular(8).
        MeasuredGraph graph(regular(8), {{{1, 3, 2, 5, 4, 6, 2, 1}}, {{2, 1, 4, 3, 6, 5, 1, 2}}, {{0, 1, 0, 1, 0, 2, 0, 1}}});
        // Without a title, the third trace has to be listed under the fallback text "Unnamed
        // Trace".
        graph.document->traces.at(2)->yColumn->setTitle(QString());
        RecordingResultWindows windows;
        QStringList rows;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* widget) {
            auto* dialog = qobject_cast<CrossCorrelateDialog*>(widget);
            QVERIFY(dialog);
            // Gathered before any click, so the rows show the form as it opened; a box already
            // checked would add " checked" and fail the comparison.
            for (const QList<QCheckBox*>& list : {dialog->traceCheckBoxes_1, dialog->traceCheckBoxes_2})
                for (QCheckBox* box : list)
                    rows << box->objectName() + QLatin1Char(' ') + box->text() + (box->isChecked() ? " checked" : "");
            if (allFirst)
                child<QPushButton>(dialog, "allButton_1")->click();
            // The data names the box by its trace number, which is one more than its index.
            if (!second.isEmpty())
                dialog->traceCheckBoxes_2.at(second.toInt() - 1)->setChecked(true);
        });
        graph.view->crossCorrelate();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        const QStringList listed{"1 Current", "2 Current", "3 Unnamed Trace"};
        // Both lists offer the same traces in the same order, so the expected rows are simply
        // repeated.
        QCOMPARE(rows, listed + listed);
        QVERIFY(windows.only());
        QCOMPARE(columnTitles(windows.only()), titles);
    }

    // Thirty long titles at a large font: each row stands below the one before and shows its
    // whole title inside the scroll view.
    void crossCorrelateRowsAreWhole()
    {
        // The font applies to the whole application, so the old one is kept to be put back after
        // the form closes.
        const QFont font = QApplication::font();
        QFont large = font;
        large.setPointSize(14);
        QApplication::setFont(large);
        MeasuredGraph graph(regular(4), episodes(30));
        // as_const keeps the loop from detaching the shared list, which would copy it.
        for (Trace* trace : std::as_const(graph.document->traces))
            trace->yColumn->setTitle(QStringLiteral("IN 0 membrane current, sweep %1").arg(trace->traceNumber));
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [](QWidget* widget) {
            auto* dialog = qobject_cast<CrossCorrelateDialog*>(widget);
            QVERIFY(dialog);
            for (const QList<QCheckBox*>& list : {dialog->traceCheckBoxes_1, dialog->traceCheckBoxes_2}) {
                for (qsizetype i = 0; i < list.size(); ++i) {
                    QCheckBox* box = list.at(i);
                    // A box narrower than its size hint would cut its title short.
                    QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->text()));
                    if (i > 0)
                        QVERIFY2(box->y() > list.at(i - 1)->geometry().bottom(), qPrintable(box->text()));
                    // The parent of a box is the scrolled content, and the parent of that is the
                    // viewport. mapTo needs such an ancestor as its target.
                    QWidget* viewport = box->parentWidget()->parentWidget();
                    // Maps the point where the title needs to end, not the edge of the box, which
                    // may be stretched wider. It has to fall within the viewport, or reading the
                    // title would take sideways scrolling.
                    QVERIFY2(box->mapTo(viewport, QPoint(box->sizeHint().width(), 0)).x() <= viewport->width(),
                             qPrintable(box->text()));
                }
            }
        });
        graph.view->crossCorrelate();
        // Restored before the check below, because a failing QVERIFY2 returns at once and would
        // leave the large font to later tests. A failure inside the answer only leaves that
        // lambda, so this line is still reached.
        QApplication::setFont(font);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
    }

    // Pictures for looking at.
    void screenshots()
    {
        MeasuredGraph graph(regular(4), episodes(5), QStringLiteral("s"), QStringLiteral("pA"));
        GraphView& view = *graph.view;
        view.episodesMasked = flagsFor(5, {2});
        // Counts the pictures written: QPixmap::save returns true on success, which adds 1.
        int saved = 0;
        // Returns a function instead of saving at once, because the form does not exist until the
        // view opens it. The file name is copied into that function, while saved is shared by
        // reference.
        const auto save = [&](const char* file) {
            return [&saved, file](QWidget* dialog) {
                saved += dialog->grab().save(screenshotFolder().filePath(QString::fromLatin1(file)));
            };
        };
        // These three answers follow the order of the three calls below; swapping either would
        // store a form under another form's file name.
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            child<QCheckBox>(dialog, "SD")->setChecked(true);
            save("analysis-average.png")(dialog);
        });
        answerer.clickButton(QStringLiteral("Cancel"), save("analysis-review-episodes.png"));
        answerer.clickButton(QStringLiteral("Cancel"), save("analysis-mask-selected.png"));
        view.averageEpisodes();
        view.reviewEpisodesViaDialog();
        view.maskSelected();

        // Built directly and never shown, since grab can render a hidden widget; this one needs no
        // queued answer.
        PowerSpectrumDialog spectrum;
        child<QLineEdit>(&spectrum, "pointsInEachSegment")->setText(QStringLiteral("1024"));
        child<QCheckBox>(&spectrum, "processInSegments")->setChecked(true);
        child<QCheckBox>(&spectrum, "powerOfTwo")->setChecked(true);
        save("analysis-power-spectrum.png")(&spectrum);

        QList<double> x;
        for (int i = 0; i < 50; ++i)
            x.append(i * 0.0001);
        MeasuredGraph sampled(x, {{QList<double>(50, 1.0)}}, QStringLiteral("s"));
        // The answerer is reused. Its first three answers are already spent, so this one goes to
        // the filter form.
        answerer.clickButton(QStringLiteral("Cancel"), save("analysis-filter.png"));
        sampled.view->analyzer->filter();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));

        // A fresh graph, so that the masked episode 2 of the first one plays no part in the trace
        // lists.
        MeasuredGraph five(regular(4), episodes(5));
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            child<QPushButton>(dialog, "allButton_1")->click();
            save("analysis-cross-correlate.png")(dialog);
        });
        five.view->crossCorrelate();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // One each for the average, review, mask, power spectrum, filter and cross-correlation
        // forms.
        QCOMPARE(saved, 6);
    }
};

// The moc include has to follow the class, because the generated code refers to its definition in
// this source file.
VESPOLAR_GRAPHVIEW_TEST_MAIN(SelectionFormsTest)
#include "tst_selectionforms.moc"
