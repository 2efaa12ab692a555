// The group tags: clicks bring a group to the front, drags move and hide panels, a double
// click restores a panel at the top with the full height.

#include "data/Group.h"
#include "data/Trace.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupTagButton.h"
#include "graph-view/GroupView.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"

#include <QFrame>

namespace {

// A shown window with one trace in each group. Panel index i holds group number i + 1, which is
// why clicking tag(1) below is expected to give front() == 2.
struct Window {
    GraphDocument document{fourCharCode("vplx")};
    StandInGraphHost host;
    GraphView* view = host.view;

    explicit Window(int groups = 4)
    {
        fillSyntheticGraph(document, QList<int>(groups, 1));
        view->initializeGraphView(&host, &document);
        view->createGroupViewsFromGroupList();
        host.resize(600, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Tiling follows the resize and the exposure so that it works with the final height.
        // repaint() paints at once, where update() would wait for the event loop, so the tags are
        // in place before the first mouse event.
        view->tileGroups();
        view->repaint();
    }
    GroupView* panel(int i) const { return view->groupViews.at(i); }
    GroupTagButton* tag(int i) const { return panel(i)->tagButton; }
    // Group numbers start at 1 here, so 0 can stand for no front group.
    int front() const { return view->frontGroupView ? view->frontGroupView->group->groupNumber : 0; }

    // Presses at (10, 10) in the tag, moves by dy and releases at release (tag coordinates
    // after the move).
    void drag(int i, int dy, QPoint release = QPoint(10, 10))
    {
        GroupTagButton* button = tag(i);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(button, QPoint(10, 10 + dy));
        QTest::mouseRelease(button, Qt::LeftButton, {}, release);
    }
};

} // namespace

class TagsTest : public QObject
{
    Q_OBJECT

private slots:
    // A three-digit tag shows its whole text in a column as narrow as the window's, in the
    // front tag's bold font as well.
    void threeDigitTagsShowWhole()
    {
        GraphDocument document{fourCharCode("vplx")};
        fillSyntheticGraph(document, {1, 1});
        document.traces.at(1)->groupNumber = 100;
        // The groups were made from the old numbers, so they are deleted and built again for 1 and
        // 100. qDeleteAll leaves the dead pointers in the list, hence the clear().
        qDeleteAll(document.groups);
        document.groups.clear();
        document.createGroupsFromTraceGroupNumbers();
        StandInGraphHost host;
        // Set before the view is initialised, so the tags are laid out in the narrow column from
        // the start.
        host.groupTags->setFixedWidth(42);
        host.view->initializeGraphView(&host, &document);
        host.view->createGroupViewsFromGroupList();
        host.resize(600, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        host.view->tileGroups();
        host.view->repaint();
        GroupTagButton* tag = host.view->getGroupViewByGroupNumber(100)->tagButton;
        QCOMPARE(tag->text(), QStringLiteral("#100"));
        QFont bold(QStringLiteral("Arial"), 12);
        bold.setBold(true);
        // Centred text ends at the tag's middle plus half the text's width. A tag at x = 2, 36
        // wide, with text 34 wide ends at 2 + 35 = 37, inside a column of 42.
        const int textRight = tag->x() + (tag->width() + QFontMetrics(bold).horizontalAdvance(tag->text())) / 2;
        QVERIFY2(textRight < host.groupTags->width(),
                 qPrintable(QStringLiteral("%1 in %2").arg(textRight).arg(host.groupTags->width())));
    }

    void clicks()
    {
        Window window;
        QCOMPARE(window.front(), 4);
        QTest::mouseClick(window.tag(1), Qt::LeftButton);
        QCOMPARE(window.front(), 2);
        // A click on the tag of the group already in front moves on to the next group, here from 2
        // to 3.
        QTest::mouseClick(window.tag(1), Qt::LeftButton);
        QCOMPARE(window.front(), 3);
        window.panel(0)->hideGroup();
        // Activating the tag of a hidden panel must leave the front group alone.
        window.tag(0)->activateGroup();
        QCOMPARE(window.front(), 3);
    }

    void dragsMoveThePanelAndKeepTheFront_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("release");
        // Press and release on the same button is what Qt normally counts as a click. After a drag
        // it must not act as one, or group 2 would come to the front.
        QTest::newRow("released on the tag") << 1 << QPoint(10, 10);
        QTest::newRow("released off the tag") << 1 << QPoint(300, 10);
        // The front tag has a risk of its own: a click on it would pass the front on to another
        // group.
        QTest::newRow("the front tag") << 3 << QPoint(10, 10);
    }

