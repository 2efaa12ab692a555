// Binding a view to its window and document: panels, tags, front group, counts, the
// empty-document warning, the front queries, the hit test, the results log and the
// output-state accessor.

#include "calculator/TextBuffer.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "graph-view/DrawProgram.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupTagButton.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"
#include "graph-view/ViewEnvironment.h"
#include "interpreter/Macro.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"
#include "support/ModalAnswerer.h"

#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>

class BindingTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function, also after one that failed halfway.
    void cleanup()
    {
        // The uninstall comes first, so that the reset below lands in the fallback record. In the
        // other order the assignment could write to a test's local record that has already gone
        // out of scope.
        installOutputState(nullptr);
        outputState() = OutputState();
    }

    void bindingBuildsPanelsTagsAndFrontGroup()
    {
        EventDocument document;
        // Groups are numbered from 1, so this gives groups 1, 2 and 3 with 5 + 7 + 3 = 15 traces.
        fillSyntheticGraph(document, {5, 7, 3});
        document.comment = QStringLiteral("cell 4, bath 2");
        document.positions = {120, 4500};
        document.notes = {QStringLiteral("drug on"), QStringLiteral("wash")};

        // Declared after the document and so destroyed before it: the window goes while the
        // document it was bound to still exists.
        StandInGraphHost host;
        // The document is handed over here; the next call takes no argument and works on what this
        // one stored.
        host.view->initializeGraphView(&host, &document);
        host.view->createGroupViewsFromGroupList();
        GraphView* view = host.view;

        QCOMPARE(view->groupViews.size(), 3);
        QCOMPARE(view->displayOrder.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The list of panels counts from 0 and the document's map is keyed by group number,
            // hence i + 1. Display order starts equal to creation order.
            QCOMPARE(view->groupViews.at(i)->group, document.groups.value(i + 1));
            QCOMPARE(view->displayOrder.at(i), view->groupViews.at(i));
        }

        for (int i = 0; i < 3; ++i) {
            GroupView* panel = view->groupViews.at(i);
            // A tag sits 4 pixels above its panel's top. For i = 1 the panel moves to y = 140 and
            // the tag is expected at y = 136.
            panel->moveGroup(0, 40 + 100 * i);
            GroupTagButton* tag = panel->tagButton;
            QVERIFY(tag);
            QCOMPARE(tag->text(), QStringLiteral("#%1").arg(i + 1));
            QCOMPARE(tag->objectName(), tag->text());
            QCOMPARE(tag->parentWidget(), host.groupTags);
            QCOMPARE(tag->geometry(), QRect(-1, 36 + 100 * i, 58, 32));
            QCOMPARE(tag->focusPolicy(), Qt::NoFocus);
            QVERIFY(!tag->autoDefault());
            QCOMPARE(tag->font().family(), QStringLiteral("Arial"));
            // The front group's tag is restyled when the front group is chosen.
            const bool front = i == 2;
            QCOMPARE(tag->font().pointSize(), front ? 12 : 11);
            QCOMPARE(tag->font().bold(), front);
            QCOMPARE(tag->palette().color(QPalette::ButtonText), QColor(front ? Qt::blue : Qt::darkBlue));
            QCOMPARE(tag->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(tag->groupView, panel);
            QCOMPARE(tag->graphView, view);
        }

        QCOMPARE(view->frontGroupView, view->groupViews.at(2));
        QVERIFY(view->frontGroupView->frontGroup);
        QVERIFY(!view->groupViews.at(0)->frontGroup);

        QCOMPARE(view->episodeCount, 15);
        QCOMPARE(view->traceCount, 15);
        QCOMPARE(view->groupCount, 3);
        // Binding only marks the work as due and leaves it to a later paint, which is why
        // layoutCount is still 0 below.
        QVERIFY(view->layoutPending && view->visibilityPending && view->episodesPending && view->tracesPending
                && view->redrawPending);
        QCOMPARE(view->layoutCount, 0);
        QCOMPARE(view->viewStateTag, 1);

        QCOMPARE(view->xAxisTitle, QStringLiteral("Stimulus"));
        QCOMPARE(view->xAxisUnits.unit, QStringLiteral("Hz"));
        QCOMPARE(view->xDataMin, 0.0);
        QCOMPARE(view->xDataMax, 1.0);
        QCOMPARE(view->xDisplayMin, 0.0);
        QCOMPARE(view->xDisplayMax, 1.0);

        QCOMPARE(host.comment->text(), QStringLiteral("cell 4, bath 2"));
        QCOMPARE(view->eventPositions, (QList<qint32>{120, 4500}));
        QCOMPARE(view->eventNotes, (QStringList{QStringLiteral("drug on"), QStringLiteral("wash")}));
        // Positions and notes belong together by index: two of each make two events.
        QCOMPARE(view->eventCount, 2);
        QVERIFY(view->analyzer);
    }

    // Hiding every trace hides the group without dropping it: panel and tag still exist, so the
    // sizes of the lists do not change.
    void allHiddenGroupsGiveHiddenPanelsAndNoFront()
    {
        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, {2, 1});
        for (Trace* trace : std::as_const(document.traces))
            trace->hidden = true;

        StandInGraphHost host;
        host.view->initializeGraphView(&host, &document);
        host.view->createGroupViewsFromGroupList();

        QCOMPARE(host.view->groupViews.size(), 2);
        for (GroupView* panel : std::as_const(host.view->groupViews)) {
            QVERIFY(panel->hidden);
            // isHidden() reads the tag's own hide flag. isVisible() would be false here anyway
            // when the window is not shown, and would prove nothing.
            QVERIFY(panel->tagButton->isHidden());
        }
        // A hidden panel cannot be the front one, so code that uses frontGroupView has to expect
        // null even when panels exist.
        QVERIFY(!host.view->frontGroupView);
    }

    void emptyDocumentWarnsWithTheCaption()
    {
        GraphDocument document(fourCharCode("vplx"));
        StandInGraphHost host;
        host.setCaption(QStringLiteral("Empty Graph"));
        host.view->initializeGraphView(&host, &document);
        host.view->createGroupViewsFromGroupList();
        QVERIFY(host.view->groupViews.isEmpty());
        // Even without a trace the episode count is 1, not 0.
        QCOMPARE(host.view->episodeCount, 1);

        QString seen;
        bool flagRaised = false;
        ModalAnswerer answerer;
        // hasFrontGroup() blocks while its message box is open, so the answer has to be arranged
        // before the call. The callback runs with the box still up, the only time its title, its
        // text and the dialogShowing flag can be read.
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            seen = box ? box->windowTitle() + QLatin1Char('|') + box->text() : QString();
            flagRaised = wmApp()->dialogShowing;
        });
        QVERIFY(!host.view->hasFrontGroup());
        // Fails if no box came up for the prepared click, which would otherwise show only as an
        // empty string below.
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(seen, QStringLiteral("Warning|Can't process the file 'Empty Graph' \nbecause it does not "
                                      "contain traces or groups."));
        QVERIFY(flagRaised);
        // The flag has to drop again once the box is closed.
        QVERIFY(!wmApp()->dialogShowing);
    }

    // frontEpisode counts from 1, so episode 3 is index 2. Both 0 and a number beyond the seven
    // traces fall back to the last one, index 6.
    void frontTraceAndEpisode_data()
    {
        QTest::addColumn<int>("frontEpisode");
        QTest::addColumn<int>("expectedIndex");

        QTest::newRow("episode 3") << 3 << 2;
        QTest::newRow("episode 0 gives the last") << 0 << 6;
        QTest::newRow("episode 50 gives the last") << 50 << 6;
    }

    void frontTraceAndEpisode()
    {
        QFETCH(int, frontEpisode);
        QFETCH(int, expectedIndex);

        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, {7});
        StandInGraphHost host;
        host.view->initializeGraphView(&host, &document);
        host.view->createGroupViewsFromGroupList();
        const QList<Trace*>& traces = document.groups.value(1)->traces;

        host.view->frontEpisode = frontEpisode;
        QCOMPARE(host.view->getFrontEpisode(), traces.at(expectedIndex));
        // The front trace is the last of the front group whatever frontEpisode says; only
        // getFrontEpisode() follows that number.
        QCOMPARE(host.view->getFrontTrace(), traces.last());

        // Without a front group both queries give null instead of reading through the pointer.
        host.view->frontGroupView = nullptr;
        QVERIFY(!host.view->getFrontEpisode());
        QVERIFY(!host.view->getFrontTrace());
    }

    // The three panels overlap: low covers y 0 to 199, middle 100 to 299 and top 150 to 199. Their
    // visible regions are set by hand to the parts that no later panel covers.
    void hitTestTakesTheTopmostVisiblePanel()
    {
        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, {1, 1, 1});
        StandInGraphHost host;
        GraphView* view = host.view;
        view->initializeGraphView(&host, &document);
        view->createGroupViewsFromGroupList();
        GroupView* low = view->groupViews.at(0);
        GroupView* middle = view->groupViews.at(1);
        GroupView* top = view->groupViews.at(2);
        low->setRect(0, 0, 200, 200);
        middle->setRect(0, 100, 200, 200);
        top->setRect(0, 150, 200, 50);
        low->visibleRegion = QRegion(low->adjusted(0, 0, 0, -100));
        middle->visibleRegion = QRegion(0, 100, 200, 50) + QRegion(0, 200, 200, 100);
        top->visibleRegion = QRegion(*top);

        // All three rectangles hold y = 160, and the last in display order wins.
        QCOMPARE(view->groupViewContainingMouse(QPoint(10, 160)), top);
        QCOMPARE(view->groupViewContainingMouse(QPoint(10, 250)), middle);
        QCOMPARE(view->groupViewContainingMouse(QPoint(10, 50)), low);

        top->hidden = true;
        // The point lies outside middle's visible region, which has a gap from 150 to 199, and
        // middle is still the answer. The rectangle decides the hit; the region matters by being
        // empty or not, as the next step shows.
        QCOMPARE(view->groupViewContainingMouse(QPoint(10, 160)), middle);
        middle->visibleRegion = QRegion(); // covered
        QCOMPARE(view->groupViewContainingMouse(QPoint(10, 160)), low);
        // A point outside every panel gives the front panel, not null.
        QCOMPARE(view->groupViewContainingMouse(QPoint(500, 500)), view->frontGroupView);
    }

    void resultsLogReachesTheTextBuffer()
    {
        auto* buffer = new TextBuffer;
        gTextBuffer = buffer;
        // Qt reports a failed signal connection only as a warning, so here any warning fails the
        // test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        {
            GraphView view;
            QString row = QStringLiteral("1.5\t2.5\t");
            // The row goes by reference and the receiver edits it: the buffer gets the text with
            // the final tab turned into a line end, and the caller's string loses that tab. Both
            // are checked straight after the emit, with no event loop in between.
            emit view.writeString(0, 1, row);
            QCOMPARE(buffer->pending(), QStringLiteral("1.5\t2.5\n"));
            QCOMPARE(row, QStringLiteral("1.5\t2.5"));
        }
        // The view is gone by now, and the global is cleared before the delete so that it never
        // points to freed memory.
        gTextBuffer = nullptr;
        delete buffer;
    }

    void outputStateAccessorFollowsTheInstalledRecord()
    {
        QCOMPARE(outputState().outputScale, 1.0);
        QVERIFY(!outputState().drawingForOutput && !outputState().recordingPict);

        OutputState application;
        installOutputState(&application);
        // The accessor has to hand out this installed record, so setting the flag directly is
        // enough to make moveGroup leave the tag where it is.
        application.drawingForOutput = true;

        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, {1});
        StandInGraphHost host;
        host.view->initializeGraphView(&host, &document);
        host.view->createGroupViewsFromGroupList();
        GroupView* panel = host.view->groupViews.first();
        const QPoint tagBefore = panel->tagButton->pos();
        panel->moveGroup(0, 120);
        QCOMPARE(panel->tagButton->pos(), tagBefore);

        // Writing through the accessor changes the installed record; the fallback still reads 1.0
        // after the uninstall below.
        outputState().outputScale = 2.5;
        QCOMPARE(application.outputScale, 2.5);

        installOutputState(nullptr);
        QCOMPARE(outputState().outputScale, 1.0);
        QVERIFY(!outputState().drawingForOutput);
        // Repeats the call that had no effect on the tag during output. Now the tag follows, to
        // 120 - 4 = 116.
        panel->moveGroup(0, 120);
        QCOMPARE(panel->tagButton->pos(), QPoint(-1, 116));
    }

    // With no interpreter, the environment and the draw program runner answer with plain defaults
    // instead of failing.
    void environmentAndDrawProgramFallBackWithoutAnInterpreter()
    {
        QVERIFY(!gMacro);
        QCOMPARE(viewEnvironment().significantFigures(), 6);
        QVERIFY(!viewEnvironment().spinCursor());
        QCOMPARE(viewEnvironment().zoomCursor().shape(), Qt::CrossCursor);
        QString program = QStringLiteral("x = 1");
        runDrawProgram(program); // runs nothing, and does not fail

        struct Fake : ViewEnvironment {
            int beeps = 0;
            void beep() override { ++beeps; }
            // Depends on the beep count, so a true result shows that both calls reached the same
            // installed object.
            bool spinCursor() override { return beeps > 0; }
        } fake;
        installViewEnvironment(&fake);
        viewEnvironment().beep();
        QCOMPARE(fake.beeps, 1);
        QVERIFY(viewEnvironment().spinCursor());
        // The fake is a local object and has to be uninstalled before the function returns.
        installViewEnvironment(nullptr);
        QCOMPARE(&viewEnvironment() == &fake, false);

        QStringList ran;
        setDrawProgramRunner([&ran](QString& text) { ran.append(text); });
        runDrawProgram(program);
        setDrawProgramRunner({});
        // The runner has been removed, so this second run must add nothing to the list.
        runDrawProgram(program);
        QCOMPARE(ran, QStringList{program});
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(BindingTest)
#include "tst_binding.moc"
