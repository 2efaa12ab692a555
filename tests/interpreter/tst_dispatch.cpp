// Built-in dispatch: every name of the built-in table reaches a working handler
// (tab, newline and count aside, which have no case), and ids without a command
// case are passed over. (The handlers' output is pinned by the program corpus.)

#include "interpreter/Macro.h"
#include "tst_runner_support.h"

#include <QSet>
#include <QtTest>

namespace {

using Runner = ProgramRunner;

// Names whose handlers work at this layer.
const QSet<QString> &workingNames()
{
    // Built at the first call and then shared by all rows. The 272 names must match the table's
    // spelling exactly, since the lookup is case-sensitive. The two headings inside are for the
    // reader only: whether a name is called as a command or as a function is taken from the code
    // in its table record, so a name under the wrong heading would still pass.
    static const QSet<QString> names = {
        // commands
        QStringLiteral("print"),
        QStringLiteral("stats"),
        QStringLiteral("MergeArrays"),
        QStringLiteral("ConcatArrays"),
        QStringLiteral("DeltaArray"),
        QStringLiteral("GaussianNoiseArray"),
        QStringLiteral("LnArray"),
        QStringLiteral("MaxArrayPoint"),
        QStringLiteral("MinArrayPoint"),
        QStringLiteral("AbsMaxArrayPoint"),
        QStringLiteral("RandomArray"),
        QStringLiteral("ReverseArray"),
        QStringLiteral("ScaleOffsetArray"),
        QStringLiteral("SortArray"),
        QStringLiteral("SqrtArray"),
        QStringLiteral("SortTwoArrays"),
        QStringLiteral("ReverseString"),
        QStringLiteral("ZeroNANs"),
        QStringLiteral("RandomBinomialArray"),
        QStringLiteral("IncompleteBeta"),
        QStringLiteral("IncompleteGamma"),
        QStringLiteral("Gamma"),
        QStringLiteral("Binomial"),
        QStringLiteral("FitLine"),
        QStringLiteral("FitExponential"),
        QStringLiteral("FitExponentialPlus"),
        QStringLiteral("FitDoubleExponential"),
        QStringLiteral("FitMultiExponential"),
        QStringLiteral("FFT"),
        QStringLiteral("PowerSpectrum"),
        QStringLiteral("ComplexFFT"),
        QStringLiteral("Write"),
        QStringLiteral("printf"),
        QStringLiteral("WriteLn"),
        QStringLiteral("FlushOutput"),
        QStringLiteral("beep"),
        QStringLiteral("nop"),
        QStringLiteral("Stop"),
        QStringLiteral("Evaluate"),
        QStringLiteral("Execute"),
        QStringLiteral("ExecuteAfterDelay"),
        QStringLiteral("ExecuteAtTime"),
        QStringLiteral("ListBuiltIns"),
        QStringLiteral("ListPrograms"),
        QStringLiteral("ListGlobals"),
        QStringLiteral("unload"),
        QStringLiteral("dispose"),
        QStringLiteral("IgnoreEscapeKey"),
        QStringLiteral("CanSpinCursor"),
        QStringLiteral("NewString"),
        QStringLiteral("Replace"),
        QStringLiteral("Remove"),
        QStringLiteral("Delete"),
        QStringLiteral("Insert"),
        QStringLiteral("LowerCase"),
        QStringLiteral("GetSignificantFigures"),
        QStringLiteral("GetSigFigs"),
        QStringLiteral("SetSignificantFigures"),
        QStringLiteral("SetSigFigs"),
        QStringLiteral("Minimize"),
        QStringLiteral("readln"),
        QStringLiteral("Read"),
        QStringLiteral("readf"),
        QStringLiteral("ReadFrom"),
        QStringLiteral("GetReadFrom"),
        QStringLiteral("SetWriteTo"),
        QStringLiteral("WriteTo"),
        QStringLiteral("GetWriteTo"),
        QStringLiteral("SetUpdatesEnabled"),
        QStringLiteral("SelectOffset"),
        QStringLiteral("Select"),
        QStringLiteral("SetSelection"),
        QStringLiteral("GetSelection"),
        QStringLiteral("ShowSelection"),
        QStringLiteral("ClearText"),
        QStringLiteral("OpenAllText"),
        QStringLiteral("Close"),
        QStringLiteral("ForceClose"),
        QStringLiteral("Save"),
        QStringLiteral("SaveViaDialog"),
        QStringLiteral("SaveAs"),
        QStringLiteral("GetFrontTextWindow"),
        QStringLiteral("SetFrontTextWindow"),
        QStringLiteral("GetScreenSize"),
        QStringLiteral("GetUsableScreenSize"),
        QStringLiteral("GetWindowSize"),
        QStringLiteral("SetWindowSize"),
        QStringLiteral("GetWindowLocation"),
        QStringLiteral("SetWindowLocation"),
        QStringLiteral("CutText"),
        QStringLiteral("CopyText"),
        QStringLiteral("PasteText"),
        QStringLiteral("GetBit"),
        QStringLiteral("SetBit"),
        QStringLiteral("GetByte"),
        QStringLiteral("SetByte"),
        QStringLiteral("GetWord"),
        QStringLiteral("SetWord"),
        QStringLiteral("NewArray"),
        QStringLiteral("NewShortArray"),
        QStringLiteral("NewIntArray"),
        QStringLiteral("NewFloatArray"),
        QStringLiteral("NewDoubleArray"),
        QStringLiteral("NewBoolArray"),
        QStringLiteral("NewSeriesArray"),
        QStringLiteral("NewScaledShortArray"),
        QStringLiteral("SetArraySize"),
        QStringLiteral("ResizeArray"),
        QStringLiteral("SetArray"),
        QStringLiteral("SetBoolArray"),
        QStringLiteral("FillArray"),
        QStringLiteral("PrintArray"),
        QStringLiteral("WriteArray"),
        QStringLiteral("WriteArr"),
        QStringLiteral("Pause"),
        QStringLiteral("PauseUntil"),
        QStringLiteral("SetFolder"),
        QStringLiteral("SetDir"),
        QStringLiteral("ChangeFolder"),
        QStringLiteral("ChangeDirectory"),
        QStringLiteral("cd"),
        QStringLiteral("GetFolder"),
        QStringLiteral("PoseDialog"),
        QStringLiteral("PoseModelessDialog"),
        QStringLiteral("Alert"),
        QStringLiteral("ChoiceDialog"),
        QStringLiteral("VariableDialog"),
        QStringLiteral("RadioDialog"),
        QStringLiteral("VariableRadioDialog"),
        QStringLiteral("VariableRadioDialogNoCancel"),
        QStringLiteral("GetDir"),
        QStringLiteral("SetHomeFolder"),
        QStringLiteral("SetHomeDir"),
        QStringLiteral("SetPreferencesFolder"),
        QStringLiteral("SetPreferencesDir"),
        QStringLiteral("SetApplicationFolder"),
        QStringLiteral("SetApplicationDir"),
        QStringLiteral("CreateFolder"),
        QStringLiteral("CreateDir"),
        QStringLiteral("DeleteFile"),
        QStringLiteral("Lock"),
        QStringLiteral("Unlock"),
        QStringLiteral("Files"),
        QStringLiteral("dir"),
        QStringLiteral("ls"),
        QStringLiteral("FilesToStringArray"),
        QStringLiteral("ReadBinary"),
        QStringLiteral("WriteBinary"),
        QStringLiteral("ReadBinaryValue"),
        QStringLiteral("WriteBinaryValue"),
        QStringLiteral("ReadBinaryVariable"),
        QStringLiteral("WriteBinaryVariable"),
        QStringLiteral("CloseBinary"),
        QStringLiteral("CreateBinary"),
        QStringLiteral("ReadFromPreferences"),
        QStringLiteral("WriteToPreferences"),
        QStringLiteral("BinArray"),
        QStringLiteral("BinList"),
        QStringLiteral("TrimDistribution"),
        QStringLiteral("BuildGamma"),
        QStringLiteral("BuildLookup"),
        QStringLiteral("DrawSamples"),
        QStringLiteral("CalculateChi2"),
        QStringLiteral("CalculateExactCurrent"),
        QStringLiteral("CalculateCurrent"),
        QStringLiteral("PoissonList"),
        QStringLiteral("run_kineticmodel"),
        // functions
        QStringLiteral("EndOfFile"),
        QStringLiteral("TextLength"),
        QStringLiteral("NewText"),
        QStringLiteral("OpenText"),
        QStringLiteral("IndexOpenText"),
        QStringLiteral("IsATextWindow"),
        QStringLiteral("NWindows"),
        QStringLiteral("WindowTitle"),
        QStringLiteral("trunc"),
        QStringLiteral("floor"),
        QStringLiteral("round"),
        QStringLiteral("odd"),
        QStringLiteral("abs"),
        QStringLiteral("fabs"),
        QStringLiteral("sqrt"),
        QStringLiteral("sin"),
        QStringLiteral("cos"),
        QStringLiteral("tan"),
        QStringLiteral("exp"),
        QStringLiteral("ln"),
        QStringLiteral("log"),
        QStringLiteral("sqr"),
        QStringLiteral("pi"),
        QStringLiteral("sinh"),
        QStringLiteral("cosh"),
        QStringLiteral("tanh"),
        QStringLiteral("arcsin"),
        QStringLiteral("arccos"),
        QStringLiteral("arctan"),
        QStringLiteral("log10"),
        QStringLiteral("exp10"),
        QStringLiteral("random"),
        QStringLiteral("randomint"),
        QStringLiteral("LoadingPlugIns"),
        QStringLiteral("arraysize"),
        QStringLiteral("CurrentTime"),
        QStringLiteral("Concat"),
        QStringLiteral("GetKeyClicked"),
        QStringLiteral("GetKeyDown"),
        QStringLiteral("GetMouseClicked"),
        QStringLiteral("GetMouseDown"),
        QStringLiteral("randomBinomial"),
        QStringLiteral("Length"),
        QStringLiteral("Pos"),
        QStringLiteral("Find"),
        QStringLiteral("StringToNum"),
        QStringLiteral("VariableType"),
        QStringLiteral("ExpressionType"),
        QStringLiteral("ScaledShortScale"),
        QStringLiteral("ScaledShortOffset"),
        QStringLiteral("WindowsOS"),
        QStringLiteral("Copy"),
        QStringLiteral("NumToString"),
        QStringLiteral("PToCString"),
        QStringLiteral("CToPString"),
        QStringLiteral("Translate"),
        QStringLiteral("tr"),
        QStringLiteral("MultiLineStringToStringArray"),
        QStringLiteral("GetDate"),
        QStringLiteral("GetTime"),
        QStringLiteral("DecimateArray"),
        QStringLiteral("SmoothedFirstDerivative"),
        QStringLiteral("CovarianceArray"),
        QStringLiteral("BoxCarFilter"),
        QStringLiteral("GaussianFilter"),
        QStringLiteral("GeneralFilter"),
        QStringLiteral("HighPassFilter"),
        QStringLiteral("Convolve"),
        QStringLiteral("ResampleArray"),
        QStringLiteral("MedianFilter"),
        QStringLiteral("EventDetection"),
        QStringLiteral("FixedEventDetection"),
        QStringLiteral("FindTemplateEvents"),
        QStringLiteral("FindEvents"),
        QStringLiteral("CorrelatedEventDetection"),
        QStringLiteral("sum"),
        QStringLiteral("mean"),
        QStringLiteral("av"),
        QStringLiteral("variance"),
        QStringLiteral("sd"),
        QStringLiteral("stddev"),
        QStringLiteral("standarddeviation"),
        QStringLiteral("sem"),
        QStringLiteral("stderr"),
        QStringLiteral("standarderror"),
        QStringLiteral("sumofsquares"),
        QStringLiteral("correlationcoefficient"),
        QStringLiteral("min"),
        QStringLiteral("max"),
        QStringLiteral("CopyArray"),
        QStringLiteral("CombineArrays"),
        QStringLiteral("IndexChangeFolder"),
        QStringLiteral("IndexChangeDirectory"),
        QStringLiteral("FolderExists"),
        QStringLiteral("DirExists"),
        QStringLiteral("FileExists"),
        QStringLiteral("IsATextFile"),
        QStringLiteral("LaunchFile"),
        QStringLiteral("NewFileName"),
        QStringLiteral("BigEndian"),
        QStringLiteral("OpenBinary"),
        QStringLiteral("OpenBinaryWrite"),
        QStringLiteral("IndexOpenBinary"),
        QStringLiteral("BinaryTitle"),
        QStringLiteral("BinaryLength"),
    };
    return names;
}

// Names with no function case.
const QSet<QString> &caselessNames()
{
    // Kept apart from the working names because the expected result is the opposite: for these the
    // dispatch message must appear. If one of them gains a case, its row fails until the name
    // moves to the other set.
    static const QSet<QString> names
        = { QStringLiteral("tab"), QStringLiteral("newline"), QStringLiteral("count") };
    return names;
}

} // namespace