    void dragsMoveThePanelAndKeepTheFront()
    {
        QFETCH(int, index);
        QFETCH(QPoint, release);
        Window window;
        const double before = window.panel(index)->relativePosition;
        const int startY = window.tag(index)->y();
        window.drag(index, -40, release);
        QCOMPARE(window.front(), 4);
        const double moved = window.panel(index)->relativePosition;
        QVERIFY(moved < before);
        // Positions are fractions of the view's height without the X axis. With 500 pixels
        // available and a tag starting at 125, a drag of -40 should give about 85 / 500 = 0.17; 8
        // pixels of difference are allowed.
        const int available = window.view->height() - window.view->xAxisHeight;
        QVERIFY(qAbs(moved * available - (startY - 40)) <= 8);

        // The fraction, not the pixels, survives a resize.
        window.host.resize(600, 400);
        // Lets the resize event be delivered before the view lays itself out again.
        QTest::qWait(20);
        window.view->prepareToDrawGraph();
        QCOMPARE(window.panel(index)->relativePosition, moved);
    }

    void droppingLowHides_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("index");
        QTest::newRow("tiles") << 4 << 1;
        QTest::newRow("front group, tiles") << 4 << 3;
        // Nine groups are not tiled evenly, and for them the expectation changes: hiding one must
        // leave the last panel where it was.
        QTest::newRow("irregular tiles") << 9 << 1;
    }

    void droppingLowHides()
    {
        QFETCH(int, groups);
        QFETCH(int, index);
        Window window(groups);
        const double lastPosition = window.view->displayOrder.last()->relativePosition;
        // Moving down by the whole height of the view ends below the plot area for any tag.
        window.drag(index, window.view->height());
        QVERIFY(window.panel(index)->hidden);
        // A hidden panel is parked at 2.0, outside the range 0 to 1 of visible positions.
        QCOMPARE(window.panel(index)->relativePosition, 2.0);
        QVERIFY(window.front() != index + 1);
        // When the front group itself is hidden, another visible group has to take over; the
        // pointer may be neither null nor left on a hidden panel.
        QVERIFY(window.view->frontGroupView && !window.view->frontGroupView->hidden);
        if (groups == 4) {
            QList<double> positions;
            for (const GroupView* panel : std::as_const(window.view->displayOrder))
                if (!panel->hidden)
                    positions.append(panel->relativePosition);
            // The three tiles that remain close the gap, from quarters to thirds: 0, 1/3 and 2/3.
            QCOMPARE(positions, (QList<double>{0, 1 / 3.0, 2 / 3.0}));
        } else {
            QCOMPARE(window.view->displayOrder.last()->relativePosition, lastPosition);
        }
    }

    void doubleClickRestoresAtTheTop()
    {
        Window window;
        QTest::mouseDClick(window.tag(2), Qt::LeftButton);
        QCOMPARE(window.panel(2)->relativePosition, 0.0);
        QCOMPARE(window.panel(2)->relativeHeight, 1.0);
        QCOMPARE(window.front(), 3);
        // The release after the double click is no click.
        QTest::mouseRelease(window.tag(2), Qt::LeftButton);
        QCOMPARE(window.front(), 3);
        // The mark belongs to one gesture. If it outlasted the release, it would affect the next
        // click as well.
        QVERIFY(!window.tag(2)->doubleClicked);
        QVERIFY(!window.tag(2)->isDown());
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(TagsTest)
#include "tst_tags.moc"
