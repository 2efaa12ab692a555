#include "framework/FileOpenFailure.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

QString cannotOpenText(const QFileInfo& file, const QString& unreadableText)
{
    const QString name = file.fileName().isEmpty() ? file.filePath() : file.fileName();
    if (!file.exists())
        return QCoreApplication::translate("WindowManagerApplication", "The file '%1' does not exist.").arg(name);
    if (file.isDir())
        return QCoreApplication::translate("WindowManagerApplication", "'%1' is a folder, not a file.").arg(name);
    return unreadableText.arg(name);
}
