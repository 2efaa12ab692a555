// libFuzzer target: the legacy graph file reader, data fork and AppleDouble sidecar. The input
// is a big-endian uint16 length, the data fork of that length, then the sidecar.
#include "data/GraphDocument.h"
#include "data/LegacyFileServicesFromFramework.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

void ignoreAlert(const QString &, const QString &) { }

void ignoreMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

// A short write counts as failure. QFile closes on return, so the bytes are flushed before the
// caller opens the path again.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One directory serves every input; opening with WriteOnly truncates, so nothing of the
    // previous fork or sidecar remains.
    static QTemporaryDir dir;
    static const bool ready = [] {
        GraphDocument::setWarningHandler(ignoreAlert);
        qInstallMessageHandler(ignoreMessage);
        installFrameworkLegacyFileServices();
        return true;
    }();
    (void)ready;
    // The length prefix takes two bytes, so a shorter input cannot be read at all.
    if (!dir.isValid() || size < 2)
        return 0;

    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // The prefix is cut to what is there: ten bytes with a prefix of 3 give a fork of 3 and a
    // sidecar of 5, while a prefix of 65535 gives a fork of 8 and an empty sidecar.
    const qsizetype forkLength = qMin<qsizetype>(qFromBigEndian<quint16>(data), bytes.size() - 2);
    const QString path = dir.filePath(QStringLiteral("graph"));
    if (!writeFile(path, bytes.mid(2, forkLength))
        || !writeFile(dir.filePath(QStringLiteral("._graph")), bytes.mid(2 + forkLength)))
        return 0;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    GraphDocument doc(fourCharCode("VpLr"));
    // Only a document whose read returned 0 is saved, which runs the writer on whatever the reader
    // accepted.
    if (doc.readData(file) == 0)
        doc.save(dir.filePath(QStringLiteral("saved.vplx")));
    return 0;
}
