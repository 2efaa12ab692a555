// The editing commands of the editor text window: its key filter, auto
// indent, bracket matching, block indent, the Format menu's style commands
// and Repair.

#include "framework/EditorDialogs.h"
#include "framework/VesEditorEdit.h"
#include "framework/VesEditorTextWindow.h"
#include "framework/WindowManagerApplication.h"
#include "framework/ModalStep.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <vector>

namespace {

// Keeps the editor from repainting until the scope ends, then repaints once.
class UpdatesOff
{
public:
    // The earlier state is kept, not assumed to be on, so a guard made while updates are already
    // off leaves them off when it ends.
    explicit UpdatesOff(QTextEdit* editor)
        : m_editor(editor)
        , m_wasEnabled(editor->updatesEnabled())
    {
        m_editor->setUpdatesEnabled(false);
    }
    ~UpdatesOff()
    {
        m_editor->setUpdatesEnabled(m_wasEnabled);
        m_editor->viewport()->update();
    }
    UpdatesOff(const UpdatesOff&) = delete;
    UpdatesOff& operator=(const UpdatesOff&) = delete;

private:
    QTextEdit* m_editor;  // the editor held still
    bool m_wasEnabled;    // its state before
};

// Repair keeps white space, letters, digits and embedded objects.
bool keptByRepair(char32_t codePoint)
{
    // The static QChar tests take a whole code point, so a letter beyond 16 bits is judged as one
    // character. A comma or an emoji passes none of the tests and gets replaced.
    return codePoint == QChar::ObjectReplacementCharacter || QChar::isSpace(codePoint)
           || QChar::isLetterOrNumber(codePoint);
}

// One run of characters that Repair turns into blanks.
struct RepairRun
{
    int position = 0;        // document position of the run
    int length = 0;          // its length in UTF-16 units
    // Less than length when the run holds surrogate pairs: a comma and an emoji give a length of 3
    // and 2 blanks.
    int blanks = 0;          // its length in characters
    QTextCharFormat format;  // the run's format, kept
};

} // namespace

// True keeps the event from the editor, false lets the editor handle it. A key press on the editor
// is decided by handleKeyPress alone and does not reach the base class filter.
bool VesEditorTextWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor && event->type() == QEvent::KeyPress)
        return handleKeyPress(static_cast<QKeyEvent*>(event));
    return TextWindow::eventFilter(watched, event);
}

bool VesEditorTextWindow::handleKeyPress(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();

    // Modifiers are not looked at here, so Shift+Return indents too. The keypad's Enter has its
    // own key code and goes on to the editor.
    if (key == Qt::Key_Return) {
        // Return over a selection has to replace the selected text. That is left to the editor,
        // without indentation.
        if (autoIndent && !editor->textCursor().hasSelection()) {
            doAutoIndent();
            return true;
        }
        return false;
    }

    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;

    const QTextCursor::MoveMode mode =
        modifiers.testFlag(Qt::ShiftModifier) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    QTextCursor::MoveOperation operation = QTextCursor::NoMove;

    // Control is tested first, so an arrow pressed with Control and Alt moves as with Control
    // alone.
    if (modifiers.testFlag(Qt::ControlModifier)) {
        switch (key) {
        case Qt::Key_Left:
            operation = QTextCursor::StartOfLine;
            break;
        case Qt::Key_Right:
            operation = QTextCursor::EndOfLine;
            break;
        case Qt::Key_Up:
            operation = QTextCursor::Start;
            break;
        default:
            operation = QTextCursor::End;
            break;
        }
    } else if (modifiers.testFlag(Qt::AltModifier) || modifiers.testFlag(Qt::MetaModifier)) {
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // A page at a time is the editor's own business.
            QKeyEvent page(QEvent::KeyPress, key == Qt::Key_Up ? Qt::Key_PageUp : Qt::Key_PageDown,
                           modifiers & Qt::ShiftModifier);
            // The new event meets this filter again, but a page key is neither Return nor an
            // arrow, so handleKeyPress answers false and the editor acts on it.
            QCoreApplication::sendEvent(editor, &page);
            return true;
        }
        operation = key == Qt::Key_Left ? QTextCursor::PreviousWord : QTextCursor::NextWord;
    } else {
        // Without a modifier the editor moves exactly so itself.
        return false;
    }

    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(operation, mode);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    return true;
}

