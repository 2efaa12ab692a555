// libFuzzer target: arbitrary bytes opened as an ABF recording through the import dispatch,
// which tries the ABF 2 reader, then the ABF 1.x header reader and the older pCLAMP formats.
#include "data/GraphDocument.h"
#include "graph-import/GraphDocumentImport.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void quiet(const QString &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    GraphDocument::setWarningHandler(quiet);
    QFile file(dir.filePath(QStringLiteral("recording.abf")));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size) || !file.flush())
        return 0;
    GraphDocumentImport document(fourCharCode("ABF "));
    document.readData(file);
    return 0;
}
