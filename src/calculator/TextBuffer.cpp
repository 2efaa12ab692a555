/*
 * Gathers output in one string and moves it to an editor on a flush. addStringToBuffer just
 * extends that string; the two flush methods empty it into the window that getWriteToWindow picks,
 * and differ in where the text lands. Without a window or editor they return early and the text
 * waits for a later flush.
 */
#include "calculator/TextBuffer.h"

#include "framework/TextWindow.h"
#include "framework/VesEditorEdit.h"

#include <QTextCursor>
#include <QTextDocument>

TextBuffer* gTextBuffer = nullptr;

namespace {

constexpr qsizetype kCapacityStep = 20000;

// Shows the editor's text now, also in the middle of a long run.
void repaintNow(VesEditorEdit* editor)
{
    editor->ensureCursorVisible();
    editor->viewport()->repaint();
}

} // namespace

TextBuffer::TextBuffer()
{
    pendingText.reserve(kCapacityStep);
}

TextBuffer::~TextBuffer() = default;

void TextBuffer::setWriteToWindow(TextWindow* window)
{
    writeToWindow = window;
}

void TextBuffer::setLogWindow(TextWindow* window)
{
    logWindow = window;
}

TextWindow* TextBuffer::getWriteToWindow() const
{
    // A QPointer turns null when its window is destroyed, which is what brings the log window back
    // in.
    return writeToWindow ? writeToWindow.data() : logWindow.data();
}

TextWindow* TextBuffer::makeLogTheWriteToWindow()
{
    writeToWindow = logWindow;
    return writeToWindow;
}

void TextBuffer::addStringToBuffer(short linesBefore, short linesAfter, QString& text)
{
    if (linesAfter > 0) {
        while (!text.isEmpty() && text.endsWith(QLatin1Char('\t')))
            text.chop(1);
    }
    const qsizetype before = qMax<qsizetype>(linesBefore, 0);
    const qsizetype after = qMax<qsizetype>(linesAfter, 0);
    const qsizetype needed = pendingText.size() + text.size() + before + after;
    // Capacity grows in steps of 20000, so many short strings seldom reallocate. With room for
    // 20000 and 45000 needed, it goes to 40000, then 60000.
    while (pendingText.capacity() < needed)
        pendingText.reserve(pendingText.capacity() + kCapacityStep);
    pendingText.append(QString(before, QLatin1Char('\n')));
    pendingText.append(text);
    pendingText.append(QString(after, QLatin1Char('\n')));
}

void TextBuffer::flushBufferToEndOfText()
{
    TextWindow* window = getWriteToWindow();
    if (!window || !window->editor || pendingText.isEmpty())
        return;
    VesEditorEdit* editor = window->editor;
    QTextCursor cursor = editor->textCursor();
    // insertText would replace a selection, so the selection is dropped first.
    cursor.clearSelection();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(pendingText);
    pendingText.clear();
    // clear gives up the storage, so the first step is reserved again.
    pendingText.reserve(kCapacityStep);
    editor->setTextCursor(cursor);
    editor->document()->setModified(true);
    editor->moveCursor(QTextCursor::NextCharacter);
    repaintNow(editor);
}

void TextBuffer::flushBuffer()
{
    TextWindow* window = getWriteToWindow();
    if (!window || !window->editor)
        return;
    VesEditorEdit* editor = window->editor;

    int paraFrom = -1;
    int indexFrom = -1;
    int paraTo = -1;
    int indexTo = -1;
    // Going to the selection's end keeps the selected text and puts the output after it.
    if (editor->getSelection(&paraFrom, &indexFrom, &paraTo, &indexTo))
        editor->setCursorPosition(paraTo, indexTo);

    // A lone newline is dropped unless the selection ends in the last paragraph: with 5
    // paragraphs, paraTo 2 drops it and paraTo 4 keeps it.
    if (pendingText == QStringLiteral("\n") && paraTo < editor->paragraphs() - 1)
        pendingText.clear();

    if (!pendingText.isEmpty()) {
        QTextCursor cursor = editor->textCursor();
        cursor.clearSelection();
        cursor.insertText(pendingText);
        editor->setTextCursor(cursor);
        pendingText.clear();
        pendingText.reserve(kCapacityStep);
        editor->document()->setModified(true);
    }

    editor->moveCursor(QTextCursor::NextCharacter);
    if (indexTo <= 0)
        editor->moveCursor(QTextCursor::PreviousCharacter);
    repaintNow(editor);
}
