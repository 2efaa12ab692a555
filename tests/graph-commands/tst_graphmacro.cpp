// The graph interpreter: vocabulary, messages, dispatch, lookups, error suppression and the
// window updates after a run.

#include "GraphProgramFixture.h"

#include "calculator/VesCalcTextWindow.h"
#include "graph-view/GroupView.h"
#include "interpreter/BusyState.h"
#include "interpreter/ErrorSuppression.h"
#include "support/ModalAnswerer.h"

#include <QSet>
#include <QtTest>

#include <set>

namespace {

// Gives the window number as program text, since that is how the programs address a window.
QString number(QWidget *window) { return QString::number(gWindowManager->getWindowNumberFromWindow(window)); }

// Asks for an abort at the given poll.
class AbortingBusyState : public BusyState
{
public:
    // The argument is the number of polls that pass before the abort.
    explicit AbortingBusyState(int after)
        : remaining(after)
    {
    }
    // Counts down first and compares afterwards: with 50, the first 50 polls leave 49 ... 0 and
    // return false, and the next one reaches -1 and returns true. Later polls stay true, so the
    // abort cannot be missed by code that polls again.
    bool spinCursor() override { return --remaining < 0; }
    // Public so that a test can tell from a negative value that the abort was really asked for.
    int remaining;
};

} // namespace

// The slots run in the order declared, those with a _data twin once per row. All of them use the
// one interpreter that GraphProgramRunner::macro() returns, even when they make a new runner, so
// fields set on it by hand are put back within the test.
class GraphMacroTest : public QObject
{
    Q_OBJECT

private slots:
    void vocabularyProperties();
    void everyNameResolves();
    void everyIdReachesAHandler_data();
    void everyIdReachesAHandler();
    void aliasesShareOneId_data();
    void aliasesShareOneId();
    void stringFunctionIsAString();
    void messagesAreExact();
    void exportFamily_data();
    void exportFamily();
    void frontTextWindowIsNotAGraph();
    void traceZeroIsTheFrontWindowsFrontTrace();
    void reportedErrorClearsTheFeedbackPanel();
    void suppressedErrors_data();
    void suppressedErrors();
    void nestedGuardsRestoreInOrder();
    void oneUpdatePerGraphWindow();
    void viewOperationsClearTheirFlags_data();
    void viewOperationsClearTheirFlags();
    void busyStateStopsALoopOfAssignments();
};

// Pins down the size and the numbering of the graph vocabulary. The four classes add up to the
// whole: 191 + 37 + 12 + 3 = 243. Adding or removing a name means changing these counts here as
// well.
void GraphMacroTest::vocabularyProperties()
{
    const auto &table = graphVocabulary();
    QCOMPARE(int(table.size()), 243);
    QHash<int, int> perClass;
    std::set<int> ids;
    for (const GraphVocabularyEntry &entry : table) {
        ++perClass[entry.code];
        ids.insert(entry.id);
    }
    QCOMPARE(perClass.value(75), 191);
    QCOMPARE(perClass.value(76), 37);
    QCOMPARE(perClass.value(101), 12);
    QCOMPARE(perClass.value(102), 3);
    // There are 16 fewer ids than names, because aliases share an id.
    QCOMPARE(int(ids.size()), 227);
    // The ids are 237 to 241 and 301 to 524 without 304 and 309: 5 + 224 - 2 = 227, the count
    // checked above. Comparing whole sets also catches an id that was exchanged for one outside
    // these ranges.
    std::set<int> expected { 237, 238, 239, 240, 241 };
    for (int id = 301; id <= 524; ++id) {
        if (id != 304 && id != 309)
            expected.insert(id);
    }
    QVERIFY(ids == expected);

    // The built-in table holds each name once: the base names and the graph names.
    Macro base;
    SymbolTable &builtIns = GraphProgramRunner::macro().builtInTable();
    // A plain Macro supplies the base count, so this check holds when base names are added and
    // still demands that the graph names are all there.
    QCOMPARE(builtIns.count, base.builtInTable().count + 243);
    QSet<int> nameIds;
    for (int i = 0; i < builtIns.count; ++i)
        nameIds.insert(builtIns.records[std::size_t(i)].nameId);
    // A name entered twice, for instance a graph name equal to a base name, would make the set
    // smaller than the table.
    QCOMPARE(int(nameIds.size()), builtIns.count);
}