void VesEditorTextWindow::doAutoIndent()
{
    int paragraph = 0;
    int index = 0;
    editor->getCursorPosition(&paragraph, &index);
    const QString line = editor->text(paragraph);

    QTextCursor cursor = editor->textCursor();
    cursor.beginEditBlock();
    if (line.isEmpty()) {
        cursor.insertBlock();
    } else {
        static const QRegularExpression nonBlank(QStringLiteral("\\S"));
        int indentation = int(line.indexOf(nonBlank));
        // A line of white space only gives -1 here; the whole line is then its indentation.
        if (indentation < 0)
            indentation = int(line.size());
        // A caret inside the indentation moves to its end first. With four blanks before "foo" and
        // the caret at 2, both lines then start with four blanks; breaking at 2 would carry two
        // blanks down and give the new line six.
        if (index < indentation)
            cursor.setPosition(editor->positionOf(paragraph, indentation));
        cursor.insertBlock();
        cursor.insertText(line.left(indentation));
    }
    cursor.endEditBlock();
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
}

void VesEditorTextWindow::checkDoubleClick(int paragraph, int index)
{
    // The toolkit's word selection may take the word beside a bracket ("x"
    // of "(x"), so the clicked character counts as well as the selection.
    const QTextDocument* document = editor->document();
    const int clicked = editor->positionOf(paragraph, index);
    const QString selected = editor->textCursor().selectedText();
    const QChar atClick = document->characterAt(clicked);
    QChar open;
    if (atClick == QLatin1Char('{') || atClick == QLatin1Char('('))
        open = atClick;
    else if (selected == QLatin1String("{") || selected == QLatin1String("("))
        open = selected.at(0);
    else
        return;
    const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : QLatin1Char(')');

    // Brackets in quotes and comments count like any other.
    const int end = document->characterCount() - 1;
    // The clicked bracket is depth 1, and only brackets of its own kind change the depth. From the
    // first brace of "{a{b}c}" it runs 2, 1, 0 and stops at offset 6, so all seven characters get
    // selected.
    int depth = 1;
    int position = clicked + 1;
    for (; position < end; ++position) {
        const QChar c = document->characterAt(position);
        if (c == open)
            ++depth;
        else if (c == close && --depth == 0)
            break;
    }

    QTextCursor span = editor->textCursor();
    span.setPosition(clicked);
    // No match: the selection stays on the clicked bracket.
    span.setPosition(depth == 0 ? position + 1 : clicked + 1, QTextCursor::KeepAnchor);
    editor->setTextCursor(span);
}

void VesEditorTextWindow::blockIndentRight()
{
    int fromPara = 0;
    int fromIndex = 0;
    int toPara = 0;
    int toIndex = 0;
    if (!editor->getSelection(&fromPara, &fromIndex, &toPara, &toIndex))
        return;
    // A selection ending at the very start of a paragraph does not take that paragraph in: from
    // paragraph 2 to the start of 5, only 2, 3 and 4 get a tab.
    const int last = toIndex == 0 ? toPara - 1 : toPara;

    UpdatesOff updatesOff(editor);
    QTextCursor cursor(editor->document());
    cursor.beginEditBlock();
    for (int paragraph = fromPara; paragraph <= last; ++paragraph) {
        // Looked up anew for each paragraph, because every tab inserted shifts the paragraphs
        // below it by one.
        cursor.setPosition(editor->positionOf(paragraph, 0));
        cursor.insertText(QStringLiteral("\t"));
    }
    cursor.endEditBlock();
    // The selection now ends at the start of the next paragraph, which the rule for last leaves
    // out, so repeating the command indents the same paragraphs. Behind the final paragraph there
    // is no next one, and the end of its text serves instead.
    if (last + 1 < editor->paragraphs())
        editor->setSelection(fromPara, 0, last + 1, 0);
    else
        editor->setSelection(fromPara, 0, last, editor->paragraphLength(last));
}

