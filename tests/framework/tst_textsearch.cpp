/*
 * Runs the find and replace engine on a live text window and compares the selection, the text and
 * the number of beeps with worked-out positions. A test binds a new window to the shared
 * gTextSearch, fills in the engine's public fields directly, then triggers a SearchMenu item or
 * calls findText. The engine is global, so its state would carry over from one test to the next:
 * init installs a counting beep hook, and cleanup restores the old hook and resets the engine
 * before the windows are torn down.
 */
#include "editor/EditorTestLayer.h"

#include "framework/SearchMenu.h"

#include <QScrollBar>
#include <QTextCursor>

using namespace editorlayer;

namespace {

// Document positions, with the end just past the last selected character: "one" at the start of a
// text is 0 to 3. Equal ends mean a caret with nothing selected.
struct Span
{
    int start = 0;
    int end = 0;
    bool operator==(const Span& other) const { return start == other.start && end == other.end; }
};

// The result has start <= end whichever way the selection was drawn, so it can't tell a forward
// selection from a backward one.
Span selectionOf(const QTextEdit* editor)
{
    const QTextCursor cursor = editor->textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd()};
}

// Makes start the anchor and end the caret, so start may be the larger of the two. textCursor()
// returns a copy; without setTextCursor the editor would not change.
void select(QTextEdit* editor, int start, int end)
{
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

// The engine back to its state at start-up.
void resetEngine()
{
    TextSearch* search = gTextSearch;
    // Lets go of the window while it still exists; cleanup calls this before tearDown.
    search->setTextEditor(nullptr);
    search->optionsShown = false;
    search->findString.clear();
    search->replaceString.clear();
    search->startAtBeginning = search->replacePending = false;
    search->startOfLine = search->endOfLine = search->startOfWord = search->endOfWord = false;
    search->forward = true;
    search->caseSensitive = search->wholeWords = false;
}

// One bit each, so a single int column can carry a combination, such as StartOfLine | EndOfLine =
// 12, which options() takes apart again.
enum Option { CaseSensitive = 1, WholeWords = 2, StartOfLine = 4, EndOfLine = 8, StartOfWord = 16, EndOfWord = 32 };

} // namespace

QT_BEGIN_NAMESPACE
namespace QTest {
// Lets a failed QCOMPARE print spans, such as 8..11. QTest frees the result with delete[], hence
// qstrdup. The specialization has to stand before the first comparison of two spans.
template <>
inline char* toString(const Span& span)
{
    return qstrdup(QByteArray::number(span.start) + ".." + QByteArray::number(span.end));
}
} // namespace QTest
QT_END_NAMESPACE

// The find-and-replace engine on a real text window: where searches start
// and continue, the "Only match at" options, replacing, and scrolling.
class TestTextSearch : public QObject
{
    Q_OBJECT

    int beeps = 0;
    TextSearch::BeepHook previousBeep;
    VesEditorTextWindow* window = nullptr;
    VesEditorEdit* editor = nullptr;

    SearchMenu* menu() const { return gTextSearch->searchMenu; }

    // setPlainText leaves the caret at position 0, so a forward search starts at the first
    // character unless the test moves the caret.
    void bindWindowWith(const QString& text)
    {
        start(false);
        window = newWindow();
        editor = window->editor;
        editor->setPlainText(text);
        gTextSearch->setTextEditor(window);
    }

private slots:
    void init()
    {
        beeps = 0;
        previousBeep = TextSearch::setBeepHook([this] { ++beeps; });
    }

    // The hook captures this test object and counts into it, so the previous one goes back first.
    // The engine is reset before tearDown, while the window it is bound to is still there.
    void cleanup()
    {
        TextSearch::setBeepHook(previousBeep);
        resetEngine();
        window = nullptr;
        editor = nullptr;
        tearDown();
    }