// Two tests go in through program text and two call ExecuteCommand directly after setting the
// interpreter's current token. The direct route is needed for states that are set up by number or
// by table lookup, where the parser would otherwise choose the token itself.
class TestDispatch : public QObject
{
    Q_OBJECT

private slots:
    void everyBuiltInReachesAHandler_data();
    void everyBuiltInReachesAHandler();
    void idWithoutACommandCaseIsPassedOver();
    void builtInFunctionUsedAsACommandDoesNothing();
};

// Takes its rows from the interpreter's own table instead of a list written here, so a name added
// to the table is tested without a change to this method, apart from the total at its end. The
// interpreter made here serves only to read the table; each row later builds its own.
void TestDispatch::everyBuiltInReachesAHandler_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("command");
    Macro macro;
    const SymbolTable &table = macro.builtInTable();
    int rows = 0;
    // The table keeps its own count, and only the records below it are read, so the size of the
    // underlying storage does not matter.
    for (qint32 i = 0; i < table.count; ++i) {
        const SymbolTableRecord &record = table.records[std::size_t(i)];
        // Three codes mark something callable by name. Records with another code are left out
        // before the counter moves, so the total below does not include them.
        if (record.code != Token::BuiltInCommand && record.code != Token::BuiltInNumericFunction
            && record.code != Token::BuiltInStringFunction)
            continue; // div and mod
        const QString name = QString::fromLatin1(macro.symbolName(record.nameId));
        // The name doubles as the row's tag, so one built-in can be run alone from the command
        // line and a failure names the culprit. The tag is copied by newRow, so the temporary
        // behind qPrintable may go. The flag decides later which form of program text is built.
        QTest::newRow(qPrintable(name)) << name << (record.code == Token::BuiltInCommand);
        ++rows;
    }
    // 272 working names and 3 without a case make 275. The fixed total catches what the rows
    // cannot: a name that vanishes from the table would simply produce no row, and nothing else
    // would fail. Adding a built-in means raising this number as well as extending one of the
    // sets.
    QCOMPARE(rows, 275);
}