// Looks up each name the way running text would, and compares the class and id found with those in
// the table it came from.
void GraphMacroTest::everyNameResolves()
{
    GraphMacro &m = GraphProgramRunner::macro();
    // Repeats the steps for one identifier: the text becomes a name id, that id is made current,
    // and the lookup in the built-in table leaves the class and id in the interpreter's current
    // fields, from where they are copied out.
    auto resolve = [&m](const QByteArray &name, quint16 &code, quint16 &id) {
        int nameId = -1;
        m.GetSymbolID(name, &nameId);
        m.currentNameId = nameId;
        m.LookupIdentifier(m.builtInTable());
        code = m.currentCode;
        id = m.currentBuiltInId;
    };
    for (const GraphVocabularyEntry &entry : graphVocabulary()) {
        quint16 code = 0;
        quint16 id = 0;
        resolve(QByteArray(entry.name), code, id);
        QCOMPARE(code, entry.code);
        QCOMPARE(id, entry.id);
    }
    // Base names resolve as before.
    Macro base;
    for (int i = 0; i < base.builtInTable().count; ++i) {
        const SymbolTableRecord &record = base.builtInTable().records[std::size_t(i)];
        quint16 code = 0;
        quint16 id = 0;
        // A name id belongs to the symbol table that issued it. The text is passed on instead of
        // the base interpreter's id, and the graph interpreter finds its own.
        resolve(base.symbolName(record.nameId), code, id);
        QCOMPARE(code, record.code);
        QCOMPARE(id, record.builtInId);
    }
    quint16 code = 0;
    quint16 id = 0;
    // Written in small letters, the name still finds XData, so lookup does not depend on case.
    resolve("xdata", code, id);
    QCOMPARE(code, quint16(Token::DataArray));
    QCOMPARE(id, quint16(GraphId::XData));
    // The lookups wrote to the shared interpreter's current token; this keeps the last one from
    // staying behind.
    m.currentCode = Token::Stray;
}

// Builds one row per callable name from the graph table and then from the base table. The command
// column decides how the call must be written, since a function has to stand in an expression.
void GraphMacroTest::everyIdReachesAHandler_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("command");
    QSet<QString> seen;
    auto add = [&seen](const QString &name, quint16 code) {
        if (code != Token::BuiltInCommand && code != Token::BuiltInNumericFunction
            && code != Token::BuiltInStringFunction)
            return; // data arrays, axis values, div and mod
        // The set keeps a name that is met again from getting a second row; it also provides the
        // count checked at the end.
        if (!seen.contains(name))
            QTest::newRow(qPrintable(name)) << name << (code == Token::BuiltInCommand);
        seen.insert(name);
    };
    for (const GraphVocabularyEntry &entry : graphVocabulary())
        add(QString::fromLatin1(entry.name), entry.code);
    // The base names go through the graph interpreter too: none may fall into its graph fallback.
    Macro base;
    for (int i = 0; i < base.builtInTable().count; ++i) {
        const SymbolTableRecord &record = base.builtInTable().records[std::size_t(i)];
        add(QString::fromLatin1(base.symbolName(record.nameId)), record.code);
    }
    // The 243 graph names less the 15 of classes 101 and 102 leave 228; the other 275 come from
    // the base table. The check guards against rows that silently go missing.
    QCOMPARE(seen.size(), 228 + 275);
}

void GraphMacroTest::everyIdReachesAHandler()
{
    QFETCH(QString, name);
    QFETCH(bool, command);
    // A call of no known function ends the run inside the first argument, so a handler stops
    // before it acts; a dialog that one opens all the same is closed.
    const QString call = name + QStringLiteral("(noSuchFunction())");
    ModalAnswerer answerer(60000);
    answerer.pressEscape().pressEscape().pressEscape();
    GraphProgramRunner runner;
    // A command is a statement by itself, while a function gets its value assigned to x. Either
    // way the run is expected to end with an error; only the text of the internal fallback counts
    // as a failure.
    const QString output = runner.run(command ? call + QStringLiteral(";\n") : QStringLiteral("x = ") + call + QStringLiteral(";\n"));
    QVERIFY2(!output.contains(QLatin1String("Internal error")), qPrintable(output));
}

