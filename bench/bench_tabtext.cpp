// Timing of reading a tab text of about 100 MB (8 columns of %.14e values under a title line)
// through the delimited-text reader, against a plain split of the same bytes at tabs and line
// ends with every field converted by std::from_chars. Each figure is the best of three runs.

#include "BenchTiming.h"
#include "data/GraphDocument.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/ImportPreferences.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <charconv>
#include <cstdio>
#include <memory>

namespace {

constexpr int columnCount = 8;
constexpr int rowCount = 600000; // about 167 bytes a row: 100 MB
constexpr int runs = 3;

QByteArray makeText()
{
    QByteArray text("t\ta\tb\tc\td\te\tf\tg\n");
    text.reserve(qsizetype(rowCount) * columnCount * 22);
    char number[40];
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            const double value = r * 0.001 + c * 1.25 - 3.0;
            const int n = std::snprintf(number, sizeof number, "%.14e", value);
            text.append(number, n);
            text.append(c + 1 < columnCount ? '\t' : '\n');
        }
    }
    return text;
}

// Splits at tabs and line feeds and converts every field: the floor of any text reader.
double baseline(const QByteArray& text)
{
    const char* p = text.constData();
    const char* end = p + text.size();
    while (p < end && *p != '\n')
        ++p;
    ++p;
    double sum = 0.0;
    while (p < end) {
        const char* field = p;
        while (p < end && *p != '\t' && *p != '\n')
            ++p;
        double value = 0.0;
        std::from_chars(field, p, value);
        sum += value;
        ++p;
    }
    return sum;
}

void quiet(const QString&, const QString&) { }

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    QCoreApplication app(argc, argv);
    GraphDocument::setWarningHandler(quiet);
    importPreferences().autoText = false;
    importPreferences().delimiterType = 1;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.txt"));
    const QByteArray text = makeText();
    {
        QFile file(path);
        if (!bench::require(file.open(QIODevice::WriteOnly) && file.write(text) == text.size(), "the text was written"))
            return bench::exitStatus();
    }
    bench::timed("readOtherTabText of the file into a new document; its baseline reads the file and splits\n"
                 "it at tabs and line ends, converting every field with std::from_chars");
    const double megabytes = double(text.size()) / 1e6;

    volatile double sink = 0.0;
    const double plain = bench::bestSeconds(
        runs, [] {}, [&] {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                sink = baseline(file.readAll());
        });

    std::unique_ptr<GraphDocumentImport> document;
    const double reader = bench::bestSeconds(
        runs, [&] { document = std::make_unique<GraphDocumentImport>(fourCharCode("vplt")); },
        [&] {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                document->readOtherTabText(file);
        });
    bench::require(document && document->columns.size() == columnCount && document->longestColumnLength == rowCount,
                   "the tab text read gave every column and row");
    bench::require(sink != 0.0, "the baseline converted the fields");

    std::printf("tab text, %.0f MB: reader %.0f MB/s, split and from_chars %.0f MB/s\n", megabytes,
                megabytes / reader, megabytes / plain);
    const double ratio = reader / plain;
    bench::report("readOtherTabText / split and from_chars", ratio, "<= 3", ratio <= 3.0);
    return bench::exitStatus();
}
