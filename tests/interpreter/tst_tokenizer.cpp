// The lexer and the token array per flavour, the run-time readers, and texts
// that are not programs at all.

#include "interpreter/Macro.h"

#include <QLocale>
#include <QtTest>

#include <clocale>
#include <cstring>

namespace {

// One emission of writeString: the line breaks asked for before and after the text, and a copy of
// the text, since the signal passes it by reference.
struct Written
{
    short before;
    short after;
    QString text;
};

// Collects what the interpreter writes.
QList<Written> *collect(Macro &macro)
{
    // The list belongs to the Macro from here on: the second connection deletes it when the Macro
    // is destroyed. Callers neither delete it nor use it after that.
    auto *written = new QList<Written>;
    QObject::connect(
        &macro, &Macro::writeString, &macro,
        [written](short before, short after, QString &text) {
            written->append({ before, after, text });
        },
        Qt::DirectConnection);
    QObject::connect(&macro, &QObject::destroyed, [written] { delete written; });
    return written;
}

// One entry of the token array in readable form. The offset is a position in the source text, not
// in the array.
struct Record
{
    qint32 offset = 0;
    quint16 code = 0;
    QString payload; // the name, number or literal the record carries
};

// Reads a token array back; an array that does not end on a record boundary
// gives an extra record of code 0xFFFF.
QList<Record> decode(Macro &macro, const QByteArray &tokens)
{
    // An entry is a 4-byte offset and a 2-byte code, followed by a payload whose size depends on
    // the code. Nothing marks where an entry ends, so the sizes used here must agree with what
    // Tokenize writes; a single wrong one would shift everything after it.
    QList<Record> records;
    const char *p = tokens.constData();
    const qint64 size = tokens.size();
    qint64 pos = 0;
    // The entries are packed without padding, so the integers may lie at odd addresses. Copying
    // the bytes avoids an unaligned read.
    auto int32At = [&](qint64 at) {
        qint32 v = 0;
        std::memcpy(&v, p + at, 4);
        return v;
    };
    while (pos + 6 <= size) {
        Record r;
        r.offset = int32At(pos);
        std::memcpy(&r.code, p + pos + 4, 2);
        pos += 6;
        switch (r.code) {
        case Token::Unresolved:
        case Token::VariableName:
        case Token::UserProcedure:
        case Token::UserFunction:
        case Token::PlugInFunction:
            // The array stores the id of the name, not its letters. The text is therefore the
            // spelling the table first took, which is why "Abc ABC" shows Abc twice.
            r.payload = QString::fromLatin1(macro.symbolName(int32At(pos)));
            pos += 4;
            break;
        case Token::Number: {
            double v = 0.0;
            std::memcpy(&v, p + pos, 8);
            r.payload = QString::number(v, 'g', 15);
            pos += 8;
            break;
        }
        case Token::StringLiteral: {
            const qint32 length = int32At(pos);
            // The quotes also keep an empty literal apart from a record without payload, which
            // dump prints as a bare code.
            r.payload
                = QLatin1Char('"') + QString::fromLatin1(p + pos + 4, length) + QLatin1Char('"');
            pos += 4 + length;
            break;
        }
        case Token::BuiltInCommand:
        case Token::BuiltInNumericFunction:
        case Token::BuiltInStringFunction: {
            // For built-ins the payload is an index into the built-in table of the current
            // flavour, and the name is reached through that record. The Macro must still have the
            // flavour the text was tokenized with.
            const int index = int32At(pos);
            r.payload = QString::fromLatin1(
                macro.symbolName(macro.builtInTable().records[std::size_t(index)].nameId));
            pos += 4;
            break;
        }
        // The other codes, among them operators, keywords and line ends, carry no payload, so the
        // next entry follows at once.
        default:
            break;
        }
        records.append(r);
    }
    // The position misses the size in two ways: fewer than 6 bytes are left over, or the last
    // payload reaches past the end.
    if (pos != size)
        records.append({ 0, 0xFFFF, QString() });
    return records;
}

// "code" or "code:payload" per record, separated by blanks.
QString dump(Macro &macro, const QByteArray &tokens)
{
    QStringList items;
    // The payload is put in last, so a percent sign in a literal cannot be mistaken for a
    // placeholder.
    for (const Record &r : decode(macro, tokens))
        items << (r.payload.isEmpty() ? QString::number(r.code)
                                      : QStringLiteral("%1:%2").arg(r.code).arg(r.payload));
    return items.join(QLatin1Char(' '));
}

// The flavour is left set on the Macro, so that decoding and reading the tokens afterwards work
// with the same one.
QByteArray tokenize(Macro &macro, int flavour, const QByteArray &text)
{
    macro.flavour = flavour;
    QByteArray tokens;
    macro.Tokenize(text, tokens);
    return tokens;
}

// Points the interpreter at a token array to run, as a run does.
void startRun(Macro &macro, const QByteArray &tokens)
{
    // The array is first copied into the Macro, and the scan pointers are then set into that copy,
    // so they stay valid when the caller's array goes away.
    macro.tokenArray = tokens;
    macro.pointScanAtTokens(macro.tokenArray);
    // A code of Aborted left by an earlier step would stop every reader at once, so it is replaced
    // before the first read.
    macro.currentCode = Token::Stray;
}

} // namespace

