// Events, tags and interval bars kept by graph programs.

#include "GraphProgramFixture.h"

#include <QtTest>

namespace {

// Programs address a window by its number, which the tests insert into the program text.
QString number(QWidget *window) { return QString::number(gWindowManager->getWindowNumberFromWindow(window)); }

QString stringOf(const GraphProgramRunner &runner, const QByteArray &name)
{
    const Variable *v = runner.globalVariable(name);
    return v && v->type.code == VariableType::String && v->value.string ? *v->value.string : QStringLiteral("<none>");
}

} // namespace

// Each test opens a window, runs a program on it and then compares the program's globals with the
// lists and flags of the GraphView behind the window.
class GraphEventsTest : public QObject
{
    Q_OBJECT

private slots:
    void eventsAndTags();
    void eventFlags();
    void intervalBars();
    void eventsOffTheDataAreDrawn();
    void screenshotOfAnAnnotatedGraph();
};

void GraphEventsTest::eventsAndTags()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    GraphView *view = runner.viewOf(window);
    GraphDocument *document = window->document;
    const QString w = number(window);
    // Clears what opening the window may have counted, so the 3 expected below comes from the
    // three additions alone.
    document->setChangeCount(0);
    view->redrawPending = false;
    // With updates held off during the run and the pending flag cleared above, the check at the
    // end shows that adding events asks for no redraw.
    runner.macro().applyUpdates = false;
    // Tags and events share one list: the tag at -5 becomes entry 1, "puff" at 3 entry 2 and the
    // tag at 400 entry 3. Hence NumberOfTags also gives 3, and a tag read as an event has an empty
    // note. The 77 is put into p9 beforehand to show that reading entry 9, which does not exist,
    // leaves the variable alone.
    runner.run(QStringLiteral("AddTag(%1, -5); AddEvent(%1, 3, \"puff\"); AddTag(%1, 400); NumberOfEvents(%1, n); "
                              "GetTag(%1, 1, p1); GetEvent(%1, 3, p3, note3); GetEvent(%1, 2, p2, note2); "
                              "p9 = 77; GetTag(%1, 9, p9); NumberOfTags(%1, tags);")
                   .arg(w));
    runner.macro().applyUpdates = true;
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("n"), 3.0);
    QCOMPARE(runner.global("tags"), 3.0);
    // Added as given, without limits.
    QCOMPARE(runner.global("p1"), -5.0);
    QCOMPARE(runner.global("p3"), 400.0);
    QCOMPARE(stringOf(runner, "note3"), QString());
    QCOMPARE(runner.global("p2"), 3.0);
    QCOMPARE(stringOf(runner, "note2"), QStringLiteral("puff"));
    QCOMPARE(runner.global("p9"), 77.0);
    QCOMPARE(document->changeCount(), 3);
    QVERIFY(!view->redrawPending);

    // Set limits the point to the data (11 points), and counts a change even off the list.
    runner.run(QStringLiteral("SetTag(%1, 1, -5); SetEvent(%1, 2, 50, \"wash\"); SetTag(%1, 99, 10); SetEvent(%1, 0, 1, \"x\");")
                   .arg(w));
    QCOMPARE(runner.errorText(), QString());
    // With 11 points the last index is 10, so -5 becomes 0 and 50 becomes 10. Entry 3 keeps its
    // 400, because the limits apply only when an entry is set.
    QCOMPARE(view->eventPositions, QList<qint32>({ 0, 10, 400 }));
    QCOMPARE(view->eventNotes, QStringList({ QString(), QStringLiteral("wash"), QString() }));
    // Three additions and four set calls make 7, including the calls for entries 99 and 0.
    QCOMPARE(document->changeCount(), 7);
}

void GraphEventsTest::eventFlags()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    GraphView *view = runner.viewOf(window);
    window->document->setChangeCount(0);
    runner.run(QStringLiteral("ShowEventMarkers(%1, true, false, false);").arg(number(window)));
    QVERIFY(view->eventsDisplayed && !view->eventNotesDisplayed && !view->eventNotesCascade);
    runner.run(QStringLiteral("ShowTags(%1, false);").arg(number(window)));
    // ShowTags sets all three flags. Hiding the markers turns on the notes and the cascade, which
    // the line before had switched off.
    QVERIFY(!view->eventsDisplayed && view->eventNotesDisplayed && view->eventNotesCascade);
    runner.run(QStringLiteral("ShowIntervalBars(%1, false, true);").arg(number(window)));
    QVERIFY(!view->intervalBarsDisplayed && view->titleBelowIntervalBar);
    QCOMPARE(runner.errorText(), QString());
    // These flags belong to the display and do not mark the document as changed.
    QCOMPARE(window->document->changeCount(), 0);
}

