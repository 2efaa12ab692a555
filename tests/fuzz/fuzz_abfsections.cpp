// libFuzzer target: the sections of an ABF 2 file behind a valid file-info block. The block
// and its section table come from the test builder's two-channel recording; the input is
// everything after it.
#include "data/GraphDocument.h"
#include "graph-import/GraphDocumentImport.h"
#include "support/Abf2Builder.h"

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
    static const QByteArray info = abf2::sectionsFuzzRecording().build().left(512);
    if (!dir.isValid())
        return 0;
    GraphDocument::setWarningHandler(quiet);
    QFile file(dir.filePath(QStringLiteral("recording.abf")));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate) || file.write(info) != info.size()
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size) || !file.flush())
        return 0;
    GraphDocumentImport document(fourCharCode("ABF "));
    document.readData(file);
    return 0;
}
