// Tab text and ATF: the program's own delimited text, with the ATF header block, and the
// route for any other delimited text.

#include "graph-import/DataExtractor.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/ImportPreferences.h"
#include "graph-import/TextImportOptions.h"

#include "data/Column.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/TextFile.h"

#include <QFile>

#include <algorithm>
#include <charconv>

namespace {

// The first line of own tab text is data, not titles, when it holds a number and no other text.
bool firstLineIsTitleLine(const QByteArray& text)
{
    const char lineEnd
        = std::count(text.begin(), text.end(), '\r') > std::count(text.begin(), text.end(), '\n') ? '\r' : '\n';
    qsizetype position = 0;
    const QByteArray line = DataExtractor::readLine(text, position, lineEnd);
    bool number = false;
    bool otherText = false;
    for (const QByteArray& field : line.split('\t')) {
        const QByteArray value = field.trimmed();
        if (value.isEmpty())
            continue;
        double parsed = 0.0;
        const char* begin = value.constData() + (value.startsWith('+') ? 1 : 0);
        const char* end = value.constData() + value.size();
        const auto [stop, error] = std::from_chars(begin, end, parsed);
        if (error == std::errc() && stop == end)
            number = true;
        else
            otherText = true;
    }
    return !(number && !otherText);
}

constexpr char kMissingCell[] = "                     "; // 21 blanks keep the columns aligned
constexpr qsizetype kFlushBytes = 1 << 20;

} // namespace

int GraphDocumentImport::writeVespolarTabText(QFileDevice& file)
{
    const bool atf = typeCode == fourCharCode("ATF ");
    const QByteArray lineEnd = atf ? "\r\n" : "\n";
    const qsizetype columnCount = columns.size();
    QByteArray out;
    bool failed = false;
    const auto flush = [&] {
        if (!failed && !out.isEmpty() && file.write(out) != out.size())
            failed = true;
        out.clear();
    };

    if (atf) {
        // One comment line, and notes whose line count H says exactly.
        QString oneLineComment = TextFile::toLineFeeds(comment);
        oneLineComment.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString notesText = TextFile::toLineFeeds(notes);
        out += "ATF\t1.0\r\n";
        out += QByteArray::number(notesText.count(QLatin1Char('\n')) + 2) + '\t'
            + QByteArray::number(columnCount) + "\r\n";
        out += oneLineComment.toLatin1() + "\r\n";
        out += notesText.toLatin1() + "\r\n";
    }
    if (importPreferences().writeTitles || atf) {
        for (qsizetype i = 0; i < columnCount; ++i) {
            out += columns[i]->fullTitle().toLatin1();
            out += i + 1 < columnCount ? QByteArray("\t") : lineEnd;
        }
    }

    qint64 rows = 0;
    for (const Column* column : std::as_const(columns))
        rows = std::max<qint64>(rows, column->dataArray ? column->dataArray->size() : 0);
    longestColumnLength = int(rows);

    char number[64];
    for (qint64 r = 0; r < rows && !failed; ++r) {
        for (qsizetype i = 0; i < columnCount; ++i) {
            const Variable* data = columns[i]->dataArray;
            if (data && r < qint64(data->size())) {
                const auto [end, error] = std::to_chars(number, number + sizeof number, data->at(unsigned(r)),
                                                        std::chars_format::scientific, 14);
                out.append(number, error == std::errc() ? end - number : 0);
            } else {
                out += kMissingCell;
            }
            if (i + 1 < columnCount)
                out += '\t';
            else
                out += lineEnd;
        }
        if (out.size() >= kFlushBytes)
            flush();
    }
    flush();
    if (!failed && !file.flush())
        failed = true;
    if (failed)
        return file.error() != QFileDevice::NoError ? int(file.error()) : int(QFileDevice::WriteError);
    return 0;
}

int GraphDocumentImport::readVespolarTabText(QFile& file)
{
    const QByteArray text = file.readAll();
    TextImportOptions options = ownTextImportOptions();
    if (typeCode != fourCharCode("ATF "))
        options.readTitles = firstLineIsTitleLine(text);
    if (extractDataFromText(text, options, kFileScanLines, kFileRunLength) != 0)
        return -1;
    createDefaultTraces();
    createDefaultGroups();
    return 0;
}

int GraphDocumentImport::readTabText(QFile& file)
{
    typeCode = fourCharCode("vplt");
    if (importPreferences().fBypassTextImportDialog)
        return readOtherTabText(file);

    TextImportOptions options = otherTextImportOptions();
    if (!textImportAsker().ask(options))
        return -1;
    storeTextImportOptions(options);
    return readOtherTabText(file);
}

int GraphDocumentImport::readOtherTabText(QFile& file)
{
    const QByteArray text = file.readAll();
    if (extractDataFromText(text, otherTextImportOptions(), kFileScanLines, kFileRunLength) != 0)
        return -1;
    createDefaultTraces();
    createDefaultGroups();
    return 0;
}

int GraphDocumentImport::extractDataFromText(const QByteArray& text, const TextImportOptions& options,
                                             int scanLines, int runLength)
{
    TextImportOptions parserOptions = options;
    parserOptions.titlesWithUnits = options.titlesWithUnits || options.automatic;
    DataExtractor extractor;
    const int result = extractor.extractDataColumnsFromText(text, parserOptions, scanLines, runLength, columns,
                                                            longestColumnLength, comment, notes);
    if (result != 0)
        return result;

    const qsizetype n = columns.size();
    if (n != 1 && options.yVersusX) {
        const int x = options.xColumnNumber;
        xColumnFromColumnListIndex(x >= 1 && x <= n ? x - 1 : 0);
    } else {
        auto* x = new XColumn(options.xStep, options.xStep, longestColumnLength);
        columns.prepend(x);
        xColumns.prepend(x);
    }
    indexColumns();
    return 0;
}
