// read-file [--kind CODE] PATH
// Reads PATH through the import dispatch and prints one JSON object: the file, its kind,
// the reader's result, the sample interval, the group and trace counts, each group's number,
// title, units and trace count, each column's title, units, point count and first and last
// values, and the reader's warnings about data the file lacks. Exits 0 when the reader gave 0.
// Alerts go to standard error; no dialog is shown.

#include "application/FileKinds.h"
#include "data/Column.h"
#include "data/Group.h"
#include "data/SIUnits.h"
#include "data/Variable.h"
#include "framework/FourCharCode.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/ImportPreferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace {

// Returns the text quoted and escaped. Characters from 0x20 up, other than the quote and
// backslash, pass unchanged, and main encodes them as UTF-8 on output.
QString json(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (ch.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    return out + QLatin1Char('"');
}

QString json(double value)
{
    // JSON has no NaN or infinity, so both become null.
    if (!std::isfinite(value))
        return QStringLiteral("null");
    // 17 significant digits let a double be read back exactly. The longest result, with sign,
    // point and a three-digit exponent, takes 24 characters, well within the buffer.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return QString::fromLatin1(buffer);
}

// Covers the half-open range from..to, so equal bounds give []. The caller must pass a non-null
// variable and keep to within its size.
QString values(const Variable* data, unsigned from, unsigned to)
{
    QStringList list;
    for (unsigned i = from; i < to; ++i)
        list << json(data->at(i));
    return QLatin1Char('[') + list.join(QLatin1String(", ")) + QLatin1Char(']');
}

void alertToStandardError(const QString& caption, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
}

} // namespace

// Only a usage error (status 2) or a file that can't be opened (status 1) ends without JSON. When
// the reader fails, the object is still printed with its result code and whatever the document
// holds.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    quint32 kind = 0;
    bool kindGiven = false;
    if (args.size() >= 2 && args[0] == QLatin1String("--kind")) {
        // Shorter codes are padded with spaces on the right, so "AB" is looked up as "AB" and two
        // spaces.
        kind = fourCharCodeFromString(args[1].leftJustified(4, QLatin1Char(' ')));
        kindGiven = true;
        args = args.mid(2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: read-file [--kind CODE] PATH\n");
        return 2;
    }
    const QString path = args[0];
    if (!kindGiven)
        kind = FileKinds::fileKind(QFileInfo(path));
    // Applies to a zero from --kind as well as one from the file check, so the reader doesn't get
    // kind 0 from here.
    if (kind == 0)
        kind = fourCharCode("????");  // undecided

    // Both settings must precede readData: alerts raised while reading then reach standard error,
    // leaving standard output to the JSON alone.
    GraphDocument::setWarningHandler(alertToStandardError);
    importPreferences().fBypassTextImportDialog = true;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "read-file: cannot open %s: %s\n", qUtf8Printable(path),
                     qUtf8Printable(file.errorString()));
        return 1;
    }
    GraphDocumentImport document(kind);
    const int result = document.readData(file);

    QString interval = QStringLiteral("null");
    // The interval stays null after a failed read, without X columns, or when they are irregular.
    // The summary is updated first, since the regular flag and the interval are read right after
    // it.
    if (result == 0 && !document.xColumns.isEmpty()) {
        document.updateXSummary();
        if (document.xColumnsRegular)
            interval = json(document.sampleInterval);
    }

    QStringList columns;
    for (const Column* column : std::as_const(document.columns)) {
        const Variable* data = column->dataArray;
        const unsigned n = data ? data->size() : 0;
        // First and last hold up to three values each and overlap in short columns: 5 points give
        // indexes 0 to 2 and 2 to 4, while 2 points give both values twice. A column without data
        // counts 0 points and prints two empty lists.
        const unsigned head = std::min(n, 3u);
        const unsigned tail = n > 3 ? n - 3 : 0;
        columns << QStringLiteral("    {\"title\": %1, \"units\": %2, \"points\": %3, \"first\": %4, \"last\": %5}")
                       .arg(json(column->getTitle()), json(column->getUnits().convertToString(false)))
                       .arg(n)
                       .arg(data ? values(data, 0, head) : QStringLiteral("[]"),
                            data ? values(data, tail, n) : QStringLiteral("[]"));
    }

    QStringList groups;
    for (const Group* group : std::as_const(document.groups)) {
        groups << QStringLiteral("    {\"group\": %1, \"title\": %2, \"units\": %3, \"traces\": %4}")
                      .arg(group->groupNumber)
                      .arg(json(group->title), json(group->units.convertToString(false)))
                      .arg(group->traces.size());
    }

    QString out = QStringLiteral("{\n");
    out += QStringLiteral("  \"file\": %1,\n").arg(json(path));
    out += QStringLiteral("  \"kind\": %1,\n").arg(json(fourCharCodeToString(kind)));
    out += QStringLiteral("  \"result\": %1,\n").arg(result);
    out += QStringLiteral("  \"sampleInterval\": %1,\n").arg(interval);
    out += QStringLiteral("  \"groups\": %1,\n").arg(document.groups.size());
    out += QStringLiteral("  \"traces\": %1,\n").arg(document.traces.size());
    out += QStringLiteral("  \"groupList\": [");
    // Joining puts commas only between entries, as JSON allows no trailing one. With no entries
    // the brackets close on the same line.
    if (!groups.isEmpty())
        out += QLatin1Char('\n') + groups.join(QLatin1String(",\n")) + QLatin1String("\n  ");
    out += QStringLiteral("],\n");
    QStringList warnings;
    for (const QString& warning : std::as_const(document.importWarnings))
        warnings << json(warning);
    out += QStringLiteral("  \"warnings\": [%1],\n").arg(warnings.join(QLatin1String(", ")));
    out += QStringLiteral("  \"columns\": [");
    if (!columns.isEmpty())
        out += QLatin1Char('\n') + columns.join(QLatin1String(",\n")) + QLatin1String("\n  ");
    out += QStringLiteral("]\n}\n");
    // fputs stops at a zero byte, but json() has already turned any such character in a string
    // into an escape, so the text is not cut short.
    std::fputs(out.toUtf8().constData(), stdout);
    return result == 0 ? 0 : 1;
}
