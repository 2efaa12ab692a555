#pragma once

// The messages of a file that cannot be opened or written, shared by every route.

#include <QString>

class QFileInfo;

// Names the file whole and says why it cannot be opened: it does not exist, it is a folder,
// or else the caller's unreadable-file message (%1 the file name).
QString cannotOpenText(const QFileInfo& file, const QString& unreadableText);

// A file name given by a user or a program: an absolute name as it is, any other in the
// current folder.
QString pathInCurrentFolder(const QString& name);

// Why no file can be written at path, in words that name the folder or file at fault: a
// missing folder, a file where the folder should be, a folder where the file should be, a
// read-only file or folder; else deviceError, or a plain "it could not be written".
QString cannotWriteCause(const QString& path, const QString& deviceError = QString());