// Fourteen pairs and one set of three names account for the 16 names that the vocabulary has
// beyond its ids.
void GraphMacroTest::aliasesShareOneId_data()
{
    QTest::addColumn<QStringList>("names");
    const QList<QStringList> sets {
        { "SaveACopy", "Export" }, { "ErrData", "ErrorBarData" }, { "ErrRange", "ErrorBarRange" },
        { "Stack", "Cascade" }, { "Show", "ShowGroup" }, { "Hide", "HideGroup" },
        { "GetColor", "GetTraceColor" }, { "SetColor", "SetTraceColor" }, { "GetFront", "GetFrontTrace" },
        { "SetFront", "SetFrontTrace", "Front" },
        { "TraceNumberFromEpisode", "TraceNumberFromGroupAndEpisode" },
        { "GetErrColumn", "GetErrorBarColumn" }, { "SetErrColumn", "SetErrorBarColumn" },
        { "SearchForDigitizers", "SearchForDevices" }, { "InitializeDigitizer", "InitializeDevice" },
    };
    for (const QStringList &set : sets)
        QTest::newRow(qPrintable(set.join(QLatin1Char('/')))) << set;
}

void GraphMacroTest::aliasesShareOneId()
{
    QFETCH(QStringList, names);
    QSet<int> ids;
    for (const QString &name : names) {
        // Without this flag a misspelt name would go unnoticed, because the other names of the set
        // would still give exactly one id.
        bool found = false;
        for (const GraphVocabularyEntry &entry : graphVocabulary()) {
            if (name == QLatin1String(entry.name)) {
                ids.insert(entry.id);
                found = true;
            }
        }
        QVERIFY2(found, qPrintable(name));
    }
    QCOMPARE(ids.size(), 1);
}

// The result is used twice, printed directly and then passed to Concat, so it must be a string as
// an argument of another function too.
void GraphMacroTest::stringFunctionIsAString()
{
    GraphProgramRunner runner;
    runner.macro().clickedToolbarName = QStringLiteral("Analysis");
    QString out = runner.run(QStringLiteral("print(ClickedButtonToolbarName());"));
    QVERIFY2(out.contains(QStringLiteral("Analysis")), qPrintable(out));
    QVERIFY(runner.errorText().isEmpty());
    out = runner.run(QStringLiteral("string s; s = Concat(\"in \", ClickedButtonToolbarName()); print(s);"));
    QVERIFY2(out.contains(QStringLiteral("in Analysis")), qPrintable(out));
    QVERIFY(runner.errorText().isEmpty());
    // The name was put into the shared interpreter, so it is taken out again for the tests that
    // follow.
    runner.macro().clickedToolbarName.clear();
}

void GraphMacroTest::messagesAreExact()
{
    const GraphMacro &m = GraphProgramRunner::macro();
    // The texts stand in the order of GraphMsg, since the position in the list is cast to the
    // enumerator. A new message needs its text at the same place, and the size check fails until
    // it is added. Spaces and line ends count.
    const QStringList texts {
        "Data not found", "Trace not found", "Episode not found", "Group not found",
        "The specified window is not a graph window", "Cannot apply this command to a digitized data file",
        "\";\" or \")\" expected", "Not a digitized graph window",
        "The graph type must be one of the following:\n  1) Vespolar \n  2) KaleidaGraph \n  3) Igor Packed \n"
        "  4) ATF Text Data \n  5) Tab-Text Data\n  6) pClamp ABF\n  7) Tecella",
        "Interval bar not found",
        "Screen feedback not initialized. Run DrawInitialize() or DrawToGroup( window, group ).\n",
        "The graph window has not been initialized.", "Attempt to assign an empty data array",
        "Attempt to assign to an invalid destination trace", "Cannot assign when all data is not in memory",
    };
    QCOMPARE(texts.size(), int(GraphMsg::Count));
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(m.graphMessage(GraphMsg(i)), texts.at(i));
}

// The expected text joins the file type and a flag with a bar. Types have four characters, so SVG
// and PNG end in a space. The flag is true only for ExportDisplayed; the two names for a full copy
// give the same record.
void GraphMacroTest::exportFamily_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ExportDisplayed") << "ExportDisplayed(1);" << "vplx|true";
    QTest::newRow("SaveACopy") << "SaveACopy(1);" << "vplx|false";
    QTest::newRow("Export") << "Export(1);" << "vplx|false";
    QTest::newRow("ExportSVG") << "ExportSVG(1);" << "SVG |false";
    QTest::newRow("ExportPNG") << "ExportPNG(1);" << "PNG |false";
    QTest::newRow("ExportPICT") << "ExportPICT(1);" << "PICT|false";
}

