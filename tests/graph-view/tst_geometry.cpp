// The geometry types of the view: the rectangle, and the ordering of the panel lists.

#include "data/Group.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/GroupViewList.h"

#include "standin/GraphViewTestMain.h"

#include <memory>

// Checks the default rectangle of the view and the way a panel list compares and sorts its
// entries. The comparison tests go through compareItems() mode by mode, partly from a table of
// rows, and the last test checks that sort() follows the same modes. Panels come from a fixture
// built anew in each test that needs them, so no test sees another's positions or hidden flags.
class GeometryTest : public QObject
{
    Q_OBJECT

    // Panels of groups with a number, a top and a saved list position.
    struct Fixture {
        // Members are destroyed in reverse order, so the panels go before the groups they point to
        // and the view they were built on.
        GraphView view;
        std::vector<std::unique_ptr<Group>> groups;
        std::vector<std::unique_ptr<GroupView>> panels;

        GroupView* panel(int number, int top, int savedPosition, bool hidden = false)
        {
            auto group = std::make_unique<Group>();
            group->groupNumber = number;
            group->displaySetting = savedPosition;
            auto panel = std::make_unique<GroupView>(&view);
            panel->setGroup(group.get());
            panel->move(0, top);
            panel->hidden = hidden;
            groups.push_back(std::move(group));
            panels.push_back(std::move(panel));
            // The heap object stays put when the vector grows, so pointers handed out earlier
            // remain valid after further calls.
            return panels.back().get();
        }
    };

private slots:
    void newRectIsTwentyOneSquareAtFifty()
    {
        GraphRect rect;
        QCOMPARE(rect.topLeft(), QPoint(50, 50));
        QCOMPARE(rect.bottomRight(), QPoint(70, 70));
        QCOMPARE(rect.size(), QSize(21, 21));

        rect.move(5, 7);
        QCOMPARE(rect.topLeft(), QPoint(5, 7));
        QCOMPARE(rect.size(), QSize(21, 21));
        rect.resize(100, 40);
        QCOMPARE(rect.topLeft(), QPoint(5, 7));
        // Corners are inclusive, so the right edge is 5 + 100 - 1 = 104 and the bottom is 7 + 40 -
        // 1 = 46.
        QCOMPARE(rect.bottomRight(), QPoint(104, 46));
    }

    void comparisonFollowsTheMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("numberA");
        QTest::addColumn<int>("topA");
        QTest::addColumn<int>("savedA");
        QTest::addColumn<int>("numberB");
        QTest::addColumn<int>("topB");
        QTest::addColumn<int>("savedB");
        QTest::addColumn<int>("expected");

        QTest::newRow("0 by number") << 0 << 2 << 0 << 9 << 5 << 0 << 1 << -1;
        QTest::newRow("0 ignores top") << 0 << 5 << 0 << 0 << 2 << 300 << 0 << 1;
        QTest::newRow("1 by top") << 1 << 5 << 10 << 0 << 2 << 90 << 0 << -1;
        QTest::newRow("1 equal tops by number") << 1 << 5 << 40 << 0 << 2 << 40 << 0 << 1;
        QTest::newRow("2 by saved position") << 2 << 1 << 0 << 7 << 9 << 0 << 3 << 1;
        // Mode 2 has no tie-break: numbers 1 and 9 differ, yet equal saved positions give 0,
        // whereas mode 1 falls back to the number.
        QTest::newRow("2 equal positions") << 2 << 1 << 0 << 3 << 9 << 0 << 3 << 0;
        QTest::newRow("7 always equal") << 7 << 1 << 0 << 1 << 9 << 50 << 9 << 0;
    }

    void comparisonFollowsTheMode()
    {
        QFETCH(int, mode);
        QFETCH(int, numberA);
        QFETCH(int, topA);
        QFETCH(int, savedA);
        QFETCH(int, numberB);
        QFETCH(int, topB);
        QFETCH(int, savedB);
        QFETCH(int, expected);

        Fixture f;
        GroupViewList list;
        list.sortMode = mode;
        GroupView* a = f.panel(numberA, topA, savedA);
        GroupView* b = f.panel(numberB, topB, savedB);
        QCOMPARE(list.compareItems(a, b), expected);
        // Swapping the arguments must flip the sign; rows that expect 0 stay at 0.
        QCOMPARE(list.compareItems(b, a), -expected);
    }

    void hiddenAndNullEntriesCompareEqual()
    {
        Fixture f;
        GroupViewList list;
        GroupView* shown = f.panel(1, 0, 0);
        // Number 9 against 1 would decide modes 0 and 1 if this panel were visible, since the tops
        // are equal.
        GroupView* hidden = f.panel(9, 0, 0, true);
        for (int mode : {0, 1, 2}) {
            list.sortMode = mode;
            QCOMPARE(list.compareItems(shown, hidden), 0);
            QCOMPARE(list.compareItems(hidden, shown), 0);
            QCOMPARE(list.compareItems(shown, nullptr), 0);
            QCOMPARE(list.compareItems(nullptr, shown), 0);
        }
    }

    void sortOrdersVisiblePanelsAroundHiddenOnes()
    {
        Fixture f;
        GroupView* three = f.panel(3, 0, 0);
        GroupView* hidden = f.panel(0, 0, 0, true);
        GroupView* one = f.panel(1, 0, 0);
        GroupView* two = f.panel(2, 0, 0);
        GroupViewList list;
        list << three << hidden << one << two;
        list.sort();
        // The hidden panel keeps index 1 while the visible ones fill indexes 0, 2 and 3. It
        // compares equal to both three and one, which differ from each other, so a plain sort on
        // compareItems() would have no consistent order to work with.
        QCOMPARE(list, (QList<GroupView*>{one, hidden, two, three}));

        // A null entry keeps its place too; mode 1 orders by top.
        GroupViewList byTop;
        byTop.sortMode = 1;
        one->move(0, 300);
        two->move(0, 300);
        three->move(0, 10);
        byTop << two << nullptr << one << three;
        byTop.sort();
        // Three has top 10 and comes first; one and two share top 300, so their numbers decide.
        QCOMPARE(byTop, (QList<GroupView*>{three, nullptr, one, two}));

        // Any other mode changes nothing.
        GroupViewList other;
        other.sortMode = 5;
        other << three << one << two;
        other.sort();
        QCOMPARE(other, (QList<GroupView*>{three, one, two}));
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(GeometryTest)
#include "tst_geometry.moc"
