// libFuzzer target: the native graph file reader. Whatever it reads must save, and a saved
// file must open and save again to the same bytes. Two things a damaged file can hold change
// once on the first save and are then stable, so the check starts from the second save: a
// single column (reading one adds a series X column), and units whose text does not parse
// back to themselves (unit "P" with suffix "/s" is written "P/s", which reads as prefix P).
#include "data/GraphDocument.h"
#include "FuzzOutcome.h"
#include "FuzzScratch.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QCryptographicHash>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void ignoreAlert(const QString &, const QString &) { }

void ignoreMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads path into a fresh document and saves it to savedPath; false when either fails.
bool openAndSave(const QString &path, const QString &savedPath, qsizetype &columns)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    GraphDocument doc(fourCharCode("vplx"));
    if (doc.readData(file) != 0)
        return false;
    columns = doc.columns.size();
    return doc.save(savedPath) == 0;
}

// The last input's end: where it stopped, or a digest of the file it saved second.
QByteArray &outcome()
{
    static QByteArray text;
    return text;
}

} // namespace

QByteArray fuzzOutcome() { return outcome(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir &dir = fuzzScratchFolder();
    outcome() = "not read";
    static const bool quiet = [] {
        GraphDocument::setWarningHandler(ignoreAlert);
        qInstallMessageHandler(ignoreMessage);
        return true;
    }();
    (void)quiet;
    if (!dir.isValid())
        return 0;

    const QString input = dir.filePath(QStringLiteral("input.vplx"));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QString first = dir.filePath(QStringLiteral("first.vplx"));
    const QString second = dir.filePath(QStringLiteral("second.vplx"));
    const QString third = dir.filePath(QStringLiteral("third.vplx"));
    qsizetype columns = 0;
    if (!openAndSave(input, first, columns))
        return 0;
    if (!openAndSave(first, second, columns) || !openAndSave(second, third, columns)
        || readAll(second) != readAll(third))
        std::abort(); // a file we wrote must open and save to the same bytes
    outcome() = QCryptographicHash::hash(readAll(second), QCryptographicHash::Sha1).toHex();
    return 0;
}
