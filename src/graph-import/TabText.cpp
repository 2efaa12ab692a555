// Tab text and ATF: the program's own delimited text, with the ATF header block, and the
// route for any other delimited text.

#include "graph-import/DataExtractor.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/ImportPreferences.h"
#include "graph-import/TextImportOptions.h"

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/TextFile.h"

#include <QFile>
#include <QHash>
#include <QStringList>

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

// Units as each Y column's title wrote them, before the conversion to base units.
using WrittenUnits = QHash<const Column*, QString>;

// The parser's columns and the X column; with written, the units of each Y column's title;
// with records, the header lines before the titles.
int extractColumns(GraphDocumentImport& document, const QByteArray& text, const TextImportOptions& options,
                   int scanLines, int runLength, WrittenUnits* written, QList<QByteArray>* records = nullptr)
{
    TextImportOptions parserOptions = options;
    parserOptions.titlesWithUnits = options.titlesWithUnits || options.automatic;
    const qsizetype first = document.columns.size();
    QStringList units;
    DataExtractor extractor;
    const int result = extractor.extractDataColumnsFromText(text, parserOptions, scanLines, runLength,
                                                            document.columns, document.longestColumnLength,
                                                            document.comment, document.notes,
                                                            written ? &units : nullptr, records);
    if (result != 0)
        return result;
    if (written) {
        for (qsizetype i = 0; i < units.size() && first + i < document.columns.size(); ++i)
            written->insert(document.columns[first + i], units[i]);
    }

    const qsizetype n = document.columns.size();
    if (n != 1 && options.yVersusX) {
        const int x = options.xColumnNumber;
        const int index = x >= 1 && x <= n ? x - 1 : 0;
        if (written)
            written->remove(document.columns[index]);
        document.xColumnFromColumnListIndex(index);
    } else {
        auto* x = new XColumn(options.xStep, options.xStep, document.longestColumnLength);
        document.columns.prepend(x);
        document.xColumns.prepend(x);
    }
    document.indexColumns();
    return 0;
}

