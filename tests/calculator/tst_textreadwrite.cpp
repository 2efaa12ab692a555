// Programs reading from and writing into text windows: lines and values,
// the read and write positions, selections and the clipboard commands.

#include "CalcTestLayer.h"

#include "framework/FindReplaceDialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>

// Runs small programs on the shared interpreter and checks what they print and what they do to the
// text windows. A test opens a window with window(), puts its number into the program text in
// place of "@" with program(), and passes the result to run(), which returns the output. Reading
// and selecting are then checked through that output or directly in the editor. The read position,
// the write position and the default flavour are kept outside the programs, so one run can affect
// the next within a test.
class TestTextReadWrite : public QObject
{
    Q_OBJECT

    // Runs a program in a flavour on the application's interpreter: what it
    // wrote, blanks folded.
    QString run(const QString& text, int flavour = Flavour::Pascal)
    {
        // Set at each run, since the interpreter is shared and would otherwise keep the flavour of
        // the run before.
        gMacro->defaultFlavour = qint16(flavour);
        // simplified() trims the ends and turns each stretch of white space, line breaks included,
        // into one blank. Expected values are therefore written on one line, and a program that
        // prints nothing gives an empty string.
        return calclayer::runProgram(text).simplified();
    }

    // A new text window holding text; its number in programs.
    static int window(const QString& text, VesCalcTextWindow** made = nullptr)
    {
        VesCalcTextWindow* w = calclayer::newWindow();
        // Returns 0 when no window could be made, and then leaves the caller's pointer as it was.
        if (!w)
            return 0;
        w->editor->setPlainText(text);
        if (made)
            *made = w;
        return gWindowManager->getWindowNumberFromWindow(w);
    }

    static QString selected(VesCalcTextWindow* w)
    {
        // Qt separates paragraphs in selectedText() with a special character instead of a line
        // break, so it is replaced to allow comparison with ordinary strings.
        return w->editor->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }

    static QString program(const QString& text, int number)
    {
        // Replaces each "@" in the text, so a program here cannot use that character for anything
        // else. The copy is needed because replace() changes the string it is called on.
        return QString(text).replace(QLatin1String("@"), QString::number(number));
    }

private slots:
    void init() { calclayer::start(); }
    void cleanup() { calclayer::tearDown(); }

    // Reading starts at index 3, inside "first line", yet readln gives the line from its
    // beginning. Afterwards the editor's cursor stands at the start of the next paragraph, ready
    // for the next read.
    void readlnTakesTheWholeLine()
    {
        VesCalcTextWindow* w = nullptr;
        const int n = window(QStringLiteral("first line\nsecond"), &w);
        QCOMPARE(run(program(QStringLiteral("ReadFrom(@, 0, 3);\nreadln(s);\nprintf(s);\n"), n)),
                 QStringLiteral("first line"));
        int paragraph = -1, index = -1;
        w->editor->getCursorPosition(&paragraph, &index);
        QCOMPARE(paragraph, 1);
        QCOMPARE(index, 0);
    }

