// The flavour directive, the check of strings and comments, the search for
// procedure headers and array blocks, and the block and array scanners.

#include "interpreter/Macro.h"

#include <QtTest>

namespace {

struct Written
{
    short before;
    short after;
    QString text;
};

// Records each writeString emission of the macro in order. The list belongs to the macro's
// lifetime: it is deleted when the macro is destroyed, so callers must neither delete it nor read
// it afterwards.
QList<Written> *collect(Macro &macro)
{
    auto *written = new QList<Written>;
    // The direct connection runs the lambda inside the emission, so the list is complete as soon
    // as the tested call returns. The text arrives by reference and is copied into the list.
    QObject::connect(
        &macro, &Macro::writeString, &macro,
        [written](short before, short after, QString &text) {
            written->append({ before, after, text });
        },
        Qt::DirectConnection);
    QObject::connect(&macro, &QObject::destroyed, [written] { delete written; });
    return written;
}

// Records what the pre-scan hands to the loader, and where.
class RecordingMacro : public Macro
{
public:
    // Notes the header word and the scan position at the moment of the call, then returns without
    // loading anything or moving the scan. The search therefore continues right after the header.
    void AddFunction(QString headerWord) override
    {
        found << QStringLiteral("%1@%2").arg(headerWord).arg(scanOffset());
    }
    // The "?" appears when no values follow, so a row that expects plain "array@6" also checks
    // that the flag was true.
    void AddArray(bool valuesFollow) override
    {
        found << QStringLiteral("array%1@%2").arg(valuesFollow ? "" : "?").arg(scanOffset());
    }

    QStringList found;
};

} // namespace

class TestPreScan : public QObject
{
    Q_OBJECT

private slots:
    // The column rest is what must remain in programText. The test starts every row in Pascal, so
    // the last row, where the directive is not the first word, expects both flavour and text
    // unchanged.
    void directiveSwitchesTheFlavourAndLeavesTheText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QByteArray>("rest");

