// libFuzzer target: the ABF 1.x header reader, which also converts the parameter blocks of older
// Fetchex and Clampex files, followed by the interval and factor functions for every channel.
#include "graph-import/ABFHeader.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void exercise(QFile &file, bool fullRecord)
{
    ABFFileHeader1 header;
    std::memset(&header, 0, sizeof header);
    if (fullRecord) {
        std::memcpy(header.signature, "ABF ", 4);
        header.fileVersion = 1.84f;
        header.headerVersion = 1.84f;
        header.headerLength = ABF1_HEADERSIZE;
    }
    int error = 0;
    if (!ABFH1_ParamReader(file, &header, &error))
        return;
    volatile double sink = ABFH1_GetFirstSampleInterval(&header)
        + ABFH1_GetSecondSampleInterval(&header);
    for (int c = 0; c < ABF1_ADCCOUNT; ++c) {
        float factor = 0.0f;
        float shift = 0.0f;
        ABFH1_GetADCtoUUFactors(&header, c, &factor, &shift);
        sink = sink + factor + shift;
    }
    (void)sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    QFile file(dir.filePath(QStringLiteral("header.abf")));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)
        || !file.flush())
        return 0;
    exercise(file, true);
    exercise(file, false);
    return 0;
}
