// The error report: its lines, the marked source line, the lines that lead back
// to a loaded program, the abort, line numbers and the requested-number lines.

#include "interpreter/Macro.h"
#include "interpreter/MacroOutput.h"

#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// One writeString emission as the tests compare it. Equality takes in both shorts as well as the
// text, so a report with the right words but other numbers around them still fails.
struct Written
{
    short before;
    short after;
    QString text;
    friend bool operator==(const Written &a, const Written &b)
    {
        return a.before == b.before && a.after == b.after && a.text == b.text;
    }
};

char *toString(const Written &w)
{
    // QCOMPARE finds this overload by argument-dependent lookup and prints a mismatching Written
    // with it. QTest::toString allocates the returned array, and the test framework frees it after
    // printing.
    return QTest::toString(
        QStringLiteral("(%1, %2, \"%3\")").arg(w.before).arg(w.after).arg(w.text));
}

QList<Written> *collect(Macro &macro)
{
    // The list belongs to the macro, not to the caller: the second connection deletes it when the
    // macro is destroyed. A test may read the pointer while its macro lives and must not delete
    // it.
    auto *written = new QList<Written>;
    QObject::connect(
        &macro, &Macro::writeString, &macro,
        [written](short before, short after, QString &text) {
            // The signal hands its text over by reference, so the list keeps a copy that later
            // changes to the sender's string do not touch. The direct connection appends during
            // the emit, which lets a test look at the list as soon as MacroError returns.
            written->append({ before, after, text });
        },
        Qt::DirectConnection);
    // QObject's destructor emits destroyed after the destructor of Macro has run, so the list is
    // still there for anything written during the macro's own teardown.
    QObject::connect(&macro, &QObject::destroyed, [written] { delete written; });
    return written;
}

class CountingOutput : public MacroOutput
{
public:
    void bringWriteToWindowToFront() override { ++calls; }
    int calls = 0;
};

const QString kRule = QString(59, QLatin1Char('-'));

// Tokenizes text as the program being run and reads `reads` tokens of it.
void runTo(Macro &macro, int flavour, const QByteArray &text, int reads)
{
    macro.flavour = flavour;
    // The report quotes its marked line out of programText, so the text has to be stored in the
    // macro and not just tokenized from the argument.
    macro.programText = text;
    macro.Tokenize(macro.programText, macro.tokenArray);
    macro.pointScanAtTokens(macro.tokenArray);
    // Tests that report more than once on a macro arrive here with Aborted left by the report
    // before. Stray gives the next reading a fresh start.
    macro.currentCode = Token::Stray;
    // With zero reads the position stays before the first token; after one read the first token is
    // the current one.
    for (int i = 0; i < reads; ++i)
        macro.GetToken();
}

// A loaded program named demo at offset 120 of its file.
std::unique_ptr<Program> demoProgram(Macro &macro, const QString &path)
{
    // The caller owns the program and gives the macro a bare pointer to it, so the returned owner
    // must be kept for as long as runningProgram points at it. With menuTitle left empty, the
    // report falls back on the name behind nameId.
    auto program = std::make_unique<Program>();
    program->offset = 120;
    program->filePath = path;
    macro.GetSymbolID("demo", &program->nameId);
    return program;
}

// 40 bytes of text, then a line at offsets 40 to 54 with two adjacent operators.
const QByteArray kDemoText
    = "a := 1;\nb := '" + QByteArray(23, 'q') + "';\n" + "  y := 2 * /3;\nz := 3;\n";

// Reads up to the "/" of the demo text.
void runToSecondOperator(Macro &macro)
{
    // The slash directly follows the "*" where an operand belongs. The loop also stops at
    // EndOfText, so a change in the text or the tokenizer ends in a failed comparison and not in
    // an endless loop.
    runTo(macro, Flavour::Pascal, kDemoText, 0);
    while (macro.currentCode != Token::Divide && macro.currentCode != Token::EndOfText)
        macro.GetToken();
}

} // namespace

