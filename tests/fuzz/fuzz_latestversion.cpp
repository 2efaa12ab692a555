// libFuzzer target: the latest-version record and the version order.
#include "application/VersionNotice.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const LatestVersionRecord record = VersionNotice::parseRecord(bytes);

    // A record is a version or nothing at all, and its note has plain line ends.
    if (record.version.isEmpty() && !record.note.isEmpty())
        std::abort();
    if (!record.version.isEmpty() && !VersionNotice::isVersionText(record.version))
        std::abort();
    if (record.note.contains(QLatin1Char('\r')))
        std::abort();

    // The order is an order, whatever the texts: the first line against the second.
    const QString text = QString::fromUtf8(bytes.first(std::min<qsizetype>(bytes.size(), 256)));
    const QString a = text.section(QLatin1Char('\n'), 0, 0);
    const QString b = text.section(QLatin1Char('\n'), 1, 1);
    if (VersionNotice::compareVersions(a, a) != 0)
        std::abort();
    if (VersionNotice::compareVersions(a, b) != -VersionNotice::compareVersions(b, a))
        std::abort();
    QString copy = a;
    if (!std::isfinite(VersionNotice::versionStringToNumber(copy)))
        std::abort();
    return 0;
}
