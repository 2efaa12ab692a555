#pragma once
// The folder where fuzz targets write their inputs and saved files: in memory (/dev/shm)
// where the system has one, since on a disk every write, removal and committed save waits
// for the disk.

#include <QDir>
#include <QString>
#include <QTemporaryDir>

inline QTemporaryDir &fuzzScratchFolder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/vespolar-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/vespolar-fuzz-XXXXXX"));
    return dir;
}