    // Matches lie at 0 and 8. The second search continues from the end of the first match, and the
    // third has nothing left after 11.
    void findNextStopsAtTheLastMatch()
    {
        bindWindowWith(QStringLiteral("one two one"));
        gTextSearch->findString = QStringLiteral("one");
        menu()->findNextItem->trigger();
        QCOMPARE(selectionOf(editor), Span({0, 3}));
        menu()->findNextItem->trigger();
        QCOMPARE(selectionOf(editor), Span({8, 11}));
        QCOMPARE(beeps, 0);

        // No wrap: a beep, the selection stays, and again.
        menu()->findNextItem->trigger();
        QCOMPARE(beeps, 1);
        QCOMPARE(selectionOf(editor), Span({8, 11}));
        menu()->findNextItem->trigger();
        QCOMPARE(beeps, 2);
        QCOMPARE(selectionOf(editor), Span({8, 11}));
    }

    void findPreviousGoesBackAndLeavesTheDirectionForward()
    {
        bindWindowWith(QStringLiteral("one two one"));
        gTextSearch->findString = QStringLiteral("one");
        gTextSearch->forward = false;  // as the dialog's "Backward" leaves it
        // The caret goes to 11, right behind the last match, which still counts as lying before
        // it. The following search goes on from 8 and finds 0 to 3.
        editor->moveCursor(QTextCursor::End);
        menu()->findPreviousItem->trigger();
        QCOMPARE(selectionOf(editor), Span({8, 11}));
        QVERIFY(gTextSearch->forward);
        menu()->findPreviousItem->trigger();
        QCOMPARE(selectionOf(editor), Span({0, 3}));
        menu()->findPreviousItem->trigger();
        QCOMPARE(beeps, 1);
        QCOMPARE(selectionOf(editor), Span({0, 3}));
        QVERIFY(gTextSearch->forward);
    }

    void replaceNext_data()
    {
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::addColumn<QString>("expected");
        // "dog" is as long as "cat", so the second match stays at 12 after the first is replaced.
        QTest::addColumn<Span>("selectedAfter");
        // "a cat and a cat": the matches are at 2 and 12.
        QTest::newRow("selected match is replaced, the next selected")
            << 2 << 5 << "a dog and a cat" << Span({12, 15});
        // The selected text is no match and is left alone. The match at 12 is replaced, and as
        // none follows, the caret ends behind the new word at 15, without a beep.
        QTest::newRow("unrelated selection: the first match after it")
            << 6 << 9 << "a cat and a dog" << Span({15, 15});
        // Position 3 lies within the match at 2 to 5, so the search from there reaches 12.
        QTest::newRow("cursor inside a match: the next one")
            << 3 << 3 << "a cat and a dog" << Span({15, 15});
    }

    void replaceNext()
    {
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        QFETCH(QString, expected);
        QFETCH(Span, selectedAfter);
        bindWindowWith(QStringLiteral("a cat and a cat"));
        gTextSearch->findString = QStringLiteral("cat");
        gTextSearch->replaceString = QStringLiteral("dog");
        select(editor, selectionStart, selectionEnd);
        menu()->replaceNextItem->trigger();
        QCOMPARE(editor->toPlainText(), expected);
        QCOMPARE(selectionOf(editor), selectedAfter);
        QCOMPARE(beeps, 0);
    }

    // Mirrors Replace Next, and never finds the text again inside the
    // replacement it has just made.
    void replacePreviousWorksBackToTheStart()
    {
        // The letter sits at 1, 3 and 5. With nothing selected, the first call looks back from the
        // end, replaces the one at 5 and selects the next one to the left, at 3.
        bindWindowWith(QStringLiteral("banana"));
        gTextSearch->findString = QStringLiteral("a");
        gTextSearch->replaceString = QStringLiteral("aa");
        editor->moveCursor(QTextCursor::End);

        menu()->replacePreviousItem->trigger();
        QCOMPARE(editor->toPlainText(), QStringLiteral("bananaa"));
        QCOMPARE(selectionOf(editor), Span({3, 4}));
        menu()->replacePreviousItem->trigger();
        QCOMPARE(editor->toPlainText(), QStringLiteral("banaanaa"));
        QCOMPARE(selectionOf(editor), Span({1, 2}));
        // No match is left before 1, so the caret stops in front of the replacement. Behind it,
        // the next call would find the letters just inserted.
        menu()->replacePreviousItem->trigger();
        QCOMPARE(editor->toPlainText(), QStringLiteral("baanaanaa"));
        QCOMPARE(selectionOf(editor), Span({1, 1}));
        QCOMPARE(beeps, 0);

        menu()->replacePreviousItem->trigger();
        QCOMPARE(beeps, 1);
        QCOMPARE(editor->toPlainText(), QStringLiteral("baanaanaa"));
        QVERIFY(gTextSearch->forward);
    }

