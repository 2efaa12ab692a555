// Opening a 10 MB plain text file with CR LF line ends into a text window,
// against a bare QTextEdit::setPlainText of the already decoded text.
// Each figure is the best of five runs on the steady clock.

#include "framework/TextFile.h"
#include "framework/TextWindow.h"
#include "framework/VesEditorEdit.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include "BenchTiming.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr qsizetype fileBytes = 10 * 1024 * 1024;
constexpr int runs = 5;

double bestSeconds(const std::function<void()> &prepare, const std::function<void()> &work)
{
    return bench::bestSeconds(runs, prepare, work);
}

// Lines of program-like text, each ending in CR LF.
QByteArray crlfText()
{
    QByteArray bytes;
    // The loop stops only once the size is reached, so the last line may run past it. A line is
    // about 50 bytes long, which the extra 100 cover.
    bytes.reserve(fileBytes + 100);
    for (int line = 0; bytes.size() < fileBytes; ++line) {
        bytes.append("x[");
        bytes.append(QByteArray::number(line));
        bytes.append("] = Mean(y, 0.5) * 1.25e-3\t// sample ");
        bytes.append(QByteArray::number(line % 977));
        bytes.append("\r\n");
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crlf.txt"));
    const QByteArray bytes = crlfText();
    {
        // The block ends the QFile's life, which flushes and closes the file before the timed runs
        // open it by its path.
        QFile file(path);
        // A short write counts as a failure too, and the program then stops, since timings of an
        // incomplete file would mean nothing.
        if (!bench::require(dir.isValid() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
                            "the test file was written"))
            return bench::exitStatus();
    }
    bench::timed("readFromFile of the file into a fresh text window; its baseline setPlainText of the text,\n"
                 "already decoded, on a fresh QTextEdit");
    // Decoded once, outside the timing, so that the baseline measures setPlainText alone, while
    // the window's figure includes opening and reading the file.
    const QString decoded = TextFile::decode(bytes);

    std::unique_ptr<QTextEdit> bare;
    // Making the new editor, and destroying the one of the run before, falls in the untimed step.
    const double baseline = bestSeconds([&] { bare = std::make_unique<QTextEdit>(); },
                                        [&] { bare->setPlainText(decoded); });
    // Frees the baseline's document before the windows are timed.
    bare.reset();

    std::unique_ptr<TextWindow> window;
    bool plain = true;
    const double opening = bestSeconds([&] { window = std::make_unique<TextWindow>(nullptr, QStringLiteral("bench")); },
                                       [&] {
                                           QFile file(path);
                                           if (file.open(QIODevice::ReadOnly))
                                               window->readFromFile(file);
                                           // One run that ends as rich text leaves plain false for
                                           // good.
                                           plain = plain && !window->richText;
                                       });
    // Each line feed starts a new block, so the document has one block more than there are line
    // feeds: two lines, each with its line end, give three blocks, the last one empty. If the file
    // could not be opened, the window would hold a single block and this would be false.
    const bool same = window && window->editor->document()->blockCount() == decoded.count(QLatin1Char('\n')) + 1;
    window.reset();

    const double ratio = opening / baseline;
    bench::require(plain && same, "readFromFile read every line as plain text");
    bench::report("readFromFile, 10 MB CR LF text, vs bare setPlainText", ratio, "<= 1.25x", ratio <= 1.25);
    std::printf("  baseline %.3f s, readFromFile %.3f s\n", baseline, opening);
    return bench::exitStatus();
}
