// The front window, trace and group, the groups of a graph and its displayed and masked
// episodes, from graph programs.

#include "GraphProgramFixture.h"
#include "ProgramStops.h"

#include "calculator/VesCalcTextWindow.h"
#include "graph-view/GroupView.h"

#include <QtTest>

namespace {

// Graph programs set and query the front window, its front group, and the displayed and masked
// episodes of a graph. The tests check the answers twice where they can: through the program's
// globals and directly in the window manager or the GraphView. Helpers build documents with chosen
// group numbers and read several globals at once. Each test has its own runner and opens its own
// windows.
QString number(QWidget *window) { return QString::number(gWindowManager->getWindowNumberFromWindow(window)); }

// One trace in each of the groups of these numbers.
GraphDocumentAnalyzer *documentWithGroupNumbers(const QList<int> &numbers)
{
    // For { 4, 2, 4 } this makes three groups of one trace each. The traces are then renumbered,
    // and rebuilding leaves two groups, 2 and 4.
    GraphDocumentAnalyzer *document = documentWithGroups(QList<int>(numbers.size(), 1));
    for (qsizetype i = 0; i < numbers.size(); ++i)
        document->traces.at(i)->groupNumber = numbers.at(i);
    // qDeleteAll frees the groups but leaves their pointers in the list, so it must be cleared
    // before new groups are created.
    qDeleteAll(document->groups);
    document->groups.clear();
    document->createGroupsFromTraceGroupNumbers();
    return document;
}

// Values come back in the order of the names, so one comparison can cover a whole program.
QList<double> globals(const GraphProgramRunner &runner, const QList<QByteArray> &names)
{
    QList<double> values;
    for (const QByteArray &name : names)
        values << runner.global(name);
    return values;
}

// Gives the group's own number, not its position, and 0 when there is no front group view or it
// has no group.
int frontGroupNumber(GraphWindow *window)
{
    const GroupView *panel = GraphProgramRunner::viewOf(window)->frontGroupView;
    return panel && panel->group ? panel->group->groupNumber : 0;
}

} // namespace

class GraphFrontTest : public QObject
{
    Q_OBJECT

private slots:
    void frontQueriesWithATextWindowInFront();
    void setFrontTraceAndGroup();
    void groups();
    void episodes();
    void maskingAnEpisodeAddedInTheRun();
};

void GraphFrontTest::frontQueriesWithATextWindowInFront()
{
    GraphProgramRunner runner;
    runner.openWindow(documentWithGroups({ 1 }));
    QString name = QStringLiteral("notes");
    QWidget *text = static_cast<VesCalcApplication *>(qApp)->newTextWindow(name);
    text->show();
    // Tells the manager directly that the text window is active, without waiting for the window
    // system.
    gWindowManager->windowActivated(text);
    runner.run(QStringLiteral("GetFrontTrace(w, t); GetFrontWindow(f); GetFrontGroup(g, n);"));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("w"), double(gWindowManager->getWindowNumberFromWindow(text)));
    // A text window in front gives its own window number, but 0 for trace and group.
    QCOMPARE(runner.global("t"), 0.0);
    QCOMPARE(runner.global("f"), runner.global("w"));
    QCOMPARE(runner.global("n"), 0.0);
    text->close();
}

void GraphFrontTest::setFrontTraceAndGroup()
{
    GraphProgramRunner runner;
    GraphWindow *first = runner.openWindow(documentWithGroups({ 1, 1, 1 }), QStringLiteral("first"));
    GraphWindow *second = runner.openWindow(documentWithGroupNumbers({ 1, 5 }), QStringLiteral("second"));
    const int before = frontGroupNumber(first);

    // Without a second argument only the window comes to the front, and its front group stays.
    runner.run(QStringLiteral("SetFrontTrace(%1);").arg(number(first)));
    QCOMPARE(runner.errorText(), QString());
    // Activation may arrive later through the event loop, so this comparison is retried until it
    // holds or times out.
    QTRY_COMPARE(gWindowManager->getFrontWindow(), first);
    QCOMPARE(frontGroupNumber(first), before);

    runner.run(QStringLiteral("SetFront(%1, 2); GetFrontGroup(w, g);").arg(number(first)));
    QCOMPARE(frontGroupNumber(first), 2);
    QCOMPARE(runner.global("g"), 2.0);

    // 5 is above the number of groups: only the window comes to the front.
    const int secondBefore = frontGroupNumber(second);
    // The document does have a group numbered 5, so this also shows that the argument is not
    // looked up as a group number.
    runner.run(QStringLiteral("SetFrontGroup(%1, 5);").arg(number(second)));
    QTRY_COMPARE(gWindowManager->getFrontWindow(), second);
    QCOMPARE(frontGroupNumber(second), secondBefore);
    // The calls for window 99 come last: they must raise no error and leave the first window in
    // front with group 1.
    runner.run(QStringLiteral("SetFrontGroup(%1, 1); SetFrontTrace(99, 1); SetFrontGroup(99);").arg(number(first)));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(frontGroupNumber(first), 1);
    QTRY_COMPARE(gWindowManager->getFrontWindow(), first);
}

