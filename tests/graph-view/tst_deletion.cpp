// Deleting traces and groups: columns go only with their last user, panels and tags go
// with their last trace, and nothing keeps a pointer to a deleted panel.

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupTagButton.h"
#include "graph-view/GroupView.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"
#include "support/EventHelpers.h"

#include <QPointer>

// Removes traces and groups from a bound view and checks what is left in the document and in the
// view. Each test fills a document, binds it and then calls deleteTrace or deleteGroupView, except
// the last, which looks up panels by group number. Document and view have to change together: a
// column goes when its last trace has gone, and a group with its last trace. The view must then
// also drop its own pointers to the panel, while the tag is deleted later, from the event loop.
class DeletionTest : public QObject
{
    Q_OBJECT

    static void bind(StandInGraphHost& host, GraphDocument& document)
    {
        host.view->initializeGraphView(&host, &document);
        host.view->createGroupViewsFromGroupList();
    }

private slots:
    void sharedXColumnGoesWithItsLastUser()
    {
        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, {2});
        StandInGraphHost host;
        bind(host, document);
        XColumn* x = document.xColumns.first();
        Trace* first = document.traces.at(0);
        Trace* second = document.traces.at(1);
        // After the deletion this pointer is only compared, never followed.
        Column* firstY = first->yColumn;

        host.view->deleteTrace(first, true);
        QVERIFY(!document.columns.contains(firstY));
        QVERIFY(document.columns.contains(x));
        // The X column stays because the second trace still uses it.
        QCOMPARE(document.xColumns, QList<XColumn*>{x});
        QCOMPARE(document.traces, QList<Trace*>{second});
        // The remaining Y column has to carry its new place, right after the one X column.
        QCOMPARE(second->yColumn->index, 1);

