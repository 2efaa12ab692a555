// The interpreter object: its fresh state, settings, random seed, message
// table, and the seams a subclass extends it through.

#include "framework/Clock.h"
#include "framework/Settings.h"
#include "interpreter/Macro.h"

#include <QDateTime>
#include <QtTest>

#include <vector>

namespace {

// These tests build interpreters and check what construction leaves in them and what subclasses
// can add. Construction reads the settings store and the installed clock, so a test prepares both
// before it creates a Macro; FixedClock stands in for the clock and clearStore empties the
// settings. Destroying an interpreter writes its settings back, which the round-trip test relies
// on. LayeredMacro and HookedMacro add names after the base constructor has run and override
// virtual methods, and the last tests check that the base behaviour survives next to the
// additions.
class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &now)
        : m_now(now)
    {
        // install hands back the clock it replaces. It is kept so that the destructor can restore
        // it, also when a failed check leaves a test early.
        m_previous = Clock::install(this);
    }
    ~FixedClock() override { Clock::install(m_previous); }
    QDateTime localDateTime() const override { return m_now; }

private:
    QDateTime m_now;
    Clock *m_previous = nullptr;
};

// sync writes the clearing out, so that the separate settings object an interpreter reads from
// finds the store empty.
void clearStore()
{
    Settings settings(kVespolarDomain, kVespolarProduct);
    settings.clear();
    settings.sync();
}

// Built the way the graph command layer builds its interpreter: the base
// constructor first, then its own table filler and messages.
class LayeredMacro : public Macro
{
public:
    static constexpr quint16 kDataArray = 101;
    static constexpr quint16 kAxis = 102;

    // While the Macro constructor runs, virtual calls reach Macro's own versions and not the
    // overrides below. A subclass therefore has to call its fillers from its own constructor, and
    // the values recorded first show the state before it does.
    LayeredMacro()
    {
        builtInCountAfterBase = builtInTable().count;
        fillerRunsDuringBase = fillerRuns;
        // Copies the first count records before the additions, since sorting the table afterwards
        // changes positions.
        baseRecords.assign(
            builtInTable().records.begin(), builtInTable().records.begin() + builtInTable().count);
        InitializeFunctionSymbolTable();
        InitializeErrorMessages();
    }

    // Adds to the filled table and does not clear it. Sorting comes after the last addition, so
    // that the new names take their places among the base records.
    void InitializeFunctionSymbolTable() override
    {
        ++fillerRuns;
        SymbolTable &table = builtInTable();
        AddNewSymbol("DrawTrace", Token::BuiltInCommand, 301, table);
        AddNewSymbol("GetXUnits", Token::BuiltInNumericFunction, 302, table);
        // A second spelling with the same code and id still takes a record of its own, which is
        // why the table grows by five records for four distinct names.
        AddNewSymbol("getxunits", Token::BuiltInNumericFunction, 302, table);
        AddNewSymbol("data", kDataArray, 303, table);
        AddNewSymbol("xaxis", kAxis, 304, table);
        SortSymbolTable(table);
    }

    // Fills a list of its own and leaves the base message table alone.
    void InitializeErrorMessages() override
    {
        graphMessages = { QStringLiteral("Data not found"), QStringLiteral("Trace not found") };
    }

    // The two graph codes are answered as built-in commands. The rest must go to the base, or
    // ordinary tokens would lose their classes.
    int TokenClass() override
    {
        if (currentCode == kDataArray || currentCode == kAxis)
            return Token::BuiltInCommand;
        return Macro::TokenClass();
    }

    int fillerRuns = 0;
    // The -1 tells a count that was never recorded from a real 0.
    int fillerRunsDuringBase = -1;
    int builtInCountAfterBase = -1;
    std::vector<SymbolTableRecord> baseRecords;
    QStringList graphMessages;
};

// Extended after construction the way later layers extend the interpreter: a
// command, a function and a name of its own token code, which reads as a
// built-in record and has its value from GetValue.
class HookedMacro : public Macro
{
public:
    static constexpr quint16 kGauge = 103;
    static constexpr quint16 kMarkId = 601;
    static constexpr quint16 kTwiceId = 602;