QString unquoted(const QString& field)
{
    const QString text = field.trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

// The signal of each Y column named by the ATF header record "Signals=" (one quoted name per
// column after the X column); empty when the header has no such record.
QStringList signalsOfColumns(const QList<QByteArray>& records)
{
    for (const QByteArray& line : records) {
        const QStringList fields = QString::fromLatin1(line).split(QLatin1Char('\t'));
        if (unquoted(fields.first()) != QLatin1String("Signals="))
            continue;
        QStringList names;
        for (qsizetype i = 1; i < fields.size(); ++i)
            names.append(unquoted(fields[i]));
        return names;
    }
    return {};
}

// Files the traces by key, groups numbered in order of first appearance. Every trace goes to
// group 1 when all keys are alike or the keys do not match the traces one to one.
void createGroupsByKey(GraphDocumentImport& document, const QStringList& keys)
{
    QHash<QString, int> numbers;
    for (const QString& key : keys) {
        if (!numbers.contains(key))
            numbers.insert(key, int(numbers.size()) + 1);
    }
    if (keys.size() != document.traces.size() || numbers.size() < 2 || !document.groups.isEmpty()) {
        document.createDefaultGroups();
        return;
    }
    for (qsizetype t = 0; t < keys.size(); ++t) {
        document.traces[t]->groupNumber = numbers.value(keys[t]);
        document.traces[t]->hidden = false;
    }
    document.createGroupsFromTraceGroupNumbers();
}

// Traces and groups of text just read: a group per signal where an ATF header names the
// signal of each column, else a group per units written in the titles.
void createTextTracesAndGroups(GraphDocumentImport& document, const WrittenUnits& written,
                               const QList<QByteArray>& records)
{
    document.createDefaultTraces();
    QStringList keys = signalsOfColumns(records);
    if (keys.size() != document.traces.size()) {
        keys.clear();
        for (const Trace* trace : std::as_const(document.traces)) {
            // Units start with a letter; the "(1)" of numbered titles is none.
            const QString units = written.value(trace->yColumn);
            keys.append(!units.isEmpty() && units.at(0).isLetter() ? units : QString());
        }
    }
    createGroupsByKey(document, keys);
}

// An ATF text field: in double quotes, with the quotes and tabs it held made harmless.
QByteArray quotedAtfText(QByteArray text)
{
    text.replace('"', '\'');
    text.replace('\t', ' ');
    return '"' + text + '"';
}

// The group title of the trace that plots the column, else the column's title.
QString signalOf(const GraphDocument& document, const Column* column)
{
    for (const Trace* trace : std::as_const(document.traces)) {
        if (trace->yColumn == column) {
            const Group* group = document.groups.value(trace->groupNumber);
            if (group && !group->title.isEmpty())
                return group->title;
        }
    }
    return column->getTitle();
}

// The optional header records of an ATF file: quoted "key=value" texts, the signals
// record with one name per column after the first.
QList<QByteArray> atfHeaderRecords(const GraphDocument& document)
{
    bool episodic = false;
    for (const Group* group : std::as_const(document.groups))
        episodic = episodic || (group && group->traces.size() > 1);
    QList<QByteArray> records;
    records << quotedAtfText(episodic ? "AcquisitionMode=Episodic Stimulation" : "AcquisitionMode=Gap Free");
    QString comment = TextFile::toLineFeeds(document.comment);
    comment.replace(QLatin1Char('\n'), QLatin1Char(' '));
    records << quotedAtfText("Comment=" + comment.toLatin1());
    // Every line of the notes is a record; empty notes are one empty record.
    for (const QString& line : TextFile::toLineFeeds(document.notes).split(QLatin1Char('\n')))
        records << quotedAtfText("Notes=" + line.toLatin1());
    QStringList signalNames;
    QByteArray signalsRecord = quotedAtfText("Signals=");
    for (qsizetype i = 1; i < document.columns.size(); ++i) {
        const QString name = signalOf(document, document.columns[i]);
        signalsRecord += '\t' + quotedAtfText(name.toLatin1());
        if (!signalNames.contains(name))
            signalNames << name;
    }
    records << quotedAtfText("SignalsExported=" + signalNames.join(QLatin1Char(',')).toLatin1());
    records << signalsRecord;
    return records;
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
        const QList<QByteArray> records = atfHeaderRecords(*this);
        out += "ATF\t1.0\r\n";
        out += QByteArray::number(records.size()) + '\t' + QByteArray::number(columnCount) + "\r\n";
        for (const QByteArray& record : records)
            out += record + "\r\n";
    }
    if (importPreferences().writeTitles || atf) {
        for (qsizetype i = 0; i < columnCount; ++i) {
            const QByteArray title = columns[i]->fullTitle().toLatin1();
            out += atf ? quotedAtfText(title) : title;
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

// Why text cannot be read as data when the reason is its bytes; empty otherwise.
static QString nonTextCause(const QByteArray& text)
{
    const qsizetype at = DataExtractor::firstNonTextByte(text);
    if (at < 0)
        return {};
    return GraphDocumentImport::tr("byte %1 (0x%2) is not text").arg(at + 1).arg(uchar(text[at]), 2, 16, QLatin1Char('0'));
}

int GraphDocumentImport::readVespolarTabText(QFile& file)
{
    const QByteArray text = file.readAll();
    readFailureCause = nonTextCause(text);
    TextImportOptions options = ownTextImportOptions();
    if (typeCode != fourCharCode("ATF "))
        options.readTitles = firstLineIsTitleLine(text);
    WrittenUnits written;
    QList<QByteArray> records;
    if (extractColumns(*this, text, options, kFileScanLines, kFileRunLength, &written, &records) != 0)
        return -1;
    createTextTracesAndGroups(*this, written, records);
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
    readFailureCause = nonTextCause(text);
    WrittenUnits written;
    QList<QByteArray> records;
    if (extractColumns(*this, text, otherTextImportOptions(), kFileScanLines, kFileRunLength, &written, &records) != 0)
        return -1;
    createTextTracesAndGroups(*this, written, records);
    return 0;
}

int GraphDocumentImport::extractDataFromText(const QByteArray& text, const TextImportOptions& options,
                                             int scanLines, int runLength)
{
    return extractColumns(*this, text, options, scanLines, runLength, nullptr);
}
