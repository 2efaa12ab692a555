/*
 * Reads delimited text into numeric columns with titles, units, a comment and notes. The import
 * first rejects binary data, then settles the line end, delimiter, column count and lines to skip
 * from a PAF or ATF header, by detection or from the options. After that one position moves
 * forward through records, titles and values, so these stages must run in this order and each must
 * stop at a line start. Values gather in growing buffers and are copied into Column objects at the
 * end; the caller's list is extended only once all of them exist. The small scanners share one
 * rule: position -1 means that nothing was left to read.
 */
#include "graph-import/DataExtractor.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/SIUnits.h"
#include "data/TextHelpers.h"
#include "data/ValueRange.h"
#include "data/Variable.h"
#include "data/VariableElements.h"
#include "graph-import/TextReadProgress.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace {

// How a field ended: at a delimiter (more fields follow on its line) or at its line's end.
enum class FieldEnd { Delimiter, Line };

// Does not own its bytes. Lines and fields are views into them, so the source array must outlive
// every view and stay unchanged.
struct Text {
    const char* data;
    qsizetype size;
};

// Counts the carriage return as blank, which is how the one before a line feed disappears from the
// last field of a line.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView stripped(QByteArrayView field)
{
    qsizetype begin = 0;
    qsizetype end = field.size();
    while (begin < end && isBlank(field[begin]))
        ++begin;
    while (end > begin && isBlank(field[end - 1]))
        --end;
    return field.sliced(begin, end - begin);
}

// The whole field as a number in the C locale; a leading plus sign is allowed.
bool toNumber(QByteArrayView field, double& value)
{
    const char* begin = field.data();
    const char* end = begin + field.size();
    // from_chars takes no plus sign, so one is stepped over here. "+-5" and "++5" keep theirs and
    // therefore fail.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-' && begin[1] != '+')
        ++begin;
    if (begin == end)
        return false;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Requiring stop == end rejects a number with trailing text such as "12abc"; a value out of
    // range for a double fails as well.
    return error == std::errc() && stop == end;
}

bool isNumber(QByteArrayView field)
{
    double ignored = 0.0;
    return toNumber(stripped(field), ignored);
}

// The whole stripped field as an integer; false when it is not one.
bool toInteger(QByteArrayView field, qint64& value)
{
    field = stripped(field);
    const char* begin = field.data();
    const char* end = begin + field.size();
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end)
        return false;
    const auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end;
}

// Reading the last line leaves position at the text size; only the next call, with nothing left,
// sets it to -1. This lets callers tell an empty line from the end of the text.
QByteArrayView lineAt(Text t, qsizetype& position, char lineEnd)
{
    if (position < 0 || position >= t.size) {
        position = -1;
        return {};
    }
    const char* start = t.data + position;
    const auto* found = static_cast<const char*>(std::memchr(start, lineEnd, size_t(t.size - position)));
    const qsizetype stop = found ? found - t.data : t.size;
    QByteArrayView line(start, stop - position);
    // A zero byte ends the returned line early, yet position still moves past the whole line.
    if (const auto* nul = static_cast<const char*>(std::memchr(start, 0, size_t(line.size()))))
        line.truncate(nul - start);
    position = found ? stop + 1 : t.size;
    return line;
}

// Gives an empty view for an empty field as well as at the end of the text; position tells the two
// apart. In "1,,2" the second call gives an empty field that ended at a delimiter.
QByteArrayView fieldAt(Text t, qsizetype& position, char lineEnd, char delimiter, FieldEnd& end)
{
    end = FieldEnd::Line;
    if (position < 0 || position >= t.size) {
        position = -1;
        return {};
    }
    const qsizetype start = position;
    qsizetype i = start;
    while (i < t.size && t.data[i] != delimiter && t.data[i] != lineEnd)
        ++i;
    if (i < t.size) {
        if (t.data[i] != lineEnd)
            end = FieldEnd::Delimiter;
        position = i + 1;
    } else {
        position = t.size;
    }
    return QByteArrayView(t.data + start, i - start);
}