    HookedMacro()
    {
        defaultFlavour = Flavour::C;
        SymbolTable &table = builtInTable();
        AddNewSymbol("mark", Token::BuiltInCommand, kMarkId, table);
        AddNewSymbol("twice", Token::BuiltInNumericFunction, kTwiceId, table);
        // gauge is recognised by its token code alone, in TokenClass and GetValue, so its id can
        // stay 0.
        AddNewSymbol("gauge", kGauge, 0, table);
        SortSymbolTable(table);
        // Keeps the text pieces and drops the line break counts, so line feeds asked for through
        // those counts do not show in output.
        QObject::connect(this, &Macro::writeString,
            [this](short, short, QString &piece) { output += piece; });
    }

    int TokenClass() override
    {
        return currentCode == kGauge ? int(Token::BuiltInCommand) : Macro::TokenClass();
    }

    // Handles its own id and passes others to the base, without which printf in the test program
    // would not work. NoParameters deals with the empty parentheses of mark().
    void ExecuteCommand() override
    {
        if (currentBuiltInId != kMarkId) {
            Macro::ExecuteCommand();
            return;
        }
        ++marks;
        NoParameters();
    }

    // Reads its parameter from the token stream in the order it is written: parenthesis, number,
    // parenthesis. twice(2) gives 4.
    Variable ExecuteFunction() override
    {
        if (currentBuiltInId != kTwiceId)
            return Macro::ExecuteFunction();
        double x = 0.0;
        GetLeftParen();
        GetNumber(x);
        GetRightParen();
        Variable v(VariableType::Double);
        v.value.doubleValue = 2 * x;
        return v;
    }

    // Called when gauge stands in an expression. The counter shows whether each use really asks
    // for the value again.
    Variable GetValue() override
    {
        if (currentCode != kGauge)
            return Macro::GetValue();
        ++gaugeReads;
        Variable v(VariableType::Double);
        v.value.doubleValue = 40.0;
        return v;
    }

    int marks = 0;
    int gaugeReads = 0;
    QString output;
};

} // namespace

class TestMacroModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Seeds are counted in local time; fix the zone so the expected seeds hold everywhere.
        qputenv("TZ", "UTC");
    }
    // Qt Test calls this before each test function and each data row, so settings saved by one
    // interpreter do not reach the next case.
    void init() { clearStore(); }

    // The stacks start with room for 1024 entries but none in use, so capacity and count are
    // checked apart. The symbol names show that ids 0 and 1 belong to div and mod.
    void freshInterpreterHoldsFilledTablesAndEmptyStacks()
    {
        Macro macro;
        QCOMPARE(macro.builtInTable().count, 277);
        QCOMPARE(macro.keywordTable(Flavour::Pascal).count, 35);
        QCOMPARE(macro.keywordTable(Flavour::Fortran).count, 29);
        QCOMPARE(macro.keywordTable(Flavour::Basic).count, 27);
        QCOMPARE(macro.keywordTable(Flavour::C).count, 34);
        QCOMPARE(macro.userTable().count, 0);
        QCOMPARE(macro.globalCount, 0);
        QCOMPARE(macro.localCount, 0);
        QCOMPARE(macro.globalStackCapacity(), 1024);
        QCOMPARE(macro.localStackCapacity(), 1024);
        QCOMPARE(macro.symbolName(0), QByteArray("div"));
        QCOMPARE(macro.symbolName(1), QByteArray("mod"));
        QCOMPARE(macro.currentCode, quint16(8));
        QCOMPARE(macro.flavour, 3);
        QCOMPARE(macro.readFromWindow, 1);
        QCOMPARE(macro.lastFileReference, 0);
        QCOMPARE(macro.runNesting, 0);
        QVERIFY(macro.programs.empty());
        QCOMPARE(macro.currentValue.type.code, qint32(VariableType::Double));
        QCOMPARE(macro.currentValue.dimensionCount, 1);
    }

    // Looks names up in other letter cases. Had one of them been unknown, GetSymbolID would have
    // added it and the count would have grown.
    void keywordsAndBuiltInsAreInternedOnce()
    {
        // "program", "string" and the like appear in several keyword tables but get one id.
        Macro macro;
        const int before = macro.nameTable.count;
        int id = -1;
        macro.GetSymbolID("PROGRAM", &id);
        // Ids 0 and 1 are div and mod, so a keyword has to lie above them.
        QVERIFY(id >= 2);
        macro.GetSymbolID("string", &id);
        macro.GetSymbolID("Write", &id);
        QCOMPARE(macro.nameTable.count, before);
    }

    void settingsDefaultWithNothingStored()
    {
        Macro macro;
        QCOMPARE(macro.declarationsRequired, false);
        QCOMPARE(macro.degrees, false);
        QCOMPARE(macro.defaultFlavour, qint16(Flavour::C));
        QCOMPARE(macro.dialogLocation, QPoint(100, 100));
    }

    // The inner block ends the first interpreter's life, and with it its settings are written,
    // before the second one reads them. The negative coordinate checks that the sign is kept.
    void settingsWrittenByOneInterpreterAreReadByTheNext()
    {
        {
            Macro macro;
            macro.declarationsRequired = true;
            macro.degrees = true;
            macro.defaultFlavour = Flavour::Fortran;
            macro.dialogLocation = QPoint(-20, 340);
        }
        Macro next;
        QCOMPARE(next.declarationsRequired, true);
        QCOMPARE(next.degrees, true);
        QCOMPARE(next.defaultFlavour, qint16(Flavour::Fortran));
        QCOMPARE(next.dialogLocation, QPoint(-20, 340));
    }

    // A row stores one text under one key and names the field it should affect. Languages run from
    // 0 to 3, so 4, -1 and a word all fall back to 3, which is C.
    void damagedSettingsReadAsDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");

        QTest::newRow("language above C") << "/MacroDefaultLanguage"
                                          << "4"
                                          << "flavour" << 3;
        QTest::newRow("language negative") << "/MacroDefaultLanguage"
                                           << "-1"
                                           << "flavour" << 3;
        QTest::newRow("language not a number") << "/MacroDefaultLanguage"
                                               << "Basic"
                                               << "flavour" << 3;
        // The counterpart to the damaged rows: 0 is a valid language and must not be taken for a
        // failed conversion.
        QTest::newRow("language Pascal kept") << "/MacroDefaultLanguage"
                                              << "0"
                                              << "flavour" << 0;
        QTest::newRow("x not a number") << "/MacroDialogLocX"
                                        << "left"
                                        << "x" << 100;
        // Text that merely begins with a number is refused as a whole; 12 must not be read from
        // it.
        QTest::newRow("y not a number") << "/MacroDialogLocY"
                                        << "12px"
                                        << "y" << 100;
        QTest::newRow("degrees not a boolean") << "/MacroDegrees"
                                               << "yes"
                                               << "degrees" << 0;
        QTest::newRow("declarations not a boolean") << "/MacroDeclarationRequired"
                                                    << "2"
                                                    << "declarations" << 0;
    }

    void damagedSettingsReadAsDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, field);
        QFETCH(int, expected);
        {
            // The block closes this settings object after sync, so the text is stored before the
            // interpreter is built.
            Settings settings(kVespolarDomain, kVespolarProduct);
            settings.setValue(key, stored);
            settings.sync();
        }

        Macro macro;
        // Lets one test body read whichever field a row names. An unknown name would read as 0, so
        // the names in the rows must match these keys.
        const QHash<QString, int> read {
            { "flavour", macro.defaultFlavour },
            { "x", macro.dialogLocation.x() },
            { "y", macro.dialogLocation.y() },
            { "degrees", int(macro.degrees) },
            { "declarations", int(macro.declarationsRequired) },
        };
        QCOMPARE(read.value(field), expected);

        // Nothing is written back before the interpreter goes away.
        Settings settings(kVespolarDomain, kVespolarProduct);
        QCOMPARE(settings.value(key).toString(), stored);
    }

    void randomSeedCountsSecondsToTheYear3000_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<quint32>("seed");

        // 60 seconds remain until midnight and the seed is 61, so the count ends one second into
        // the year 3000.
        QTest::newRow("one minute before")
            << QDateTime(QDate(2999, 12, 31), QTime(23, 59, 0)) << quint32(61);
        // 365243 days, 31556995201 seconds, taken modulo 2^32.
        QTest::newRow("a thousand years before")
            << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)) << quint32(1492224129u);
        // Ten seconds after midnight the count is 1 - 10 = -9, which in unsigned 32 bits is
        // 4294967296 - 9 = 4294967287.
        QTest::newRow("after the year 3000 wraps")
            << QDateTime(QDate(3000, 1, 1), QTime(0, 0, 10)) << quint32(4294967287u);
    }

    void randomSeedCountsSecondsToTheYear3000()
    {
        QFETCH(QDateTime, now);
        QFETCH(quint32, seed);
        // Has to come before the interpreter, which takes its seed while it is constructed.
        FixedClock clock(now);
        Macro macro;
        QCOMPARE(macro.randomSeed, seed);
    }

    // The texts are compared exactly, so blanks at either end count as part of a message.
    void messageTableTexts_data()
    {
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("text");

        // Stores the message as an int, a type that test data columns take without registration.
        auto row = [](const char *name, Msg m, const char *text) {
            QTest::newRow(name) << int(m) << QString::fromLatin1(text);
        };
        row("first", Msg::DivideByZero, "Divide by zero");
        row("last", Msg::ArrayWithTwoPointsExpected,
            "An array with at least two points was expected");
        row("trailing blank", Msg::FunctionOrProgramNameExpected,
            "Function or program name expected ");
        row("leading blank", Msg::IsAReservedIdentifier, " is a reserved identifier");
        row("assignment", Msg::AssignmentExpected, "\"=\" or \":= \" expected");
        row("nested comments", Msg::NestedComments, "Comments cannot be nested. Error in line ");
        row("reserved function", Msg::IsAReservedFunctionName, " is a reserved function name");
        row("index", Msg::ArrayIndexEquals, "Array index = ");
        row("size", Msg::ArraySizeEquals, "Array size = ");
        row("comment terminator", Msg::UnmatchedCCommentTerminator,
            "Unmatched C comment terminator. Error in line");
        row("folder", Msg::Folder, "Folder ");
        row("array expression", Msg::NumericArrayExpressionExpected,
            "Numeric array expression expected");
        row("memory", Msg::NotEnoughMemory, "Not enough memory to complete command");
        row("initial scan", Msg::InitialScanError,
            "Error during initial scan. Possibly an incomplete program");
    }

    void messageTableTexts()
    {
        QFETCH(int, message);
        QFETCH(QString, text);
        Macro macro;
        QCOMPARE(macro.message(Msg(message)), text);
    }

    // The set drops duplicates, so a size of 80 also shows that no two messages are alike. A
    // failure on an empty text reports its index.
    void messageTableHasEightyFilledEntries()
    {
        Macro macro;
        QCOMPARE(kMessageCount, 80);
        QSet<QString> texts;
        for (int i = 0; i < kMessageCount; ++i) {
            QVERIFY2(!macro.message(Msg(i)).isEmpty(), qPrintable(QString::number(i)));
            texts.insert(macro.message(Msg(i)));
        }
        QCOMPARE(texts.size(), kMessageCount);
    }

    // Checks the extended table from both sides: the base names must resolve as they did before,
    // and the added ones must be found too.
    void subclassExtendsTablesAfterTheBaseConstructor()
    {
        LayeredMacro macro;

        // The base constructor filled the table with the base filler only.
        QCOMPARE(macro.fillerRunsDuringBase, 0);
        QCOMPARE(macro.builtInCountAfterBase, 277);
        QCOMPARE(macro.fillerRuns, 1);
        QCOMPARE(macro.builtInTable().count, 277 + 5);

        // Every base record still resolves as before.
        macro.flavour = Flavour::C;
        for (const SymbolTableRecord &base : macro.baseRecords) {
            macro.currentNameId = base.nameId;
            // Reads currentNameId and leaves its result in currentCode and currentBuiltInId, so
            // the name has to be set before each call.
            macro.LookupIdentifier(macro.builtInTable());
            QCOMPARE(macro.currentCode, base.code);
            if (base.code >= Token::BuiltInCommand)
                QCOMPARE(macro.currentBuiltInId, base.builtInId);
        }

        struct Added
        {
            const char *name;
            quint16 code;
            quint16 id;
        };
        // The names are written in other letter cases than they were added in, so the lookup must
        // ignore case.
        const Added added[] = {
            { "drawtrace", Token::BuiltInCommand, 301 },
            { "GETXUNITS", Token::BuiltInNumericFunction, 302 },
            { "Data", LayeredMacro::kDataArray, 303 },
            { "XAxis", LayeredMacro::kAxis, 304 },
        };
        for (const Added &a : added) {
            // Writes the id straight into currentNameId, where LookupSymbol takes it from.
            macro.GetSymbolID(a.name, &macro.currentNameId);
            macro.LookupSymbol();
            QCOMPARE(macro.currentCode, a.code);
            QCOMPARE(macro.currentBuiltInId, a.id);
        }

        // A plain interpreter serves as the reference for the 80 base messages.
        Macro base;
        for (int i = 0; i < kMessageCount; ++i)
            QCOMPARE(macro.message(Msg(i)), base.message(Msg(i)));
        QCOMPARE(macro.graphMessages.size(), 2);
    }

    // Rows give a token code, its class in the base and its class in the subclass. Codes the base
    // does not group come back unchanged, such as 101, while 66 and 74 share class 67, and 76 and
    // 77 share class 75.
    void subclassTokenClassGivesGraphCodesTheBuiltInClass_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("baseClass");
        QTest::addColumn<int>("layeredClass");

        QTest::newRow("data array") << 101 << 101 << 75;
        QTest::newRow("axis") << 102 << 102 << 75;
        QTest::newRow("unresolved name") << 0 << 0 << 0;
        QTest::newRow("variable") << 34 << 34 << 34;
        QTest::newRow("number") << 35 << 35 << 35;
        QTest::newRow("string literal") << 36 << 36 << 36;
        QTest::newRow("procedure") << 66 << 67 << 67;
        QTest::newRow("plug-in function") << 74 << 67 << 67;
        QTest::newRow("numeric function") << 76 << 75 << 75;
        QTest::newRow("string function") << 77 << 75 << 75;
        QTest::newRow("comma") << 5 << 5 << 5;
    }

    void subclassTokenClassGivesGraphCodesTheBuiltInClass()
    {
        QFETCH(int, code);
        QFETCH(int, baseClass);
        QFETCH(int, layeredClass);
        Macro base;
        LayeredMacro layered;
        base.currentCode = quint16(code);
        layered.currentCode = quint16(code);
        QCOMPARE(base.TokenClass(), baseClass);
        QCOMPARE(layered.TokenClass(), layeredClass);
    }

    // Every pass of a loop goes through the hooks again, however the
    // interpreter keeps what it has read.
    void hooksAddedAfterConstructionRunOnEveryPass()
    {
        HookedMacro macro;
        // With k at 0, 1 and 2, twice gives 0 + 2 + 4 = 6 and gauge adds 3 * 40 = 120, so s ends
        // at 126. The counters of 3 show that no pass reused an earlier result.
        macro.Evaluate(QStringLiteral(
            "s = 0;\nfor (k = 0; k < 3; k++) { mark(); s = s + twice(k) + gauge; }\nprintf(s);\n"));
        // Trimmed because the text printf writes can carry blanks or a line feed around the
        // number.
        QCOMPARE(macro.output.trimmed(), QStringLiteral("126"));
        QCOMPARE(macro.marks, 3);
        QCOMPARE(macro.gaugeReads, 3);
    }
};

QTEST_GUILESS_MAIN(TestMacroModel)
#include "tst_macromodel.moc"
