/*
 * Settles a file's kind as a four-character code, with 0 for undecided. fileKind asks
 * kindFromMacType first and turns to the name and content rules only on 0, so a recognised Mac
 * type outranks the extension. The other half serves the Import dialog: importDialogItems lays out
 * the lines and importDialogChoice maps a line number back to its filter, so the two must agree on
 * the layout. importDialogPreselection searches through that same mapping.
 */
#include "application/FileKinds.h"

#include "framework/AppleDouble.h"
#include "framework/FourCharCode.h"
#include "framework/ResourceMap.h"

#include <QFile>

namespace FileKinds {

namespace {

// Caps the sample at 32 KiB, so a huge text file costs no more to judge than a small one.
constexpr qint64 kSniffLength = 32768;

struct ExtensionKind
{
    const char* extension;
    quint32 kind;
};

// Extensions must be written in lower case here, because the file's own is lowered before the
// comparison. The kinds do keep their case: "vplr" gives 'VpLr'.
constexpr ExtensionKind kExtensionKinds[] = {
    {"vplx", fourCharCode("vplx")}, {"vpld", fourCharCode("vpld")}, {"vplt", fourCharCode("vplt")},
    {"vplr", fourCharCode("VpLr")}, {"vptx", fourCharCode("TEXT")}, {"html", fourCharCode("TEXT")},
    {"rtf", fourCharCode("TEXT")},  {"pxp", fourCharCode("IGsU")},  {"ibw", fourCharCode("BWAV")},
    {"bwav", fourCharCode("BWAV")}, {"qda", fourCharCode("QDAT")},  {"tlc", fourCharCode("TLC ")},
    {"atf", fourCharCode("ATF ")},  {"paf", fourCharCode("ATF ")},
};

// Types accepted without further checks. 'TEXT' is left out because kindFromMacType refines it
// first, and a type found in neither place counts as undecided.
constexpr quint32 kMacTypesAsTheyAre[] = {
    fourCharCode("VpLr"), fourCharCode("VpLD"), fourCharCode("VpLT"), fourCharCode("QDAT"),
    fourCharCode("IGsU"), fourCharCode("BWAV"), fourCharCode("RBIN"), fourCharCode("CRec"),
    fourCharCode("BINA"), fourCharCode("TLC "),
};

// Only regular files are read: a pipe or device could block or never end.
bool openForSniffing(const QFileInfo& file, QFile& device)
{
    // A new QFileInfo is built because the caller's may hold cached attributes from before the
    // file changed.
    if (!QFileInfo(file.filePath()).isFile())
        return false;
    device.setFileName(file.filePath());
    return device.open(QIODevice::ReadOnly);
}

// 'txt ' when more than 0.6 of the first bytes are digits, tabs and commas; none when the
// file cannot be read.
std::optional<quint32> sniffText(const QFileInfo& file)
{
    QFile device;
    if (!openForSniffing(file, device))
        return std::nullopt;
    const QByteArray bytes = device.read(qMin(device.size(), kSniffLength));
    qint64 count = 0;
    for (const char byte : bytes) {
        if ((byte >= '0' && byte <= '9') || byte == '\t' || byte == ',')
            ++count;
    }
    // Points, signs, spaces and line ends count against the file: "1,2,3" plus a line end scores 5
    // of 6 and is 'txt ', while lines of "1.5" score 2 of 4 and are 'TEXT'. An empty file gives 0
    // > 0, which is false, so it is 'TEXT' as well.
    return count > 0.6 * double(bytes.size()) ? fourCharCode("txt ") : fourCharCode("TEXT");
}

quint32 signatureKind(const QFileInfo& file)
{
    QFile device;
    if (!openForSniffing(file, device))
        return 0;
    const QByteArray bytes = device.read(8);
    if (bytes.size() < 4)
        return 0;
    // The first byte becomes the highest, whatever the machine's byte order. The cast to quint8
    // comes first because char may be signed, and a byte from 0x80 up would otherwise spread ones
    // over the higher bits.
    const quint32 signature = (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16)
                            | (quint32(quint8(bytes[2])) << 8) | quint32(quint8(bytes[3]));
    if (signature == fourCharCode("VpLr") || signature == fourCharCode("vplx"))
        return signature;
    return 0;
}

QString cutBeforeParenthesis(const QString& filter)
{
    if (filter == QLatin1String("-"))
        return {};
    const qsizetype open = filter.indexOf(QLatin1Char('('));
    // A text that begins with its parenthesis is kept whole, since cutting at 0 would leave an
    // empty line. The blank before the parenthesis stays: "Text (*.txt)" becomes "Text ".
    return open > 0 ? filter.left(open) : filter;
}

// A zero-based index, so four open filters are skipped. The layout and the reverse mapping both
// use it and have to shift together.
constexpr int kFirstImportEntry = 4;  // the open list's KaleidaGraph entry

} // namespace

QString extensionOf(const QFileInfo& file)
{
    const QString name = file.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives "gz", and a name ending in a dot gives an empty extension.
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// The case is compared as written, so "Abf" and "Da1" fail. The three-character rule also takes in
// "dat".
bool hasPClampExtension(const QFileInfo& file)
{
    const QString extension = extensionOf(file);
    if (extension == QLatin1String("ABF") || extension == QLatin1String("abf"))
        return true;
    return extension.size() == 3
        && (extension.startsWith(QLatin1String("DA")) || extension.startsWith(QLatin1String("da")));
}

quint32 kindFromMacType(const QFileInfo& file)
{
    const QString path = file.filePath();
    if (path.isEmpty())
        return 0;
    const quint32 type = AppleDouble::readForFile(path, false).fileType;
    for (const quint32 kind : kMacTypesAsTheyAre) {
        if (type == kind)
            return type;
    }
    if (type != fourCharCode("TEXT"))
        return 0;
    // The 'TEXT' type is narrowed in turn by extension and then by a 'VSRT' resource. If nothing
    // applies, 'TEXT' itself is returned, and as it is not 0, fileKind never samples the content
    // of such a file.
    if (hasPClampExtension(file))
        return fourCharCode("ABF ");
    const QString extension = extensionOf(file);
    if (extension == QLatin1String("atf") || extension == QLatin1String("paf"))
        return fourCharCode("ATF ");
    if (ResourceMap::forFile(path).count(fourCharCode("VSRT")) > 0)
        return fourCharCode("VpLT");
    return type;
}

quint32 kindFromNameAndContent(const QFileInfo& file, RememberedFilter remembered)
{
    const QString extension = extensionOf(file).toLower();
    for (const ExtensionKind& entry : kExtensionKinds) {
        if (extension == QLatin1String(entry.extension))
            return entry.kind;
    }
    // Placed after the table and before the other rules: this filter overrides the content test
    // and the pCLAMP extensions, but not an extension listed in the table.
    if (remembered == RememberedFilter::OtherTextData)
        return fourCharCode("txt ");
    if (extension == QLatin1String("txt")) {
        if (remembered == RememberedFilter::TextEdit)
            return fourCharCode("TEXT");
        // An unreadable file yields no value here and falls through to the signature test, which
        // returns 0 if it cannot open the file either.
        if (const std::optional<quint32> kind = sniffText(file))
            return *kind;
    } else if (hasPClampExtension(file)) {
        return fourCharCode("ABF ");
    }
    return signatureKind(file);
}

quint32 fileKind(const QFileInfo& file, RememberedFilter remembered)
{
    if (const quint32 kind = kindFromMacType(file))
        return kind;
    return kindFromNameAndContent(file, remembered);
}

QStringList importDialogItems(const QStringList& openFilters, const QStringList& importFilters)
{
    QStringList items;
    for (qsizetype i = kFirstImportEntry; i < openFilters.size(); ++i)
        items << cutBeforeParenthesis(openFilters[i]);
    if (!importFilters.isEmpty()) {
        items << QString();
        for (const QString& filter : importFilters)
            items << cutBeforeParenthesis(filter);
    }
    return items;
}

int importDialogPreselection(const QStringList& openFilters, const QStringList& importFilters,
                             const QString& remembered)
{
    const int items = int(importDialogItems(openFilters, importFilters).size());
    for (int line = 0; line < items; ++line) {
        const std::optional<QString> choice = importDialogChoice(line, openFilters, importFilters);
        // Compares the complete filter text, not the shortened line on display. Lines without a
        // choice are passed over, and the first match wins if a filter occurs twice.
        if (choice && *choice == remembered)
            return line;
    }
    return 0;
}

std::optional<QString> importDialogChoice(int line, const QStringList& openFilters,
                                          const QStringList& importFilters)
{
    if (line < 0)
        return std::nullopt;
    const qsizetype openEntry = qsizetype(line) + kFirstImportEntry;
    if (openEntry < openFilters.size()) {
        const QString& filter = openFilters[openEntry];
        if (filter == QLatin1String("-"))
            return std::nullopt;
        return filter;
    }
    // The empty line after the open kinds counts as -1.
    const qsizetype importEntry = qsizetype(line) - openFilters.size() + kFirstImportEntry - 1;
    if (importEntry < 0 || importEntry >= importFilters.size())
        return std::nullopt;
    return importFilters[importEntry];
}

} // namespace FileKinds
