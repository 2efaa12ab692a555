// Replace All of "e" by "E" over 1 MB of 70-character lines (about 100 000
// matches) through the find-and-replace dialog, against the same edits made
// with bare QTextCursor::insertText at precomputed positions inside one edit
// block. Both run on a fresh text window; each figure is the best of five.

#include "framework/FindReplaceDialog.h"
#include "framework/TextSearch.h"
#include "framework/TextWindow.h"
#include "framework/VesEditorEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include "BenchTiming.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Compared with QString::size(), which counts UTF-16 units. The text is plain ASCII, so that
// number is also its size in bytes as a file, though it takes twice as much in memory.
constexpr qsizetype textBytes = 1024 * 1024;
constexpr int runs = 5;

double bestSeconds(const std::function<void()>& prepare, const std::function<void()>& work)
{
    return bench::bestSeconds(runs, prepare, work);
}

// Lines of 70 characters, about seven "e" in each.
QString benchText()
{
    static const QString words[] = {QStringLiteral("membrane"), QStringLiteral("current"), QStringLiteral("sodium"),
                                    QStringLiteral("channel"),  QStringLiteral("patch"),   QStringLiteral("voltage"),
                                    QStringLiteral("clamp"),    QStringLiteral("episode"), QStringLiteral("signal")};
    QString text;
    text.reserve(textBytes + 100);
    QString line;
    // The count runs on from line to line, so lines start at different words and are not all
    // alike.
    int word = 0;
    while (text.size() < textBytes) {
        line.clear();
        while (line.size() < 70) {
            // The 9 is the number of entries in words and has to change with it.
            line += words[word++ % 9];
            line += QLatin1Char(' ');
        }
        // The inner loop stops at or past 70 characters, so the cut may fall inside a word. With
        // its line feed each line is 71 characters; 14769 lines make 1048599, which the reserve
        // covers.
        line.truncate(70);
        text += line;
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gTextSearch = new TextSearch;
    gTextSearch->createSearchMenu();

    bench::timed("a click on Replace All in the find-and-replace dialog on a fresh text window; its baseline\n"
                 "the same edits with QTextCursor::insertText at precomputed positions in one edit block");
    const QString text = benchText();
    QList<int> positions;
    // The positions are taken once from the untouched text. They stay right during the edits
    // because "e" and "E" are both one character long, so no replacement shifts the ones after it.
    for (qsizetype at = text.indexOf(QLatin1Char('e')); at >= 0; at = text.indexOf(QLatin1Char('e'), at + 1))
        positions.append(int(at));

    std::unique_ptr<TextWindow> window;
    auto freshWindow = [&] {
        window = std::make_unique<TextWindow>(nullptr, QStringLiteral("bench"));
        window->editor->setPlainText(text);
    };

    const double baseline = bestSeconds(freshWindow, [&] {
        QTextCursor cursor(window->editor->document());
        // The edit block joins all the insertions into one undo step and holds back the layout
        // until endEditBlock; without it the document would be laid out again after single edits.
        cursor.beginEditBlock();
        for (const int at : positions) {
            cursor.setPosition(at);
            // Moving with KeepAnchor selects the one character, and insertText then replaces the
            // selection.
            cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
            cursor.insertText(QStringLiteral("E"));
        }
        cursor.endEditBlock();
    });
    // Read here because the window still holds the result of the last baseline run; the next
    // preparation destroys it.
    const QString expected = window->editor->toPlainText();

    FindReplaceDialog* dialog = nullptr;
    const double replaceAll = bestSeconds(
        [&] {
            // Assigning a new window to the pointer would build it while the old one still exists,
            // so the old one goes first.
            window.reset();
            freshWindow();
            gTextSearch->setTextEditor(window.get());
            // Deleting a null pointer does nothing, which covers the first run. Later runs delete
            // the dialog of the run before, so the pointer must be fetched again after posing.
            delete dialog;
            gTextSearch->poseFindOrReplace(TextSearch::Replace);
            dialog = gTextSearch->findDialog();
            // The controls are found by object name. findChild returns null for a name that is not
            // there, and the result is used unchecked, so a renamed control in the dialog has to
            // be renamed here too.
            dialog->findChild<QComboBox*>(QStringLiteral("comboFind"))->setEditText(QStringLiteral("e"));
            dialog->findChild<QComboBox*>(QStringLiteral("comboReplace"))->setEditText(QStringLiteral("E"));
            dialog->findChild<QCheckBox*>(QStringLiteral("checkBegin"))->setChecked(true);
            dialog->findChild<QCheckBox*>(QStringLiteral("checkCase"))->setChecked(true);
        },
        [&] { dialog->findChild<QPushButton*>(QStringLiteral("replaceAllButton"))->click(); });
    // Taken before the window is destroyed, from the last run only.
    const bool same = window->editor->toPlainText() == expected;
    delete dialog;
    window.reset();
    delete gTextSearch;

    const double ratio = replaceAll / baseline;
    // Equality alone would also hold if neither side had changed anything; that no "e" is left
    // shows that the baseline itself replaced them all.
    bench::require(same && !expected.contains(QLatin1Char('e')), "Replace All made the baseline's text");
    bench::report("Replace All, 1 MB, ~100 000 matches, vs bare insertText", ratio, "<= 2x", ratio <= 2.0);
    std::printf("  %lld matches, baseline %.3f s, Replace All %.3f s\n", static_cast<long long>(positions.size()),
                baseline, replaceAll);
    return bench::exitStatus();
}
