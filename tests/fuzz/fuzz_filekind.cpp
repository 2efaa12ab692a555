// libFuzzer target: the kind of a file decided from its name, sidecar and content.
#include "application/FileKinds.h"
#include "FuzzOutcome.h"
#include "FuzzScratch.h"

#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The kinds the last input was given, in the order asked.
QByteArray &outcome()
{
    static QByteArray text;
    return text;
}

void record(quint32 kind) { outcome() += QByteArray::number(kind, 16) + ' '; }

} // namespace

QByteArray fuzzOutcome() { return outcome(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir &folder = fuzzScratchFolder();
    outcome().truncate(0);
    if (!folder.isValid())
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* name : {"x.txt", "x.dat", "x", "x.atf"}) {
        const QString path = folder.filePath(QLatin1String(name));
        const QString sidecar = folder.filePath(QLatin1String("._") + QLatin1String(name));
        writeFile(path, bytes);
        QFile::remove(sidecar);
        for (const auto remembered : {FileKinds::RememberedFilter::Other, FileKinds::RememberedFilter::TextEdit})
            record(FileKinds::fileKind(QFileInfo(path), remembered));
        // The same bytes as the file's sidecar.
        writeFile(sidecar, bytes);
        record(FileKinds::fileKind(QFileInfo(path)));
        QFile::remove(sidecar);
    }
    return 0;
}