    void replacePreviousTakesTheSelectedMatchFirst()
    {
        // The selected "aa" ends the text's first three letters; an
        // overlapping one starts inside it.
        bindWindowWith(QStringLiteral("aaa"));
        gTextSearch->findString = QStringLiteral("aa");
        gTextSearch->replaceString = QStringLiteral("b");
        select(editor, 0, 2);
        menu()->replacePreviousItem->trigger();
        // Replacing the overlapping match at 1 to 3 would give "ab" instead.
        QCOMPARE(editor->toPlainText(), QStringLiteral("ba"));
    }

    // Every match from the start of the text forward, then from its end
    // backward (the same, reversed), each search continuing from the last.
    void options_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("options");
        // Listed in text order; options() reverses the list for the backward pass.
        QTest::addColumn<QList<int>>("starts");

        QTest::newRow("case ignored") << "Cat cat CAT" << "cat" << 0 << QList<int>{0, 4, 8};
        QTest::newRow("case sensitive") << "Cat cat CAT" << "cat" << int(CaseSensitive) << QList<int>{4};
        QTest::newRow("whole words") << "cat concat cats cat" << "cat" << int(WholeWords) << QList<int>{0, 16};
        QTest::newRow("start of word") << "concat cat" << "cat" << int(StartOfWord) << QList<int>{7};
        QTest::newRow("end of word") << "cats cat" << "cat" << int(EndOfWord) << QList<int>{5};
        QTest::newRow("underscore is a word character") << "_cat cat" << "cat" << int(StartOfWord) << QList<int>{5};
        QTest::newRow("accented letter is a word character") << "écat cat" << "cat" << int(StartOfWord)
                                                             << QList<int>{5};
        QTest::newRow("start of line") << "cat x\nx cat\ncat cat" << "cat" << int(StartOfLine) << QList<int>{0, 12};
        QTest::newRow("end of line") << "cat x\nx cat\ncat cat" << "cat" << int(EndOfLine) << QList<int>{8, 16};
        // In the middle line the match at 4 only starts the line and the one at 8 only ends it.
        // Both conditions must hold for the same match, which leaves 0 and 12.
        QTest::newRow("whole line") << "cat\ncat cat\ncat" << "cat" << int(StartOfLine | EndOfLine)
                                    << QList<int>{0, 12};
        QTest::newRow("start and end of word") << "cats scat cat" << "cat" << int(StartOfWord | EndOfWord)
                                               << QList<int>{10};
        QTest::newRow("start of word, case sensitive") << "Cat concat cat" << "cat"
                                                       << int(StartOfWord | CaseSensitive) << QList<int>{11};
        QTest::newRow("whole words at end of line") << "cat cat\ncat" << "cat" << int(WholeWords | EndOfLine)
                                                    << QList<int>{4, 8};
        QTest::newRow("nothing allowed") << "concat\nconcat" << "cat" << int(StartOfWord) << QList<int>{};
        QTest::newRow("regular-expression characters are literal") << "a.b a*b (x) \\d" << "(x)" << 0
                                                                    << QList<int>{8};
        QTest::newRow("backslash") << "a.b a*b (x) \\d" << "\\d" << 0 << QList<int>{12};
        QTest::newRow("empty find text") << "abc" << "" << 0 << QList<int>{};
        // U+2029 is what QTextCursor puts between paragraphs in selected text. A find text that
        // contains it matches nothing, even though "b" and "c" do meet at a paragraph break here.
        QTest::newRow("text across paragraphs") << "ab\ncd" << QString("b") + QChar(0x2029) + "c" << 0
                                                << QList<int>{};
    }

    void options()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(int, options);
        QFETCH(QList<int>, starts);
        bindWindowWith(text);
        TextSearch* search = gTextSearch;
        search->findString = find;
        search->caseSensitive = options & CaseSensitive;
        search->wholeWords = options & WholeWords;
        search->startOfLine = options & StartOfLine;
        search->endOfLine = options & EndOfLine;
        search->startOfWord = options & StartOfWord;
        search->endOfWord = options & EndOfWord;

        for (const bool forward : {true, false}) {
            search->forward = forward;
            // Makes the first search start at the edge of the text, the beginning or, going
            // backward, the end. It is cleared after the first match, or each search would start
            // there again.
            search->startAtBeginning = true;
            QList<int> found;
            // The limit of 20 ends the loop if a search keeps returning the same match, so the
            // comparison below fails instead of the test hanging.
            while (found.size() < 20 && search->findText()) {
                search->startAtBeginning = false;
                found.append(selectionOf(editor).start);
                QCOMPARE(selectionOf(editor).end - selectionOf(editor).start, int(find.size()));
            }
            QList<int> expected = starts;
            if (!forward)
                std::reverse(expected.begin(), expected.end());
            QCOMPARE(found, expected);
        }
    }

    void notFoundLeavesTheSelection()
    {
        bindWindowWith(QStringLiteral("one two"));
        // Drawn backward, with the anchor at 4 and the caret at 2. The two are compared one by one
        // below because selectionOf would give 2 to 4 for either direction.
        select(editor, 4, 2);
        gTextSearch->findString = QStringLiteral("three");
        gTextSearch->startOfWord = true;
        QVERIFY(!gTextSearch->findText());
        QCOMPARE(editor->textCursor().anchor(), 4);
        QCOMPARE(editor->textCursor().position(), 2);
    }

    void useSelectionForFind_data()
    {
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a word") << 4 << 7 << "two";
        QTest::newRow("nothing selected") << 3 << 3 << "";
        QTest::newRow("across paragraphs") << 4 << 9 << QString("two") + QChar(0x2029) + "o";
    }

    void useSelectionForFind()
    {
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        QFETCH(QString, expected);
        bindWindowWith(QStringLiteral("one two\none"));
        // Text left from before, so the row with nothing selected shows that an empty selection
        // clears it.
        gTextSearch->findString = QStringLiteral("before");
        select(editor, selectionStart, selectionEnd);
        menu()->useSelectionItem->trigger();
        QCOMPARE(gTextSearch->findString, expected);

        // An empty or multi-paragraph find text is never found.
        editor->moveCursor(QTextCursor::Start);
        menu()->findNextItem->trigger();
        QCOMPARE(beeps, expected == QStringLiteral("two") ? 0 : 1);
    }

    void findScrollsTheMatchIntoView()
    {
        QStringList lines;
        for (int line = 0; line < 400; ++line)
            lines.append(line == 200 ? QStringLiteral("the target line") : QStringLiteral("line %1").arg(line));
        bindWindowWith(lines.join(QLatin1Char('\n')));
        window->resize(500, 300);
        window->show();
        // Scroll positions and the caret's rectangle mean something only once the window is shown
        // and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        editor->moveCursor(QTextCursor::Start);
        QCOMPARE(editor->verticalScrollBar()->value(), 0);

        gTextSearch->findString = QStringLiteral("target");
        menu()->findNextItem->trigger();
        // Paragraph 200, counted from 0, behind the four characters of "the "; "target" is six
        // long.
        const int start = editor->positionOf(200, 4);
        QCOMPARE(selectionOf(editor), Span({start, start + 6}));
        QVERIFY(editor->viewport()->rect().contains(editor->cursorRect()));
        QVERIFY(editor->verticalScrollBar()->value() > 0);
    }
};

VESPOLAR_EDITOR_TEST_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