class TestErrorReport : public QObject
{
    Q_OBJECT

private slots:
    void reportInALoadedProgram()
    {
        // The first line has 8 bytes and the second 6 + 23 + 3 = 32, so the third starts at 40;
        // its 14 characters end at 54. The offsets expected below rest on these two numbers.
        QCOMPARE(kDemoText.indexOf("  y"), 40);
        QCOMPARE(kDemoText.indexOf('\n', 40), 54);

        Macro macro;
        QList<Written> *written = collect(macro);
        int flushes = 0;
        connect(&macro, &Macro::flushTextWindowBuffer, &macro, [&flushes] { ++flushes; });
        CountingOutput output;
        macro.setOutput(&output);
        macro.defaultFlavour = Flavour::Pascal;
        const std::unique_ptr<Program> program
            = demoProgram(macro, QStringLiteral("/tmp/demo.vptx"));
        macro.runningProgram = program.get();
        macro.currentProcedureNameId = program->nameId;
        // Starts at a value other than zero so that the check at the end proves the report resets
        // it.
        macro.pendingLineBreaks = 3;
        runToSecondOperator(macro);

        macro.MacroError(QStringLiteral("Statement expected"), false);

        // Five writes in order: message, rule, marked line, rule, way back. The offsets are those
        // of the line within the file: 120 + 40 = 160 and 120 + 54 = 174, the program's own offset
        // plus the line's bounds.
        const QList<Written> expected {
            { 1, 1, "Statement expected : while executing demo" },
            { 0, 1, kRule },
            { 0, 1, "  y := 2 * <</>>3;" },
            { 0, 1, kRule },
            { 0, 1,
                "\nGo to the error by selecting the following line and pressing 'enter' ...\n\n"
                "errorWindow = OpenText( '/tmp/demo.vptx' );\n"
                "  SelectOffset( errorWindow, 160, 174 );\n" },
        };
        QCOMPARE(*written, expected);
        QCOMPARE(flushes, 1);
        QCOMPARE(output.calls, 1);
        QCOMPARE(macro.currentCode, quint16(Token::Aborted));
        QCOMPARE(macro.pendingLineBreaks, 0);
        // The report leaves the scan on the program text, although the tokens were being read when
        // the error came.
        QVERIFY(macro.scanOnText);
        // The output object is declared after the macro and so dies before it. Detaching it keeps
        // the macro from holding a pointer to a dead object during its own destruction.
        macro.setOutput(nullptr);
    }

    void openLineQuotesInTheDefaultFlavour_data()
    {
        QTest::addColumn<int>("defaultFlavour");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("openLine");

        const QString plain = QStringLiteral("/data/demo.vptx");
        // Holds both kinds of quote and a backslash followed by n. The backslash must come back as
        // itself and not turn into a line break, and just the quote that delimits the literal gets
        // escaped.
        const QString awkward = QStringLiteral("/data/it's \"x\"\\n.vptx");
        QTest::newRow("Pascal") << int(Flavour::Pascal) << plain
                                << "errorWindow = OpenText( '/data/demo.vptx' );";
        QTest::newRow("Fortran") << int(Flavour::Fortran) << plain
                                 << "errorWindow = OpenText( '/data/demo.vptx' );";
        QTest::newRow("Basic") << int(Flavour::Basic) << plain
                               << "errorWindow = OpenText( \"/data/demo.vptx\" );";
        QTest::newRow("C") << int(Flavour::C) << plain
                           << "errorWindow = OpenText( \"/data/demo.vptx\" );";
        QTest::newRow("Pascal escapes")
            << int(Flavour::Pascal) << awkward
            << "errorWindow = OpenText( '/data/it\\'s \"x\"\\\\n.vptx' );";
        QTest::newRow("C escapes")
            << int(Flavour::C) << awkward
            << "errorWindow = OpenText( \"/data/it's \\\"x\\\"\\\\n.vptx\" );";
    }

