// The group, hide and delete dialogs through the view's commands: the fill rules, what OK
// rebuilds, hides or deletes, the sizes, and Cancel leaving the graph as it was.

#include "DialogTestSupport.h"
#include "ShownGraph.h"

#include "data/Column.h"
#include "data/Group.h"
#include "data/XColumn.h"
#include "dialogs/appearance/AppearanceDialogs.h"
#include "dialogs/appearance/DeleteDialog.h"
#include "dialogs/appearance/GroupDialog.h"
#include "dialogs/appearance/HideDialog.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GroupTagButton.h"
#include "graph-view/GroupView.h"
#include "graph-view/ViewDialogs.h"

#include "standin/GraphViewTestMain.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

// Finds the button by object name and clicks it in code, so its handlers run before click()
// returns. The event pass afterwards delivers whatever those handlers posted, such as layout
// requests, so callers can read the dialog straight away.
void click(QWidget* dialog, const char* button)
{
    child<QAbstractButton>(dialog, button)->click();
    QCoreApplication::processEvents();
}

// Reads what the group fields show at this moment, one number per trace in field order. The modal
// must be a GroupDialog, because the cast result is used directly. Text that is no integer reads
// as 0, as toInt() gives on failure.
QList<int> fieldNumbers(QWidget* modal)
{
    QList<int> numbers;
    for (const QLineEdit* field : std::as_const(qobject_cast<GroupDialog*>(modal)->groupFields))
        numbers << field->text().toInt();
    return numbers;
}

// Returns a reference to the dialog's own list, not a copy. Switching between groups and traces
// changes the rows, so callers ask again after such a click instead of keeping the list. The hide
// and delete dialogs share no common row type here, hence the two casts; any other widget ends the
// run through qFatal, which is why no return follows it.
const QList<QCheckBox*>& boxesOf(QWidget* modal)
{
    if (auto* hide = qobject_cast<HideDialog*>(modal))
        return hide->rows.boxes;
    if (auto* remove = qobject_cast<DeleteDialog*>(modal))
        return remove->rows.boxes;
    qFatal("not a hide or delete dialog");
}

// Gives the ticked rows counted from 1, in ascending order, to match the numbering of the expected
// lists: boxes 0 and 2 ticked give {1, 3}.
QList<int> checkedRows(QWidget* modal)
{
    QList<int> rows;
    const QList<QCheckBox*>& boxes = boxesOf(modal);
    for (int k = 0; k < boxes.size(); ++k)
        if (boxes.at(k)->isChecked())
            rows << k + 1;
    return rows;
}

// Rows are counted from 1, as in checkedRows(), and must exist, since at() accepts no index
// outside the list. The boxes are set through setChecked(), which does nothing to a box already in
// the wanted state, so repeated rows are harmless.
void tick(QWidget* modal, const QList<int>& rows, bool on = true)
{
    for (int row : rows)
        boxesOf(modal).at(row - 1)->setChecked(on);
}

// Names the traces by the title of their Y column, in document order. Titles still tell which
// traces survived a deletion when the pointers of the deleted ones can no longer be used.
QStringList traceTitles(const GraphDocument& document)
{
    QStringList titles;
    for (const Trace* trace : document.traces)
        titles << trace->yColumn->getTitle();
    return titles;
}

// Compares addresses and never reads through the pointer, so it can be asked about a column that
// may already have been deleted. The const_cast only matches the element type of the list; nothing
// is modified.
bool stored(const GraphDocument& document, const Column* column)
{
    return document.columns.contains(const_cast<Column*>(column));
}

} // namespace