// Moves past the line end that closes the current line.
void skipRestOfLine(Text t, qsizetype& position, char lineEnd)
{
    // Call this only while the line is still open, that is after a field that ended at a
    // delimiter. After the line's last field, position is already on the next line, which would be
    // lost.
    if (position < 0 || position >= t.size)
        return;
    const auto* found
        = static_cast<const char*>(std::memchr(t.data + position, lineEnd, size_t(t.size - position)));
    position = found ? found - t.data + 1 : t.size;
}

// Up to `count` fields of the current line; a short line leaves the missing fields empty,
// and the rest of a long line is skipped.
QList<QByteArrayView> fieldsOfLine(Text t, qsizetype& position, char lineEnd, char delimiter,
                                   qsizetype count)
{
    QList<QByteArrayView> fields;
    FieldEnd end = FieldEnd::Line;
    for (qsizetype c = 0; c < count; ++c) {
        fields.append(fieldAt(t, position, lineEnd, delimiter, end));
        if (end == FieldEnd::Line)
            break;
    }
    if (end == FieldEnd::Delimiter)
        skipRestOfLine(t, position, lineEnd);
    return fields;
}

QByteArray withoutCarriageReturns(QByteArrayView bytes)
{
    QByteArray out = bytes.toByteArray();
    out.replace('\r', QByteArray());
    return out;
}

// Skips `count` lines; stops early at the end of the text.
void skipLines(Text t, qsizetype& position, char lineEnd, qint64 count)
{
    for (qint64 i = 0; i < count && position >= 0; ++i)
        lineAt(t, position, lineEnd);
}

bool isQuotedField(QByteArrayView field)
{
    // The length test keeps a lone quote from serving as both the opening and the closing one.
    return field.size() >= 2 && field.front() == '"' && field.back() == '"';
}

// One delimiter's runs of lines with the same non-zero count, for automatic detection.
struct DelimiterRun {
    qint64 lineCount = 0;  // count on the line last examined
    qint64 runCount = -1;  // count of the current run
    qint64 runLength = 0;  // lines in the current run
    qint64 runStart = 1;   // line where the current run began
    qint64 longest = -1;   // longest run so far
};

// Column buffers grow as they fill; cells they skip are zero.
struct ColumnBuffer {
    std::vector<double> values;
    qint64 lastFilledRow = -1;
};

} // namespace

// Returns a copy and moves position to the next line, or sets it to -1 when no line was left.
QByteArray DataExtractor::readLine(const QByteArray& text, qsizetype& position, char lineEnd)
{
    return lineAt({text.constData(), text.size()}, position, lineEnd).toByteArray();
}

QByteArray DataExtractor::readWord(const QByteArray& text, qsizetype& position, char lineEnd,
                                   char delimiter)
{
    // How the field ended is not passed on, so a caller cannot tell from this call whether the
    // line goes on.
    FieldEnd end;
    return fieldAt({text.constData(), text.size()}, position, lineEnd, delimiter, end).toByteArray();
}

void DataExtractor::notTextData()
{
    GraphDocument::showWarning(
        tr("Warning"),
        tr("Text data that is to be graphed must be organized \nas columns of numbers separated by "
           "tabs or commas. \nColumn headers ( for example \"Time (ms)\" ) are optional."));
}

void DataExtractor::notEnoughMemory()
{
    GraphDocument::showWarning(tr("Error"), tr("Not enough memory to complete command."));
}

qsizetype DataExtractor::firstNonTextByte(const QByteArray& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar c = uchar(text[i]);
        // Tabs, line and page ends and the old end-of-file mark are text; other controls are not.
        if ((c < 0x20 && (c < '\t' || c > '\r') && c != 0x1A) || c == 0x7F)
            return i;
    }
    return -1;
}

