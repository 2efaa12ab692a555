/*
 * Searches for literal text in the bound editor and replaces it, with settings and flags that all
 * commands share. A command goes through doFind() or doReplace() to findText(), which chooses a
 * start position from the flags and the selection, gets a candidate from searchFrom() and, if any
 * "only match at" option is set, filters it with matchAllowed(). The selection is the memory
 * between searches: the next one goes on from it. Between startReplaceAll() and finishReplaceAll()
 * a private cursor takes the place of the editor's.
 */
#include "framework/TextSearch.h"

#include "framework/FindReplaceDialog.h"
#include "framework/SearchMenu.h"
#include "framework/TextWindow.h"
#include "framework/VesEditorEdit.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

TextSearch* gTextSearch = nullptr;

namespace {

TextSearch::BeepHook& beepHook()
{
    // Made on first use, so a hook can be set before any engine exists.
    static TextSearch::BeepHook hook;
    return hook;
}

// A character that \w matches: letters, digits, marks and the underscore.
bool isWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'_';
}

// The character that ends just before index, a surrogate pair taken whole.
char32_t characterBefore(const QString& text, qsizetype index)
{
    // The caller makes sure that index is at least 1. A surrogate half without its partner is
    // returned as it is.
    const QChar low = text.at(index - 1);
    if (low.isLowSurrogate() && index >= 2 && text.at(index - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(index - 2), low);
    return low.unicode();
}

char32_t characterAt(const QString& text, qsizetype index)
{
    const QChar high = text.at(index);
    if (high.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(high, text.at(index + 1));
    return high.unicode();
}

} // namespace

TextSearch::BeepHook TextSearch::setBeepHook(BeepHook hook)
{
    BeepHook previous = std::move(beepHook());
    beepHook() = std::move(hook);
    return previous;
}

void TextSearch::beep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

TextSearch::TextSearch()
    : QObject(nullptr)
{
}

TextSearch::~TextSearch()
{
    // An open edit block and switched-off repainting must not outlast the engine.
    finishReplaceAll();
    // Nobody else holds the parentless dialog; it runs its closing steps
    // against this engine before the menu goes.
    delete dialog.data();
    delete searchMenu;
    searchMenu = nullptr;
    if (gTextSearch == this)
        gTextSearch = nullptr;
}

void TextSearch::createSearchMenu()
{
    if (!searchMenu)
        searchMenu = new SearchMenu(nullptr, QStringLiteral("searchMenu"));
}

void TextSearch::addSearchMenu(QWidget* window)
{
    if (searchMenu)
        searchMenu->addSearchMenu(window);
}

void TextSearch::updateSearchMenu()
{
    if (searchMenu)
        searchMenu->updateSearchMenu();
}

QTextEdit* TextSearch::textEditor() const
{
    return editor;
}

void TextSearch::setTextEditor(QWidget* window)
{
    // The running edit block belongs to the old editor and has to be closed there before the
    // binding changes.
    finishReplaceAll();
    editor = nullptr;
    if (auto* textWindow = qobject_cast<TextWindow*>(window))
        editor = textWindow->editor;
}

FindReplaceDialog* TextSearch::findDialog() const
{
    return dialog;
}

void TextSearch::findDialogClosing()
{
    // A closed dialog is deleted only later, and until then the guarded pointer would still find
    // it. Cleared now, it lets poseFindOrReplace() make a new one.
    dialog = nullptr;
}

void TextSearch::poseFindOrReplace(FindReplace kind)
{
    if (dialog) {
        if (dialog->isMinimized())
            dialog->showNormal();
        dialog->raise();
        dialog->activateWindow();
    } else {
        dialog = new FindReplaceDialog(nullptr, QStringLiteral("Find"), false,
                                       Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                           | Qt::WindowCloseButtonHint);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (kind == Replace)
        dialog->presentReplaceDialog();
    else
        dialog->presentFindDialog();
}

// During Replace All the private cursor answers, so the editor's own selection stays put until the
// end. With no editor the cursor is null.
QTextCursor TextSearch::currentCursor() const
{
    if (replaceAllEditor)
        return replaceAllCursor;
    return editor ? editor->textCursor() : QTextCursor();
}

void TextSearch::setCurrentCursor(const QTextCursor& cursor)
{
    if (replaceAllEditor)
        replaceAllCursor = cursor;
    else if (editor)
        editor->setTextCursor(cursor);
}

// A backward search only finds matches that end at or before the position,
// mirroring a forward one, which only finds matches that begin at or after it.
// So a search that continues from a match or an inserted replacement never
// finds it, or part of it, again.
QTextCursor TextSearch::searchFrom(int position) const
{
    if (!editor || findString.isEmpty())
        return QTextCursor();
    QTextDocument::FindFlags flags;
    if (caseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWords)
        flags |= QTextDocument::FindWholeWords;
    if (!forward) {
        flags |= QTextDocument::FindBackward;
        // With position 10 and a three-character text the search is given 8; a backward find looks
        // before that, so a match begins at 7 at the latest and ends by 10.
        position = std::max(0, position - int(findString.size()) + 1);
    }
    return editor->document()->find(findString, position, flags);
}

// Works with offsets inside the match's paragraph, whose text has no separator at its end, so an
// end equal to text.size() is the end of the line. In "concat" the match "cat" runs from 3 to 6:
// startOfWord refuses it because of the "n" before it, while endOfWord accepts it. Every option
// that is set must hold.
bool TextSearch::matchAllowed(const QTextCursor& match) const
{
    const QTextBlock block = match.document()->findBlock(match.selectionStart());
    const QString text = block.text();
    const qsizetype start = match.selectionStart() - block.position();
    const qsizetype end = match.selectionEnd() - block.position();
    if (startOfLine && start != 0)
        return false;
    if (endOfLine && end < text.size())
        return false;
    if (startOfWord && start > 0 && isWordCharacter(characterBefore(text, start)))
        return false;
    if (endOfWord && end < text.size() && isWordCharacter(characterAt(text, end)))
        return false;
    return true;
}

bool TextSearch::findText()
{
    if (!editor)
        return false;

    const QTextCursor cursor = currentCursor();
    int from = 0;
    bool* usedFlag = nullptr;
    if (startAtBeginning) {
        const int last = editor->paragraphs() - 1;
        from = forward ? editor->positionOf(0, 0) : editor->positionOf(last, editor->paragraphLength(last));
        usedFlag = &startAtBeginning;
    } else if (replacePending) {
        // The near end of the selection, so that a match already selected is found again and can
        // be replaced.
        from = forward ? cursor.selectionStart() : cursor.selectionEnd();
        usedFlag = &replacePending;
    } else {
        // The far end of the selection in the search direction: after a
        // match, the search goes on past it.
        from = forward ? cursor.selectionEnd() : cursor.selectionStart();
    }

    // Nothing found leaves the selection as it was.
    if (!(startOfLine || endOfLine || startOfWord || endOfWord)) {
        const QTextCursor match = searchFrom(from);
        if (match.isNull())
            return false;
        setCurrentCursor(match);
        return true;
    }

    // The filtered search uses up its flag here, whether or not it finds anything; the plain
    // search above leaves the flags to its caller.
    if (usedFlag)
        *usedFlag = false;
    for (;;) {
        const QTextCursor match = searchFrom(from);
        // An empty match would hand the same position back to the loop, which would then never
        // end.
        if (match.isNull() || !match.hasSelection())
            return false;
        if (matchAllowed(match)) {
            setCurrentCursor(match);
            return true;
        }
        from = forward ? match.selectionEnd() : match.selectionStart();
    }
}

void TextSearch::doFind()
{
    replacePending = false;
    if (findText()) {
        ensureSelectionVisible();
        startAtBeginning = false;
    } else {
        beep();
        // A repeated doFind() now starts over from the edge of the text. The menu slots clear this
        // flag first, so they do not wrap around.
        startAtBeginning = true;
    }
}

// Replaces one match and selects the next. With the "X" at 1 to 2 selected in "aXbX" and "YY" as
// replacement, the text becomes "aYYbX" and the second search goes on from 3 to select 4 to 5.
// startAtBeginning must be cleared before that search, or it would start from the edge again. If
// nothing more is found, the cursor stays at the replacement.
void TextSearch::doReplace()
{
    replacePending = true;
    if (findText()) {
        replaceText();
        startAtBeginning = false;
        replacePending = false;
        findText();
        ensureSelectionVisible();
    } else {
        startAtBeginning = true;
        beep();
    }
}

void TextSearch::replaceText()
{
    if (!editor)
        return;
    QTextCursor cursor = currentCursor();
    const int start = cursor.selectionStart();
    cursor.insertText(replaceString);
    // Putting "wxyz" over 5 to 8 leaves the cursor at 9; a backward search needs it at 5, or it
    // would find matches inside the new text.
    if (!forward)
        cursor.setPosition(start);
    setCurrentCursor(cursor);
}

void TextSearch::startReplaceAll()
{
    // A second start would open another edit block, and finishReplaceAll() closes just one.
    if (!editor || replaceAllEditor)
        return;
    replaceAllEditor = editor;
    editor->setUpdatesEnabled(false);
    replaceAllCursor = editor->textCursor();
    replaceAllCursor.beginEditBlock();
}

void TextSearch::finishReplaceAll()
{
    if (replaceAllCursor.isNull() && !replaceAllEditor)
        return;
    QTextCursor cursor = replaceAllCursor;
    const QPointer<VesEditorEdit> target = replaceAllEditor;
    // Cleared before endEditBlock(), which can emit change signals: a handler that calls
    // finishReplaceAll() again then returns at once.
    replaceAllEditor = nullptr;
    replaceAllCursor = QTextCursor();
    // The cursor becomes null when its document is destroyed, so an editor deleted during the run
    // is not touched.
    if (!cursor.isNull())
        cursor.endEditBlock();
    if (!target)
        return;
    target->setUpdatesEnabled(true);
    if (!cursor.isNull())
        target->setTextCursor(cursor);
    target->ensureCursorVisible();
    target->viewport()->update();
}

void TextSearch::ensureSelectionVisible()
{
    if (!editor)
        return;
    int paraFrom = 0;
    int indexFrom = 0;
    int paraTo = 0;
    int indexTo = 0;
    if (!editor->getSelection(&paraFrom, &indexFrom, &paraTo, &indexTo))
        editor->getCursorPosition(&paraFrom, &indexFrom);

    const QTextCursor saved = editor->textCursor();
    const int paragraphs = editor->paragraphs();
    // For a selection in paragraph 40 the cursor visits 30 and then 55, scrolling each into view.
    // Targets outside the text are skipped.
    for (const int paragraph : {paraFrom - 10, paraFrom + 15}) {
        if (paragraph < 0 || paragraph >= paragraphs)
            continue;
        editor->setCursorPosition(paragraph, 0);
        editor->ensureCursorVisible();
    }
    editor->setTextCursor(saved);
}

void TextSearch::textFind()
{
    poseFindOrReplace(Find);
}

void TextSearch::textReplace()
{
    poseFindOrReplace(Replace);
}

void TextSearch::textUseSelectionForFind()
{
    if (!editor)
        return;
    // With nothing selected the search text becomes empty, and searchFrom() then finds nothing.
    findString = editor->textCursor().selectedText();
    updateSearchMenu();
    if (dialog)
        dialog->updateFields();
}

void TextSearch::textFindNext()
{
    startAtBeginning = false;
    forward = true;
    doFind();
}

void TextSearch::textFindPrevious()
{
    startAtBeginning = false;
    forward = false;
    doFind();
    // The direction is shared state and is left forward, whatever it was before.
    forward = true;
}

void TextSearch::textReplaceNext()
{
    startAtBeginning = false;
    forward = true;
    doReplace();
}

void TextSearch::textReplacePrevious()
{
    startAtBeginning = false;
    forward = false;
    doReplace();
    forward = true;
}
