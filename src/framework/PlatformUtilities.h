#pragma once

#include <QString>

class QFileInfo;
class QWidget;

// The file-not-found result of the file-reference functions.
inline constexpr int kFileNotFoundError = -43;

// A file reference: on Linux simply the absolute path of an existing item.
struct FSRef
{
    QString path;
};

// An old-style file record (FSSpec); on Linux also the absolute path.
struct FSSpec
{
    QString path;
};

// Hands a URL (web, mail or file) to the system's handler under a wait cursor.
// Returns 0 on success, -1 for an empty or invalid URL or when no handler took it.
int launch_url(const QString& url, QWidget* parent = nullptr);

// The program's version string.
QString vespolarVersion();

// 0 and the reference when the file exists, kFileNotFoundError otherwise.
int GetFSRefFromFileInfo(const QFileInfo& file, FSRef& reference);
int GetFSSpecFromFileInfo(const QFileInfo& file, FSSpec& fileRecord);

// The file's Mac file type from its AppleDouble sidecar (0 when there is none
// or it is damaged); returns 0, or kFileNotFoundError when the file is missing.
int GetFileTypeFromFileInfo(const QFileInfo& file, unsigned int& type);