void GraphEventsTest::intervalBars()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    GraphView *view = runner.viewOf(window);
    const QString w = number(window);
    // Number 0 appends a bar, and so does 7, which lies past the end of the list. Number 2 exists
    // by then and is replaced: "wash" becomes "second", and three bars remain.
    runner.run(QStringLiteral("SetIntervalBar(%1, 0, \"drug\", 1, 4, 0.1); SetIntervalBar(%1, 7, \"wash\", 5, 8, 0.2); "
                              "SetIntervalBar(%1, 0, \"third\", 9, 10, 0.3); SetIntervalBar(%1, 2, \"second\", 6, 7, 0.25); "
                              "n = NIntervalBars(%1); GetIntervalBar(%1, 2, t, a, b, v);")
                   .arg(w));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("n"), 3.0);
    QCOMPARE(stringOf(runner, "t"), QStringLiteral("second"));
    QCOMPARE(runner.global("a"), 6.0);
    QCOMPARE(runner.global("b"), 7.0);
    QCOMPARE(runner.global("v"), 0.25);
    QCOMPARE(view->intervalBars.at(2).label, QStringLiteral("third"));

    // Reading a missing bar stops the program. The product 42 appears in the output only if print
    // still runs, since the program text itself contains just 6 * 7.
    const QString out = runner.run(QStringLiteral("GetIntervalBar(%1, 4, t, a, b, v); print(6 * 7);").arg(w));
    QCOMPARE(runner.errorText(), QStringLiteral("Interval bar not found"));
    QVERIFY2(runner.errorLine().contains(QStringLiteral("<<v>>")), qPrintable(out));
    QVERIFY(!out.contains(QStringLiteral("42")));
}

void GraphEventsTest::eventsOffTheDataAreDrawn()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    GraphView *view = runner.viewOf(window);
    view->resize(400, 300);
    // With 11 points, -5 lies before the data and 100000 far behind them. The test passes when
    // painting markers and notes at these positions runs to its end.
    runner.run(QStringLiteral("AddEvent(%1, -5, \"before\"); AddTag(%1, 0); AddEvent(%1, 100000, \"after\"); "
                              "ShowEventMarkers(%1, true, true, true);")
                   .arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    view->fullRedraw();
    // Paints at once instead of waiting for the event loop.
    view->repaint();
    QTest::qWait(20);
    QVERIFY(view->eventsDisplayed);
}

void GraphEventsTest::screenshotOfAnAnnotatedGraph()
{
    GraphProgramRunner runner;
    // Traces 1 and 2 form group 1 and trace 3 forms group 2. The 30 points match the array that
    // the program assigns to trace 3.
    GraphWindow *window = runner.openWindow(documentWithGroups({ 2, 1 }, 30), QStringLiteral("annotated"));
    window->resize(760, 530);
    QTest::qWait(50);
    runner.run(QStringLiteral("int i; double y[30]; for (i = 0; i < 30; i++) y[i] = 3 + sin(i / 4.0); YData(%1, 3) = y;\n"
                              "SetSymbol(%1, 1, 3, 6); SetLine(%1, 1, 1, 1); SetColor(%1, 2, 0.8, 0.1, 0.1); SetLine(%1, 2, 2, 2);\n"
                              "SetHistogram(%1, 3, 1, 70); SetColor(%1, 3, 0.2, 0.6, 0.3);\n"
                              "AddEvent(%1, 5, \"drug\"); AddEvent(%1, 20, \"wash\"); ShowEventMarkers(%1, true, true, false);\n"
                              "SetIntervalBar(%1, 0, \"drug\", 5, 12, 0.1); SetIntervalBar(%1, 0, \"wash\", 20, 28, 0.2); "
                              "ShowIntervalBars(%1, true, false); Tile(%1);")
                   .arg(QString::number(gWindowManager->getWindowNumberFromWindow(window))));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QTest::qWait(50);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    // The picture is for looking at: the test checks that it was saved, not what it shows.
    QVERIFY(window->grab().save(folder + QStringLiteral("/annotated-graph.png")));
}

int main(int argc, char **argv)
{
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    GraphEventsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphevents.moc"