// Apart from the registration test, the tests share one pattern: build a ShownGraph, arm a
// ModalAnswerer with the button that is to close the dialog, then run the view's command. The
// callback works on the open dialog and copies what it sees into local variables. The checks come
// after the command has returned, because a failing QVERIFY or QCOMPARE inside the lambda would
// leave only the lambda, not the test.
class GroupDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test. The view's commands take their dialogs from the factories
    // registered here, so without it the casts to GroupDialog, HideDialog and DeleteDialog would
    // fail.
    void initTestCase() { registerAppearanceDialogs(); }
    // Runs before each test and each data row. The preferences are global and OK writes to them,
    // so without the reset one row's N or numberFromZero would become the starting state of the
    // next.
    void init() { graphPreferences() = GraphPreferences(); }

    void registrationReplacesTheStandIns()
    {
        ShownGraph graph({2});
        const ViewDialogs& dialogs = viewDialogs();
        const std::pair<ViewDialogs::Factory, QString> entries[] = {
            {dialogs.group, QStringLiteral("GroupDialog")},
            {dialogs.hide, QStringLiteral("HideDialog")},
            {dialogs.deleteTraces, QStringLiteral("DeleteDialog")},
        };
        // Each dialog has the view as its parent, and the unique_ptr deletes it at the end of the
        // pass, before the graph goes. The view is therefore never left to delete the same dialog
        // a second time.
        for (const auto& [factory, name] : entries) {
            std::unique_ptr<QDialog> dialog(factory(graph.view));
            QVERIFY(!qobject_cast<StandInViewDialog*>(dialog.get()));
            QCOMPARE(dialog->objectName(), name);
            QVERIFY(dialog->isModal());
            QCOMPARE(dialog->parentWidget(), graph.view);
        }
    }

    // Five traces in groups 1, 1, 2, 2, 2; each fill, then Cancel.
    void fillRulesThenCancelChangeNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("n");  // typed into the button's N field
        QTest::addColumn<bool>("fromZero");
        QTest::addColumn<QList<int>>("shown");
        // The numbering that {2, 3} traces per group start with. The rows whose N is 0, empty,
        // "abc" or "2.5" expect exactly this, meaning that such an N makes the fill do nothing.
        const QList<int> before{1, 1, 2, 2, 2};
        QTest::newRow("separate") << "separateAll" << "" << false << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("separate from zero") << "separateAll" << "" << true << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("combine all") << "combineAll" << "" << false << QList<int>{1, 1, 1, 1, 1};
        QTest::newRow("combine all from zero") << "combineAll" << "" << true << QList<int>{0, 0, 0, 0, 0};
        // The expected numbers follow k / N + 1 for trace index k from 0: with N = 2 the quotients
        // 0, 0, 1, 1, 2 give 1, 1, 2, 2, 3.
        QTest::newRow("groups of 2") << "combineGroups" << "2" << false << QList<int>{1, 1, 2, 2, 3};
        // Here they follow k % N + 1: with N = 2 the remainders 0, 1, 0, 1, 0 give 1, 2, 1, 2, 1.
        QTest::newRow("every 2") << "combineEvery" << "2" << false << QList<int>{1, 2, 1, 2, 1};
        // A negative N is accepted. C++ division truncates toward zero, so k / -2 is 0, 0, -1, -1,
        // -2, and adding 1 gives 1, 1, 0, 0, -1.
        QTest::newRow("groups of -2") << "combineGroups" << "-2" << false << QList<int>{1, 1, 0, 0, -1};
        // The remainder takes the sign of the dividend, so k % -2 equals k % 2 and the result is
        // the same as for N = 2.
        QTest::newRow("every -2") << "combineEvery" << "-2" << false << QList<int>{1, 2, 1, 2, 1};
        QTest::newRow("groups of 0") << "combineGroups" << "0" << false << before;
        QTest::newRow("every empty") << "combineEvery" << "" << false << before;
        QTest::newRow("groups of abc") << "combineGroups" << "abc" << false << before;
        QTest::newRow("every 2.5") << "combineEvery" << "2.5" << false << before;
    }
    void fillRulesThenCancelChangeNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, n);
        QFETCH(bool, fromZero);
        QFETCH(QList<int>, shown);
        ShownGraph graph({2, 3});
        // A copy of the panel pointers, compared after Cancel to show that the same panels are
        // still in place and in the same order, not merely as many of them.
        const QList<GroupView*> panels = graph.view->groupViews;
        graph.host.calls.clear();
        QList<int> filled;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
            // The check box and N are set before the button is clicked, because the fill happens
            // on the click and works from the state the dialog has then.
            child<QCheckBox>(modal, "numberFromZero")->setChecked(fromZero);
            // Rows for separateAll and combineAll also take the second branch and put their empty
            // N into combineEvery_N; their expected numbers do not depend on that field.
            const char* field = button == QLatin1String("combineGroups") ? "combineGroupsOf_N" : "combineEvery_N";
            child<QLineEdit>(modal, field)->setText(n);
            click(modal, qPrintable(button));
            // Must be read in the callback, while the dialog is open; once Cancel has closed it
            // there are no fields left to ask.
            filled = fieldNumbers(modal);
        });
        graph.view->groupTraces();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(filled, shown);
        QCOMPARE(graph.groupNumbers(), (QList<int>{1, 1, 2, 2, 2}));
        QCOMPARE(graph.view->groupViews, panels);
        QCOMPARE(graph.document.changeCount(), 0);
        const GraphPreferences& prefs = graphPreferences();
        QCOMPARE(prefs.combineGroupsOfN, GraphPreferences().combineGroupsOfN);
        QCOMPARE(prefs.combineEveryNth, GraphPreferences().combineEveryNth);
        QCOMPARE(prefs.numberFromZero, GraphPreferences().numberFromZero);
        // The exception to Cancel storing nothing: the dialog's position is remembered however it
        // is closed. One coordinate differing from 0 is enough, as the window may well sit at 0
        // along the other.
        QVERIFY(prefs.groupDialogLocationX != 0 || prefs.groupDialogLocationY != 0);
    }

    void okRebuildsGroupsAndStoresTheFields()
    {
        ShownGraph graph({2, 3});
        // Hides every episode first, so that the all-true list expected below can only come from
        // the rebuild.
        graph.view->episodesDisplayed.fill(false);
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            // The steps build on each other: every 2 fills 1, 2, 1, 2, 1, then typing -1 into the
            // fifth field overrides that one number. The last two settings come after the fill, so
            // they reach the preferences without changing the group numbers.
            child<QLineEdit>(modal, "combineEvery_N")->setText(QStringLiteral("2"));
            click(modal, "combineEvery");
            child<QLineEdit>(modal, "traceGroup5")->setText(QStringLiteral("-1"));
            child<QLineEdit>(modal, "combineGroupsOf_N")->setText(QStringLiteral("abc"));
            child<QCheckBox>(modal, "numberFromZero")->setChecked(true);
        });
        graph.view->groupTraces();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(graph.groupNumbers(), (QList<int>{1, 2, 1, 2, -1}));
        // Groups come from the numbers in the fields: traces 1 and 3 form group 1, traces 2 and 4
        // form group 2, and trace 5 is alone in group -1. Negative numbers are valid groups and
        // sort first.
        QCOMPARE(graph.document.groups.keys(), (QList<int>{-1, 1, 2}));
        QCOMPARE(graph.document.groups.value(1)->traces.size(), 2);
        QCOMPARE(graph.view->groupViews.size(), 3);
        // The episode count is the size of the largest group, here max(2, 2, 1) = 2, down from the
        // 3 that the second group had before.
        QCOMPARE(graph.view->episodeCount, 2);
        QCOMPARE(graph.view->episodesDisplayed, (QList<bool>{true, true}));
        QVERIFY(graph.host.calls.contains(QStringLiteral("setupGroupPopup")));
        QCOMPARE(graph.document.changeCount(), 1);
        const GraphPreferences& prefs = graphPreferences();
        // "abc" is no number and is stored as 0, not rejected and not replaced by the earlier
        // value.
        QCOMPARE(prefs.combineGroupsOfN, 0);
        QCOMPARE(prefs.combineEveryNth, 2);
        QVERIFY(prefs.numberFromZero);
    }

    void okWithUnchangedNumbersRebuildsEveryPanel()
    {
        ShownGraph graph({2, 3});
        // Panels are no QObjects and a new one may take a deleted one's address: each old
        // panel's tag, deleted by the one routine that deletes a panel, shows it went.
        QList<QPointer<GroupTagButton>> oldTags;
        for (GroupView* panel : std::as_const(graph.view->groupViews)) {
            QVERIFY(panel->tagButton);
            oldTags.append(panel->tagButton);
        }
        // Three episodes, as the larger group has three traces. The mixed pattern shows that OK
        // resets the list to all true even when no group number was edited.
        graph.view->episodesDisplayed = {false, true, false};
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"));
        graph.view->groupTraces();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // An object deleted through deleteLater() lives on until its DeferredDelete event is
        // delivered, and no event loop is running here to do so. Sending these events by hand lets
        // the QPointers turn null before they are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(graph.view->groupViews.size(), 2);
        for (const QPointer<GroupTagButton>& tag : std::as_const(oldTags))
            QVERIFY(!tag);
        for (GroupView* panel : std::as_const(graph.view->groupViews))
            QVERIFY(panel->tagButton);
        QCOMPARE(graph.view->episodesDisplayed, (QList<bool>{true, true, true}));
    }

    void groupNumberHeadingStandsOverTheFields()
    {
        ShownGraph graph({3});
        // The two start values differ on purpose: if the callback never set them, the final
        // comparison could not pass by accident.
        int heading = -1, field = -2;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            // Lets pending layout work finish, as the positions mean nothing before the widgets
            // have been placed. Both are then mapped to the dialog, because label and field may
            // sit in different parent widgets.
            QCoreApplication::processEvents();
            heading = child<QLabel>(modal, "groupNumberLabel")->mapTo(modal, QPoint()).x();
            field = child<QLineEdit>(modal, "traceGroup1")->mapTo(modal, QPoint()).x();
        });
        graph.view->groupTraces();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(heading, field);
    }

    // The height by rows: 24 n + 16 up to 500 for the group dialog (n traces), 23 n + 17
    // up to 600 for the hide and delete dialogs (n panels).
    void heightFollowsTheRows_data()
    {
        QTest::addColumn<int>("command");  // 0 group, 1 hide, 2 delete
        QTest::addColumn<QList<int>>("traceCounts");
        QTest::addColumn<int>("height");
        // Below the limit the formula applies unchanged: 24 * 15 + 16 = 376. With 30 traces it
        // would give 736, so the next row expects the cap of 500.
        QTest::newRow("group, 15 traces") << 0 << QList<int>{15} << 24 * 15 + 16;
        QTest::newRow("group, 30 traces") << 0 << QList<int>{30} << 500;
        // A list of twelve ones means twelve groups of one trace each, so panels and traces are
        // equal in number. For hide, 23 * 12 + 17 = 293; for thirty panels 707 is cut to 600.
        const QList<int> twelve(12, 1);
        const QList<int> thirty(30, 1);
        QTest::newRow("hide, 12 panels") << 1 << twelve << 23 * 12 + 17;
        QTest::newRow("hide, 30 panels") << 1 << thirty << 600;
        QTest::newRow("delete, 30 panels") << 2 << thirty << 600;
    }
    void heightFollowsTheRows()
    {
        QFETCH(int, command);
        QFETCH(QList<int>, traceCounts);
        QFETCH(int, height);
        ShownGraph graph(traceCounts);
        int shown = -1;
        ModalAnswerer answerer;
        // The height is taken while the dialog is shown, before Cancel closes it. The start value
        // of -1 can match no expected height.
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) { shown = modal->height(); });
        if (command == 0)
            graph.view->groupTraces();
        else if (command == 1)
            graph.view->hideTracesOrGroups();
        else
            graph.view->deleteTracesOrGroups();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(shown, height);
    }

    void hideAndShowEveryNth_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("n");
        QTest::addColumn<QList<int>>("checked");
        // Panel 2 is already hidden when the dialog opens, so its box starts ticked. A valid N
        // sets every row anew: hiding every 3 ticks 3 and 6 and clears 2, while showing every 3
        // gives the complement.
        QTest::newRow("hide every 3") << "hideEvery" << "3" << QList<int>{3, 6};
        QTest::newRow("show every 3") << "showEvery" << "3" << QList<int>{1, 2, 4, 5, 7};
        // With N = 0 or a text that is no number the button changes nothing, which leaves only the
        // tick that panel 2 brought along.
        QTest::newRow("hide every 0") << "hideEvery" << "0" << QList<int>{2};
        QTest::newRow("show every abc") << "showEvery" << "abc" << QList<int>{2};
        QTest::newRow("hide all") << "hideAll" << "" << QList<int>{1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("show all") << "showAll" << "" << QList<int>{};
    }
    void hideAndShowEveryNth()
    {
        QFETCH(QString, button);
        QFETCH(QString, n);
        QFETCH(QList<int>, checked);
        ShownGraph graph(QList<int>(7, 1));
        // Hidden through the panel itself and not through the dialog, so the document's change
        // count is still 0 and any change counted later would come from the dialog.
        graph.view->groupViews.at(1)->hideGroup();
        QList<int> rows;
        QString secondRow;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
            secondRow = boxesOf(modal).at(1)->text();
            // The rows for "hide all" and "show all" have no N; they leave both fields as the
            // dialog filled them.
            if (!n.isEmpty())
                child<QLineEdit>(modal, button == QLatin1String("hideEvery") ? "hideEvery_Nth" : "showEvery_Nth")
                    ->setText(n);
            click(modal, qPrintable(button));
            rows = checkedRows(modal);
        });
        graph.view->hideTracesOrGroups();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(secondRow, QStringLiteral("2 : Y 2"));
        QCOMPARE(rows, checked);
        // After Cancel panel 2 is still hidden and panel 1 still shown, whatever the button did to
        // the boxes: ticks take effect on OK only.
        QVERIFY(graph.view->groupViews.at(1)->hidden);
        QVERIFY(!graph.view->groupViews.at(0)->hidden);
        QCOMPARE(graph.document.changeCount(), 0);
    }

    void hidingGroupsHidesTheirTraces()
    {
        ShownGraph graph({2, 2});
        // An arbitrary height other than 1.0, so that the check for a full-height panel at the end
        // proves the tiling was redone.
        graph.view->groupViews.at(0)->relativeHeight = 0.3;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) { tick(modal, {2}); });
        graph.view->hideTracesOrGroups();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(graph.view->groupViews.at(1)->hidden);
        QVERIFY(graph.document.traces.at(2)->hidden && graph.document.traces.at(3)->hidden);
        QVERIFY(!graph.view->groupViews.at(0)->hidden);
        QVERIFY(graph.host.calls.contains(QStringLiteral("setupGroupPopup")));
        // Retiled: the one panel left shown fills the view.
        QCOMPARE(graph.view->groupViews.at(0)->relativeHeight, 1.0);
        QCOMPARE(graph.document.changeCount(), 1);
    }

    void hidingEveryTraceOfAGroupHidesItsPanel()
    {
        ShownGraph graph({2, 2});
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            click(modal, "hideTraces");
            // Rows now stand for traces: 1 and 2 are all of the first group, 3 is half of the
            // second. So the first panel has nothing left to show and is hidden, while the second
            // stays for trace 4.
            tick(modal, {1, 2, 3});
        });
        graph.view->hideTracesOrGroups();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(graph.view->groupViews.at(0)->hidden);
        QVERIFY(!graph.view->groupViews.at(1)->hidden);
        QVERIFY(graph.document.traces.at(2)->hidden);
        QVERIFY(!graph.document.traces.at(3)->hidden);

        QList<int> ticked;
        // Second round on the same graph. Switching to traces must show the stored hidden state as
        // ticks; unticking row 2 gives the first group a visible trace again, which brings its
        // panel back although trace 1 stays hidden.
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            click(modal, "hideTraces");
            ticked = checkedRows(modal);
            tick(modal, {2}, false);
        });
        graph.view->hideTracesOrGroups();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(ticked, (QList<int>{1, 2, 3}));
        QVERIFY(!graph.view->groupViews.at(0)->hidden);
        QVERIFY(graph.document.traces.at(0)->hidden);
        // One change for each of the two OKs, however many traces each of them affected.
        QCOMPARE(graph.document.changeCount(), 2);
    }

    void switchingModesDiscardsTheTicks()
    {
        ShownGraph graph({2, 2});
        QList<int> afterSwitch, afterReturn;
        int traceRows = 0;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            tick(modal, {1});
            click(modal, "hideTraces");
            // The list is fetched anew after the switch: two rows for the groups have become four
            // for the traces.
            traceRows = int(boxesOf(modal).size());
            afterSwitch = checkedRows(modal);
            tick(modal, {4});
            click(modal, "hideGroups");
            afterReturn = checkedRows(modal);
        });
        graph.view->hideTracesOrGroups();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(traceRows, 4);
        QVERIFY(afterSwitch.isEmpty());
        QVERIFY(afterReturn.isEmpty());
        // The dialog was closed with OK, so this shows that neither the tick on group 1 nor the
        // one on trace 4 outlived its mode.
        for (const Trace* trace : std::as_const(graph.document.traces))
            QVERIFY(!trace->hidden);
    }

    void deletesExactlyTheTickedTraces()
    {
        ShownGraph graph({5});
        // Kept for stored(), which compares the address only. After the deletion this pointer must
        // not be dereferenced.
        const Column* third = graph.document.traces.at(2)->yColumn;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            click(modal, "deleteTraces");
            // Ticked out of order, and with row 1 ahead of row 3 in the document: removing trace 1
            // shifts the later ones, yet it must still be the original third trace that goes.
            tick(modal, {3, 1});
        });
        graph.view->deleteTracesOrGroups();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(traceTitles(graph.document), (QStringList{"Y 2", "Y 4", "Y 5"}));
        QCOMPARE(graph.document.groups.value(1)->traces.size(), 3);
        QVERIFY(!stored(graph.document, third));
        // Three Y columns plus the X column that the remaining traces share. The Y columns of the
        // deleted traces went with them.
        QCOMPARE(graph.document.columns.size(), 4);
        QVERIFY(graph.host.calls.contains(QStringLiteral("setupGroupPopup")));
        QCOMPARE(graph.document.changeCount(), 1);
    }

    // The graph loses its last trace while the dialog is open: the rows past the end of the
    // traces are left alone.
    void rowsBeyondTheTracesAreLeftAlone()
    {
        ShownGraph graph({5});
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            // The switch comes first, so that five rows are built while there are still five
            // traces. Deleting the last trace then leaves row 5 without one; ticking 1 and 5
            // removes trace 1 only.
            click(modal, "deleteTraces");
            graph.view->deleteTrace(graph.document.traces.last(), true);
            tick(modal, {1, 5});
        });
        graph.view->deleteTracesOrGroups();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(traceTitles(graph.document), (QStringList{"Y 2", "Y 3", "Y 4"}));
    }

    void deleteEveryNthAndDontDelete_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QList<int>>("checked");
        // Nothing is typed into an N field here, so this row relies on the N the dialog opens
        // with, which ticks every second row.
        QTest::newRow("every 2") << QStringList{"deleteEvery"} << QList<int>{2, 4};
        QTest::newRow("all") << QStringList{"deleteAll"} << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("all, then none") << QStringList{"deleteAll", "dontDelete"} << QList<int>{};
    }
    void deleteEveryNthAndDontDelete()
    {
        QFETCH(QStringList, buttons);
        QFETCH(QList<int>, checked);
        ShownGraph graph({1, 1, 1, 1, 1});
        QList<int> rows;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
            for (const QString& button : buttons)
                click(modal, qPrintable(button));
            rows = checkedRows(modal);
        });
        graph.view->deleteTracesOrGroups();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(rows, checked);
        QCOMPARE(graph.document.traces.size(), 5);
        QCOMPARE(graph.view->groupViews.size(), 5);
        QCOMPARE(graph.document.changeCount(), 0);
    }

    // A's Y column is B's Y column; C's Y column is D's error column. Deleting A and C
    // leaves B and D with their data.
    void deletingTracesKeepsColumnsOthersUse()
    {
        // Starts empty because the columns have to be shared in a particular way. Columns go into
        // the document first, then the traces with their group numbers, then the groups are made
        // from those numbers, and only then is the graph shown.
        ShownGraph graph({});
        GraphDocument& document = graph.document;
        auto* x = new XColumn(0.0, 0.1, 8);
        document.appendXColumn(x);
        Column* shared = syntheticColumn(QStringLiteral("shared"), 8);
        Column* error = syntheticColumn(QStringLiteral("error"), 8);
        Column* own = syntheticColumn(QStringLiteral("own"), 8);
        for (Column* column : {shared, error, own})
            document.appendColumn(column);
        auto* a = new Trace(1, x, shared);
        auto* b = new Trace(2, x, shared);
        auto* c = new Trace(3, x, error);
        auto* d = new Trace(4, x, own, error);
        // Without this the redraw at the end would have no reason to touch D's error column.
        d->showErrorBars = true;
        for (Trace* trace : {a, b, c, d}) {
            trace->groupNumber = 1;
            document.traces.append(trace);
        }
        document.createGroupsFromTraceGroupNumbers();
        graph.show();
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            click(modal, "deleteTraces");
            tick(modal, {1, 3});
        });
        graph.view->deleteTracesOrGroups();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(document.traces, (QList<Trace*>{b, d}));
        // The columns are looked up in the document before the pointers held by B and D are
        // compared: equal pointers alone would not show that the columns still exist.
        QVERIFY(stored(document, shared));
        QVERIFY(stored(document, error));
        QCOMPARE(b->yColumn, shared);
        QCOMPARE(d->positiveErrorColumn, error);
        // Drawn in full, through the kept columns.
        graph.view->fullRedraw();
        QVERIFY(!graph.view->grab().isNull());
    }

    void deletingAGroupKeepsASharedXColumn()
    {
        ShownGraph graph({2, 2});
        XColumn* x = graph.document.traces.at(0)->xColumn;
        // Set on the panel that survives. It moves from index 1 to index 0, where the check below
        // expects it stretched to the full height.
        graph.view->groupViews.at(1)->relativeHeight = 0.3;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) { tick(modal, {1}); });
        graph.view->deleteTracesOrGroups();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(traceTitles(graph.document), (QStringList{"Y 3", "Y 4"}));
        // The remaining group keeps its number 2; deleting group 1 does not renumber the others.
        QCOMPARE(graph.document.groups.keys(), QList<int>{2});
        QCOMPARE(graph.view->groupViews.size(), 1);
        QVERIFY(stored(graph.document, x));
        QCOMPARE(graph.document.traces.at(0)->xColumn, x);
        QVERIFY(graph.host.calls.contains(QStringLiteral("setupGroupPopup")));
        QCOMPARE(graph.view->groupViews.at(0)->relativeHeight, 1.0);
        QCOMPARE(graph.document.changeCount(), 1);
        graph.view->fullRedraw();
        QVERIFY(!graph.view->grab().isNull());
    }
};

// The moc output is included right below because the Q_OBJECT class is defined in this source file
// and not in a header.
VESPOLAR_GRAPHVIEW_TEST_MAIN(GroupDialogsTest)
#include "tst_groupdialogs.moc"
