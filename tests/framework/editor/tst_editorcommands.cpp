/*
 * Drives the editing commands of real editor windows through key presses, mouse clicks and direct
 * calls, then reads the result back from the document. init() starts the layer with separate
 * windows, and plainWindow() or richWindow() opens a window with known text. Positions are written
 * as "paragraph,index" strings, which keeps the data tables short and lets cursorText() be
 * compared with them directly. The main divide is between plain windows, where a style applies to
 * the whole text, and rich ones, where it applies to the selection or to the text typed next. Font
 * and colour dialogs are replaced by DialogAnswers, so they never block.
 */
#include "EditorTestLayer.h"

#include "framework/EditorDialogs.h"

#include <QFontDatabase>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

using namespace editorlayer;

namespace {

struct Position
{
    int paragraph = 0;
    int index = 0;
};

// The anchor and the cursor of the editor, as "p,i-p,i".
QString cursorText(const VesEditorEdit* editor)
{
    // The anchor comes first, so the direction of a selection shows: one made leftwards from 1,8
    // to 1,6 reads "1,8-1,6". A caret without a selection gives the same pair twice.
    const QTextCursor cursor = editor->textCursor();
    int anchorPara = 0, anchorIndex = 0, para = 0, index = 0;
    editor->paragraphIndexOf(cursor.anchor(), &anchorPara, &anchorIndex);
    editor->paragraphIndexOf(cursor.position(), &para, &index);
    return QStringLiteral("%1,%2-%3,%4").arg(anchorPara).arg(anchorIndex).arg(para).arg(index);
}

// The character format at a document position (of the character after it).
QTextCharFormat formatAt(const VesEditorEdit* editor, int position)
{
    QTextCursor cursor(editor->document());
    // QTextCursor::charFormat() describes the character before the cursor, hence the step of one:
    // position 0 puts the cursor at 1 and reads the first character. The position must therefore
    // be lower than the last valid cursor position.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Replaces the font and colour dialogs for its lifetime.
class DialogAnswers
{
public:
    // Each setter hands back the runner it replaces, which is kept for the destructor. The new
    // runners capture this, so they are valid only as long as the object lives.
    DialogAnswers()
    {
        m_font = EditorDialogs::setFontRunner([this](const QFont& initial, QWidget*, bool* accepted) {
            ++fontDialogs;
            fontShownWith = initial;
            *accepted = fontAnswer.has_value();
            // Without an answer the initial font goes back with accepted set to false, so the
            // caller has to look at the flag and not at the font.
            return fontAnswer.value_or(initial);
        });
        // The colour runner has no accepted flag; an invalid colour is what stands for Cancel.
        m_color = EditorDialogs::setColorRunner([this](const QColor& initial, QWidget*) {
            ++colorDialogs;
            colorShownWith = initial;
            return colorAnswer;
        });
    }
    // Puts the earlier runners back, so that no later dialog calls into a destroyed object.
    ~DialogAnswers()
    {
        EditorDialogs::setFontRunner(std::move(m_font));
        EditorDialogs::setColorRunner(std::move(m_color));
    }
    // A copy would restore the runners a second time, and the installed lambdas would still point
    // at the first object.
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    std::optional<QFont> fontAnswer;  // none: the font dialog is cancelled
    QColor colorAnswer;               // invalid: the colour dialog is cancelled
    int fontDialogs = 0;
    int colorDialogs = 0;
    // The values the dialogs were opened with, by which a test checks that they start from the
    // window's current font or colour.
    QFont fontShownWith;
    QColor colorShownWith;

private:
    EditorDialogs::FontRunner m_font;    // restored on destruction
    EditorDialogs::ColorRunner m_color;  // restored on destruction
};

} // namespace

// The editing commands of the editor text window: cursor keys, auto indent,
// bracket matching, block indent, styles and Repair.
class TestEditorCommands : public QObject
{
    Q_OBJECT

private:
    VesEditorTextWindow* plainWindow(const QString& text)
    {
        VesEditorTextWindow* window = newWindow();
        // setPlainText() also empties the undo history, so the first undo in a test takes back the
        // command and not the text put in here.
        window->editor->setPlainText(text);
        return window;
    }