// The tests cover two stages. Tokenize turns text into an array, which decode and dump make
// comparable; startRun then points the Macro at such an array, and GetToken and its relatives read
// it back. Names stay unresolved in the array and are looked up only on reading.
class TestTokenizer : public QObject
{
    Q_OBJECT

private slots:
    // Each expected string is the dump of the whole array, so a surplus or missing record fails
    // the row as well as a wrong one.
    void textTokenizesAs_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");

        const int P = Flavour::Pascal, F = Flavour::Fortran, B = Flavour::Basic, C = Flavour::C;
        // Numbers
        QTest::newRow("range between numbers") << C << QByteArray("1..10") << "35:1 73 35:10";
        QTest::newRow("exponent") << C << QByteArray("1e5") << "35:100000";
        QTest::newRow("signed exponent") << P << QByteArray("1E-3") << "35:0.001";
        QTest::newRow("leading point") << C << QByteArray(".5") << "35:0.5";
        QTest::newRow("dollar hex") << B << QByteArray("$FF") << "35:255";
        QTest::newRow("0x hex") << C << QByteArray("0xff") << "35:255";
        QTest::newRow("0X hex") << F << QByteArray("0XFF") << "35:255";
        // Hex digits fill a signed 32-bit value, so all bits set reads as -1.
        QTest::newRow("hex reads as signed") << C << QByteArray("0xFFFFFFFF") << "35:-1";
        // The ninth digit pushes the first one out: what remains is 0x23456789, which is
        // 591751049.
        QTest::newRow("hex wraps past 8 digits")
            << C << QByteArray("0x123456789") << "35:591751049";
        // Names
        QTest::newRow("names ignore case") << C << QByteArray("Abc ABC") << "0:Abc 0:Abc";
        QTest::newRow("name characters") << C << QByteArray("a_1$b") << "0:a_1$b";
        QTest::newRow("built-in") << C << QByteArray("print") << "75:print";
        QTest::newRow("keywords of the flavour") << P << QByteArray("begin end") << "9 10";
        QTest::newRow("operator words")
            << B << QByteArray("7 div 2 mod 3") << "35:7 42 35:2 53 35:3";
        QTest::newRow("Fortran call") << F << QByteArray("Call x") << "14 0:x";
        // Strings
        QTest::newRow("adjacent Pascal literals")
            << P << QByteArray("'it''s'") << "36:\"it\" 36:\"s\"";
        // \n and \R both become a line feed and \t a tab. A backslash before another character
        // just disappears, as in \q and before the quote.
        QTest::newRow("escapes") << C << QByteArray("\"a\\nb\\Rc\\td\\q\\\"\"")
                                 << "36:\"a\nb\nc\tdq\"\"";
        // The end of the text closes the literal without a report; textTokenizesAs checks that
        // nothing was written.
        QTest::newRow("unterminated literal") << C << QByteArray("\"abc") << "36:\"abc\"";
        // In C only the double quote opens a literal. Each single quote becomes a stray record and
        // the name between them is read as usual.
        QTest::newRow("other quote is stray") << C << QByteArray("'a'") << "8 0:a 8";
        // Operators
        QTest::newRow("assignment") << P << QByteArray("a:=b") << "0:a 65 0:b";
        QTest::newRow("colon") << P << QByteArray("a : b") << "0:a 6 0:b";
        QTest::newRow("equal twice") << C << QByteArray("x == y") << "0:x 54 0:y";
        QTest::newRow("equal once") << P << QByteArray("x = y") << "0:x 54 0:y";
        QTest::newRow("not equal C") << C << QByteArray("x != y") << "0:x 57 0:y";
        QTest::newRow("not equal Pascal") << P << QByteArray("x <> y") << "0:x 57 0:y";
        // The longest operator wins: <<= must give one record, not a shift followed by something
        // else. The rows below check the same for <<, <= and the family of >.
        QTest::newRow("shift-assign first") << C << QByteArray("a<<=b") << "0:a 51 0:b";
        QTest::newRow("shift") << C << QByteArray("a<<b") << "0:a 45 0:b";
        QTest::newRow("less or equal") << C << QByteArray("a<=b") << "0:a 58 0:b";
        QTest::newRow("right shifts")
            << C << QByteArray("a>>=b>>c>=d>e") << "0:a 52 0:b 46 0:c 59 0:d 56 0:e";
        QTest::newRow("power twice star") << F << QByteArray("a**b") << "0:a 41 0:b";
        QTest::newRow("power caret") << C << QByteArray("a^b") << "0:a 41 0:b";
        QTest::newRow("integer division") << B << QByteArray("a\\b") << "0:a 42 0:b";
        QTest::newRow("compound assignments")
            << C << QByteArray("+= -= *= /= ++ -- %") << "47 48 49 50 43 44 53";
        // In C the single and the double signs have codes of their own.
        QTest::newRow("bitwise in C")
            << C << QByteArray("a&b|c&&d||e!f") << "0:a 63 0:b 64 0:c 61 0:d 60 0:e 62 0:f";
        // Outside C a single & or | gives the code that && or || has in the row above, 61 and 60.
        QTest::newRow("logical elsewhere") << P << QByteArray("a&b|c") << "0:a 61 0:b 60 0:c";
        QTest::newRow("brackets and comma")
            << C << QByteArray("a[1](2),") << "0:a 3 35:1 4 1 35:2 2 5";
        QTest::newRow("stray bytes") << C << QByteArray("@#\x01\xE9") << "8 8 8 8";
        // Braces and comments
        QTest::newRow("Pascal brace comment") << P << QByteArray("{c} x") << "0:x";
        // Braces in C give the same codes, 9 and 10, as begin and end in Pascal, so later stages
        // need not tell them apart.
        QTest::newRow("C braces") << C << QByteArray("{ }") << "9 10";
        QTest::newRow("Fortran brace") << F << QByteArray("{") << "8";
        QTest::newRow("Basic brace") << B << QByteArray("}") << "8";
        // A block comment leaves no trace, but the line end after a line comment is kept as a
        // record.
        QTest::newRow("C comments") << C << QByteArray("a /* b */ c // d\ne") << "0:a 0:c 7 0:e";
        // The end mark of a block comment also closes a line comment, so c is read as code
        // although it is on the same line. The Pascal row below shows the same for the closing
        // brace.
        QTest::newRow("C line comment ends at terminator")
            << C << QByteArray("a // b */ c") << "0:a 0:c";
        QTest::newRow("Pascal line comment ends at brace")
            << P << QByteArray("a // b } c") << "0:a 0:c";
        QTest::newRow("Fortran comment line")
            << F << QByteArray("C  comment\nCall x") << "7 14 0:x";
        // Without a blank after it, the letter c at the start of a line is part of a name and does
        // not open a comment.
        QTest::newRow("Fortran c needs a blank") << F << QByteArray("c1 = 2") << "0:c1 54 35:2";
        // Statement ends
        QTest::newRow("semicolon swallows blanks and lines")
            << C << QByteArray("a;  \n\n b") << "0:a 7 0:b";
        // After a semicolon the blanks and line breaks are swallowed into one record; here,
        // without one, the carriage return and the line feed each give their own.
        QTest::newRow("crlf is two line ends") << C << QByteArray("a\r\nb") << "0:a 7 7 0:b";
        QTest::newRow("trailing blanks end a statement") << C << QByteArray("1   ") << "35:1 7";
        QTest::newRow("empty text") << C << QByteArray() << "";
        QTest::newRow("trailing Basic comment adds nothing")
            << B << QByteArray("print 1 ' note") << "75:print 35:1";
        QTest::newRow("trailing Fortran comment adds nothing")
            << F << QByteArray("x = 1 c note") << "0:x 54 35:1";
        QTest::newRow("trailing C line comment adds nothing")
            << C << QByteArray("x // note") << "0:x";
    }

    void textTokenizesAs()
    {
        QFETCH(int, flavour);
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        Macro macro;
        QList<Written> *written = collect(macro);
        QCOMPARE(dump(macro, tokenize(macro, flavour, text)), expected);
        // Even stray bytes and an open literal must pass in silence here. Texts that do cause a
        // report have their own test below.
        QVERIFY(written->isEmpty());
    }

    void recordOffsetsAreWhereTheTokenBeforeBegan()
    {
        Macro macro;
        const QList<Record> records = decode(macro, tokenize(macro, Flavour::C, "ab + c"));
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0].offset, 0);
        QCOMPARE(records[1].offset, 0); // scanning for "ab" began at 0
        QCOMPARE(records[2].offset, 2); // scanning for "+" began after "ab"
    }

    // German writes a comma as decimal separator, so a reader that followed either locale could
    // not take "1.5" as one and a half. Qt's default and the C library's locale are changed
    // separately, because each governs its own conversions.
    void numbersIgnoreTheUserLocale()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The result is copied at once, since the C library may overwrite its string on the next
        // call of setlocale.
        const QByteArray savedC = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "de_DE.UTF-8"); // may not be installed; Qt's default is set anyway
        Macro macro;
        const QString tokens = dump(macro, tokenize(macro, Flavour::C, "1.5"));
        // Both locales are restored before the comparison: a failing QCOMPARE returns from the
        // test and would leave the German ones to the tests that follow.
        std::setlocale(LC_ALL, savedC.constData());
        QLocale::setDefault(saved);
        QCOMPARE(tokens, QStringLiteral("35:1.5"));
    }

    // In the quoted column << and >> enclose the whole piece that was refused, so "1.5.2" is
    // marked as one token and not just its second point.
    void lexicalErrorIsReportedOnceAndAbortsTheRest_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("nameLine"); // written before the report, or empty
        QTest::addColumn<QString>("quoted"); // the source line of the report

        const QString badName
            = QStringLiteral("Variable names cannot start with 0-9, \".\" or \"$\"");
        QTest::newRow("second point")
            << QByteArray("x = 1.5.2 + 3") << badName << QString() << "x = <<1.5.2>> + 3";
        QTest::newRow("e before a letter")
            << QByteArray("y = 1ex") << badName << QString() << "y = <<1ex>>";
        QTest::newRow("letters after a number")
            << QByteArray("2abc + 1") << badName << "Variable Name = 2abc"
            << "<<2abc>> + 1";
        QTest::newRow("letters after hex")
            << QByteArray("0xFFg") << badName << QString() << "<<0xFFg>>";
        QTest::newRow("point alone")
            << QByteArray("z = .") << "Number expected" << QString() << "z = <<.>>";
        QTest::newRow("sign without digits")
            << QByteArray("1e+;") << "Number expected" << QString() << "<<1e+>>;";
    }

    void lexicalErrorIsReportedOnceAndAbortsTheRest()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QFETCH(QString, nameLine);
        QFETCH(QString, quoted);
        Macro macro;
        QList<Written> *written = collect(macro);
        const QList<Record> records = decode(macro, tokenize(macro, Flavour::C, text));

        int first = 0;
        // The line with the name, where there is one, comes before the report and moves every
        // later index by one.
        if (!nameLine.isEmpty()) {
            QCOMPARE(written->value(0).text, nameLine);
            QCOMPARE(written->value(0).before, short(1));
            QCOMPARE(written->value(0).after, short(0));
            first = 1;
        }
        // The count is checked before the entries are read with at(), which must not be given an
        // index outside the list.
        QCOMPARE(written->size(), first + 4); // message, rule, line, rule
        QCOMPARE(written->at(first).text, message);
        QCOMPARE(written->at(first + 2).text, quoted);
        QCOMPARE(macro.currentCode, quint16(Token::Aborted));

        // From the bad token on, every record is aborted.
        int aborted = 0;
        while (aborted < records.size()
            && records[records.size() - 1 - aborted].code == Token::Aborted)
            ++aborted;
        QVERIFY(aborted >= 1);
        // Nothing ahead of the counted records may be aborted, so the aborted ones form a single
        // run up to the end of the array.
        for (int i = 0; i < records.size() - aborted; ++i)
            QVERIFY(records[i].code != Token::Aborted);
    }

    void brokenCommentAbortsTheArray()
    {
        // The pre-scan refuses this; tokenizing it anyway must neither loop nor run half of it.
        Macro macro;
        QList<Written> *written = collect(macro);
        const QList<Record> records
            = decode(macro, tokenize(macro, Flavour::Pascal, "a := 1;\nb { c"));
        // Only this one message is expected, without the rules and the quoted line that a lexical
        // error brings.
        QCOMPARE(written->size(), 1);
        QCOMPARE(written->at(0).text,
            QStringLiteral("The comment starting in line 1 is not terminated. "));
        QVERIFY(!records.isEmpty());
        // An aborted record at the end keeps a run from finishing the array as if the text had
        // been complete.
        QCOMPARE(records.last().code, quint16(Token::Aborted));
    }

    // 40000 bytes are more than a signed 16-bit length can hold. The scattered letters would
    // reveal a lost or shifted stretch, and the byte 0xE9 checks that text above ASCII is taken as
    // Latin-1.
    void longLiteralRoundTrips()
    {
        Macro macro;
        QByteArray body(40000, 'x');
        for (int i = 0; i < body.size(); i += 7)
            body[i] = char('a' + i % 26);
        body[100] = char(0xE9);
        const QByteArray tokens = tokenize(macro, Flavour::C, "\"" + body + "\"");
        startRun(macro, tokens);
        macro.GetToken();
        QCOMPARE(macro.currentCode, quint16(Token::StringLiteral));
        QCOMPARE(macro.currentStringLiteral, QString::fromLatin1(body));
    }

    // GetToken passes over the line ends between 1 and 2 but reports the last one, so the caller
    // still sees the end of the final statement.
    void getTokenSkipsLineEndsAndEndsWithOneThenTwelve()
    {
        Macro macro;
        startRun(macro, tokenize(macro, Flavour::C, "1\n\n\n2\n\n"));
        QList<quint16> codes;
        for (int i = 0; i < 6; ++i) {
            macro.GetToken();
            codes << macro.currentCode;
        }
        // The last line-end record, then one past the end, then the end of text for good.
        QCOMPARE(codes, (QList<quint16> { 35, 35, 7, 7, 12, 12 }));
    }

    // GetRawToken, unlike GetToken, skips no line end: all five records appear in order, followed
    // by the same closing 7 and 12.
    void getRawTokenReadsEveryRecord()
    {
        Macro macro;
        startRun(macro, tokenize(macro, Flavour::C, "x\n\"s\"\n3"));
        QList<int> classes;
        for (int i = 0; i < 7; ++i)
            classes << macro.GetRawToken();
        QCOMPARE(classes, (QList<int> { 0, 7, 36, 7, 35, 7, 12 }));
    }

    void putTokenBackUndoesExactlyOneRead()
    {
        Macro macro;
        startRun(macro, tokenize(macro, Flavour::C, "a + 2"));
        macro.GetToken();
        // The position behind "a" is kept, because putting "+" back must restore the place as well
        // as the code of the token before it.
        const char *afterA = macro.scanPosition;
        macro.GetToken();
        QCOMPARE(macro.currentCode, quint16(Token::Plus));
        macro.PutTokenBack();
        QCOMPARE(macro.currentCode, quint16(Token::Unresolved));
        QCOMPARE(macro.scanPosition, afterA);
        macro.GetToken();
        QCOMPARE(macro.currentCode, quint16(Token::Plus));
        macro.GetToken();
        QCOMPARE(macro.currentValue.value.doubleValue, 2.0);
    }

    // A peek restores the code and the position but not the value. Whoever still needs the current
    // value must save it before calling GetNextToken.
    void getNextTokenLeavesTheTokenUnread()
    {
        Macro macro;
        startRun(macro, tokenize(macro, Flavour::C, "x 5"));
        macro.GetToken();
        QCOMPARE(macro.GetNextToken(), quint16(Token::Number));
        QCOMPARE(macro.currentCode, quint16(Token::Unresolved));
        QCOMPARE(macro.currentValue.value.doubleValue, 5.0); // what the peek loaded stays loaded
        macro.GetToken();
        QCOMPARE(macro.currentCode, quint16(Token::Number));

        // At the very end the peek does not move the reader back.
        macro.GetToken();
        // After the 5 come the closing line end and then the end of text, hence two reads. From
        // there on a peek or a read changes nothing more.
        macro.GetToken();
        QCOMPARE(macro.currentCode, quint16(Token::EndOfText));
        QCOMPARE(macro.GetNextToken(), quint16(Token::EndOfText));
        macro.GetToken();
        QCOMPARE(macro.currentCode, quint16(Token::EndOfText));
    }

    // Once the code is Aborted, none of the readers moves or replaces it, so an error deep inside
    // a run stays visible to every caller on the way out.
    void abortedCodeIsSticky()
    {
        Macro macro;
        startRun(macro, tokenize(macro, Flavour::C, "a b c"));
        macro.GetToken();
        macro.currentCode = Token::Aborted;
        const char *where = macro.scanPosition;
        macro.PutTokenBack();
        macro.GetToken();
        QCOMPARE(macro.GetRawToken(), int(Token::Aborted));
        QCOMPARE(macro.GetNextToken(), quint16(Token::Aborted));
        QCOMPARE(macro.currentCode, quint16(Token::Aborted));
        QCOMPARE(macro.scanPosition, where);
    }

    // The array holds three literals, and reading joins them into one, "its!", even across the
    // line end. The x behind them is still delivered as the next token.
    void adjacentLiteralsJoinAtRunTime()
    {
        Macro macro;
        startRun(macro, tokenize(macro, Flavour::Pascal, "'it''s'\n'!'\nx"));
        macro.GetToken();
        QCOMPARE(macro.currentCode, quint16(Token::StringLiteral));
        QCOMPARE(macro.currentStringLiteral, QStringLiteral("its!"));
        macro.GetToken();
        QCOMPARE(macro.currentCode, quint16(Token::Unresolved));
        QCOMPARE(QString::fromLatin1(macro.symbolName(macro.currentNameId)), QStringLiteral("x"));
        // The first call steps back to just before x. The second has no further step to undo, so
        // the next read gives x again and not the literal.
        macro.PutTokenBack();
        macro.PutTokenBack(); // one step only
        macro.GetToken();
        QCOMPARE(macro.currentCode, quint16(Token::Unresolved));
    }

    void namesAreResolvedWhenRead()
    {
        Macro macro;
        startRun(macro, tokenize(macro, Flavour::C, "later print"));

        // A variable declared after tokenizing is found when the name is read.
        int id = -1;
        macro.GetSymbolID("later", &id);
        // The variable comes into being only now, after its name was written into the array as
        // unresolved. Reading must find it all the same.
        const int index = macro.IncrementGlobalStackSize();
        StackRecord *record = nullptr;
        macro.GetStackRecord({ true, index }, &record);
        record->nameId = id;
        record->variable.value.doubleValue = 4.5;

        macro.GetToken();
        QCOMPARE(macro.currentCode, quint16(Token::VariableName));
        QCOMPARE(macro.currentLocation, (StackLocation { true, index }));
        QCOMPARE(macro.currentValue.value.doubleValue, 4.5);

        macro.GetToken();
        QCOMPARE(macro.currentCode, quint16(Token::BuiltInCommand));
        QCOMPARE(macro.currentBuiltInId, quint16(0));
        QCOMPARE(
            QString::fromLatin1(macro.symbolName(macro.currentNameId)), QStringLiteral("print"));
    }

    void reservedIdentifierOfAnotherFlavour_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("C switch in Pascal")
            << int(Flavour::Pascal) << QByteArray("switch") << false;
        QTest::newRow("Pascal leave in Basic")
            << int(Flavour::Basic) << QByteArray("Leave") << false;
        QTest::newRow("own keyword") << int(Flavour::C) << QByteArray("switch") << true;
        QTest::newRow("plain name") << int(Flavour::Pascal) << QByteArray("total") << true;
    }

    void reservedIdentifierOfAnotherFlavour()
    {
        QFETCH(int, flavour);
        QFETCH(QByteArray, name);
        QFETCH(bool, allowed);
        Macro macro;
        QList<Written> *written = collect(macro);
        // A token is read first so that currentCode holds the code of a running program, which can
        // be compared after the check.
        startRun(macro, tokenize(macro, flavour, "x"));
        macro.GetToken();
        macro.flavour = flavour;
        // The name under test is put straight into currentNameId. CheckNewSymbol judges that id
        // and not the x that was read.
        macro.GetSymbolID(name, &macro.currentNameId);
        const quint16 code = macro.currentCode;
        // A refused name is reported and aborts the run; an accepted one must leave the current
        // code as it was.
        QCOMPARE(macro.CheckNewSymbol(), allowed);
        if (allowed) {
            QVERIFY(written->isEmpty());
            QCOMPARE(macro.currentCode, code);
        } else {
            // The name as the table first took it: the keyword's own spelling.
            QCOMPARE(written->value(0).text,
                QLatin1Char('"') + QString::fromLatin1(name).toLower()
                    + "\" is a reserved identifier");
            QCOMPARE(macro.currentCode, quint16(Token::Aborted));
        }
    }

    void bytesThatAreNoProgram_data()
    {
        QTest::addColumn<QByteArray>("text");
        QByteArray binary;
        // 37 is odd, so the low byte of i * 37 + 11 takes each of the 256 values once in every 256
        // steps; the loop goes round twice.
        for (int i = 0; i < 512; ++i)
            binary.append(char(i * 37 + 11));
        QTest::newRow("all byte values") << binary;
        // The length is given because the constructor would otherwise stop at the first NUL and
        // keep only the x.
        QTest::newRow("NUL bytes") << QByteArray("x\0y\0\"\0'", 7);
        QTest::newRow("megabyte line")
            << QByteArray("x = 1").append(QByteArray(1 << 20, '+')).append("2");
        QTest::newRow("100 kB literal")
            << QByteArray("s = '").append(QByteArray(100000, 'q')).append("'");
        QTest::newRow("dangling escape") << QByteArray("\"\\");
        QTest::newRow("lone openers") << QByteArray("{ /* ' \" $ 0x .");
    }

    void bytesThatAreNoProgram()
    {
        QFETCH(QByteArray, text);
        // The loop counts through the flavours and therefore relies on their constants being
        // consecutive from Pascal to C.
        for (int flavour = Flavour::Pascal; flavour <= Flavour::C; ++flavour) {
            Macro macro;
            collect(macro);
            macro.programText = text;
            macro.flavour = flavour;
            // Only a text that passes the pre-scan is loaded, but tokenizing follows in either
            // case, so the lexer also has to cope with what the pre-scan refuses.
            if (macro.PreScan())
                macro.LoadProgramsAndArrays();
            const QByteArray tokens = tokenize(macro, flavour, macro.programText);
            const QList<Record> records = decode(macro, tokens);
            // The code 0xFFFF is decode's sign for an array that does not end on a record
            // boundary.
            QVERIFY(records.isEmpty() || records.last().code != 0xFFFF);
            startRun(macro, tokens);
            int reads = 0;
            while (macro.currentCode != Token::EndOfText && macro.currentCode != Token::Aborted) {
                macro.GetToken();
                // Each read must use up at least one record; the two extra reads are for the
                // closing line end and the end of text. Without this bound a reader that stood
                // still would hang the test instead of failing it.
                QVERIFY(++reads <= records.size() + 2);
            }
        }
    }
};

// A core application without a display is enough for these tests.
QTEST_GUILESS_MAIN(TestTokenizer)
#include "tst_tokenizer.moc"
