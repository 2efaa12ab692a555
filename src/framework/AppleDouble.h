#pragma once

#include <QByteArray>

class QIODevice;
class QString;

// What a file's AppleDouble sidecar ("._name" beside "name") says about it:
// the Mac file type and creator (Finder info) and the resource fork.
struct AppleDoubleInfo
{
    bool valid = false;            // a well-formed sidecar was read
    quint32 fileType = 0;          // Finder file type, 0 when none
    quint32 creator = 0;           // Finder creator, 0 when none
    bool hasResourceFork = false;  // the sidecar holds a non-empty resource fork
    QByteArray resourceFork;       // the fork's bytes (when asked for)
};

namespace AppleDouble {

// "dir/._name" for "dir/name"; empty when the path names no file.
QString sidecarPath(const QString& filePath);

// Reads the sidecar of `filePath`. A missing or damaged sidecar gives an
// invalid info with type 0 and no resource fork.
AppleDoubleInfo readForFile(const QString& filePath, bool withResourceFork = true);

// Reads a sidecar from an open, random-access device.
AppleDoubleInfo read(QIODevice& sidecar, bool withResourceFork = true);

// Sets the type and creator in the sidecar of `filePath`: bytes 0 to 7 of
// an existing Finder-info entry are rewritten and the rest kept; a missing
// or damaged sidecar is written fresh (version 2, one 32-byte Finder-info
// entry), except that with both codes 0 and no sidecar nothing is written.
// False when the sidecar could not be written.
bool writeTypeAndCreator(const QString& filePath, quint32 fileType, quint32 creator);

} // namespace AppleDouble