void GraphMacroTest::exportFamily()
{
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    GraphProgramRunner runner;
    // Records from an earlier row would still be in the shared interpreter and would make the list
    // too long.
    runner.macro().exports.clear();
    runner.macro().spyOnExport = true;
    runner.run(statement);
    // Turned off before the comparison, which returns from the function when it fails.
    runner.macro().spyOnExport = false;
    QCOMPARE(runner.macro().exports, QStringList { expected });
}

// Window number 0 stands for the front window. A graph window is open as well, so the error shows
// that the command does not go looking for the nearest graph when a text window is in front.
void GraphMacroTest::frontTextWindowIsNotAGraph()
{
    GraphProgramRunner runner;
    runner.openWindow(documentWithGroups({ 2 }));
    QString name = QStringLiteral("notes");
    QWidget *text = static_cast<VesCalcApplication *>(qApp)->newTextWindow(name);
    QVERIFY(text);
    text->show();
    // The window manager is told directly, so the test does not depend on the platform activating
    // the window. The next line makes sure that it worked.
    gWindowManager->windowActivated(text);
    QCOMPARE(gWindowManager->getFrontWindow(), text);
    const QString out = runner.run(QStringLiteral("double y[1]; y = YData(0, 1); print(6 * 7);"));
    QVERIFY2(out.contains(QStringLiteral("Requested window number : 0")), qPrintable(out));
    QCOMPARE(runner.errorText(), QStringLiteral("The specified window is not a graph window"));
    // The print after the failing assignment must not run.
    QVERIFY(!out.contains(QStringLiteral("42")));
    // One report: a single number line.
    QCOMPARE(out.count(QStringLiteral("Requested")), 1);
    static_cast<VesCalcTextWindow *>(text)->setWindowModified(false);
    text->close();
    // Carries out a deletion that closing has posted now, so the window does not linger into the
    // next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void GraphMacroTest::traceZeroIsTheFrontWindowsFrontTrace()
{
    GraphProgramRunner runner;
    GraphWindow *other = runner.openWindow(documentWithGroups({ 1, 1, 1 }), QStringLiteral("other"));
    GraphWindow *front = runner.openWindow(documentWithGroups({ 1, 1 }), QStringLiteral("front"));
    gWindowManager->windowActivated(front);
    GraphView *view = runner.viewOf(front);
    // Each group holds one trace, so bringing group 2 to the front makes trace 2 the front trace.
    // It must differ from trace 1, or the test could not tell the front trace from a default.
    view->setFrontGroup(view->getGroupViewByGroupNumber(2));
    QVERIFY(view->getFrontTrace());
    QCOMPARE(view->getFrontTrace()->traceNumber, 2);
    // Trace 0 of the other window is trace 2 there: the front window's front trace number.
    runner.run(QStringLiteral("double y[1]; y = YData(%1, 0);").arg(number(other)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    const std::vector<double> y = runner.globalArray("y");
    // The array was declared with one element and takes the size of the data assigned to it, 11
    // points.
    QCOMPARE(int(y.size()), 11);
    // Trace 2 starts at 200. Trace 1 of the same window would have given 100.
    QCOMPARE(y[0], 200.0);
}

// An error that is reported also ends screen feedback: the window and group set here no longer
// lead to a panel after the run.
void GraphMacroTest::reportedErrorClearsTheFeedbackPanel()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    runner.macro().feedbackWindow = window;
    runner.macro().feedbackGroup = 1;
    // The panel must be found first, otherwise its absence after the run would show nothing.
    QVERIFY(runner.macro().feedbackPanel());
    runner.run(QStringLiteral("double y[1]; y = YData(99, 1);"));
    QCOMPARE(runner.errorText(), QStringLiteral("Window not found"));
    QVERIFY(!runner.macro().feedbackPanel());
}

// W is replaced by the number of a window with one group of two traces, so trace 42, group 9 and
// window 99 do not exist. The message depends on the kind of access: a missing trace gives Data
// not found for YData but Trace not found for YAxis.
void GraphMacroTest::suppressedErrors_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("first");
    QTest::newRow("read, missing window") << "y = YData(99, 1);" << "Window not found";
    QTest::newRow("read, missing trace") << "y = YData(W, 42);" << "Data not found";
    QTest::newRow("read, missing episode") << "y = EData(W, 9, 1);" << "Data not found";
    QTest::newRow("range read, missing trace") << "y = YRange(W, 42, 0, 3);" << "Data not found";
    QTest::newRow("assign, missing window") << "YData(99, 1) = y;" << "Window not found";
    QTest::newRow("assign, wrong kind") << "YData(W, 1) = s;" << "Array expression expected";
    QTest::newRow("x axis, missing window") << "a = XAxis(99);" << "Window not found";
    QTest::newRow("y axis, missing trace") << "a = YAxis(W, 42);" << "Trace not found";
    QTest::newRow("group axis, missing group") << "a = GroupAxis(W, 9);" << "Group not found";
    QTest::newRow("axis assignment, missing group") << "GroupAxis(W, 9) = y;" << "Group not found";
    QTest::newRow("axis assignment, garbage") << "XAxis(W) = y;" << "Numeric array expression expected";
}

// Under a guard an error is counted and its message kept, nothing is reported, and the program
// goes on with its next statement. The document must stay unchanged, even when the failing
// statement is an assignment.
void GraphMacroTest::suppressedErrors()
{
    QFETCH(QString, statement);
    QFETCH(QString, first);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 2 }));
    // Replaces every capital W in the statement, so a row must not use that letter for anything
    // else.
    statement.replace(QStringLiteral("W"), number(window));
    const int changes = window->document->changeCount();
    int count = 0;
    QString text;
    {
        // The guard works for as long as this block lasts. Count and message are copied out
        // because the guard is gone when they are checked.
        ErrorSuppressionGuard guard;
        runner.run(QStringLiteral("double y[3]; double a[1]; string s; s = \"text\"; y[0] = 1e300; y[1] = 1e300; y[2] = 1e300;\n")
                   + statement + QStringLiteral("\ndone = 1;"));
        count = guard.count();
        text = guard.firstMessage();
    }
    QVERIFY(!runner.macro().errorsSuppressed);
    // Set by the last statement, so it proves that the run passed the failing one.
    QCOMPARE(runner.global("done"), 1.0);
    QVERIFY2(!runner.output.contains(QStringLiteral("Requested")), qPrintable(runner.output));
    QVERIFY(runner.errorText().isEmpty());
    // At least one, since a single statement may raise further errors after the first; the text
    // kept is that of the first.
    QVERIFY(count >= 1);
    QCOMPARE(text, first);
    QCOMPARE(window->document->changeCount(), changes);
}