    // createRichTextWindow() is not asked for a result; the window is fetched as the last one in
    // the window manager's list, so nothing else may open a window in between.
    VesEditorTextWindow* richWindow(const QString& html)
    {
        app()->createRichTextWindow();
        VesEditorTextWindow* window = newestWindow();
        window->editor->setHtml(html);
        return window;
    }

private slots:
    // Runs before each data row as well, so the rows do not share a window.
    void init() { start(false); }
    void cleanup() { tearDown(); }

    void cursorKeys_data()
    {
        // The rows start in "delta epsilon", 13 characters long, with the second word at index 6.
        // Index 8 is thus inside a word, and line start, word start and line end give different
        // results.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("expected");
        const int ctrl = Qt::ControlModifier;
        const int alt = Qt::AltModifier;
        const int meta = Qt::MetaModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << "1,8" << "1,0-1,0";
        QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << ctrl << "1,8" << "1,13-1,13";
        // Ctrl with Up or Down goes to the start or end of the whole text, not one paragraph on.
        // The 2,8 in the next row is the end of "zeta eta", and only by chance the index the
        // cursor came from.
        QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << ctrl << "1,8" << "0,0-0,0";
        QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << ctrl << "1,8" << "2,8-2,8";
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << alt << "1,8" << "1,6-1,6";
        QTest::newRow("Alt+Right") << int(Qt::Key_Right) << alt << "1,2" << "1,6-1,6";
        QTest::newRow("Meta+Left") << int(Qt::Key_Left) << meta << "1,8" << "1,6-1,6";
        // With both modifiers held the result is the line start 1,0; the word start would be 1,6.
        QTest::newRow("Ctrl wins over Alt") << int(Qt::Key_Left) << (ctrl | alt) << "1,8" << "1,0-1,0";
        // Shift keeps the anchor at 1,8 and moves only the cursor, so the pair now differs.
        QTest::newRow("Shift+Ctrl+Down") << int(Qt::Key_Down) << (ctrl | shift) << "1,8" << "1,8-2,8";
        QTest::newRow("Shift+Alt+Left") << int(Qt::Key_Left) << (alt | shift) << "1,8" << "1,8-1,6";
        QTest::newRow("Left") << int(Qt::Key_Left) << 0 << "1,8" << "1,7-1,7";
        QTest::newRow("Shift+Left") << int(Qt::Key_Left) << shift << "1,8" << "1,8-1,7";
        QTest::newRow("Up") << int(Qt::Key_Up) << 0 << "1,8" << "0,8-0,8";
    }

    void cursorKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, start);
        QFETCH(QString, expected);
        VesEditorTextWindow* window = plainWindow(QStringLiteral("alpha beta gamma\ndelta epsilon\nzeta eta"));
        window->show();
        const QStringList at = start.split(QLatin1Char(','));
        window->editor->setCursorPosition(at.at(0).toInt(), at.at(1).toInt());
        // The key goes to the editor widget, as a typed key would, so the window's own key
        // handling is part of the test.
        QTest::keyClick(window->editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(cursorText(window->editor), expected);
    }