// Calls each built-in with no arguments at all. What the handler then prints, an argument error
// included, is of no interest here; the one thing looked for is the message that says the name led
// nowhere. Handlers do execute, so a new built-in that acts without arguments will do its work
// during this test.
void TestDispatch::everyBuiltInReachesAHandler()
{
    QFETCH(QString, name);
    QFETCH(bool, command);
    // A fresh interpreter for each row keeps globals, open errors and changed settings of one
    // built-in away from the next.
    Runner r;
    // A command stands as a statement, as in "beep;", while a function has to appear in an
    // expression, as in "x = sqrt;". Swapping the forms would test something else: a function in
    // command position is passed over silently, as the last test shows, so a missing handler would
    // go unnoticed.
    const QString text = command ? name + QStringLiteral(";\n")
                                 : QStringLiteral("x = ") + name + QStringLiteral(";\n");
    const QString output = r.run(text);
    if (caselessNames().contains(name)) {
        // The output opens with a line break, so section 0 is empty and section 1 holds the
        // message. The trailing blank belongs to the message and takes part in the comparison.
        QCOMPARE(output.section(QLatin1Char('\n'), 1, 1),
            QStringLiteral("Function or program name expected "));
    } else {
        // A new name in the table needs its handler, and its place in the list above.
        QVERIFY2(workingNames().contains(name), qPrintable(name + QStringLiteral(" has no known handler")));
        // Looks for the message anywhere in the output and without its trailing blank, so it is
        // caught even when other text comes before it. On failure the whole output is shown, which
        // tells more than the name of the row.
        QVERIFY2(!output.contains(QLatin1String("Function or program name expected")),
            qPrintable(output));
    }
}