    void openLineQuotesInTheDefaultFlavour()
    {
        QFETCH(int, defaultFlavour);
        QFETCH(QString, path);
        QFETCH(QString, openLine);
        Macro macro;
        QList<Written> *written = collect(macro);
        // Set apart from the flavour of the running text, which runToSecondOperator makes Pascal
        // in all rows. The quotes must follow the default flavour, so the C rows expect double
        // quotes around a path reported from Pascal text.
        macro.defaultFlavour = qint16(defaultFlavour);
        const std::unique_ptr<Program> program = demoProgram(macro, path);
        macro.runningProgram = program.get();
        runToSecondOperator(macro);
        macro.MacroError(QStringLiteral("x"), false);

        QCOMPARE(written->size(), 5);
        // The text opens with a line break and has an empty line after the instruction, so the
        // split gives an empty string, the instruction, another empty string, and then the
        // OpenText line at index 3.
        const QStringList lines = written->at(4).text.split(QLatin1Char('\n'));
        QCOMPARE(lines.value(3), openLine);

        // Evaluated, the line opens exactly that file.
        Macro reader;
        reader.flavour = defaultFlavour;
        reader.programText = openLine.toLatin1();
        reader.Tokenize(reader.programText, reader.tokenArray);
        reader.pointScanAtTokens(reader.tokenArray);
        reader.currentCode = Token::Stray;
        // The path is the first string literal on the line; EndOfText ends the loop if none is
        // found.
        while (reader.currentCode != Token::StringLiteral && reader.currentCode != Token::EndOfText)
            reader.GetToken();
        QCOMPARE(reader.currentStringLiteral, path);
    }

    void procedurePartNamesWhatRuns()
    {
        Macro macro;
        QList<Written> *written = collect(macro);
        const std::unique_ptr<Program> program = demoProgram(macro, QStringLiteral("/tmp/p.vptx"));
        // A menu title takes precedence over the procedure name, even though
        // currentProcedureNameId is set as well.
        program->menuTitle = QStringLiteral("Demo Title");
        macro.runningProgram = program.get();
        macro.currentProcedureNameId = program->nameId;
        runToSecondOperator(macro);
        macro.MacroError(QStringLiteral("m"), false);
        QCOMPARE(written->value(0).text, QStringLiteral("m : while executing Demo Title"));

        // A procedure of a text that is no loaded program: its name, and no way back.
        written->clear();
        // Without a running program there is no file to lead back to, so the fifth write is left
        // out and four remain.
        macro.runningProgram = nullptr;
        macro.GetSymbolID("helper", &macro.currentProcedureNameId);
        runToSecondOperator(macro);
        macro.MacroError(QStringLiteral("m"), true);
        QCOMPARE(written->size(), 4);
        QCOMPARE(written->value(0).text, QStringLiteral("m : while executing helper"));

        // Neither: the message alone.
        written->clear();
        // With no program and a zero name id, the " : while executing" part is dropped altogether.
        macro.currentProcedureNameId = 0;
        runToSecondOperator(macro);
        macro.MacroError(QStringLiteral("m"), false);
        QCOMPARE(written->size(), 4);
        // The extra parentheses keep the commas inside the braces from splitting the arguments of
        // the macro.
        QCOMPARE(written->value(0), (Written { 1, 1, "m" }));
    }

    void markedLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("reads");
        QTest::addColumn<bool>("atPrevious");
        QTest::addColumn<QString>("line");