    void altUpAndDownTurnPages()
    {
        QStringList lines;
        // Two hundred lines are far more than a window 300 pixels high can show, so one page
        // cannot reach the end.
        for (int i = 0; i < 200; ++i)
            lines.append(QStringLiteral("line %1").arg(i));
        VesEditorTextWindow* window = plainWindow(lines.join(QLatin1Char('\n')));
        window->resize(400, 300);
        window->show();
        // The length of a page depends on the real size of the viewport, which is settled only
        // once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::keyClick(window->editor, Qt::Key_Down, Qt::AltModifier);
        int paragraph = 0;
        window->editor->getCursorPosition(&paragraph, nullptr);
        // The exact number of lines in a page depends on the font and the platform, so the test
        // asks only for more than a step or two.
        QVERIFY2(paragraph > 3, qPrintable(QString::number(paragraph)));
        // One page up from one page down is back at the first paragraph, and Shift turns the way
        // there into a selection.
        QTest::keyClick(window->editor, Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
        QVERIFY(window->editor->textCursor().hasSelection());
        window->editor->getCursorPosition(&paragraph, nullptr);
        QCOMPARE(paragraph, 0);
    }

    void returnWithAutoIndent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selection");  // "p,i" or "p,i-p,i"
        QTest::addColumn<bool>("autoIndent");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("cursor");
        // The new line gets a copy of the leading blanks: one tab and two spaces, so the cursor
        // lands at index 3.
        QTest::newRow("end of indented line") << "\t  abc" << "0,6" << true << "\t  abc\n\t  " << "1,3";
        // Pressed within the indentation, Return acts as if at its end: the upper line keeps all
        // three blanks, and the lower one gets the same three before "abc".
        QTest::newRow("inside the indentation") << "\t  abc" << "0,1" << true << "\t  \n\t  abc" << "1,3";
        QTest::newRow("middle of the text") << "  abc" << "0,3" << true << "  a\n  bc" << "1,2";
        QTest::newRow("empty line") << "" << "0,0" << true << "\n" << "1,0";
        QTest::newRow("blanks only, end") << "  \t" << "0,3" << true << "  \t\n  \t" << "1,3";
        // On a line of blanks alone the whole line is the indentation, so the start and the end of
        // it give the same result.
        QTest::newRow("blanks only, start") << "  \t" << "0,0" << true << "  \t\n  \t" << "1,3";
        // A selection is simply replaced by the line break: "abc" goes, the two blanks before it
        // stay, and the new line starts at 0 without indentation.
        QTest::newRow("selection") << "  abc" << "0,2-0,5" << true << "  \n" << "1,0";
        QTest::newRow("auto indent off") << "  abc" << "0,5" << false << "  abc\n" << "1,0";
    }

    void returnWithAutoIndent()
    {
        QFETCH(QString, text);
        QFETCH(QString, selection);
        QFETCH(bool, autoIndent);
        QFETCH(QString, result);
        QFETCH(QString, cursor);
        VesEditorTextWindow* window = plainWindow(text);
        window->autoIndent = autoIndent;
        // Without a dash the split gives a single part, so first() and last() are the same
        // position and the selection is empty.
        const QStringList ends = selection.split(QLatin1Char('-'));
        const QStringList from = ends.first().split(QLatin1Char(','));
        const QStringList to = ends.last().split(QLatin1Char(','));
        window->editor->setSelection(from.at(0).toInt(), from.at(1).toInt(), to.at(0).toInt(), to.at(1).toInt());

        QTest::keyClick(window->editor, Qt::Key_Return);
        QCOMPARE(window->editor->toPlainText(), result);
        QCOMPARE(cursorText(window->editor), cursor + QLatin1Char('-') + cursor);
        // Line break and copied indentation have to form one undo step, as a single undo must
        // bring the text back.
        window->editor->undo();
        QCOMPARE(window->editor->toPlainText(), text);
    }

    void keypadEnterPassesThrough()
    {
        VesEditorTextWindow* window = plainWindow(QStringLiteral("  abc"));
        window->editor->setCursorPosition(0, 5);
        // The keypad sends Key_Enter and not Key_Return. It breaks the line without indenting,
        // although auto indent is on by default.
        QTest::keyClick(window->editor, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("  abc\n"));
    }