// A guard puts back the state it found instead of simply switching suppression off, so errors stay
// suppressed after the inner one ends.
void GraphMacroTest::nestedGuardsRestoreInOrder()
{
    GraphProgramRunner runner;
    {
        ErrorSuppressionGuard outer;
        {
            ErrorSuppressionGuard inner;
            runner.run(QStringLiteral("double y[1]; y = YData(99, 1);"));
            QCOMPARE(inner.count(), 1);
        }
        QVERIFY(runner.macro().errorsSuppressed);
        runner.run(QStringLiteral("double y[1]; y = YData(98, 1); y = YData(97, 1);"));
        // Two failing reads since the inner guard ended give 2. The error counted by the inner
        // guard is not added to the outer count.
        QCOMPARE(outer.count(), 2);
    }
    QVERIFY(!runner.macro().errorsSuppressed);
    runner.run(QStringLiteral("double y[1]; y = YData(99, 1);"));
    QCOMPARE(runner.errorText(), QStringLiteral("Window not found"));
}

// However many assignments a program makes, a window gets one update after the run. Window a is
// changed twice, b once and c not at all, and each is counted once; the flags then tell which of
// them have work to do.
void GraphMacroTest::oneUpdatePerGraphWindow()
{
    GraphProgramRunner runner;
    GraphWindow *a = runner.openWindow(documentWithGroups({ 1 }), QStringLiteral("a"));
    GraphWindow *b = runner.openWindow(documentWithGroups({ 2 }), QStringLiteral("b"));
    GraphWindow *c = runner.openWindow(documentWithGroups({ 1 }), QStringLiteral("c"));
    for (GraphWindow *w : { a, b, c }) {
        GraphView *view = runner.viewOf(w);
        // Opening a window may leave requests behind, so they are cleared; what is set afterwards
        // comes from the program.
        view->autoScaleX = view->autoScaleY = view->dataChanged = view->redrawPending = false;
    }
    // The changes take three routes: from inside a function, through Execute, and as a plain
    // statement. A nested run that updated windows by itself would raise the counts above 1.
    const QString program = QStringLiteral(
        "double y[4];\n"
        "void change(int w, int t) { YData(w, t) = y; }\n"
        "change(%1, 1); Execute(\"YData(%2, 2) = y;\"); YData(%1, 1) = y;\n")
                                .arg(number(a), number(b));
    // Counted, not applied: the flags stay to show which windows want a new drawing.
    runner.macro().applyUpdates = false;
    runner.run(program);
    runner.macro().applyUpdates = true;
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    for (GraphWindow *w : { a, b, c })
        QCOMPARE(runner.macro().updates.value(runner.viewOf(w)), 1);
    QVERIFY(runner.viewOf(a)->autoScaleY);
    QVERIFY(runner.viewOf(b)->autoScaleY);
    QVERIFY(!runner.viewOf(c)->autoScaleY);
    QVERIFY(!runner.viewOf(c)->dataChanged);
}