        host.view->deleteTrace(second, true);
        QVERIFY(document.columns.isEmpty());
        QVERIFY(document.xColumns.isEmpty());
        QVERIFY(document.traces.isEmpty());
    }

    void columnsStayWhileAnotherTraceUsesThem_data()
    {
        QTest::addColumn<int>("role");
        QTest::newRow("as Y") << 0;
        QTest::newRow("as positive error") << 1;
        QTest::newRow("as negative error") << 2;
    }

    void columnsStayWhileAnotherTraceUsesThem()
    {
        QFETCH(int, role);
        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, {1, 1});
        StandInGraphHost host;
        bind(host, document);
        Trace* doomed = document.traces.at(0);
        Trace* other = document.traces.at(1);
        Column* shared = doomed->yColumn;
        // Makes the other trace use the doomed trace's Y column in the role under test.
        if (role == 0)
            other->yColumn = shared;
        else if (role == 1)
            other->positiveErrorColumn = shared;
        else
            other->negativeErrorColumn = shared;

        host.view->deleteTrace(doomed, true);
        QVERIFY(document.columns.contains(shared));
        Column* read = role == 0 ? other->yColumn : (role == 1 ? other->positiveErrorColumn : other->negativeErrorColumn);
        // Reads a value through the surviving trace, which shows that the data itself is still
        // there and not just its list entry.
        QCOMPARE(read->dataArray->at(3), 4.0);

        // Deleting the other group releases a shared Y column too; error columns stay.
        host.view->deleteGroupView(host.view->groupViews.first());
        // Role 0 expects the column to be gone; roles 1 and 2 expect it to remain in the document
        // although no trace uses it any more.
        QCOMPARE(document.columns.contains(shared), role != 0);
        QVERIFY(document.traces.isEmpty());
        QVERIFY(document.groups.isEmpty());
    }

    void lastTraceOfTheFrontGroupTakesPanelAndTag()
    {
        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, {2, 1});
        StandInGraphHost host;
        bind(host, document);
        GraphView* view = host.view;
        GroupView* front = view->frontGroupView;
        QCOMPARE(front, view->groupViews.at(1));
        // A QPointer turns null when the tag is deleted, so the test can tell a tag that is only
        // hidden from one that is gone.
        QPointer<GroupTagButton> tag = front->tagButton.data();
        // Both pointers are aimed at the doomed panel by hand, to see that the deletion clears
        // them.
        view->lastMeasuredGroup = front;
        view->pointPanel = front;

        view->deleteTrace(document.groups.value(2)->traces.first(), true);
        QCOMPARE(view->groupViews.size(), 1);
        QCOMPARE(view->displayOrder.size(), 1);
        QVERIFY(!document.groups.contains(2));
        // Until its deferred deletion the tag still exists, so it has to be hidden and cut off
        // from the panel already freed.
        QVERIFY(tag && tag->isHidden() && !tag->groupView);
        flushDeferredDeletes();
        QVERIFY(!tag);

        // The remaining panel becomes the front one, with its flag set as well as the view's
        // pointer.
        QCOMPARE(view->frontGroupView, view->groupViews.first());
        QVERIFY(view->frontGroupView->frontGroup && !view->frontGroupView->hidden);
        QVERIFY(!view->lastMeasuredGroup);
        QVERIFY(!view->pointPanel);
    }

    void deletingTheFrontGroupChoosesANewFront()
    {
        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, {1, 2, 3});
        StandInGraphHost host;
        bind(host, document);
        GraphView* view = host.view;
        GroupView* front = view->frontGroupView;
        QPointer<GroupTagButton> tag = front->tagButton.data();
        view->lastMeasuredGroup = front;
        view->pointPanel = front;

        view->deleteGroupView(front);
        flushDeferredDeletes();
        QVERIFY(!tag);
        QCOMPARE(view->groupViews.size(), 2);
        QCOMPARE(document.traces.size(), 3);
        // There were one X and six Y columns; the three Y columns of group 3 go, which leaves 7 -
        // 3 = 4.
        QCOMPARE(document.columns.size(), 4);
        QVERIFY(!document.groups.contains(3));
        // Index 1 is now the last panel, so the choice of a new front again falls on the last
        // group.
        QCOMPARE(view->frontGroupView, view->groupViews.at(1));
        QVERIFY(!view->lastMeasuredGroup);
        QVERIFY(!view->pointPanel);
    }

    void tracesOutsideThePanelsChangeNothing()
    {
        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, {2});
        StandInGraphHost host;
        bind(host, document);

        // Lives on the stack and borrows the columns of real traces, so a deletion that went ahead
        // would free memory it does not own.
        Trace stray(99, document.xColumns.first(), document.traces.first()->yColumn);
        stray.groupNumber = 7; // no panel shows group 7
        host.view->deleteTrace(&stray, true);
        stray.groupNumber = 1; // a panel, but not in its group's list
        host.view->deleteTrace(&stray, true);
        host.view->deleteTrace(nullptr, true);

        QCOMPARE(document.traces.size(), 2);
        // One X and two Y columns, as before the three calls.
        QCOMPARE(document.columns.size(), 3);
        QCOMPARE(host.view->groupViews.size(), 1);
    }

    void groupLookupByNumber_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("expectedIndex");

        QTest::newRow("at n - 1") << QList<int>{1, 2, 3} << 2 << 1;
        // Here n - 1 is -1, so the first guess must be checked against the bounds before it is
        // used.
        QTest::newRow("from zero") << QList<int>{0, 1, 2} << 0 << 0;
        // Position n - 1 holds group 1, so a position counts only if the number found there
        // matches.
        QTest::newRow("at n") << QList<int>{0, 1, 2} << 2 << 2;
        QTest::newRow("by search") << QList<int>{2, 5, 7} << 7 << 2;
        QTest::newRow("absent") << QList<int>{2, 5, 7} << 6 << -1;
        QTest::newRow("negative") << QList<int>{2, 5, 7} << -1 << -1;
    }

    void groupLookupByNumber()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(int, wanted);
        QFETCH(int, expectedIndex);

        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, QList<int>(numbers.size(), 1));
        // A separate map is needed because old and new keys overlap. With {2, 5, 7}, storing the
        // first group under key 2 in place would overwrite the second before it is read.
        QMap<int, Group*> renumbered;
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            Group* group = document.groups.value(int(i) + 1);
            // The number is held by the group, by its traces and as the map key, and all three
            // have to agree.
            group->groupNumber = numbers.at(i);
            group->traces.first()->groupNumber = numbers.at(i);
            renumbered.insert(numbers.at(i), group);
        }
        // Replaced before binding, since the panels are made from this map. QMap runs in ascending
        // key order, which is the order expectedIndex counts in.
        document.groups = renumbered;
        StandInGraphHost host;
        bind(host, document);

        GroupView* found = host.view->getGroupViewByGroupNumber(wanted);
        // An index of -1 in the table means that null is expected.
        QCOMPARE(found, expectedIndex < 0 ? nullptr : host.view->groupViews.at(expectedIndex));
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(DeletionTest)
#include "tst_deletion.moc"