// Chooses paragraphs, groups the undo step and sets the selection as blockIndentRight does. A
// paragraph without a leading tab is passed over but stays selected.
void VesEditorTextWindow::blockIndentLeft()
{
    int fromPara = 0;
    int fromIndex = 0;
    int toPara = 0;
    int toIndex = 0;
    if (!editor->getSelection(&fromPara, &fromIndex, &toPara, &toIndex))
        return;
    const int last = toIndex == 0 ? toPara - 1 : toPara;

    UpdatesOff updatesOff(editor);
    QTextCursor cursor(editor->document());
    cursor.beginEditBlock();
    for (int paragraph = fromPara; paragraph <= last; ++paragraph) {
        // Only a tab comes off; blanks stay.
        if (!editor->text(paragraph).startsWith(QLatin1Char('\t')))
            continue;
        cursor.setPosition(editor->positionOf(paragraph, 0));
        cursor.deleteChar();
    }
    cursor.endEditBlock();
    if (last + 1 < editor->paragraphs())
        editor->setSelection(fromPara, 0, last + 1, 0);
    else
        editor->setSelection(fromPara, 0, last, editor->paragraphLength(last));
}

// Merging changes only the properties set in the format, so a caller that sets just the weight
// leaves family, size and colour alone. On the rich path textFont keeps its value.
void VesEditorTextWindow::applyCharFormat(const QTextCharFormat& format)
{
    if (richText)
        editor->mergeCurrentCharFormat(format);
    else
        applyToWholeText(format);
}

void VesEditorTextWindow::applyToWholeText(const QTextCharFormat& format)
{
    const QTextCursor kept = editor->textCursor();
    {
        UpdatesOff updatesOff(editor);
        QTextCursor all(editor->document());
        all.beginEditBlock();
        all.select(QTextCursor::Document);
        all.mergeCharFormat(format);
        all.endEditBlock();
        // Formatting moves no characters, so the saved caret and selection still fit. The cursor
        // has to be set before the merge below, because setting it afterwards would drop the
        // format meant for the text typed next.
        editor->setTextCursor(kept);
        // Text typed next takes the format too, also in an empty window.
        if (!kept.hasSelection())
            editor->mergeCurrentCharFormat(format);
    }
    // Read back from the editor, since the format holds only the properties that changed and not a
    // complete font.
    textFont = editor->currentFont();
}

int VesEditorTextWindow::currentPointSize() const
{
    const QFont font = editor->currentFont();
    const int size = font.pointSize();
    // A font sized in pixels reports -1 as its point size; QFontInfo then gives the size in
    // points.
    return size > 0 ? size : QFontInfo(font).pointSize();
}

void VesEditorTextWindow::textBold()
{
    QTextCharFormat format;
    // Anything heavier than Normal counts as bold, so a semi-bold text goes to Normal. A light one
    // goes to Bold and, the next time, to Normal, not back to light.
    format.setFontWeight(editor->currentFont().weight() <= QFont::Normal ? QFont::Bold : QFont::Normal);
    applyCharFormat(format);
}

// The editor's current font decides for the whole range, so mixed text ends up uniform instead of
// being inverted piece by piece.
void VesEditorTextWindow::textItalic()
{
    QTextCharFormat format;
    format.setFontItalic(!editor->currentFont().italic());
    applyCharFormat(format);
}

void VesEditorTextWindow::textUnderline()
{
    QTextCharFormat format;
    format.setFontUnderline(!editor->currentFont().underline());
    applyCharFormat(format);
}

void VesEditorTextWindow::textFamily()
{
    bool accepted = false;
    const QFont initial = editor->currentFont();
    const QFont chosen = runModal([&] { return EditorDialogs::getFont(initial, this, &accepted); });
    if (!accepted)
        return;
    QTextCharFormat format;
    // This sets every font property, so the chosen size, weight and slant replace the old ones
    // along with the family. Colour is not part of a font and stays.
    format.setFont(chosen);
    applyCharFormat(format);
}