// Sets the token by hand because these ids are to be tried as commands whatever the table says
// about them. Passing over means two things here: the current code stays as it was, and nothing is
// written.
void TestDispatch::idWithoutACommandCaseIsPassedOver()
{
    Runner r;
    // Takes the interpreter through one complete evaluation first, so the direct calls below meet
    // it in the state a finished program leaves.
    r.run(QStringLiteral("x = 1;\n"));
    // An id has to leave this list once it is given a command case, since its handler could then
    // write output or change the current code. The casts give the braced list a single element
    // type.
    for (const quint16 id : { quint16(4), quint16(26), quint16(160), quint16(200), quint16(240),
             quint16(287), quint16(301) }) {
        // Id and code work as a pair: the code says that a command is to be executed, the id says
        // which one. Both are set again for each id, so no round depends on what the one before
        // left behind.
        r.macro.currentBuiltInId = id;
        r.macro.currentCode = Token::BuiltInCommand;
        r.output.clear();
        r.macro.ExecuteCommand();
        // An error would show up here as a changed code, even if it wrote nothing. The cast gives
        // both sides of the comparison the same type.
        QCOMPARE(r.macro.currentCode, quint16(Token::BuiltInCommand));
        QVERIFY(r.output.isEmpty());
    }
}

// The counterpart of the test above: there the code says command and the id has no case, here the
// id belongs to a real built-in but the code says function. ExecuteCommand must go by the code and
// leave the token alone.
void TestDispatch::builtInFunctionUsedAsACommandDoesNothing()
{
    Runner r;
    r.run(QStringLiteral("x = 1;\n"));
    // Starts at a value that is no valid name id; GetSymbolID replaces it through the pointer with
    // the id of sqrt.
    int id = -1;
    r.macro.GetSymbolID("sqrt", &id);
    r.macro.currentNameId = id;
    // Resolves the name against the built-in table the way an identifier in a program is resolved,
    // so the token is filled in by the interpreter and not by guesswork in the test.
    r.macro.LookupIdentifier(r.macro.builtInTable());
    // Checks the starting point. If the lookup had failed, ExecuteCommand might do nothing for
    // quite another reason and the checks below would prove little.
    QCOMPARE(r.macro.currentCode, quint16(Token::BuiltInNumericFunction));
    r.output.clear();
    r.macro.ExecuteCommand();
    QCOMPARE(r.macro.currentCode, quint16(Token::BuiltInNumericFunction));
    // No complaint is written either: a function name in command position is ignored, not reported
    // as an error.
    QVERIFY(r.output.isEmpty());
}

// Runs with a core application only, so no display is needed. A handler that created a widget on
// being called without arguments would abort the whole program here, not just fail its row.
QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