// The rows carry names because the flags are members of a view that exists only once the test
// runs.
void GraphMacroTest::viewOperationsClearTheirFlags_data()
{
    QTest::addColumn<QString>("flag");
    QTest::newRow("traces") << "tracesPending";
    QTest::newRow("episodes") << "episodesPending";
    QTest::newRow("rescale x") << "autoScaleX";
    QTest::newRow("rescale y") << "autoScaleY";
    QTest::newRow("layout") << "layoutPending";
    QTest::newRow("visibility") << "visibilityPending";
}

void GraphMacroTest::viewOperationsClearTheirFlags()
{
    QFETCH(QString, flag);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 2, 1 }));
    GraphView *view = runner.viewOf(window);
    view->resize(400, 300);
    // All six flags start cleared, so the one set below is the only request that the update finds.
    view->autoScaleX = view->autoScaleY = view->tracesPending = view->episodesPending = false;
    view->layoutPending = view->visibilityPending = false;
    bool *flags[] = { &view->tracesPending, &view->episodesPending, &view->autoScaleX,
                      &view->autoScaleY, &view->layoutPending, &view->visibilityPending };
    // Must keep the order of the pointers above, as the position of a name selects the pointer:
    // layoutPending is at 4 and so is its flag. A row with a name not listed here would give -1,
    // outside the array.
    const QStringList names { "tracesPending", "episodesPending", "autoScaleX", "autoScaleY",
                              "layoutPending", "visibilityPending" };
    bool *set = flags[names.indexOf(flag)];
    *set = true;
    runner.macro().updateGraphView(view);
    QVERIFY2(!*set, qPrintable(flag));
    // Checked for every row, since work done for another flag must not leave a layout or
    // visibility request behind.
    QVERIFY(!view->layoutPending);
    QVERIFY(!view->visibilityPending);
}

// A long loop must poll the busy state often enough to be stopped, and an abort has to leave the
// interpreter ready for the next program.
void GraphMacroTest::busyStateStopsALoopOfAssignments()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    // Kept so that it can be put back: the replacement is a local object, and the shared
    // interpreter would otherwise point to it after this function ends.
    BusyState *before = &runner.macro().busy();
    AbortingBusyState aborting(50);
    runner.macro().setBusyState(&aborting);
    runner.run(QStringLiteral("double y[4]; int i; for (i = 0; i < 100000; i++) YData(%1, 1) = y;").arg(number(window)));
    runner.macro().setBusyState(before);
    QVERIFY(aborting.remaining < 0);
    // The abort comes at poll 51. Stopping below 100 of the 100000 passes therefore means that the
    // loop polls at least about once in two passes.
    QVERIFY(runner.global("i") < 100.0);
    // The abort has to unwind the nesting as a normal end does, or the next run would count as a
    // nested one.
    QCOMPARE(runner.macro().runNesting, 0);
}

// The application object comes first because widgets need one, and it is started before qExec runs
// the first test.
int main(int argc, char **argv)
{
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    GraphMacroTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphmacro.moc"