    // The number in front is how often the loop ran. A last line of a single character still
    // counts, so "a\nb\n5" gives 3, but a line break at the end does not open another line, so
    // "a\nb\n" gives 2.
    void endOfFileLoopReadsEveryLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lines");
        QTest::newRow("one-character last line") << QStringLiteral("a\nb\n5") << QStringLiteral("3 a|b|5|");
        QTest::newRow("ends in a line break") << QStringLiteral("a\nb\n") << QStringLiteral("2 a|b|");
        QTest::newRow("longer last line") << QStringLiteral("12\n345") << QStringLiteral("2 12|345|");
        QTest::newRow("one line of one character") << QStringLiteral("5") << QStringLiteral("1 5|");
    }

    void endOfFileLoopReadsEveryLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, lines);
        const int n = window(text);
        // Each line is followed by a bar in the collected string, so an extra empty read would
        // show as a second bar as well as in the count.
        QCOMPARE(run(program(QStringLiteral("k := 0; all := '';\nReadFrom(@, 0);\n"
                                            "while not EndOfFile(@) do begin readln(s); k := k + 1; "
                                            "all := all + s + '|'; end;\nprintf(k, all);\n"),
                             n)),
                 lines);
    }

    // The end is reached only when no character is left after the position. In "12\n345", position
    // (1, 2) is still in front of the "5" and gives false, while (1, 3) is past it and gives true.
    // The end of an earlier line is not the end, because its line break and the next line remain.
    void endOfFileAtCursor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("paragraph");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("atEnd");
        QTest::newRow("start of a one-character last line") << QStringLiteral("a\n5") << 1 << 0 << "false";
        QTest::newRow("after it") << QStringLiteral("a\n5") << 1 << 1 << "true";
        QTest::newRow("on the last character") << QStringLiteral("12\n345") << 1 << 2 << "false";
        QTest::newRow("after the last character") << QStringLiteral("12\n345") << 1 << 3 << "true";
        QTest::newRow("empty last paragraph") << QStringLiteral("ab\n") << 1 << 0 << "true";
        QTest::newRow("end of an earlier line") << QStringLiteral("ab\ncd") << 0 << 2 << "false";
    }

    void endOfFileAtCursor()
    {
        QFETCH(QString, text);
        QFETCH(int, paragraph);
        QFETCH(int, index);
        QFETCH(QString, atEnd);
        const int n = window(text);
        QCOMPARE(run(program(QStringLiteral("ReadFrom(@, %1, %2);\nprintf(EndOfFile(@));\n").arg(paragraph).arg(index),
                             n)),
                 atEnd);
    }

    // Read and readf share the splitting into fields but differ in what they do with a bad one.
    // For "abc", Read leaves x at 5 and readf sets it to 0. When fields run out, readf gives 0 or
    // an empty string, while Read stops with an error, as readErrors() shows.
    void readAndReadfFillVariables_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("output");
        // The empty field between the two commas is skipped, so c gets 3 and not 0.
        QTest::newRow("empty fields vanish")
            << "1, 2,,3" << "Read(a, b, c);\nprintf(a, b, c);\n" << "1 2 3";
        QTest::newRow("readf: a variable without a field is 0")
            << "1, 2,,3" << "d := 7;\nreadf(a, b, c, d);\nprintf(a, b, c, d);\n" << "1 2 3 0";
        QTest::newRow("Read: not a number leaves it") << "abc" << "x := 5;\nRead(x);\nprintf(x);\n" << "5";
        QTest::newRow("readf: not a number is 0") << "abc" << "x := 5;\nreadf(x);\nprintf(x);\n" << "0";
        QTest::newRow("readf: a new name is a global real")
            << "4.5" << "readf(fresh);\nprintf(fresh, VariableType(fresh));\n" << "4.5 1";
        // Halves round upwards: 2.5 becomes 3 and -2.5 becomes -2. The tab separates the fields
        // just as commas and blanks do.
        QTest::newRow("an integer rounds") << "2.5\t-2.5" << "Read(i, j);\nprintf(i, j);\n" << "3 -2";
        // An element can be given with either kind of bracket. The first element is not read into
        // and keeps its 0.
        QTest::newRow("an element of a 16-bit array")
            << "7 8" << "NewShortArray(h, 3);\nRead(h[2], h(3));\nprintf(h[1], h[2], h[3]);\n" << "0 7 8";
        // The two strings are joined before printing, since printing them separately would put a
        // blank between them.
        QTest::newRow("strings take the field") << "x1 y2" << "s := ''; t := '';\nRead(s, t);\nu := s + t;\nprintf(u);\n" << "x1y2";
        QTest::newRow("readf: a string without a field is empty")
            << "9" << "t := 'old';\nreadf(v, t);\nprintf(v, Length(t));\n" << "9 0";
    }

    void readAndReadfFillVariables()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        QFETCH(QString, output);
        // Only this one line of input is in the window, and ReadFrom puts the reading position at
        // its paragraph before the row's own statements run.
        const int n = window(line);
        // Declarations come first: i and j are integers.
        QCOMPARE(run(program(QStringLiteral("var i, j: longint;\nReadFrom(@, 0);\n"), n) + text), output);
    }

    void readErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QString many;
        // Builds the list "v1, v2, ..." up to v102, with a comma in front of every name but the
        // first.
        for (int i = 1; i <= 102; ++i)
            many += (i > 1 ? QStringLiteral(", v") : QStringLiteral("v")) + QString::number(i);
        QTest::newRow("102 variables") << "readf(" + many + ");\n" << "Too many parameters were passed";
        QTest::newRow("an array without an index")
            << "NewDoubleArray(arr, 3);\nreadf(arr);\n" << "Numeric variable expected";
        QTest::newRow("a boolean") << "flag := true;\nreadf(flag);\n" << "Numeric or string expression expected";
        QTest::newRow("no separator") << "readf(a b);\n" << "\"]\" or \")\" expected";
        // The line "1, 2,,3" holds three fields, so the fourth variable, d, finds none.
        QTest::newRow("Read: a variable without a field")
            << "Read(a, b, c, d);\n" << "Reached end of input line during read";
    }

    void readErrors()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        const int n = window(QStringLiteral("1, 2,,3"));
        // The last statement prints a marker. Its absence from the output shows that the error
        // ended the program and was not merely reported.
        const QString out = run(program(QStringLiteral("ReadFrom(@, 0);\n"), n) + text + "printf('after');\n");
        QVERIFY2(out.contains(error), qPrintable(out));
        QVERIFY2(!out.contains(QLatin1String("after")), qPrintable(out));
    }

    // The positions count from 0 here, and the paragraph and index may be left out when asking.
    // The "@" in the expected output stands for the window number too, so both columns go through
    // program().
    void readAndWritePositions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("output");
        QTest::newRow("window only") << "ReadFrom(@, 1, 2);\nGetReadFrom(r);\nprintf(r);\n" << "@";
        QTest::newRow("window and paragraph")
            << "ReadFrom(@, 1, 2);\nGetReadFrom(r, p);\nprintf(r, p);\n" << "@ 1";
        QTest::newRow("all three, declared first")
            << "var r: longint;\nReadFrom(@, 1, 2);\nGetReadFrom(r, p, i);\nprintf(r, p, i);\n" << "@ 1 2";
        // The second call changes nothing: paragraph 1 and index 1 from the first call are still
        // reported.
        QTest::newRow("a negative paragraph is ignored")
            << "ReadFrom(@, 1, 1);\nReadFrom(@, -1);\nGetReadFrom(r, p, i);\nprintf(r, p, i);\n" << "@ 1 1";
        // The position is fetched before WriteTo(1) moves the output elsewhere. Without that move
        // printf would write into the window being tested.
        QTest::newRow("write-to window")
            << "SetWriteTo(@, 1, 3);\nGetWriteTo(r, p, i);\nWriteTo(1);\nprintf(r, p, i);\n" << "@ 1 3";
        QTest::newRow("write-to window only") << "SetWriteTo(@);\nGetWriteTo(r);\nWriteTo(1);\nprintf(r);\n"
                                              << "@";
    }

    void readAndWritePositions()
    {
        QFETCH(QString, text);
        QFETCH(QString, output);
        const int n = window(QStringLiteral("abc\ndefg\nh"));
        QCOMPARE(run(program(text, n)), program(output, n));
    }

    void readFromFrontWindowFollowsTheFront()
    {
        VesCalcTextWindow* one = nullptr;
        VesCalcTextWindow* two = nullptr;
        window(QStringLiteral("one"), &one);
        window(QStringLiteral("two"), &two);
        gWindowManager->setFrontWindow(one);
        // Bringing a window to the front may take effect only once events are handled, so the
        // check is repeated for a while before the program runs.
        QTRY_VERIFY(gWindowManager->getFrontWindow() == one);
        // Window number 0 stands for whichever window is in front at the time of reading, not for
        // the one in front when ReadFrom is called.
        QCOMPARE(run(QStringLiteral("ReadFrom(0, 0);\nreadln(s);\nprintf(s);\n")), QStringLiteral("one"));
        gWindowManager->setFrontWindow(two);
        QTRY_VERIFY(gWindowManager->getFrontWindow() == two);
        // The next program has no ReadFrom of its own, so it starts at the cursor, which is put on
        // the first line here.
        two->editor->setCursorPosition(0, 0);
        QCOMPARE(run(QStringLiteral("readln(s);\nprintf(s);\n")), QStringLiteral("two"));
    }

    // Paragraph 2, counted from 0, is the line "c", and "Y" goes in front of it. The "x" printed
    // before the switch must still reach the log, so output already gathered may not follow the
    // change of window.
    void setWriteToInsertsAtTheParagraph()
    {
        VesCalcTextWindow* w = nullptr;
        const int n = window(QStringLiteral("a\nb\nc"), &w);
        calclayer::logWindow()->editor->clear();
        // No final line break: a line break would be owed before the next output.
        run(program(QStringLiteral("print('x');\nSetWriteTo(@, 2);\nprint('Y')"), n));
        QCOMPARE(w->editor->toPlainText(), QStringLiteral("a\nb\nYc"));
        QVERIFY(calclayer::logWindow()->editor->toPlainText().contains(QLatin1Char('x')));
    }

    // Pascal counts paragraphs, indexes and offsets from 1, C from 0. The same piece "bc\nde" is
    // thus 1 2 2 3 in Pascal and 0 1 1 2 in C. With nothing selected, each flavour reports one
    // less than its first position: 0 or -1.
    void selections_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("selection");
        QTest::newRow("Pascal: nothing selected") << int(Flavour::Pascal) << "GetSelection(@, a, b, c, d);\n"
                                                  << "0 0 0 0" << "";
        QTest::newRow("C: nothing selected") << int(Flavour::C) << "GetSelection(@, a, b, c, d);\n"
                                             << "-1 -1 -1 -1" << "";
        QTest::newRow("Pascal: round trip") << int(Flavour::Pascal)
                                            << "Select(@, 1, 2, 2, 3);\nGetSelection(@, a, b, c, d);\n"
                                            << "1 2 2 3" << "bc\nde";
        QTest::newRow("C: round trip") << int(Flavour::C)
                                       << "SetSelection(@, 0, 1, 1, 2);\nGetSelection(@, a, b, c, d);\n"
                                       << "0 1 1 2" << "bc\nde";
        // Paragraph 9 and index 9 are brought back to the end of "defg". That is paragraph 2,
        // index 5, the place after its fourth character when counting from 1.
        QTest::newRow("Pascal: end limited to the text")
            << int(Flavour::Pascal) << "Select(@, 2, 1, 9, 9);\nGetSelection(@, a, b, c, d);\n"
            << "2 1 2 5" << "defg";
        QTest::newRow("Pascal: offsets") << int(Flavour::Pascal) << "SelectOffset(@, 1, 3);\n"
                                         << "" << "ab";
        QTest::newRow("C: offsets") << int(Flavour::C) << "SelectOffset(@, 0, 2);\n" << "" << "ab";
        // The line break counts as one character. In "abc\ndefg", Pascal offset 5 is therefore the
        // "d", and 100 is cut back to the end of the text.
        QTest::newRow("offsets beyond the text") << int(Flavour::Pascal) << "SelectOffset(@, 5, 100);\n"
                                                 << "" << "defg";
        QTest::newRow("negative offsets") << int(Flavour::C) << "SelectOffset(@, -4, 1);\n" << "" << "a";
    }

    void selections()
    {
        QFETCH(int, flavour);
        QFETCH(QString, text);
        QFETCH(QString, output);
        QFETCH(QString, selection);
        VesCalcTextWindow* w = nullptr;
        const int n = window(QStringLiteral("abc\ndefg"), &w);
        // The rows that select by offset never set a to d, so they print nothing and are judged by
        // the selection alone.
        const QString print = output.isEmpty() ? QString() : QStringLiteral("printf(a, b, c, d);\n");
        QCOMPARE(run(program(text, n) + print, flavour), output);
        QCOMPARE(selected(w), selection);
    }

    void clearTextRemovesOnlyTheSelection()
    {
        VesCalcTextWindow* w = nullptr;
        const int n = window(QStringLiteral("abc\ndef"), &w);
        // There is a cursor but no selection. ClearText must then remove nothing, and neither
        // command may print a message.
        w->editor->setCursorPosition(0, 1);
        QCOMPARE(run(program(QStringLiteral("ClearText(@);\nShowSelection(@);\n"), n)), QString());
        QCOMPARE(w->editor->toPlainText(), QStringLiteral("abc\ndef"));
        // The selection runs from after the "a" to the start of the second line, so "bc" and the
        // line break go and the lines join into "adef".
        run(program(QStringLiteral("Select(@, 1, 2, 2, 1);\nClearText(@);\n"), n));
        QCOMPARE(w->editor->toPlainText(), QStringLiteral("adef"));
    }

    void clipboardCommands()
    {
        VesCalcTextWindow* w = nullptr;
        const int n = window(QStringLiteral("line1\nline2"), &w);
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Emptied before the copy and again before the cut, so that each command has to fill the
        // clipboard itself to pass.
        clipboard->clear();
        // Index 6 in Pascal counting is the place after the fifth character, so both lines are
        // selected completely.
        run(program(QStringLiteral("Select(@, 1, 1, 2, 6);\nCopyText(@);\n"), n));
        QCOMPARE(clipboard->text(), QStringLiteral("line1\nline2"));
        QCOMPARE(w->editor->toPlainText(), QStringLiteral("line1\nline2"));
        clipboard->clear();
        run(program(QStringLiteral("Select(@, 1, 1, 2, 6);\nCutText(@);\n"), n));
        QCOMPARE(clipboard->text(), QStringLiteral("line1\nline2"));
        QCOMPARE(w->editor->toPlainText(), QString());

        // Both a carriage return with line feed and a lone carriage return must become one line
        // break each. The window is empty after the cut, so the pasted text is all it holds: three
        // lines.
        clipboard->setText(QStringLiteral("a\r\nb\rc"));
        QCOMPARE(run(program(QStringLiteral("PasteText(@);\nprintf(TextLength(@));\n"), n)), QStringLiteral("3"));
        QCOMPARE(w->editor->toPlainText(), QStringLiteral("a\nb\nc"));
    }

    // TextLength gives the number of paragraphs and not of characters. An empty window still has
    // one, which is why the second value is 1.
    void lengthAndRepainting()
    {
        VesCalcTextWindow* w = nullptr;
        const int two = window(QStringLiteral("a\nb"), &w);
        const int empty = window(QString());
        QCOMPARE(run(QStringLiteral("printf(TextLength(%1), TextLength(%2));\n").arg(two).arg(empty)),
                 QStringLiteral("2 1"));
        // The setting must outlive the program that made it, since the editor is checked after the
        // run has ended.
        run(program(QStringLiteral("SetUpdatesEnabled(@, false);\n"), two));
        QVERIFY(!w->editor->updatesEnabled());
        run(program(QStringLiteral("SetUpdatesEnabled(@, true);\n"), two));
        QVERIFY(w->editor->updatesEnabled());
    }

    // Covers a window number that is not in use and a window that has a number but holds no text.
    // The second case is tried once by naming the dialog and once by reading from it without
    // naming it.
    void windowsThatAreNotText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no such window") << "x := TextLength(7);\n"
                                        << QStringList { "Requested window number : 7", "Window not found" };
        QTest::newRow("a dialog") << "ReadFrom(@);\n" << QStringList { "Not a text document" };
        QTest::newRow("reading a dialog") << "readln(s);\n" << QStringList { "Not a text document" };
    }

    void windowsThatAreNotText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        window(QStringLiteral("text"));
        gTextSearch->poseFindOrReplace(TextSearch::Find);
        QVERIFY(gTextSearch->findDialog());
        // The find dialog gets a number from the window manager like the text windows do, so a
        // program can address it.
        const int dialog = gWindowManager->getWindowNumberFromWindow(gTextSearch->findDialog());
        QVERIFY(dialog > 0);
        // The readln row names no window and depends on this setting to read from the dialog.
        gMacro->readFromWindow = dialog;
        const QString out = run(QString(text).replace(QLatin1Char('@'), QString::number(dialog))
                                + QStringLiteral("printf('after');\n"));
        // The expected texts are searched for one by one, because run() has folded the line breaks
        // between them into blanks.
        for (const QString& line : lines)
            QVERIFY2(out.contains(line), qPrintable(out));
        QVERIFY2(!out.contains(QLatin1String("after")), qPrintable(out));
    }
};

VESPOLAR_CALC_TEST_MAIN(TestTextReadWrite)
#include "tst_textreadwrite.moc"