    void doubleClickOnABracketSelectsItsSpan_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("rightHalf");
        QTest::newRow("braces") << "{ a { b } c } d" << 0 << "{ a { b } c }" << true;
        // A click on the left half of a character is nearest to the cursor position before it, one
        // on the right half to the position after it. Both have to find the same bracket.
        QTest::newRow("braces, left half") << "{ a { b } c } d" << 0 << "{ a { b } c }" << false;
        QTest::newRow("inner brace") << "{ a { b } c } d" << 4 << "{ b }" << true;
        QTest::newRow("parentheses") << "(x (y) z) w" << 0 << "(x (y) z)" << true;
        QTest::newRow("parentheses, left half") << "(x (y) z) w" << 0 << "(x (y) z)" << false;
        // selectedText() gives paragraph breaks as U+2029, so the expected text has that in place
        // of the newlines.
        QTest::newRow("over lines") << "f {\n  g;\n}" << 2 << "{\u2029  g;\u2029}" << true;
        QTest::newRow("unmatched brace") << "{ a" << 0 << "{" << true;
        // The inner parenthesis at 4 takes the only closing one, so the clicked one at 2 has no
        // partner and is selected alone.
        QTest::newRow("unmatched parenthesis") << "x ( ( y )" << 2 << "(" << true;
        // Square brackets are not matched: only the clicked character is selected, though a
        // closing one follows.
        QTest::newRow("square bracket") << "[ a ]" << 0 << "[" << true;
    }

    void doubleClickOnABracketSelectsItsSpan()
    {
        QFETCH(QString, text);
        QFETCH(int, clicked);
        QFETCH(QString, selected);
        QFETCH(bool, rightHalf);
        VesEditorTextWindow* window = plainWindow(text);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTextCursor at(window->editor->document());
        at.setPosition(clicked);
        // The cursor rectangles before and after the character give its left and right edges. A
        // quarter of the width in from an edge is well inside that half: with edges at 10 and 18
        // the points are 12 and 16.
        const QRect left = window->editor->cursorRect(at);
        at.setPosition(clicked + 1);
        const QRect right = window->editor->cursorRect(at);
        const int quarter = (right.x() - left.x()) / 4;
        const QPoint point(rightHalf ? right.x() - quarter : left.x() + quarter, left.center().y());

        // Mouse events belong to the viewport, and cursorRect() gives viewport coordinates, so the
        // point needs no conversion.
        QTest::mouseDClick(window->editor->viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(window->editor->textCursor().selectedText(), selected);
        QCOMPARE(window->editor->textCursor().selectionStart(), clicked);
    }

    void blockIndentRightIndentsWholeParagraphs()
    {
        VesEditorTextWindow* window = plainWindow(QStringLiteral("line0\nline1\nline2\nline3\nline4\nline5"));
        // The selection ends at index 0 of paragraph 5 and so holds none of its text: paragraphs 2
        // to 4 are indented and "line5" is not. Afterwards the selection is widened to start at
        // 2,0.
        window->editor->setSelection(2, 3, 5, 0);
        window->blockIndentRight();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("line0\nline1\n\tline2\n\tline3\n\tline4\nline5"));
        QCOMPARE(cursorText(window->editor), QStringLiteral("2,0-5,0"));
        window->editor->undo();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("line0\nline1\nline2\nline3\nline4\nline5"));

        // The last paragraph: the selection runs to the end of the text.
        window->editor->setSelection(5, 1, 5, 3);
        window->blockIndentRight();
        QCOMPARE(window->editor->text(5), QStringLiteral("\tline5"));
        // No paragraph follows that the selection could end in front of, so it ends after the
        // sixth character of the tab plus "line5".
        QCOMPARE(cursorText(window->editor), QStringLiteral("5,0-5,6"));

        // Nothing selected: nothing happens.
        window->editor->setCursorPosition(1, 1);
        window->blockIndentRight();
        window->blockIndentLeft();
        QCOMPARE(window->editor->text(1), QStringLiteral("line1"));
    }

    void blockIndentLeftRemovesOneTabOnly()
    {
        VesEditorTextWindow* window = plainWindow(QStringLiteral("\tab\n  cd\n\t\tef\ngh"));
        // Paragraph 3 is again only touched at its start and stays out. Of the rest, "ab" and "ef"
        // lose one tab each, so "ef" keeps its second, and the two spaces before "cd" are not
        // taken for a tab.
        window->editor->setSelection(0, 1, 3, 0);
        window->blockIndentLeft();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("ab\n  cd\n\tef\ngh"));
        QCOMPARE(cursorText(window->editor), QStringLiteral("0,0-3,0"));
    }

    void boldFollowsTheWeight_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("bold");
        // The command looks at whether the weight is above normal: light text turns bold, just as
        // normal text does, and only bold text is turned back.
        QTest::newRow("light") << int(QFont::Light) << true;
        QTest::newRow("normal") << int(QFont::Normal) << true;
        QTest::newRow("bold") << int(QFont::Bold) << false;
    }

    void boldFollowsTheWeight()
    {
        QFETCH(int, weight);
        QFETCH(bool, bold);
        VesEditorTextWindow* window = plainWindow(QStringLiteral("abc\ndef"));
        QTextCharFormat start;
        start.setFontWeight(weight);
        // A cursor of its own formats the document, so the editor's own cursor and selection are
        // left alone.
        QTextCursor all(window->editor->document());
        all.select(QTextCursor::Document);
        all.mergeCharFormat(start);
        window->editor->setSelection(0, 1, 0, 2);

        // Only the "b" is selected. The positions checked next are those of a, c, d and f, all
        // outside the selection, so they show that the whole text was changed.
        window->textBold();
        // A plain window: the whole text, the selection kept, the window's font updated.
        for (int position : {0, 2, 4, 6})
            QCOMPARE(formatAt(window->editor, position).fontWeight() > QFont::Normal, bold);
        QCOMPARE(cursorText(window->editor), QStringLiteral("0,1-0,2"));
        QCOMPARE(window->textFont.bold(), bold);
    }

    void italicAndUnderlineToggle()
    {
        VesEditorTextWindow* window = plainWindow(QStringLiteral("abc"));
        // Nothing is selected here; in a plain window the command still reaches the whole text.
        window->textItalic();
        QVERIFY(formatAt(window->editor, 1).fontItalic());
        QVERIFY(window->textFont.italic());
        window->textUnderline();
        QVERIFY(formatAt(window->editor, 1).fontUnderline());
        window->textItalic();
        window->textUnderline();
        QVERIFY(!formatAt(window->editor, 1).fontItalic());
        QVERIFY(!formatAt(window->editor, 1).fontUnderline());
        // One Undo takes back one whole-text change.
        window->editor->undo();
        // The last change was switching the underline off, so one undo brings the underline back
        // and leaves the italics off.
        QVERIFY(formatAt(window->editor, 1).fontUnderline());
        QVERIFY(!formatAt(window->editor, 1).fontItalic());
    }

    void emptyPlainWindowTypesInTheNewStyle()
    {
        VesEditorTextWindow* window = plainWindow(QString());
        window->textBold();
        QVERIFY(window->textFont.bold());
        // An empty text has no character that could carry the style, so it has to be kept for
        // typing. The first typed character shows whether it was.
        QTest::keyClicks(window->editor, QStringLiteral("xy"));
        QVERIFY(formatAt(window->editor, 0).fontWeight() > QFont::Normal);
    }

    void richWindowChangesOnlyTheSelection()
    {
        VesEditorTextWindow* window = richWindow(QStringLiteral("<p>abc def</p>"));
        // In a rich window bold belongs to the selected text, so the window's own font must come
        // out unchanged.
        const QFont fontBefore = window->textFont;
        window->editor->setSelection(0, 0, 0, 3);
        window->textBold();
        QVERIFY(formatAt(window->editor, 1).fontWeight() > QFont::Normal);
        QVERIFY(formatAt(window->editor, 5).fontWeight() <= QFont::Normal);
        QCOMPARE(window->textFont, fontBefore);

        // Without a selection: the text typed next.
        window->editor->setCursorPosition(0, 7);
        window->textItalic();
        QTest::keyClicks(window->editor, QStringLiteral("Z"));
        QVERIFY(formatAt(window->editor, 7).fontItalic());
        QVERIFY(!formatAt(window->editor, 5).fontItalic());
    }

    void sizeSteps_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bigger");
        QTest::addColumn<int>("expected");
        // The standard sizes come from Qt, so the neighbours of 14 are looked up and not written
        // down. This relies on 14 being in the list with a size on either side.
        const QList<int> sizes = QFontDatabase::standardSizes();
        const int i14 = int(sizes.indexOf(14));
        QTest::newRow("bigger") << 14 << true << sizes.at(i14 + 1);
        QTest::newRow("smaller") << 14 << false << sizes.at(i14 - 1);
        // At either end of the list the size stays as it is; there is no wrapping round.
        QTest::newRow("bigger at the largest") << sizes.last() << true << sizes.last();
        QTest::newRow("smaller at the smallest") << sizes.first() << false << sizes.first();
        // A size not in the list goes to the next listed one, so 13 steps up to 14.
        QTest::newRow("between sizes") << 13 << true << 14;
    }

    void sizeSteps()
    {
        QFETCH(int, size);
        QFETCH(bool, bigger);
        QFETCH(int, expected);
        for (bool rich : {false, true}) {
            VesEditorTextWindow* window = rich ? richWindow(QStringLiteral("<p>abc</p>")) : plainWindow("abc");
            window->editor->selectAll();
            // Selecting everything first gives both kinds of window the same start, as a rich
            // window changes only what is selected.
            window->textSize(size);
            QCOMPARE(window->textFont.pointSize(), size);
            // Leaves the "c" at position 2 outside, the character by which the two kinds of window
            // differ after the step.
            window->editor->setSelection(0, 0, 0, 2);
            if (bigger)
                window->textSizeIncrement();
            else
                window->textSizeDecrement();
            QCOMPARE(formatAt(window->editor, 0).fontPointSize(), qreal(expected));
            // Plain: the whole text; rich: the selection.
            QCOMPARE(formatAt(window->editor, 2).fontPointSize(), qreal(rich ? size : expected));
            // The window's font follows the new size in both kinds of window, also where only two
            // characters of a rich text were changed.
            QCOMPARE(window->textFont.pointSize(), expected);
        }
    }

    void fontAndColourDialogs()
    {
        VesEditorTextWindow* window = plainWindow(QStringLiteral("abc"));
        // The flag is cleared so that a change seen after the cancelled dialogs can only come from
        // them.
        window->editor->document()->setModified(false);
        DialogAnswers answers;

        // Cancelled: nothing changes.
        const QFont fontBefore = window->textFont;
        // No answers are set yet, so all three dialogs report Cancel; the two colour commands
        // share one counter.
        window->textFamily();
        window->setTextColor();
        window->setPaperColor();
        QCOMPARE(answers.fontDialogs, 1);
        QCOMPARE(answers.colorDialogs, 2);
        QCOMPARE(window->textFont, fontBefore);
        QCOMPARE(window->fontColor, QColor(Qt::black));
        QCOMPARE(window->paperColor, QColor(Qt::white));
        // A cancelled colour must not even write the old colour into the text, hence the check for
        // the property itself, and for an undo step further down.
        QVERIFY(!formatAt(window->editor, 1).hasProperty(QTextFormat::ForegroundBrush));
        QVERIFY(!window->editor->document()->isModified());
        QVERIFY(!window->editor->document()->isUndoAvailable());

        answers.fontAnswer = QFont(QStringLiteral("Courier"), 17);
        window->textFamily();
        // The dialog has to open with the font in use before the change, still Arial and not yet
        // the answer.
        QCOMPARE(answers.fontShownWith.family(), QStringLiteral("Arial"));
        QCOMPARE(window->textFont.family(), QStringLiteral("Courier"));
        QCOMPARE(formatAt(window->editor, 2).fontPointSize(), 17.0);

        answers.colorAnswer = QColor(Qt::red);
        window->setTextColor();
        QCOMPARE(answers.colorShownWith, QColor(Qt::black));
        QCOMPARE(window->fontColor, QColor(Qt::red));
        QCOMPARE(formatAt(window->editor, 2).foreground().color(), QColor(Qt::red));

        // The spy is made only now, so the count at the end covers the paper colour alone and not
        // the font and text colour changes.
        QSignalSpy changed(window, &TextWindow::fileMenuChanged);
        window->editor->document()->setModified(false);
        answers.colorAnswer = QColor(Qt::yellow);
        window->setPaperColor();
        QCOMPARE(answers.colorShownWith, QColor(Qt::white));
        QCOMPARE(window->paperColor, QColor(Qt::yellow));
        QCOMPARE(window->editor->palette().brush(QPalette::Base).color(), QColor(Qt::yellow));
        QCOMPARE(window->editor->palette().brush(QPalette::Base).style(), Qt::SolidPattern);
        // The paper is set in the editor's palette and not in the text, yet the document has to
        // count as modified and the file menu be told once.
        QVERIFY(window->editor->document()->isModified());
        QCOMPARE(changed.count(), 1);
    }

    void repairPlainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("repaired");
        // Each removed character leaves one blank. The comma's blank joins the space that was
        // already there, so two stand before the "c".
        QTest::newRow("punctuation") << "a.b, c!" << "a b  c ";
        // The tab is kept, though it is a control character like U+0001, which becomes a blank.
        QTest::newRow("control characters") << QStringLiteral("a\u0001b\tc") << "a b\tc";
        // Characters beyond the BMP take two UTF-16 units but count as one: the emoji leaves a
        // single blank. The mathematical x is a letter and stays whole, while the plus sign goes.
        QTest::newRow("non-BMP") << QStringLiteral("x\U0001F600y \U0001D465+1") << QStringLiteral("x y \U0001D465 1");
        // The fraction stays because it counts as a number in Unicode, even though it is not a
        // decimal digit.
        QTest::newRow("letters and digits of any script") << QStringLiteral("Grüße 42 ½") << QStringLiteral("Grüße 42 ½");
        QTest::newRow("nothing to repair") << "abc def\n123" << "abc def\n123";
    }

    void repairPlainText()
    {
        QFETCH(QString, text);
        QFETCH(QString, repaired);
        VesEditorTextWindow* window = plainWindow(text);
        window->editor->setCursorPosition(0, 2);
        QSignalSpy changed(window, &TextWindow::fileMenuChanged);
        window->repairText();
        QCOMPARE(window->editor->toPlainText(), repaired);
        // Text that needs no repair must be left untouched: no modified flag, no undo step, no
        // signal, and the cursor still at 0,2.
        const bool replaced = text != repaired;
        QCOMPARE(window->editor->document()->isModified(), replaced);
        QCOMPARE(window->editor->document()->isUndoAvailable(), replaced);
        QCOMPARE(changed.count(), replaced ? 1 : 0);
        if (!replaced)
            QCOMPARE(cursorText(window->editor), QStringLiteral("0,2-0,2"));
    }

    void repairRichTextKeepsItsFormat()
    {
        VesEditorTextWindow* window = richWindow(QStringLiteral("<p><b>Hi</b>, there!</p>"));
        // The comma and the exclamation mark are replaced one for one, so the other characters
        // keep their positions: "H" at 0 is still bold and "t" at 4 is not.
        window->repairText();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("Hi  there "));
        QVERIFY(formatAt(window->editor, 0).fontWeight() > QFont::Normal);
        QVERIFY(formatAt(window->editor, 4).fontWeight() <= QFont::Normal);
        QVERIFY(window->editor->document()->isModified());
        // One undo has to bring back both characters, so the replacements form a single step, and
        // the bold text must survive it.
        window->editor->undo();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("Hi, there!"));
        QVERIFY(formatAt(window->editor, 1).fontWeight() > QFont::Normal);
    }
};

// The application and its find engine are made once for the whole run; init() makes only the
// window manager and the main window anew.
VESPOLAR_EDITOR_TEST_MAIN(TestEditorCommands)
#include "tst_editorcommands.moc"
