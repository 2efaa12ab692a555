#include "framework/PlatformUtilities.h"

#include "framework/AppleDouble.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace {

// Shows the wait cursor for its lifetime.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QUrl urlFromText(const QString& text)
{
    // Callers build file URLs as "file://" + a plain path; a path holding "#"
    // or "%" must not be read as a fragment or an escape.
    static const QLatin1String filePrefix("file://");
    if (text.startsWith(filePrefix)) {
        const QString path = text.mid(filePrefix.size());
        if (path.startsWith(QLatin1Char('/')) && QFileInfo::exists(path))
            return QUrl::fromLocalFile(path);
    }
    // Text that names its scheme must parse as it stands: fromUserInput would
    // turn a broken "https://[::1" into some other, valid address.
    if (text.contains(QLatin1String("://")) || text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        const QUrl url(text, QUrl::TolerantMode);
        return url.scheme().isEmpty() ? QUrl() : url;
    }
    return QUrl::fromUserInput(text);
}

} // namespace

int launch_url(const QString& url, QWidget* parent)
{
    Q_UNUSED(parent);
    if (url.trimmed().isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return -1;
    const QUrl target = urlFromText(url.trimmed());
    if (!target.isValid() || target.isEmpty())
        return -1;
    const WaitCursor wait;
    return QDesktopServices::openUrl(target) ? 0 : -1;
}

QString vespolarVersion()
{
    return QStringLiteral("1.7.6");
}

int GetFSRefFromFileInfo(const QFileInfo& file, FSRef& reference)
{
    const QString path = file.absoluteFilePath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return kFileNotFoundError;
    reference.path = path;
    return 0;
}

int GetFSSpecFromFileInfo(const QFileInfo& file, FSSpec& fileRecord)
{
    FSRef reference;
    const int result = GetFSRefFromFileInfo(file, reference);
    if (result != 0)
        return result;
    fileRecord.path = reference.path;
    return 0;
}

int GetFileTypeFromFileInfo(const QFileInfo& file, unsigned int& type)
{
    type = 0;
    FSSpec fileRecord;
    const int result = GetFSSpecFromFileInfo(file, fileRecord);
    if (result != 0)
        return result;
    type = AppleDouble::readForFile(fileRecord.path, false).fileType;
    return 0;
}