// Returns 0 on success and -1 after showing a warning. On failure columns, length, comment and
// notes stay as they were, but headerLines may already be filled. New columns are appended behind
// those already in the list.
int DataExtractor::extractDataColumnsFromText(const QByteArray& bytes, const TextImportOptions& options,
                                              int scanLines, int runLength, QList<Column*>& columns,
                                              int& length, QString& comment, QString& notes,
                                              QStringList* writtenUnits, QList<QByteArray>* headerLines)
{
    if (firstNonTextByte(bytes) >= 0) {
        notTextData();
        return -1;
    }
    const Text text{bytes.constData(), bytes.size()};

    // Line end: the carriage return only where it outnumbers the line feed.
    const qint64 lineFeeds = std::count(text.data, text.data + text.size, '\n');
    // Text with paired line ends has equal counts and so is split at the line feed.
    const qint64 returns = std::count(text.data, text.data + text.size, '\r');
    const char lineEnd = returns > lineFeeds ? '\r' : '\n';
    const qint64 lineCount = lineEnd == '\r' ? returns : lineFeeds;
    // Header counts beyond this only say that the text has no data.
    const qint64 countLimit = lineCount + 8;

    enum class Header { None, Paf, Atf };
    Header header = Header::None;
    qint64 headerRecords = 0; // comment and notes lines announced by a header
    qint64 skip = std::max(0, options.skipLines);
    qint64 skipAfterTitle = std::max(0, options.skipLinesAfterTitle);
    bool readTitles = options.readTitles;
    char delimiter = '\t';
    qint64 columnCount = 1;

    qsizetype position = 0;
    const QByteArrayView first = lineAt(text, position, lineEnd);
    if (first.startsWith("PAF")) {
        // A header whose counts are not whole numbers is ignored: the text is read as any other.
        qint64 n = 0;
        qint64 m = 0;
        if (toInteger(lineAt(text, position, lineEnd), n) && toInteger(lineAt(text, position, lineEnd), m)
            && n >= 0) {
            header = Header::Paf;
            // Limiting the count keeps the later sums small; a count that hits the limit makes
            // rows negative and ends in the warning for text without data.
            headerRecords = std::min(n, countLimit);
            // The three header lines plus the records; the title and units rows that follow are
            // subtracted from rows separately.
            skip = headerRecords + 3;
            readTitles = false;
            skipAfterTitle = 0;
            columnCount = m;
        }
    } else if (first.startsWith("ATF")) {
        FieldEnd end;
        qint64 k = 0;
        qint64 m = 0;
        if (!toInteger(fieldAt(text, position, lineEnd, '\t', end), k))
            k = 0;
        if (end == FieldEnd::Line || !toInteger(fieldAt(text, position, lineEnd, '\t', end), m))
            m = 0;
        if (k >= 0) {
            header = Header::Atf;
            headerRecords = std::min(k, countLimit);
            skip = headerRecords + 2;
            readTitles = true;
            skipAfterTitle = 0;
            columnCount = m;
            if (end == FieldEnd::Delimiter)
                skipRestOfLine(text, position, lineEnd);
        }
    }

    if (header != Header::None) {
        if (columnCount > 1) {
            // Position is already past the header's own lines, so skipping this many more lands
            // the probe on the second data row. When the text is shorter, the probe is empty and
            // the tab stays.
            skipLines(text, position, lineEnd, skip);
            const QByteArrayView probe = lineAt(text, position, lineEnd);
            const qint64 tabs = probe.count('\t');
            const qint64 commas = probe.count(',');
            if (commas == columnCount - 1 && tabs != commas)
                delimiter = ',';
        }
        // No more columns than the text has fields.
        const qint64 delimiters = std::count(text.data, text.data + text.size, delimiter);
        // The column count comes from the text itself, so it is bounded here before buffers are
        // sized by it.
        columnCount = std::clamp<qint64>(columnCount, 1, delimiters + 1);
    } else if (options.automatic) {
        static constexpr char kCandidates[3] = {'\t', ',', ';'};
        DelimiterRun runs[3];
        enum class Rule { A, B };
        Rule rule = Rule::B;
        position = 0;
        for (qint64 i = 1;; ++i) {
            if (i > scanLines) {
                rule = Rule::B;
                break;
            }
            const QByteArrayView line = lineAt(text, position, lineEnd);
            // A last line without a line end is not examined. At the end of the text, a run of two
            // lines still in progress is enough for rule A.
            if (position == -1 || i > lineCount) {
                rule = Rule::B;
                for (const DelimiterRun& r : runs) {
                    if (r.runLength > 1 && r.lineCount != 0)
                        rule = Rule::A;
                }
                break;
            }
            bool decided = false;
            for (int d = 0; d < 3; ++d) {
                DelimiterRun& r = runs[d];
                r.lineCount = line.count(kCandidates[d]);
                if (r.lineCount != 0 && r.lineCount == r.runCount) {
                    ++r.runLength;
                } else {
                    r.runCount = r.lineCount;
                    r.runLength = 1;
                    r.runStart = i;
                }
                r.longest = std::max(r.longest, r.runLength);
                if (r.runLength > runLength && r.lineCount != 0)
                    decided = true;
            }
            if (decided) {
                rule = Rule::A;
                break;
            }
        }

        const qint64 t = runs[0].runLength;
        const qint64 c = runs[1].runLength;
        const qint64 s = runs[2].runLength;
        int chosen = 2;
        bool oneColumn = false;
        if (rule == Rule::A) {
            if (t > c && t > s)
                chosen = 0;
            else if (c > t && c > s)
                chosen = 1;
        } else if (runs[0].longest == 1 && runs[1].longest == 1 && runs[2].longest == 1) {
            oneColumn = true;
        } else if (t == c) {
            if (s == t)
                chosen = runs[0].runCount >= runs[1].runCount ? 0 : 1;
        } else if (t > c) {
            chosen = t > s ? 0 : 2;
        } else {
            chosen = c > s ? 1 : 2;
        }
        if (oneColumn) {
            delimiter = '\t';
            skip = 0;
            columnCount = 1;
        } else {
            delimiter = kCandidates[chosen];
            columnCount = runs[chosen].runCount + 1;
            skip = runs[chosen].runStart - 1;
            // The run count is still -1 when no line was examined, which would give 0 columns.
            if (columnCount <= 0) {
                columnCount = 1;
                skip = 0;
            }
            skip = std::max<qint64>(skip, 0);
        }

        // Title lines: the lines after the skipped ones until the first with a number.
        position = 0;
        skipLines(text, position, lineEnd, skip);
        // Replaces the caller's title settings. An empty line counts as a title line too, because
        // it holds no number; the first such line gives the titles and the others are skipped.
        readTitles = false;
        skipAfterTitle = 0;
        while (position >= 0 && position < text.size) {
            const QList<QByteArrayView> group = fieldsOfLine(text, position, lineEnd, delimiter, columnCount);
            if (std::any_of(group.begin(), group.end(), isNumber))
                break;
            if (readTitles)
                ++skipAfterTitle;
            readTitles = true;
        }
    } else {
        switch (options.delimiterType) {
        case 2: delimiter = ','; break;
        case 3: delimiter = ';'; break;
        case 4:
        case 5: delimiter = ' '; break;
        case 6: {
            const QString& other = options.otherDelimiter;
            // The zero character cannot occur in text that passed the check for control bytes, so
            // an unusable delimiter leaves one column.
            delimiter = !other.isEmpty() && other.at(0).unicode() < 256 ? char(other.at(0).unicode()) : '\0';
            break;
        }
        default: delimiter = '\t'; break;
        }
        position = 0;
        skipLines(text, position, lineEnd, skip);
        const QByteArrayView line = lineAt(text, position, lineEnd);
        if (position == -1) {
            notTextData();
            return -1;
        }
        // Only the first line after the skipped ones sets the column count: longer lines are cut
        // and shorter ones leave cells empty.
        columnCount = line.count(delimiter) + 1;
    }

    // Lines between titles and data count only where titles are read.
    if (!readTitles)
        skipAfterTitle = 0;

    // lineCount counts line ends, so one is added for a last line without one. "t,v", "0,1" and
    // "1,2", each with a line end, give 4 - 1 = 3 rows; the extra row is empty and does not
    // lengthen a column.
    const qint64 rows = lineCount + 1 - skipAfterTitle - skip - (readTitles ? 1 : 0)
        - (header == Header::Paf ? 2 : 0);
    if (rows <= 0) {
        notTextData();
        return -1;
    }

    // Comment and notes from the lines before the titles.
    QByteArray commentBytes;
    QByteArray notesBytes;
    bool hasComment = false;
    bool hasNotes = false;
    position = 0;
    // Without a header the skipped lines themselves are the records. Either way position ends on
    // the title row, or on the first data row when there are no titles.
    qint64 records = skip;
    if (header == Header::Paf) {
        skipLines(text, position, lineEnd, 3);
        records = headerRecords;
    } else if (header == Header::Atf) {
        skipLines(text, position, lineEnd, 2);
        records = headerRecords;
    }
    QList<QByteArray> recordLines;
    for (qint64 i = 0; i < records && position >= 0; ++i)
        recordLines.append(withoutCarriageReturns(lineAt(text, position, lineEnd)));
    if (headerLines)
        *headerLines = recordLines;
    // ATF records are quoted "key=value" texts; the comment and the notes may be records of
    // their own, "Comment=" and one "Notes=" per line.
    const auto valueOf = [&](qsizetype i, QByteArrayView key) {
        // Needs a record with exactly its two outer quotes. An empty optional means no match,
        // while a key with nothing after it gives an empty value.
        const QByteArray& record = recordLines[i];
        if (header != Header::Atf || !isQuotedField(record) || record.count('"') != 2
            || !QByteArrayView(record).sliced(1).startsWith(key))
            return std::optional<QByteArray>();
        return std::optional<QByteArray>(record.mid(1 + key.size(), record.size() - 2 - key.size()));
    };
    // The first record is the comment unless a "Comment=" record is found, which then takes its
    // place.
    qsizetype commentRecord = recordLines.isEmpty() ? -1 : 0;
    QList<QByteArray> noteLines;
    for (qsizetype i = 0; i < recordLines.size(); ++i) {
        if (const auto value = valueOf(i, "Comment=")) {
            commentRecord = i;
            commentBytes = *value;
            break;
        }
    }
    for (qsizetype i = 0; i < recordLines.size(); ++i) {
        if (const auto value = valueOf(i, "Notes="))
            noteLines.append(*value);
    }
    if (commentRecord == 0 && !valueOf(0, "Comment=")) {
        commentBytes = recordLines[0];
        // ATF header records are quoted; the comment is the record without its quotes.
        if (header == Header::Atf && isQuotedField(commentBytes) && commentBytes.count('"') == 2)
            commentBytes = commentBytes.mid(1, commentBytes.size() - 2);
    }
    hasComment = commentRecord >= 0;
    if (noteLines.isEmpty()) {
        // Without "Notes=" records everything but the comment becomes notes: skipped lines A, B
        // and C give the comment A and the notes B and C.
        for (qsizetype i = 0; i < recordLines.size(); ++i) {
            if (i != commentRecord)
                noteLines.append(recordLines[i]);
        }
    }
    notesBytes = noteLines.join('\n');
    hasNotes = recordLines.size() > 1;

    // Titles, with a units row in PAF texts.
    QList<QByteArray> titleBytes;
    if (readTitles || header == Header::Paf) {
        const QList<QByteArrayView> fields = fieldsOfLine(text, position, lineEnd, delimiter, columnCount);
        for (QByteArrayView field : fields) {
            QByteArray title = field.toByteArray();
            if (header == Header::Paf) {
                title = stripped(field).toByteArray();
                removeQuotes(title);
            } else {
                title = stripped(field).toByteArray();
                if (isQuotedField(title))
                    title = title.mid(1, title.size() - 2);
            }
            titleBytes.append(title);
        }
        if (header == Header::Paf) {
            const QList<QByteArrayView> units = fieldsOfLine(text, position, lineEnd, delimiter, columnCount);
            // A unit joins its title as in "Time (ms)", the form that the reading of titles with
            // units expects later. Units without a title are dropped.
            for (qsizetype c = 0; c < units.size() && c < titleBytes.size(); ++c) {
                QByteArray unit = units[c].toByteArray();
                removeQuotes(unit);
                if (!unit.isEmpty())
                    titleBytes[c] += " (" + unit + ")";
            }
        } else {
            skipLines(text, position, lineEnd, skipAfterTitle);
        }
    }
    // Marks where the values begin, so that bytes in the data have no say in the choice of text
    // encoding below.
    const qsizetype headerEnd = position < 0 ? text.size : position;

    // Values.
    std::vector<ColumnBuffer> buffers;
    // Zero-filled cells of sparse columns are bounded too: a few wide lines over many short
    // ones must not ask for columns x rows values.
    const qint64 budget = std::max<qint64>(16 * (qint64(text.size) + 1), qint64(1) << 24);
    qint64 held = 0;
    bool nonNumeric = false;
    try {
        buffers.resize(size_t(columnCount));
        // A full table needs about one byte per cell. If the product is larger than the text, many
        // cells must be missing, and reserving them all would waste memory.
        if (columnCount * rows <= qint64(text.size) + 1) {
            for (ColumnBuffer& buffer : buffers)
                buffer.values.reserve(size_t(rows));
        }
        std::unique_ptr<GraphFileProgress> progress = startTextReadProgress(
            tr("Reading text data"), int(std::min<qint64>(columnCount * rows, INT_MAX)));
        // Cells are counted over every row and column; the report is polled at each 1000th.
        qint64 count = 0;
        qint64 nextPoll = 0;
        bool cancelled = false;
        const auto poll = [&](qint64 at) {
            // The next report is due at the next multiple of 1000 after this one.
            nextPoll = (at / 1000 + 1) * 1000;
            if (!progress)
                return;
            if (progress->wasCanceled())
                cancelled = true;
            else
                progress->setValue(int(std::min<qint64>(at, INT_MAX)));
        };
        for (qint64 r = 0; r < rows && !cancelled; ++r) {
            bool rowEnded = false;
            FieldEnd end = FieldEnd::Line;
            for (qint64 c = 0; c < columnCount; ++c) {
                if (rowEnded) {
                    // The missing cells of a short row are empty: count them at once.
                    const qint64 last = count + (columnCount - c) - 1;
                    // Reports once for the whole gap, at its last multiple of 1000. With last =
                    // 2100 that is 2000, and the next report is due at 3000.
                    if (nextPoll <= last)
                        poll(last / 1000 * 1000);
                    count = last + 1;
                    break;
                }
                const QByteArrayView field = stripped(fieldAt(text, position, lineEnd, delimiter, end));
                rowEnded = end == FieldEnd::Line;
                // An empty cell stores nothing. It becomes zero only when a later row of its
                // column has a value, so trailing empty cells do not lengthen the column.
                if (!field.isEmpty()) {
                    double value = 0.0;
                    if (!toNumber(field, value)) {
                        value = 0.0;
                        nonNumeric = true;
                    }
                    ColumnBuffer& buffer = buffers[size_t(c)];
                    const qint64 filled = qint64(buffer.values.size());
                    // Counts the new value and the zeros before it: with 3 values held and r = 5
                    // it adds 3, two zeros and the value. Going over the budget takes the same
                    // path as a failed allocation.
                    held += r + 1 - filled;
                    if (held > budget)
                        throw std::bad_alloc();
                    if (r > filled)
                        buffer.values.resize(size_t(r), 0.0);
                    // From here the buffer holds exactly r + 1 values, one more than
                    // lastFilledRow, and the copy into the column relies on this.
                    buffer.values.push_back(value);
                    buffer.lastFilledRow = r;
                }
                if (count == nextPoll) {
                    poll(count);
                    // Cancelling is not an error: the loops end and the columns are built from the
                    // rows read so far.
                    if (cancelled)
                        break;
                }
                ++count;
            }
            // Fields beyond the column count are dropped here; otherwise they would be read as the
            // next row.
            if (!rowEnded)
                skipRestOfLine(text, position, lineEnd);
        }
    } catch (const std::bad_alloc&) {
        notEnoughMemory();
        return -1;
    }

    // Header text is UTF-8 only when it is valid UTF-8 with non-ASCII bytes.
    const QByteArrayView headerBytes(text.data, headerEnd);
    bool utf8 = false;
    if (std::any_of(headerBytes.begin(), headerBytes.end(), [](char ch) { return quint8(ch) >= 0x80; })) {
        QStringDecoder probe(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString ignored = probe(headerBytes);
        utf8 = !probe.hasError();
    }
    const auto decode = [utf8](const QByteArray& b) {
        return utf8 ? QString::fromUtf8(b) : QString::fromLatin1(b);
    };

    // Holds the new columns until all are complete, so that a failure can delete them without
    // touching the caller's list.
    QList<Column*> made;
    QStringList units;
    qint64 longest = 0;
    try {
        for (qint64 c = 0; c < columnCount; ++c) {
            const ColumnBuffer& buffer = buffers[size_t(c)];
            // A column without values still gets one element, since an array of length 0 is
            // avoided.
            const qint64 n = std::max<qint64>(buffer.lastFilledRow + 1, 1);
            auto* column = new Column(new Variable(VariableType(VariableType::DoubleArray), unsigned(n)));
            made.append(column);
            if (column->dataArray->memoryError() || !column->dataArray->doubleData())
                throw std::bad_alloc();
            double* data = column->dataArray->doubleData();
            if (!buffer.values.empty())
                std::memcpy(data, buffer.values.data(), buffer.values.size() * sizeof(double));
            // Measured now, while the values are at hand, instead of in a pass of its own when the
            // column is first drawn; the units below scale the range with the values.
            ValueRange<double> range;
            range.add(data, quint32(n));
            double low = 0.0;
            double high = 0.0;
            double lowPositive = 0.0;
            // When the column has no positive value, the marker for that case is replaced by 0.
            if (range.result(low, high, lowPositive))
                column->setMinMax(low, high,
                    lowPositive < variableElements::noPositiveElement ? lowPositive : 0.0);
            SIUnits written;
            if (c < titleBytes.size() && !titleBytes[c].isEmpty()) {
                QString title = decode(titleBytes[c]);
                if (options.titlesWithUnits) {
                    column->setTitleAndUnits(title);
                    if (writtenUnits)
                        written.cutFromTitleString(title);
                } else {
                    column->setTitle(title);
                }
            }
            // Appended for untitled columns too, so that the list keeps one entry per column in
            // the same order.
            if (writtenUnits)
                units.append(written.convertToString(false));
            longest = std::max(longest, n);
        }
    } catch (const std::bad_alloc&) {
        qDeleteAll(made);
        notEnoughMemory();
        return -1;
    }
    for (Column* column : std::as_const(made)) {
        column->index = int(columns.size());
        columns.append(column);
    }
    length = int(std::min<qint64>(longest, INT_MAX));
    if (writtenUnits)
        *writtenUnits = units;
    // Without records the caller's comment is left alone, and the notes change only when there are
    // at least two records.
    if (hasComment)
        comment = decode(commentBytes);
    if (hasNotes)
        notes = decode(notesBytes);

    // Shown once for the whole text, however many fields were affected, and the import still
    // counts as a success.
    if (nonNumeric) {
        GraphDocument::showWarning(tr("Warning"),
                                   tr("Non-numeric fields were present in the text data. \nThe "
                                      "corresponding data values have been set to zero."));
    }
    return 0;
}
