/*
 * Works out from the state of the disk why a file cannot be opened or written, and completes
 * relative names. The checks run in a fixed order and the first that matches supplies the message.
 */
#include "framework/FileOpenFailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

QString cannotOpenText(const QFileInfo& file, const QString& unreadableText)
{
    // A path ending in a slash, such as "docs/", has an empty fileName(), so the whole path is
    // shown.
    const QString name = file.fileName().isEmpty() ? file.filePath() : file.fileName();
    if (!file.exists())
        return QCoreApplication::translate("WindowManagerApplication", "The file '%1' does not exist.").arg(name);
    if (file.isDir())
        return QCoreApplication::translate("WindowManagerApplication", "'%1' is a folder, not a file.").arg(name);
    return unreadableText.arg(name);
}

QString pathInCurrentFolder(const QString& name)
{
    if (QDir::isAbsolutePath(name))
        return name;
    // Links in the folder are resolved, but name is appended unchanged: "../a.txt" keeps its dots.
    return QDir::current().canonicalPath() + QLatin1Char('/') + name;
}

QString cannotWriteCause(const QString& path, const QString& deviceError)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("WindowManagerApplication", text); };
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    // exists() is also true of a plain file, hence the isDir() test.
    if (folder.exists() && !folder.isDir())
        return tr("'%1' is a file, not a folder").arg(folder.filePath());
    if (!folder.exists())
        return tr("the folder '%1' does not exist").arg(folder.filePath());
    if (file.isDir())
        return tr("'%1' is a folder").arg(file.filePath());
    if (file.exists() && !file.isWritable())
        return tr("the file is read-only");
    if (!folder.isWritable())
        return tr("the folder '%1' may not be written to").arg(folder.filePath());
    return deviceError.isEmpty() ? tr("it could not be written") : deviceError;
}
