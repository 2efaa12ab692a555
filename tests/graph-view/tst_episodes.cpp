// Episodes: the flags kept one per episode, the analysis skip test, the browse commands,
// the masks, the review loop; merging, separating and showing traces; the dialogs posed
// around the view (with stand-in dialogs that apply a scripted change).

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/XColumn.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/ViewDialogs.h"
#include "graph-view/ViewEnvironment.h"

#include "standin/FakeViewEnvironment.h"
#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QShortcut>
#include <QTranslator>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A shown stand-in window with groups of traces; trace k of a group rises with k.
struct Window {
    // Deleted after the host, which the destructor body removes first, so the view does not
    // outlive the document it points to.
    std::unique_ptr<GraphDocument> document = std::make_unique<GraphDocument>(fourCharCode("vplx"));
    // Guarded because one test deletes the host itself during a review. The destructor then
    // deletes a null pointer, which does nothing.
    QPointer<StandInGraphHost> host = new StandInGraphHost;
    GraphView* view = host->view;

    // Pass false for show when a test needs the groups and flags alone, or wants to change the
    // traces before the first paint; showWindow can follow later.
    explicit Window(const QList<int>& traceCounts, bool show = true)
    {
        fillSyntheticGraph(*document, traceCounts);
        for (Trace* trace : std::as_const(document->traces))
            trace->symbolCode = 0;
        view->initializeGraphView(host, document.get());
        view->createGroupViewsFromGroupList();
        // Sets the episode count and the flag lists from the groups that were just created, so it
        // has to come after them.
        view->adjustEpisodeCount();
        if (show)
            showWindow();
    }
    void showWindow()
    {
        host->move(40, 40);
        host->resize(600, 500);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        // Tiling follows the wait for exposure, so that the panels are laid out in a window that
        // has its real size.
        view->tileGroups();
        view->repaint();
    }
    ~Window() { delete host; }

    // 1-based numbers of the episodes whose flag is set.
    static QList<int> episodes(const QList<bool>& flags)
    {
        // The flags true, false, true give the numbers 1 and 3.
        QList<int> numbers;
        for (qsizetype i = 0; i < flags.size(); ++i)
            if (flags.at(i))
                numbers.append(int(i) + 1);
        return numbers;
    }
    static QList<bool> flags(const QList<int>& numbers, int n)
    {
        // The reverse of episodes(): the numbers 1 and 3 with n = 4 give true, false, true, false.
        // Each number must lie in 1 ... n, as it is used as an index after taking off 1.
        QList<bool> result(n, false);
        for (int k : numbers)
            result[k - 1] = true;
        return result;
    }
};

// Replaces one dialog factory for the scope.
struct DialogOverride {
    // Copies the whole set of factories when the scope begins, so a test may replace any of them
    // afterwards.
    ViewDialogs saved = viewDialogs();
    ~DialogOverride()
    {
        viewDialogs() = saved;
        // The scripts capture local variables of a test by reference, so none may stay set once
        // that test has ended.
        StandInViewDialog::setScript({});
    }
};

// Translates the review accelerator, by its translator comment, to Ctrl+B.
class AcceleratorTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char* comment, int) const override
    {
        // Context, source text and translator comment must agree together. This fails the test if
        // the view looks up the key without its comment.
        if (QByteArray(context) == "GraphView" && QByteArray(source) == "CTRL+A"
            && QByteArray(comment) == "Standard 'Select All' Cmd key")
            return QStringLiteral("Ctrl+B");
        // A null string tells Qt that there is no translation here, and the source text is used
        // instead.
        return {};
    }
};

// The data table stores these as plain int, and one test loops from First to MostRecent, so the
// values must stay consecutive with these two at the ends.
enum Command { First, Last, Next, Previous, NextOverlay, PreviousOverlay, MostRecent };

// Puts the browse commands behind one signature. Those that return nothing count as successful;
// the four stepping commands report whether they found an episode to go to.
bool run(GraphView& view, int command)
{
    switch (command) {
    case First: view.firstEpisode(); return true;
    case Last: view.lastEpisode(); return true;
    case Next: return view.nextEpisode();
    case Previous: return view.previousEpisode();
    case NextOverlay: return view.nextEpisodeOverlay();
    case PreviousOverlay: return view.previousEpisodeOverlay();
    default: view.mostRecentEpisode(); return true;
    }
}

} // namespace

class EpisodesTest : public QObject
{
    Q_OBJECT

private slots:
    // Preferences are shared by the tests, and dialogs store their positions in them, so each data
    // row starts from the defaults.
    void init() { graphPreferences() = GraphPreferences(); }