void GraphFrontTest::groups()
{
    GraphProgramRunner runner;
    GraphDocumentAnalyzer *document = documentWithGroupNumbers({ 4, 2, 4 });
    GraphWindow *window = runner.openWindow(document);
    // Groups count from 1 in rising order of their numbers, so the first is 2 and the second 4,
    // although a trace of group 4 comes first. Group 4 has two traces and group 2 one; NEpisodes
    // gives 2, not the three traces.
    runner.run(QStringLiteral("n = NGroups(%1); first = NthGroupNumber(%1, 1); second = NthGroupNumber(%1, 2); "
                              "has4 = HasGroupNumber(%1, 4); has3 = HasGroupNumber(%1, 3); e = NEpisodes(%1); "
                              "in4 = NEpisodesInGroup(%1, 4);")
                   .arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(globals(runner, { "n", "first", "second", "has4", "has3", "e", "in4" }),
             QList<double>({ 2, 2, 4, 1, 0, 2, 2 }));

    // With two groups, 3 is the first position past the end and stops the program, whereas
    // HasGroupNumber just answers 0 for an absent number.
    checkProgramStops(runner, window, QStringLiteral("n = NthGroupNumber(%1, 3);"),
                      QStringLiteral("Requested window number : %1, group number : 3"), QStringLiteral("Group not found"));
}

void GraphFrontTest::episodes()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 20 }));
    GraphView *view = runner.viewOf(window);
    const QString w = number(window);
    // Starting from 0, the later check shows that displaying, erasing and masking calls do not
    // count as changes to the document.
    window->document->setChangeCount(0);
    // The range 0 to 1000 is cut to the 20 episodes there are, giving 1 and 20. Erasing gives 0
    // and 0, and showing episode 20 alone gives 20 and 20. Episode 21 and episode -1 do not exist,
    // and the calls for them pass without an error.
    runner.run(QStringLiteral("ReviewEpisodes(%1, 0, 1000); GetEpisodes(%1, a0, a1); EraseEpisodes(%1); GetEpisodes(%1, b0, b1); "
                              "SetEpisodeDisplayed(%1, 20, true); GetEpisodes(%1, c0, c1); shown = EpisodeIsDisplayed(%1, 20); "
                              "masked = EpisodeIsMasked(%1, 0); SetEpisodeMasked(%1, 21, true); SetEpisodeDisplayed(%1, -1, true);")
                   .arg(w));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(globals(runner, { "a0", "a1", "b0", "b1", "c0", "c1", "shown", "masked" }),
             QList<double>({ 1, 20, 0, 0, 20, 20, 1, 0 }));
    QCOMPARE(window->document->changeCount(), 0);

    // A range whose start is above its end displays nothing; the ends are not swapped.
    runner.run(QStringLiteral("ReviewEpisodes(%1, 5, 3); GetEpisodes(%1, d0, d1);").arg(w));
    QVERIFY(!view->episodesDisplayed.contains(true));
    QCOMPARE(runner.global("d1"), 0.0);
    runner.run(QStringLiteral("ReviewEpisodes(%1, 3, 5);").arg(w));
    // Episode n is at index n - 1, so 3 to 5 sets three flags, with the ends at 2 and 4.
    QCOMPARE(view->episodesDisplayed.count(true), 3);
    QVERIFY(view->episodesDisplayed.at(2) && view->episodesDisplayed.at(4));
}

void GraphFrontTest::maskingAnEpisodeAddedInTheRun()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 2 }));
    GraphView *view = runner.viewOf(window);
    // The graph starts with two episodes, and assigning to the third adds it. The calls after it
    // in the same run must already see it, and masking it leaves it displayed.
    runner.run(QStringLiteral("double y[11]; EData(%1, 1, 3) = y; c = NEpisodes(%1); SetEpisodeMasked(%1, 3, true); "
                              "m = EpisodeIsMasked(%1, 3); d = EpisodeIsDisplayed(%1, 3);")
                   .arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("c"), 3.0);
    QCOMPARE(runner.global("m"), 1.0);
    QCOMPARE(runner.global("d"), 1.0);
    // The view was fetched before the run, so its own list must have grown to three, with the
    // first two still unmasked.
    QCOMPARE(view->episodesMasked, QList<bool>({ false, false, true }));
}

// The application has to be set up before qExec, because the slots open windows and use qApp.
int main(int argc, char **argv)
{
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    GraphFrontTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphfront.moc"
