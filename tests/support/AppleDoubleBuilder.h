#pragma once

#include <QByteArray>
#include <QList>

class QString;

// One resource of a fork to build.
struct SidecarResource
{
    quint32 type = 0;   // four-character code
    qint16 id = 0;
    QByteArray name;    // Mac OS Roman bytes; empty for no name
    QByteArray data;
};

// A resource fork holding the resources, grouped by type in order of first use;
// data starts at offset 256 as in forks written by the Mac.
QByteArray buildResourceFork(const QList<SidecarResource>& resources);

// An AppleDouble sidecar: Finder info (type, creator, padded with zeros to
// finderInfoLength; macOS writes longer entries) and a resource fork of the
// resources (a zero-length fork entry when there are none).
QByteArray buildAppleDouble(quint32 fileType, quint32 creator, const QList<SidecarResource>& resources = {},
                            quint32 version = 0x00020000, int finderInfoLength = 32);

// Writes the sidecar "._name" beside filePath; false when it cannot be written.
bool writeAppleDouble(const QString& filePath, quint32 fileType, quint32 creator,
                      const QList<SidecarResource>& resources = {}, quint32 version = 0x00020000);
