/*
 * Translates between the document's absolute positions and paragraph/index pairs, and normalises
 * line ends on the way to and from the clipboard. positionOf() and paragraphIndexOf() do the
 * arithmetic for the cursor and selection methods; both clamp, so coordinates saved before the
 * text shrank still land inside it. A double-click goes through the toolkit's word selection
 * first, then through the same conversion to the doubleClicked() signal.
 */
#include "framework/VesEditorEdit.h"

#include "framework/TextFile.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Length of a block without its separator.
int blockLength(const QTextBlock& block)
{
    // length() counts the separator, so a block "abc" reports 4 and gives 3 here; an invalid block
    // reports 0, which max() keeps from becoming -1.
    return std::max(0, block.length() - 1);
}

} // namespace

VesEditorEdit::VesEditorEdit(QWidget* parent, const QString& name)
    : QTextEdit(parent)
{
    setObjectName(name);
}

int VesEditorEdit::paragraphs() const
{
    return document()->blockCount();
}

int VesEditorEdit::paragraphLength(int paragraph) const
{
    // A document has at least one block, so last is never negative and the clamp's range is valid.
    const int last = paragraphs() - 1;
    return blockLength(document()->findBlockByNumber(std::clamp(paragraph, 0, last)));
}

QString VesEditorEdit::text(int paragraph) const
{
    const int last = paragraphs() - 1;
    return document()->findBlockByNumber(std::clamp(paragraph, 0, last)).text();
}

int VesEditorEdit::positionOf(int paragraph, int index) const
{
    const int last = paragraphs() - 1;
    const QTextBlock block = document()->findBlockByNumber(std::clamp(paragraph, 0, last));
    // For the two paragraphs "ab" and "cd" the second block starts at 3, so (1, 9) is cut to index
    // 2 and gives 5.
    return block.position() + std::clamp(index, 0, blockLength(block));
}

void VesEditorEdit::paragraphIndexOf(int position, int* paragraph, int* index) const
{
    // characterCount() includes the final separator, behind which no cursor can stand, so the last
    // valid position is one less.
    const int end = std::max(0, document()->characterCount() - 1);
    const int clamped = std::clamp(position, 0, end);
    const QTextBlock block = document()->findBlock(clamped);
    if (paragraph)
        *paragraph = block.blockNumber();
    if (index)
        *index = clamped - block.position();
}

void VesEditorEdit::setCursorPosition(int paragraph, int index)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(positionOf(paragraph, index));
    setTextCursor(cursor);
}

void VesEditorEdit::getCursorPosition(int* paragraph, int* index) const
{
    paragraphIndexOf(textCursor().position(), paragraph, index);
}

void VesEditorEdit::setSelection(int paraFrom, int indexFrom, int paraTo, int indexTo)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(positionOf(paraFrom, indexFrom));
    cursor.setPosition(positionOf(paraTo, indexTo), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool VesEditorEdit::getSelection(int* paraFrom, int* indexFrom, int* paraTo, int* indexTo) const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        // Null pointers are skipped, so a caller can ask for just some of the values.
        for (int* value : {paraFrom, indexFrom, paraTo, indexTo}) {
            if (value)
                *value = -1;
        }
        return false;
    }
    paragraphIndexOf(cursor.selectionStart(), paraFrom, indexFrom);
    paragraphIndexOf(cursor.selectionEnd(), paraTo, indexTo);
    return true;
}

void VesEditorEdit::cut()
{
    QTextEdit::cut();
}

void VesEditorEdit::copy()
{
    QTextEdit::copy();
}

QMimeData* VesEditorEdit::createMimeDataFromSelection() const
{
    QString selected = textCursor().selectedText();
    for (QChar& c : selected) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    }
    auto* data = new QMimeData;
    data->setText(selected);
    return data;
}

void VesEditorEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source)
        return;
    // Markdown counts as rich only when it is the first format offered; value(0) is an empty
    // string when no format is.
    const bool rich = acceptRichText()
        && (source->hasHtml() || source->hasFormat(QStringLiteral("application/x-qrichtext"))
            || source->formats().value(0) == QLatin1String("text/markdown"));
    if (rich || !source->hasText()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData plain;
    plain.setText(TextFile::toLineFeeds(source->text()));
    QTextEdit::insertFromMimeData(&plain);
}

void VesEditorEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base runs first so that the word is already selected when doubleClicked() is emitted.
    QTextEdit::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The cursor position nearest the click lies after the clicked character
    // when the click fell on that character's right half.
    const QPoint point = event->position().toPoint();
    const QTextCursor nearest = cursorForPosition(point);
    int position = nearest.position();
    // A click on the right half of character 3 gives position 4, whose cursor lies right of the
    // mouse, so it steps back to 3. The first test keeps the step from leaving the paragraph.
    if (position > nearest.block().position() && cursorRect(nearest).center().x() > point.x())
        --position;
    int paragraph = 0;
    int index = 0;
    paragraphIndexOf(position, &paragraph, &index);
    emit doubleClicked(paragraph, index);
}