        // The blanks stay outside the marks, which enclose just the token itself.
        QTest::newRow("first token after blanks")
            << QByteArray("   1 + 2") << 1 << false << "   <<1>> + 2";
        // After two reads the current token is "+"; asking for the previous one moves the marks
        // back to "a".
        QTest::newRow("token before") << QByteArray("a + b") << 2 << true << "<<a>> + b";
        // The carriage return must not show up in the quoted line, and in the next row the line
        // feed must not lead it.
        QTest::newRow("crlf first line") << QByteArray("ab\r\ncd\r\n") << 1 << false << "<<ab>>";
        QTest::newRow("crlf second line") << QByteArray("ab\r\ncd\r\n") << 2 << false << "<<cd>>";
    }

    void markedLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, reads);
        QFETCH(bool, atPrevious);
        QFETCH(QString, line);
        Macro macro;
        QList<Written> *written = collect(macro);
        runTo(macro, Flavour::C, text, reads);
        macro.MacroError(QStringLiteral("m"), atPrevious);
        // Index 2 is the source line, after the message and the first rule.
        QCOMPARE(written->value(2).text, line);
    }

    void offsetOutsideTheTextMarksTheEndOfTheLastLine_data()
    {
        QTest::addColumn<qint32>("offset");
        QTest::newRow("beyond") << qint32(9999);
        QTest::newRow("negative") << qint32(-5);
    }

    void offsetOutsideTheTextMarksTheEndOfTheLastLine()
    {
        QFETCH(qint32, offset);
        Macro macro;
        QList<Written> *written = collect(macro);
        // The text is stored without being tokenized, since the token record is built by hand
        // below.
        macro.programText = "ab\ncd";
        // One number record with a corrupt source offset.
        QByteArray tokens(14, '\0');
        const quint16 code = Token::Number;
        const double value = 1.0;
        std::memcpy(tokens.data(), &offset, 4);
        std::memcpy(tokens.data() + 4, &code, 2);
        std::memcpy(tokens.data() + 6, &value, 8);
        macro.pointScanAtTokens(tokens);
        macro.currentCode = Token::Stray;
        macro.GetToken();
        macro.MacroError(QStringLiteral("m"), false);
        QCOMPARE(written->value(2).text, QStringLiteral("cd<<>>"));
        // Offsets on either side of the text end at the same place, one past its size: 5 + 1 = 6
        // for this text.
        QCOMPARE(macro.scanOffset(), qint64(macro.programText.size() + 1));
    }

    void lineNumberCountsLineEndsBeforeTheScan_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("line");
        // The count starts at zero. Line ends at positions 1 and 3 come before position 4, which
        // gives 2 on the third line.
        QTest::newRow("third line") << QByteArray("a\nb\nc") << 4 << 2;
        // A line end at position 0 is counted even when the scan stands on it, so the result is 1
        // and not 0.
        QTest::newRow("first character always counts") << QByteArray("\nab") << 0 << 1;
        // The carriage return and the line feed each count, so text with such line ends advances
        // by two per line.
        QTest::newRow("crlf counts twice") << QByteArray("a\r\nb") << 3 << 2;
        QTest::newRow("carriage return") << QByteArray("a\rb") << 2 << 1;
        QTest::newRow("start") << QByteArray("abc") << 0 << 0;
        // A position equal to the size of the text is valid and counts the final line end.
        QTest::newRow("end") << QByteArray("ab\n") << 3 << 1;
        QTest::newRow("empty") << QByteArray() << 0 << 0;
    }

    void lineNumberCountsLineEndsBeforeTheScan()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, position);
        QFETCH(int, line);
        Macro macro;
        macro.pointScanAtText(text);
        macro.setScanOffset(position);
        QCOMPARE(macro.LineNumber(), line);
    }

    void requestedNumberLines_data()
    {
        // The number selects a case of the switch in the test below, so the two have to be changed
        // together.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("text");
        QTest::newRow("window") << 0 << "Requested window number : -3";
        QTest::newRow("trace") << 1 << "Requested trace number : 7";
        QTest::newRow("group") << 2 << "Requested group number : -1";
        QTest::newRow("window and trace") << 3 << "Requested window number : -3, trace number : 7";
        QTest::newRow("window and group") << 4 << "Requested window number : -3, group number : -1";
        QTest::newRow("episode")
            << 5 << "Requested window number : -3, group number : -1, episode number : 12";
    }

    void requestedNumberLines()
    {
        QFETCH(int, operation);
        QFETCH(QString, text);
        Macro macro;
        QList<Written> *written = collect(macro);
        // A code other than Aborted, checked again at the end: these calls write their line but do
        // not stop the program as MacroError does.
        macro.currentCode = Token::Number;
        switch (operation) {
        case 0:
            macro.WindowNumberError(-3);
            break;
        case 1:
            macro.TraceNumberError(7);
            break;
        case 2:
            macro.GroupNumberError(-1);
            break;
        case 3:
            // The overload with two numbers puts the window first, which a swapped pair of
            // arguments would show as 7 and -3.
            macro.TraceNumberError(-3, 7);
            break;
        case 4:
            macro.GroupNumberError(-3, -1);
            break;
        case 5:
            macro.EpisodeNumberError(-3, -1, 12);
            break;
        }
        QCOMPARE(*written, (QList<Written> { { 1, 0, text } }));
        QCOMPARE(macro.currentCode, quint16(Token::Number));
    }
};

QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