// Changes the selection or the text typed next in both kinds of window. The step commands
// therefore call it only for a rich window and use applyToWholeText for a plain one.
void VesEditorTextWindow::textSize(int size)
{
    if (size <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(size);
    editor->mergeCurrentCharFormat(format);
    editor->viewport()->update();
    textFont = editor->currentFont();
}

void VesEditorTextWindow::textSizeIncrement()
{
    const QList<int> sizes = QFontDatabase::standardSizes();
    if (sizes.isEmpty())
        return;
    const int current = currentPointSize();
    // The first standard size above the current one, which need not be in the list itself: with 12
    // and 14 as neighbours, both 12 and 13 go to 14. The largest size stays as it is.
    const auto larger = std::find_if(sizes.cbegin(), sizes.cend(), [current](int size) { return size > current; });
    const int size = larger != sizes.cend() ? *larger : sizes.last();
    if (richText) {
        textSize(size);
        return;
    }
    QTextCharFormat format;
    format.setFontPointSize(size);
    applyToWholeText(format);
}

void VesEditorTextWindow::textSizeDecrement()
{
    const QList<int> sizes = QFontDatabase::standardSizes();
    if (sizes.isEmpty())
        return;
    const int current = currentPointSize();
    // Searched from the large end, so the first hit is the nearest size below: 14 and 13 both go
    // to 12.
    const auto smaller =
        std::find_if(sizes.crbegin(), sizes.crend(), [current](int size) { return size < current; });
    const int size = smaller != sizes.crend() ? *smaller : sizes.first();
    if (richText) {
        textSize(size);
        return;
    }
    QTextCharFormat format;
    format.setFontPointSize(size);
    applyToWholeText(format);
}

void VesEditorTextWindow::setTextColor()
{
    const QTextCharFormat current = editor->currentCharFormat();
    // Text without a colour of its own is drawn in the palette's colour. Its foreground brush
    // would report black whatever the palette says.
    const QColor initial = current.hasProperty(QTextFormat::ForegroundBrush)
                               ? current.foreground().color()
                               : editor->palette().color(QPalette::Text);
    const QColor chosen = runModal([&] { return EditorDialogs::getColor(initial, this); });
    if (!chosen.isValid())
        return;
    QTextCharFormat format;
    format.setForeground(chosen);
    applyCharFormat(format);
    // In a rich window the colour may cover just a part of the text, so the window-wide value is
    // left alone.
    if (!richText)
        fontColor = chosen;
}

void VesEditorTextWindow::setPaperColor()
{
    const QColor initial = editor->palette().color(QPalette::Base);
    const QColor chosen = runModal([&] { return EditorDialogs::getColor(initial, this); });
    if (!chosen.isValid())
        return;
    QPalette palette = editor->palette();
    palette.setBrush(QPalette::Base, QBrush(chosen, Qt::SolidPattern));
    editor->setPalette(palette);
    paperColor = chosen;
    // The palette belongs to the widget, not to the document, so the document would not notice
    // this change by itself.
    editor->document()->setModified(true);
    emit fileMenuChanged();
}

void VesEditorTextWindow::repairText()
{
    // The document's characters are replaced in place, run by run, so the
    // formatting stays and a rich window's markup never becomes text.
    std::vector<RepairRun> runs;
    // The runs are collected before the text is touched, because editing would upset the blocks
    // and fragments being walked.
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QString text = fragment.text();
            // Each fragment starts a fresh run, so a run has exactly one format to hand on to its
            // blanks.
            RepairRun run;
            for (int i = 0; i < text.size();) {
                // A surrogate without its partner is tested as a single unit, is not kept and
                // becomes one blank.
                const char32_t codePoint = text.at(i).isHighSurrogate() && i + 1 < text.size()
                                                       && text.at(i + 1).isLowSurrogate()
                                                   ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                                   : char32_t(text.at(i).unicode());
                const int width = codePoint > 0xFFFF ? 2 : 1;
                if (!keptByRepair(codePoint)) {
                    if (run.length == 0) {
                        run.position = fragment.position() + i;
                        run.format = fragment.charFormat();
                    }
                    run.length += width;
                    ++run.blanks;
                } else if (run.length > 0) {
                    // A kept character closes the run. In a fragment at position 10 holding
                    // "a,b-c", the runs are one character at 11 and one at 13.
                    runs.push_back(run);
                    run = RepairRun();
                }
                i += width;
            }
            // A run that reaches the end of the fragment has no kept character behind it to close
            // it.
            if (run.length > 0)
                runs.push_back(run);
        }
    }
    // With nothing to replace, the document is not marked as modified and gains no undo step.
    if (runs.empty())
        return;

    QTextCursor cursor(editor->document());
    cursor.beginEditBlock();
    // From the end, so the positions of the runs still to come stay valid.
    for (auto it = runs.crbegin(); it != runs.crend(); ++it) {
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        cursor.insertText(QString(it->blanks, QLatin1Char(' ')), it->format);
    }
    cursor.endEditBlock();
    editor->document()->setModified(true);
    emit fileMenuChanged();
}