        QTest::newRow("Basic") << QByteArray("LocalLanguage Basic\nprint 1") << int(Flavour::Basic)
                               << QByteArray("print 1");
        // Blank lines ahead of the directive are removed with it, and its words are recognised in
        // lower case.
        QTest::newRow("after blank lines") << QByteArray("\n \r\n\tlocallanguage fortran\nx = 1")
                                           << int(Flavour::Fortran) << QByteArray("x = 1");
        // A semicolon ends the directive just as a line break does, and is removed too.
        QTest::newRow("Pascal") << QByteArray("LocalLanguage Pascal;x") << int(Flavour::Pascal)
                                << QByteArray("x");
        QTest::newRow("C at the very end")
            << QByteArray("LocalLanguage C") << int(Flavour::C) << QByteArray();
        QTest::newRow("only as the first word")
            << QByteArray("x\nLocalLanguage Basic") << int(Flavour::Pascal)
            << QByteArray("x\nLocalLanguage Basic");
    }

    void directiveSwitchesTheFlavourAndLeavesTheText()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, flavour);
        QFETCH(QByteArray, rest);
        Macro macro;
        QList<Written> *written = collect(macro);
        macro.programText = text;
        macro.flavour = Flavour::Pascal;
        macro.sourceOffset = 100;
        QVERIFY(macro.PreScan());
        QCOMPARE(macro.flavour, flavour);
        QCOMPARE(macro.programText, rest);
        // The source offset must grow by exactly the number of characters cut, so that positions
        // still refer to the original text. In the first row 20 of 27 characters go, which moves
        // 100 to 120.
        QCOMPARE(macro.sourceOffset, qint32(100 + text.size() - rest.size()));
        QVERIFY(written->isEmpty());
        // Cutting the directive changes the buffer, so the scan start has to point at the
        // remaining text and not at the old beginning.
        if (!rest.isEmpty())
            QCOMPARE(macro.scanStart, macro.programText.constData());
    }

    void unknownFlavourIsReportedAndTheScanGoesOn()
    {
        Macro macro;
        QList<Written> *written = collect(macro);
        // Two separate errors: an unknown flavour and an open comment. The second must be found
        // under the Pascal rules, because the failed directive leaves the flavour alone.
        macro.programText = "LocalLanguage Cobol\nx := 1;\n{ open";
        macro.flavour = Flavour::Pascal;
        QVERIFY(!macro.PreScan());
        QCOMPARE(macro.flavour, int(Flavour::Pascal));
        QCOMPARE(macro.currentCode, quint16(Token::Aborted));
        // The first error takes several strings, including the source line with the bad word
        // marked. The test reads the strings at 0, 2 and 4 and leaves the others open.
        QCOMPARE(written->size(), 5);
        QCOMPARE(written->at(0).text,
            QStringLiteral("\"Pascal\", \"Fortran\", \"C\" or \"Basic\" expected"));
        QCOMPARE(written->at(2).text, QStringLiteral("LocalLanguage <<Cobol>>"));
        // The check of comments still ran to the end.
        QCOMPARE(written->at(4).text,
            QStringLiteral("The comment starting in line 2 is not terminated. "));
        QCOMPARE(macro.programText, QByteArray("\nx := 1;\n{ open"));
    }

    void brokenStringsAndCommentsAreRefused_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message"); // empty: the text passes

        const int P = Flavour::Pascal, F = Flavour::Fortran, B = Flavour::Basic, C = Flavour::C;
        QTest::newRow("Pascal comments in a row") << P << QByteArray("{a}{b}") << QString();
        QTest::newRow("Pascal closing brace alone")
            << P << QByteArray("a }") << "\" { \" expected. Error in line 0";
        // The inner opening brace is the error reported. The surplus closing brace must not add a
        // second message, since the test accepts exactly one.
        QTest::newRow("Pascal nested")
            << P << QByteArray("{ a { b } }") << "Comments cannot be nested. Error in line 0";
        QTest::newRow("Pascal open comment")
            << P << QByteArray("a\nb\n{ open")
            << "The comment starting in line 2 is not terminated. ";
        QTest::newRow("Pascal braces in a string")
            << P << QByteArray("x := 'a{b}';\n") << QString();
        // The apostrophe belongs to the comment. Taken as a quote, it would open a string that
        // never closes.
        QTest::newRow("Pascal quote in a line comment")
            << P << QByteArray("// it's\nx := 1") << QString();
        QTest::newRow("Pascal string at the first character")
            << P << QByteArray("'abc'\n") << QString();
        QTest::newRow("C open comment") << C << QByteArray("x = 1; /* open")
                                        << "The comment starting in line 0 is not terminated. ";
        QTest::newRow("C lone terminator")
            << C << QByteArray("a;\nb;\n*/") << "Unmatched C comment terminator. Error in line 2";
        QTest::newRow("C nested") << C << QByteArray("/* a /* b */")
                                  << "Comments cannot be nested. Error in line 0";
        QTest::newRow("C comments in a row")
            << C << QByteArray("/* a */ x; // b\n/* c\n d */") << QString();
        // The program text is s = "a\\"; where the second backslash is itself escaped, so the
        // quote after it closes the string. Looking just one character back would wrongly leave
        // the string open.
        QTest::newRow("C escaped backslash") << C << QByteArray("s = \"a\\\\\";\n") << QString();
        QTest::newRow("C escaped quote") << C << QByteArray("s = \"a\\\"b\";\n") << QString();
        QTest::newRow("Basic open string")
            << B << QByteArray("print \"abc\n") << "The string in line 0 has no terminating quote.";
        QTest::newRow("Basic comment with quote")
            << B << QByteArray("' it\"s\nprint 1") << QString();
        // A comment that runs to the end of its line may also be ended by the end of the text, so
        // this is no open comment.
        QTest::newRow("Basic ends inside a comment")
            << B << QByteArray("print 1\n' unterminated \"") << QString();
        // The C in the first column makes the line a comment, so the apostrophe in it opens no
        // string.
        QTest::newRow("Fortran ends inside a comment")
            << F << QByteArray("x = 1\nC don't") << QString();
        QTest::newRow("Fortran open string on line 1")
            << F << QByteArray("x = 1\ns = 'abc\n")
            << "The string in line 1 has no terminating quote.";
        QTest::newRow("crlf lines count twice") << C << QByteArray("a;\r\nb;\r\n\"open\r\n")
                                                << "The string in line 4 has no terminating quote.";
    }

    void brokenStringsAndCommentsAreRefused()
    {
        QFETCH(int, flavour);
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        Macro macro;
        QList<Written> *written = collect(macro);
        macro.programText = text;
        macro.flavour = flavour;
        // Two line breaks are waiting to be written. A clean text must leave them waiting; an
        // error message takes them as its leading breaks and resets the counter to 0.
        macro.pendingLineBreaks = 2;
        QCOMPARE(macro.PreScan(), message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(written->isEmpty());
            QCOMPARE(macro.pendingLineBreaks, 2);
            return;
        }
        QCOMPARE(written->size(), 1);
        QCOMPARE(written->at(0).text, message);
        QCOMPARE(written->at(0).before, short(2));
        QCOMPARE(written->at(0).after, short(1));
        QCOMPARE(macro.pendingLineBreaks, 0);
    }

    // Each expected entry is the header word in lower case, "@" and its offset in the text. The
    // order of the entries counts as well.
    void headersAtLineStartsReachTheLoader_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("found");

        const int P = Flavour::Pascal, F = Flavour::Fortran, B = Flavour::Basic, C = Flavour::C;
        QTest::newRow("two Pascal headers")
            << P << QByteArray("procedure a;\nbegin\nend;\nfunction b: real;\nbegin end;")
            << QStringList { "procedure@0", "function@24" };
        QTest::newRow("in a string")
            << P << QByteArray("x := 'a';\n'procedure p;'") << QStringList {};
        QTest::newRow("in a comment")
            << P << QByteArray("{ procedure p; }\n// program q\n") << QStringList {};
        QTest::newRow("not first on its line")
            << P << QByteArray("x := 1; procedure p;") << QStringList {};
        QTest::newRow("part of a word") << P << QByteArray("programs := 1;") << QStringList {};
        // Blanks and a closed comment may precede a header. The offset is that of the word and not
        // of the line: 2 blanks, 3 characters of comment and 1 blank give 6.
        QTest::newRow("after blanks and a comment")
            << P << QByteArray("  {c} Program p;") << QStringList { "program@6" };
        // The doubled quote reads as one string ending and another starting at once. Losing track
        // there would hide the header on the next line, at offset 8.
        QTest::newRow("after an adjacent string")
            << P << QByteArray("'it''s'\nprocedure p;") << QStringList { "procedure@8" };
        // The type and the word function are reported together as one header, with the offset of
        // the type.
        QTest::newRow("Fortran two-word headers")
            << F
            << QByteArray("Integer function f(x)\nend\nstring function s()\nend\nsubroutine t\nend")
            << QStringList { "integer function@0", "string function@26", "subroutine@50" };
        QTest::newRow("Fortran comment line")
            << F << QByteArray("c subroutine x\nreal function r\n")
            << QStringList { "real function@15" };
        QTest::newRow("Basic") << B << QByteArray("sub s\nend sub\nfunction f\nend function")
                               << QStringList { "sub@0", "function@14" };
        QTest::newRow("C types")
            << C << QByteArray("int f()\nvoid g()\nboolean h()\nbool k()\nstring s()\nshort t()")
            << QStringList { "int@0", "void@8", "boolean@17", "bool@29", "string@38", "short@49" };
        QTest::newRow("C words of other flavours")
            << C << QByteArray("procedure p\nsub s") << QStringList {};
        QTest::newRow("array block")
            << B << QByteArray("x = 1\narray a\tb\n1\t2\n") << QStringList { "array@6" };
        // A lone CR starts a new line just as CRLF does. The first line takes 13 characters and
        // the second 14, hence the offsets 13 and 27.
        QTest::newRow("lines ending in CR")
            << P << QByteArray("procedure a;\rprocedure b;\r\nprocedure c;")
            << QStringList { "procedure@0", "procedure@13", "procedure@27" };
    }

    void headersAtLineStartsReachTheLoader()
    {
        QFETCH(int, flavour);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, found);
        RecordingMacro macro;
        collect(macro);
        macro.programText = text;
        macro.flavour = flavour;
        // Called without PreScan, so the flavour and text set above are used as they stand.
        macro.LoadProgramsAndArrays();
        QCOMPARE(macro.found, found);
    }

    void blockEndsWhereItCloses_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QByteArray>(
            "text"); // "|" marks where the scan starts, "^" where it should end
        QTest::addColumn<bool>("closed");

        const int P = Flavour::Pascal, F = Flavour::Fortran, B = Flavour::Basic, C = Flavour::C;
        // An end followed by if or do closes an inner construct, so the scan must pass both and
        // stop after the bare one.
        QTest::newRow("Fortran past end if and end do")
            << F
            << QByteArray("subroutine| s\n if (x) then\n  y = 1\n end if\n do i = 1, 3\n end "
                          "do\nend^\nx = 2")
            << true;
        // Written as one word, endif must not be taken for an end, while the closing word is
        // recognised in capitals.
        QTest::newRow("Fortran endif is no end")
            << F << QByteArray("subroutine| s\n endif\nEND^") << true;
        // The word end inside the string does not count. The scan stops directly after the closing
        // end, ahead of the word sub.
        QTest::newRow("Basic end sub")
            << B << QByteArray("sub| s\n print \"the end\"\nend^ sub\nx") << true;
        // Each begin needs its own end, so the inner pair must not close the procedure. The string
        // holds both an end and an opening brace, and neither may have an effect.
        QTest::newRow("Pascal nested blocks")
            << P
            << QByteArray("procedure| p;\nbegin\n if x then begin y := 1 end;\n writeln('end "
                          "{');\nend^;\nz := 1")
            << true;
        QTest::newRow("Pascal comment")
            << P << QByteArray("procedure| p; { begin }\nbegin\nend^;") << true;
        QTest::newRow("C braces") << C
                                  << QByteArray("void| f() {\n if (x) { s = \"}\"; }\n}^\nz = 1;")
                                  << true;
        QTest::newRow("C unclosed") << C << QByteArray("void| f() { x = 1;^") << false;
        QTest::newRow("Pascal never opened") << P << QByteArray("procedure| p;^") << false;
        // Without a "^" the row checks the result alone and not the final position.
        QTest::newRow("Basic unclosed, comment to the end")
            << B << QByteArray("sub| s\n print 1 ' note") << false;
    }

    void blockEndsWhereItCloses()
    {
        QFETCH(int, flavour);
        QFETCH(QByteArray, text);
        QFETCH(bool, closed);
        const qint64 start = text.indexOf('|');
        // The start mark has to go before the end mark is looked up. It stands earlier in the
        // text, so its removal shifts the end by one.
        text.remove(start, 1);
        const qint64 end = text.indexOf('^');
        if (end >= 0)
            text.remove(end, 1);
        Macro macro;
        collect(macro);
        macro.flavour = flavour;
        macro.pointScanAtText(text);
        macro.setScanOffset(start);
        QCOMPARE(macro.FindEndOfBlock(), closed);
        // After a closed block the scan stands one past the closing word or brace. If the text
        // runs out, it stays on the last character, one before the mark: "procedure p;" has 12
        // characters, so the offset is 11.
        if (end >= 0)
            QCOMPARE(macro.scanOffset(), closed ? end : end - 1);
    }

    void arrayDataEnds_data()
    {
        QTest::addColumn<QByteArray>("text"); // "^" follows the last character of the data
        const QByteArray lines[] = { "\n", "\r", "\r\n" };
        const char *names[] = { "LF", "CR", "CRLF" };
        for (int i = 0; i < 3; ++i) {
            const QByteArray e = lines[i];
            // The e of an exponent is part of a number and must not end the data, while the x on
            // the next line does. The line end before that x is left out of the data.
            QTest::addRow("%s: letter", names[i]) << "1 2" + e + "-3.5e2\t4^" + e + "x = 1";
            // A line of nothing but blanks closes the array, even though more numbers follow it.
            QTest::addRow("%s: empty line", names[i]) << "1 2" + e + "3 4^" + e + "  " + e + "5 6";
            QTest::addRow("%s: end of text", names[i]) << "1 2" + e + "3 4^";
            // With nothing after it, the final line end counts as data; for CRLF that means both
            // characters.
            QTest::addRow("%s: line end at the end", names[i]) << "1 2" + e + "3 4" + e + "^";
            // One letter anywhere excludes its whole line, including the number in front of it.
            QTest::addRow("%s: letter inside a line", names[i]) << "1 2^" + e + "3 x";
        }
        QTest::newRow("no data") << QByteArray("^x");
    }

    void arrayDataEnds()
    {
        QFETCH(QByteArray, text);
        const qint64 mark = text.indexOf('^');
        text.remove(mark, 1);
        Macro macro;
        macro.pointScanAtText(text);
        macro.FindEndOfArray();
        // The scan ends on the last character of the data, one before the mark. With no data the
        // mark is at 0, and the lower limit keeps the expected offset from becoming -1.
        QCOMPARE(macro.scanOffset(), qMax<qint64>(mark - 1, 0));
    }

    void skipStringHonoursEscapes()
    {
        Macro macro;
        macro.flavour = Flavour::C;
        // The text reads "a\"b" + 1 with the closing quote at offset 5. The escaped quote at
        // offset 3 must be passed over, so the scan ends at 6, just behind the string.
        const QByteArray text = "\"a\\\"b\" + 1";
        macro.pointScanAtText(text);
        macro.SkipString();
        QCOMPARE(macro.scanOffset(), qint64(6));
        macro.SkipString(); // no quote here: stays
        QCOMPARE(macro.scanOffset(), qint64(6));
    }
};

QTEST_GUILESS_MAIN(TestPreScan)
#include "tst_prescan.moc"