    void episodeFlagsFollowTheGroups()
    {
        Window window({5, 7, 3}, false);
        GraphView& view = *window.view;
        // The largest of the groups with 5, 7 and 3 traces sets the count.
        QCOMPARE(view.episodeCount, 7);
        QCOMPARE(view.episodesDisplayed.size(), 7);
        // One flag of each kind is moved off its default, at a different episode each time: 3
        // masked, 2 not displayed, 1 not selected. A mix-up between the lists would show below.
        view.episodesMasked[2] = true;
        view.episodesDisplayed[1] = false;
        view.episodesSelected[0] = false;

        Group* first = view.getGroupViewByGroupNumber(1)->group;
        for (int k = 0; k < 4; ++k) {
            // The added traces share existing columns, since only their number matters here.
            auto* trace = new Trace(int(window.document->traces.size()) + 1, window.document->xColumns.first(),
                                    window.document->traces.first()->yColumn);
            trace->groupNumber = 1;
            // A trace has to be entered both in the document and in its group, as the episode
            // count comes from the sizes of the groups.
            window.document->traces.append(trace);
            first->traces.append(trace);
        }
        view.adjustEpisodeCount();
        // Group 1 grows from 5 to 9 traces and overtakes the group with 7. The old flags stay,
        // while the new episodes 8 and 9 come in displayed, selected and not masked.
        QCOMPARE(view.episodeCount, 9);
        QCOMPARE(Window::episodes(view.episodesMasked), QList<int>{3});
        QCOMPARE(Window::episodes(view.episodesDisplayed), (QList<int>{1, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(Window::episodes(view.episodesSelected), (QList<int>{2, 3, 4, 5, 6, 7, 8, 9}));

        view.deleteGroupsAndTags();
        view.adjustEpisodeCount();
        QCOMPARE(view.episodeCount, 0);
        // Without groups the lists must shrink to nothing as well, so that no flag is left for an
        // episode that no longer exists.
        QVERIFY(view.episodesDisplayed.isEmpty() && view.episodesSelected.isEmpty() && view.episodesMasked.isEmpty());
        QCOMPARE(view.groupCount, 0);
    }

    void analysisSkipTest_data()
    {
        QTest::addColumn<QList<bool>>("masked");
        QTest::addColumn<QList<bool>>("selected");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("skipped");

        const QList<bool> none(3, false);
        const QList<bool> all(3, true);
        QTest::newRow("selected, not masked") << none << all << 1 << false;
        QTest::newRow("masked") << QList<bool>{false, true, false} << all << 1 << true;
        QTest::newRow("not selected") << none << QList<bool>{true, false, true} << 1 << true;
        QTest::newRow("below 0") << none << all << -1 << true;
        // Indexes start at 0, so with a count of 3 the last valid one is 2.
        QTest::newRow("at the count") << none << all << 3 << true;
        // Index 2 is within the count but past the end of the one-entry list. A missing flag means
        // skip and must not be read.
        QTest::newRow("selected array shorter") << none << QList<bool>{true} << 2 << true;
        // An absent mask flag also leads to a skip; it is not taken as "not masked".
        QTest::newRow("masked array shorter") << QList<bool>{} << all << 1 << true;
        // Index 5 exists in both lists of nine, yet the count of 3 decides.
        QTest::newRow("arrays longer than the count") << QList<bool>(9, false) << QList<bool>(9, true) << 5 << true;
    }

    void analysisSkipTest()
    {
        QFETCH(QList<bool>, masked);
        QFETCH(QList<bool>, selected);
        QFETCH(int, index);
        QFETCH(bool, skipped);

        // The skip test needs the count and the two lists and nothing else, so a bare view without
        // document or window will do.
        GraphView view;
        view.episodeCount = 3;
        view.episodesMasked = masked;
        view.episodesSelected = selected;
        QCOMPARE(view.skipAnalysisEpisodeAtIndex(index), skipped);
    }

    void browsing_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<QList<int>>("masked");
        QTest::addColumn<int>("front");
        QTest::addColumn<QList<int>>("shownAfter");
        QTest::addColumn<int>("frontAfter");
        QTest::addColumn<bool>("result");

        // Seven episodes; numbers are 1-based.
        QTest::newRow("next skips masks") << int(Next) << QList<int>{1} << QList<int>{2, 3} << 1 << QList<int>{4} << 4
                                          << true;
        // Where no later episode exists, the display and the front stay as they are, and the
        // command reports false.
        QTest::newRow("next at the end") << int(Next) << QList<int>{7} << QList<int>{} << 7 << QList<int>{7} << 7
                                         << false;
        QTest::newRow("next overlay at the end") << int(NextOverlay) << QList<int>{7} << QList<int>{} << 7
                                                 << QList<int>{7} << 7 << false;
        // An overlay step keeps what is shown: 2 stays, the masked 3 is passed over and 4 is added
        // and comes to the front.
        QTest::newRow("next overlay adds") << int(NextOverlay) << QList<int>{2} << QList<int>{3} << 2
                                           << QList<int>{2, 4} << 4 << true;
        QTest::newRow("previous skips masks") << int(Previous) << QList<int>{4} << QList<int>{2, 3} << 4
                                              << QList<int>{1} << 1 << true;
        QTest::newRow("previous at the start") << int(Previous) << QList<int>{1} << QList<int>{} << 1 << QList<int>{1}
                                               << 1 << false;
        // Episode 5 is already shown, so stepping back from 6 adds 4, and the front moves to the
        // added episode.
        QTest::newRow("previous overlay adds") << int(PreviousOverlay) << QList<int>{5, 6} << QList<int>{} << 6
                                               << QList<int>{4, 5, 6} << 4 << true;
        QTest::newRow("first unmasked") << int(First) << QList<int>{5} << QList<int>{1, 2} << 5 << QList<int>{3} << 3
                                        << true;
        QTest::newRow("first, all but the last masked")
            << int(First) << QList<int>{5} << QList<int>{1, 2, 3, 4, 5, 6} << 5 << QList<int>{7} << 7 << true;
        QTest::newRow("last unmasked") << int(Last) << QList<int>{1} << QList<int>{7} << 1 << QList<int>{6} << 6
                                       << true;
        // The front episode 5 is not among those shown. The command shows it alone and leaves the
        // front where it was.
        QTest::newRow("most recent") << int(MostRecent) << QList<int>{1, 2} << QList<int>{} << 5 << QList<int>{5} << 5
                                     << true;
        // A front number of 50 is brought down to the last episode, 7.
        QTest::newRow("most recent beyond the count") << int(MostRecent) << QList<int>{1} << QList<int>{} << 50
                                                      << QList<int>{7} << 7 << true;
    }

    void browsing()
    {
        QFETCH(int, command);
        QFETCH(QList<int>, shown);
        QFETCH(QList<int>, masked);
        QFETCH(int, front);
        QFETCH(QList<int>, shownAfter);
        QFETCH(int, frontAfter);
        QFETCH(bool, result);

        // Created before the window, so that it is still there while the window is destroyed. It
        // counts the beeps in place of the real environment.
        FakeEnvironment environment;
        Window window({7, 7});
        GraphView& view = *window.view;
        view.episodesDisplayed = Window::flags(shown, 7);
        view.episodesMasked = Window::flags(masked, 7);
        view.frontEpisode = front;
        QCOMPARE(run(view, command), result);
        QCOMPARE(Window::episodes(view.episodesDisplayed), shownAfter);
        QCOMPARE(view.frontEpisode, frontAfter);
        // A refused step beeps exactly once, and a successful one stays silent.
        QCOMPARE(environment.beeps, result ? 0 : 1);
        // After a successful command the counter in the host window must show the new front
        // episode too. A refused command is not checked here.
        if (result)
            QVERIFY(window.host->episodeCounter->text().contains(QString::number(frontAfter)));
    }

    void browsingOddArrays()
    {
        FakeEnvironment environment;
        // No group: every command does nothing.
        {
            // This window lives in its own block, so it is gone before the second one is built.
            // The environment and its counters are shared by both.
            Window window({3});
            GraphView& view = *window.view;
            view.deleteGroupsAndTags();
            // Brings the count to 0 after the groups have gone; the commands below then have no
            // episode to work on.
            view.adjustEpisodeCount();
            const int front = view.frontEpisode;
            for (int command = First; command <= MostRecent; ++command)
                run(view, command);
            view.reviewEpisodes();
            view.maskDisplayed();
            // Having no episodes is not treated as a refused step: the front is kept, nothing
            // beeps and no review is started.
            QCOMPARE(view.frontEpisode, front);
            QCOMPARE(environment.beeps, 0);
            QCOMPARE(environment.starts, 0);
        }
        // Arrays of a file shorter than the count, a front episode far beyond it.
        Window window({10});
        GraphView& view = *window.view;
        // The count is 10, but there are 4 displayed flags and 6 masked flags. The usable episodes
        // therefore end at the shortest list, 4.
        view.episodesDisplayed = QList<bool>(4, false);
        view.episodesMasked = QList<bool>(6, false);
        view.frontEpisode = 50;
        view.reviewEpisodes();
        // A front of 50 is brought into the range of the usable episodes, so the review ends at 4.
        QCOMPARE(view.frontEpisode, 4);
        view.frontEpisode = 50;
        for (int command = First; command <= MostRecent; ++command)
            run(view, command);
        // Whichever command ran last, the front has to be an episode that has a flag in both
        // lists.
        QVERIFY(view.frontEpisode >= 1 && view.frontEpisode <= 4);
        // The commands work within the short list and must not lengthen it.
        QCOMPARE(view.episodesDisplayed.size(), 4);
    }

    void maskDisplayed_data()
    {
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<QList<int>>("shownAfter");
        QTest::addColumn<int>("beeps");

        QTest::newRow("the next one after") << QList<int>{3, 4} << QList<int>{5} << 0;
        // Episodes 6 and 7 are masked and nothing follows them, so the view falls back to 5 and
        // beeps once for the missing next episode.
        QTest::newRow("nothing after: the nearest before") << QList<int>{6, 7} << QList<int>{5} << 1;
    }

    void maskDisplayed()
    {
        QFETCH(QList<int>, shown);
        QFETCH(QList<int>, shownAfter);
        QFETCH(int, beeps);

        FakeEnvironment environment;
        Window window({7});
        GraphView& view = *window.view;
        view.episodesDisplayed = Window::flags(shown, 7);
        // The count is taken just before the command, so changes made while the window was set up
        // do not matter.
        const int changes = window.document->changeCount();
        window.host->calls.clear();
        view.maskDisplayed();
        // The episodes that were shown become the masked ones, with no others among them.
        QCOMPARE(Window::episodes(view.episodesMasked), shown);
        QCOMPARE(Window::episodes(view.episodesDisplayed), shownAfter);
        QCOMPARE(view.frontEpisode, shownAfter.first());
        QCOMPARE(environment.beeps, beeps);
        // Masking two episodes in one command still counts as a single change to the document.
        QCOMPARE(window.document->changeCount(), changes + 1);
        QVERIFY(window.host->calls.contains(QStringLiteral("setActiveWindow")));
    }

    void reviewLoop_data()
    {
        QTest::addColumn<int>("abortAt");
        QTest::addColumn<QList<int>>("shownAfter");

        // The review starts with episode 1 shown and adds one at a time. An abort at the third
        // poll leaves 1, 2 and 3 on the screen.
        QTest::newRow("abort at the third poll") << 3 << QList<int>{1, 2, 3};
        // With abortAt at 0 the review runs through. The masked episode 4 is left out and the
        // review goes on to 5.
        QTest::newRow("to the end, past the mask") << 0 << QList<int>{1, 2, 3, 5};
    }

    void reviewLoop()
    {
        QFETCH(int, abortAt);
        QFETCH(QList<int>, shownAfter);

        FakeEnvironment environment;
        environment.abortAt = abortAt;
        // Groups of 5 and 2 traces: the review goes by the larger one and passes the end of the
        // smaller.
        Window window({5, 2});
        GraphView& view = *window.view;
        view.episodesDisplayed = Window::flags({1}, 5);
        view.episodesMasked = Window::flags(abortAt ? QList<int>{} : QList<int>{4}, 5);
        view.frontEpisode = 1;
        view.reviewEpisodes();
        QCOMPARE(Window::episodes(view.episodesDisplayed), shownAfter);
        // The front episode moves along with the review and ends at the last one shown, 3 or 5.
        QCOMPARE(view.frontEpisode, shownAfter.last());
        QCOMPARE(environment.starts, 1);
        // Each start needs its stop, also when the review is broken off before the end.
        QCOMPARE(environment.stops, 1);
    }

    void reviewEndsWhenTheWindowCloses()
    {
        FakeEnvironment environment;
        auto window = std::make_unique<Window>(QList<int>{6});
        window->view->frontEpisode = 1;
        // The host is deleted from inside the second poll, while reviewEpisodes is still running
        // on its view. After each poll the loop has to find out whether the view still exists
        // before it touches a member.
        environment.onPoll = [&window, &environment] {
            if (environment.polls == 2)
                delete window->host;
        };
        window->view->reviewEpisodes();
        // No third poll may follow the deletion, and the environment still has to be stopped once.
        // The checks read the environment alone, as the window has gone.
        QCOMPARE(environment.polls, 2);
        QCOMPARE(environment.stops, 1);
    }

    void mergeTraces()
    {
        Window window({2, 3, 2});
        GraphView& view = *window.view;
        GroupView* hiddenPanel = view.getGroupViewByGroupNumber(1);
        // Hidden groups take no part in a merge, so group 1 stays whole and hidden, while groups 2
        // and 3 become one.
        hiddenPanel->hideGroup();
        // Both pointers refer to a panel that takes part in the merge. They have to be cleared by
        // it, so that neither is left pointing at a panel that has gone.
        view.pointPanel = view.getGroupViewByGroupNumber(2);
        view.lastMeasuredGroup = view.pointPanel;
        view.episodesDisplayed.fill(false);
        const int changes = window.document->changeCount();
        view.mergeTraces();

        QCOMPARE(window.document->groups.keys(), (QList<int>{1, 2}));
        // The 3 traces of group 2 and the 2 of group 3 give 5, which is also the new episode
        // count.
        QCOMPARE(window.document->groups.value(2)->traces.size(), 5);
        QCOMPARE(view.groupViews.size(), 2);
        QVERIFY(view.getGroupViewByGroupNumber(1)->hidden);
        QCOMPARE(view.frontGroupView, view.getGroupViewByGroupNumber(2));
        QVERIFY(!view.pointPanel && !view.lastMeasuredGroup);
        QCOMPARE(view.episodeCount, 5);
        // The display flags were switched off before the merge, which turns them on again so that
        // each merged trace can be seen.
        QCOMPARE(Window::episodes(view.episodesDisplayed), (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(window.document->changeCount(), changes + 1);

        // The merged panel shows its traces (values 1 to 8) at the next drawing.
        view.repaint();
        const GroupView* merged = view.getGroupViewByGroupNumber(2);
        // Both ends are checked as bounds and not as exact values, because the axis may be widened
        // beyond the data.
        QVERIFY2(merged->yDisplayMin <= 1.0 && merged->yDisplayMax >= 8.0,
                 qPrintable(QStringLiteral("%1 .. %2").arg(merged->yDisplayMin).arg(merged->yDisplayMax)));

        // One group: nothing happens.
        view.getGroupViewByGroupNumber(1)->showGroup();
        // With group 1 shown again, the first call joins the two remaining groups and counts a
        // change. The second finds one group and leaves the count alone, so the total rises by 2
        // over the whole test.
        view.mergeTraces();
        view.mergeTraces();
        QCOMPARE(window.document->groups.size(), 1);
        QCOMPARE(window.document->changeCount(), changes + 2);
    }

    void separatingManyTracesAsksFirst()
    {
        Window window({150}, false);
        GraphView& view = *window.view;
        QString text;
        ModalAnswerer answers;
        // The text is copied while the box is open, since the box no longer exists when
        // separateTraces returns.
        answers.clickButton(QStringLiteral("No"), [&text](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                text = box->text();
        });
        view.separateTraces();
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        QCOMPARE(text, QStringLiteral("There are 150 traces in this graph.\nAre you sure that you want to place each "
                                      "trace in a separate group?"));
        QCOMPARE(window.document->groups.size(), 1);
        // Answering No leaves both the groups and the change count untouched.
        QCOMPARE(window.document->changeCount(), 0);

        ModalAnswerer yes;
        yes.clickButton(QStringLiteral("Yes"));
        view.separateTraces();
        QVERIFY(yes.allAnswered());
        QCOMPARE(window.document->groups.size(), 150);
        QCOMPARE(view.groupViews.size(), 150);
        // Each group now holds a single trace, so one episode is left.
        QCOMPARE(view.episodeCount, 1);
        // After separating, the X range is kept as it was, while each panel may scale its own Y
        // axis.
        QVERIFY(!view.autoScaleX && view.autoScaleY);
    }

    // A hidden group stays one hidden group, under a number no shown trace takes, and Show All
    // brings its episodes back together.
    void separatingKeepsAHiddenGroupWhole()
    {
        Window window({2, 2, 1});
        GraphView& view = *window.view;
        view.getGroupViewByGroupNumber(1)->hideGroup();
        view.separateTraces();

        GraphDocument& document = *window.document;
        // The three shown traces take the numbers 1 to 3, and the hidden group, which was number
        // 1, moves to 4.
        QCOMPARE(document.groups.keys(), (QList<int>{1, 2, 3, 4}));
        GroupView* hidden = view.getGroupViewByGroupNumber(4);
        QVERIFY(hidden && hidden->hidden);
        // The same two trace objects, in their old order, must still form the group.
        QCOMPARE(hidden->group->traces, (QList<Trace*>{document.traces.at(0), document.traces.at(1)}));
        for (int number : {1, 2, 3})
            QVERIFY(!view.getGroupViewByGroupNumber(number)->hidden);

        view.showAllTraces();
        QVERIFY(!hidden->hidden);
        // The group that is shown again has two traces, which brings the episode count from the
        // single traces up to 2.
        QCOMPARE(view.episodeCount, 2);
    }

    // Tiled past sixteen bands, later groups lie over the first ones; each covered group is
    // brought on top by stepping the front group.
    void coveredGroupsAreReachableAfterTiling()
    {
        Window window({26});
        window.host->resize(600, 900); // sixteen bands of 30 pixels and more
        GraphView& view = *window.view;
        view.separateTraces();
        view.tileGroups();
        view.repaint();
        // Sixteen bands are filled by groups 1 to 16, so group 17 starts over at the top, in the
        // same place as group 1.
        QCOMPARE(view.getGroupViewByGroupNumber(17)->relativePosition, 0.0);
        QCOMPARE(view.getGroupViewByGroupNumber(1)->relativePosition, 0.0);

        QList<int> reached;
        for (int step = 0; step < 26; ++step) {
            view.nextGroup();
            // The visible regions depend on the stacking order, so they are worked out anew after
            // each step and before they are read.
            view.checkGroupVisiblity();
            GroupView* front = view.frontGroupView;
            QVERIFY(front);
            // The last entry of the display order is drawn on top, which is where the front group
            // belongs.
            QCOMPARE(view.displayOrder.last(), front);
            QVERIFY2(!front->visibleRegion.isEmpty(), qPrintable(QString::number(front->group->groupNumber)));
            reached.append(front->group->groupNumber);
        }
        std::sort(reached.begin(), reached.end());
        QCOMPARE(reached.size(), 26);
        QCOMPARE(reached.first(), 1);
        QCOMPARE(reached.last(), 26);
        // Together the checks show that each group came up exactly once: 26 numbers from 1 to 26
        // with no two alike.
        QVERIFY(std::adjacent_find(reached.begin(), reached.end()) == reached.end());
    }

    void showAllAndRenumbering()
    {
        Window window({2, 2}, false);
        GraphView& view = *window.view;
        view.getGroupViewByGroupNumber(1)->hideGroup();
        // Both are switched on first, so the check below can tell that showing the groups turned
        // them off.
        view.autoScaleX = view.autoScaleY = true;
        view.showAllTraces();
        QVERIFY(!view.getGroupViewByGroupNumber(1)->hidden);
        QVERIFY(!window.document->traces.first()->hidden);
        QVERIFY(!view.autoScaleX && !view.autoScaleY);

        GraphDocument& document = *window.document;
        // With 20 samples this column is expected to be the longest, which the renumbering has to
        // find out for itself.
        Column* longest = syntheticColumn(QStringLiteral("long"), 20);
        document.appendColumn(longest);
        // The numbers, the indexes and the stored length are spoilt on purpose, so correct values
        // afterwards can only come from updateTracesAndColumns.
        for (Trace* trace : std::as_const(document.traces))
            trace->traceNumber = 99;
        for (Column* column : std::as_const(document.columns))
            column->index = 99;
        document.longestColumnLength = 0;
        view.updateTracesAndColumns();
        QCOMPARE(view.traceCount, 4);
        // Traces are numbered from 1, whereas the columns below are indexed from 0.
        for (qsizetype i = 0; i < document.traces.size(); ++i)
            QCOMPARE(document.traces.at(i)->traceNumber, int(i) + 1);
        for (qsizetype i = 0; i < document.columns.size(); ++i)
            QCOMPARE(document.columns.at(i)->index, int(i));
        QCOMPARE(document.longestColumnLength, 20);
    }

    void dialogHeights_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<int>("height");

        QTest::newRow("hide, 40 groups") << "HideDialog" << QList<int>(40, 1) << 600;
        QTest::newRow("hide, 3 groups") << "HideDialog" << QList<int>{1, 1, 1} << 86;
        QTest::newRow("delete, 40 groups") << "DeleteDialog" << QList<int>(40, 1) << 600;
        // Three groups with six traces give the same 86 as three groups with one trace each, so
        // this dialog grows with the groups and not with the traces.
        QTest::newRow("delete, 3 groups") << "DeleteDialog" << QList<int>{2, 2, 2} << 86;
        QTest::newRow("group, 30 traces") << "GroupDialog" << QList<int>{30} << 500;
        // The group dialog goes by traces: two groups with 4 and 6 traces count as 10.
        QTest::newRow("group, 10 traces") << "GroupDialog" << QList<int>{4, 6} << 256;
    }

    void dialogHeights()
    {
        QFETCH(QString, dialog);
        QFETCH(QList<int>, groups);
        QFETCH(int, height);

        DialogOverride restore;
        Window window(groups, false);
        GraphView& view = *window.view;
        int seen = 0;
        QString name;
        QWidget* parent = nullptr;
        // The script runs while the dialog is open and notes its size, name and parent, none of
        // which can be asked for once it has closed.
        StandInViewDialog::setScript([&](StandInViewDialog* shown, int) {
            seen = shown->height();
            name = shown->objectName();
            parent = shown->parentWidget();
        });
        ModalAnswerer answers;
        // Queued beforehand, because each of the three commands below waits until its dialog is
        // closed.
        answers.pressEscape();
        if (dialog == QLatin1String("HideDialog"))
            view.hideTracesOrGroups();
        else if (dialog == QLatin1String("DeleteDialog"))
            view.deleteTracesOrGroups();
        else
            view.groupTraces();
        QVERIFY(answers.allAnswered());
        QCOMPARE(name, dialog);
        QCOMPARE(parent, &view);
        QCOMPARE(seen, height);
    }

    void dialogPlacementAndFlag()
    {
        DialogOverride restore;
        Window window({3});
        GraphView& view = *window.view;
        GraphPreferences& prefs = graphPreferences();
        QPoint at;
        StandInViewDialog::setScript([&at](StandInViewDialog* shown, int) { at = shown->pos(); });

        bool flagWhileShown = false;
        ModalAnswerer answers;
        // The flag is read by the answerer just as it closes the dialog, since it holds only for
        // that time and must be false again afterwards.
        answers.pressEscape([&flagWhileShown](QWidget*) { flagWhileShown = wmApp()->dialogShowing; });
        view.hideTracesOrGroups();
        QVERIFY(answers.allAnswered());
        QVERIFY(flagWhileShown);
        QVERIFY(!wmApp()->dialogShowing);
        // With no stored position, the dialog opens at the top of the host window, shifted right
        // by the left edge of the plots.
        QCOMPARE(at, window.host->pos() + QPoint(view.plotLeft, 0));
        // The hide dialog keeps its position in the fields of the delete dialog, so the two share
        // one place on the screen.
        QCOMPARE(QPoint(prefs.deleteDialogLocationX, prefs.deleteDialogLocationY), at);

        prefs.reviewDialogLocationX = 150;
        prefs.reviewDialogLocationY = 120;
        ModalAnswerer review;
        review.pressEscape();
        view.reviewEpisodesViaDialog();
        QVERIFY(review.allAnswered());
        // A stored position takes precedence over the one worked out from the window.
        QCOMPARE(at, QPoint(150, 120));
    }

    void groupDialogPreferences_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK reads the fields back") << true;
        QTest::newRow("Cancel stores the position only") << false;
    }

    void groupDialogPreferences()
    {
        QFETCH(bool, accept);

        DialogOverride restore;
        viewDialogs().group = [](GraphView* view) -> QDialog* {
            auto* dialog = new StandInViewDialog(view, QStringLiteral("GroupDialog"), view);
            for (const char* name : {"combineGroupsOf_N", "combineEvery_N"})
                (new QLineEdit(dialog))->setObjectName(QLatin1String(name));
            (new QCheckBox(dialog))->setObjectName(QStringLiteral("numberFromZero"));
            return dialog;
        };
        QStringList shownFields;
        StandInViewDialog::setScript([&shownFields](StandInViewDialog* dialog, int) {
            auto* groupsOf = dialog->findChild<QLineEdit*>(QStringLiteral("combineGroupsOf_N"));
            auto* every = dialog->findChild<QLineEdit*>(QStringLiteral("combineEvery_N"));
            auto* fromZero = dialog->findChild<QCheckBox*>(QStringLiteral("numberFromZero"));
            // The texts are noted before the script changes them, so they show what the view
            // filled in from the preferences.
            shownFields << groupsOf->text() << every->text() << QString::number(fromZero->isChecked());
            groupsOf->setText(QStringLiteral("7"));
            // Not a number: with OK it has to be read back as 0 and not leave the old value of 2
            // standing.
            every->setText(QStringLiteral("x"));
            fromZero->setTristate(true);
            // A partly checked box is neither on nor off. With OK it has to be stored as true.
            fromZero->setCheckState(Qt::PartiallyChecked);
        });
        Window window({3});
        GraphPreferences& prefs = graphPreferences();
        ModalAnswerer answers;
        accept ? answers.pressReturn() : answers.pressEscape();
        window.view->groupTraces();
        QVERIFY(answers.allAnswered());
        // The defaults of 4, 2 and unchecked appear in both rows, as the fields are filled before
        // the dialog is answered.
        QCOMPARE(shownFields, (QStringList{"4", "2", "0"}));
        QCOMPARE(prefs.combineGroupsOfN, accept ? 7 : 4);
        QCOMPARE(prefs.combineEveryNth, accept ? 0 : 2);
        QCOMPARE(prefs.numberFromZero, accept);
        // Only OK counts as a change to the document.
        QCOMPARE(window.document->changeCount(), accept ? 1 : 0);
        // The position is stored however the dialog was closed. One coordinate may well be 0, so
        // it is enough that either differs.
        QVERIFY(prefs.groupDialogLocationX != 0 || prefs.groupDialogLocationY != 0);
    }

    void reviewAccelerator()
    {
        DialogOverride restore;
        AcceleratorTranslator translator;
        // Installed before the dialog is built, because the key is translated when the shortcut is
        // made.
        QCoreApplication::installTranslator(&translator);
        QKeySequence key;
        // Starts at a value that no click can give, so the test also fails if the script never
        // runs.
        int clicks = -1;
        StandInViewDialog::setScript([&](StandInViewDialog* dialog, int) {
            const QList<QShortcut*> shortcuts = dialog->findChildren<QShortcut*>();
            QCOMPARE(shortcuts.size(), 1);
            key = shortcuts.first()->key();
            // Sends the signal directly, so the test does not depend on keyboard focus or on how
            // the platform delivers keys.
            emit shortcuts.first()->activated();
            clicks = dialog->allClicks;
        });
        Window window({3});
        ModalAnswerer answers;
        answers.pressEscape();
        window.view->reviewEpisodesViaDialog();
        // Taken out before the checks, which may leave the function early, so that later
        // translations are not affected.
        QCoreApplication::removeTranslator(&translator);
        QVERIFY(answers.allAnswered());
        QCOMPARE(key, QKeySequence(QStringLiteral("Ctrl+B")));
        QCOMPARE(clicks, 1);
    }

    void maskSelectedCountsAChange()
    {
        DialogOverride restore;
        Window window({3});
        ModalAnswerer answers;
        // The first dialog is closed with Return and the second with Escape. The change count
        // rises both times, so it does not depend on the answer.
        answers.pressReturn().pressEscape();
        window.view->maskSelected();
        QCOMPARE(window.document->changeCount(), 1);
        window.view->maskSelected();
        QCOMPARE(window.document->changeCount(), 2);
        QVERIFY(answers.allAnswered());
    }

    // Not a check: the picture of three groups with episodes overlaid and one masked.
    void overlayPicture()
    {
        FakeEnvironment environment;
        // Not shown yet: the traces first get their own columns, and auto scaling is switched on,
        // so the first paint already fits the new values.
        Window window({5, 5, 5}, false);
        GraphView& view = *window.view;
        const QList<QColor> colours{Qt::darkBlue, Qt::darkRed, Qt::darkGreen, Qt::magenta, Qt::darkCyan};
        for (GroupView* panel : std::as_const(view.groupViews)) {
            for (qsizetype k = 0; k < panel->group->traces.size(); ++k) {
                Trace* trace = panel->group->traces.at(k);
                // Each trace gets a column of its own, mostly shifted by k, so the overlaid
                // episodes can be told apart. The document has to hold the column before the trace
                // refers to it.
                Column* y = valuesColumn({1.0 + k, 3.0 + k, 2.0 + 2 * k, 5.0 + k, 4.0, 6.0 + k, 3.0 + k, 2.0});
                window.document->appendColumn(y);
                trace->yColumn = y;
                trace->color = colours.at(k);
                trace->lineThickness = 2.0;
            }
        }
        view.autoScaleX = view.autoScaleY = true;
        window.showWindow();
        view.episodesMasked = Window::flags({3}, 5);
        view.firstEpisode();
        view.nextEpisodeOverlay();
        view.nextEpisodeOverlay();
        // From episode 1 the two overlay steps add 2 and then 4, as the masked 3 is passed over.
        QCOMPARE(Window::episodes(view.episodesDisplayed), (QList<int>{1, 2, 4}));
        const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots"));
        // Creates the folder itself along with missing parents, since saving a picture does not
        // make folders.
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        QVERIFY(window.host->grab().save(folder.filePath(QStringLiteral("episodes-overlay.png"))));
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(EpisodesTest)
#include "tst_episodes.moc"
