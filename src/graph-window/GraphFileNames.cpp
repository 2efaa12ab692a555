/*
 * Two fixed tables drive these rules: one maps a four-character kind to the extension its files
 * are written with, the other lists the endings a window name drops. Both are scanned in order and
 * the first match decides, while a kind without an entry leaves a name as it is.
 */
#include "graph-window/GraphFileNames.h"

#include "framework/FourCharCode.h"

namespace {

struct KindExtension
{
    quint32 kind;
    const char* extension;
};

constexpr KindExtension kKindExtensions[] = {
    {fourCharCode("ABF "), ".abf"},  {fourCharCode("ATF "), ".atf"},  {fourCharCode("BMP "), ".bmp"},
    {fourCharCode("BWAV"), ".ibw"},  {fourCharCode("IGsU"), ".pxp"},  {fourCharCode("JPEG"), ".jpg"},
    {fourCharCode("PICT"), ".pict"}, {fourCharCode("PNG "), ".png"},  {fourCharCode("PPM "), ".ppm"},
    {fourCharCode("QDAT"), ".qda"},  {fourCharCode("SVG "), ".svg"},  {fourCharCode("TLC "), ".tlc"},
    {fourCharCode("WMF "), ".wmf"},  {fourCharCode("vpld"), ".vpld"}, {fourCharCode("vplt"), ".vplt"},
    {fourCharCode("vplx"), ".vplx"}, {fourCharCode("txt "), ".txt"},
};

// Kept apart from the table above, since the sets differ: ".vptx", ".html", ".bwav", ".dat" and
// ".rtf" are dropped though no kind writes them, and ".tlc" and ".wmf" are written but not
// dropped.
constexpr const char* kStrippedExtensions[] = {
    ".vptx", ".vplx", ".vpld", ".vplt", ".html", ".bwav", ".pict", ".qda", ".pxp", ".ibw", ".abf",
    ".dat",  ".atf",  ".txt",  ".rtf",  ".svg",  ".jpg",  ".bmp",  ".ppm", ".png",
};

} // namespace

QString stripGraphFileNameExtension(const QString& name)
{
    for (const char* extension : kStrippedExtensions) {
        const QLatin1StringView ending(extension);
        // Returning at the first match removes a single ending, so "a.txt.abf" becomes "a.txt".
        if (name.endsWith(ending, Qt::CaseInsensitive))
            return name.left(name.size() - ending.size());
    }
    return name;
}

QString fileNameExtensionForKind(quint32 kind)
{
    for (const KindExtension& entry : kKindExtensions) {
        if (entry.kind == kind)
            return QString::fromLatin1(entry.extension);
    }
    return {};
}

void checkFileNameExtension(QString& name, quint32 kind, bool* refused)
{
    const QString extension = fileNameExtensionForKind(kind);
    if (!extension.isEmpty() && !name.endsWith(extension))
        name += extension;
    if (refused)
        *refused = false;
}
