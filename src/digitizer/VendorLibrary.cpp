/*
 * Hands out a vendor library only when its file exists, loads and supplies the functions its table
 * asks for.
 */
#include "digitizer/VendorLibrary.h"

#include <QFileInfo>

std::shared_ptr<VendorLibrary> VendorLibrary::open(const QString &what, const QString &path,
    const std::function<void(VendorLibrary &)> &resolveAll, QString *cause)
{
    QString why;
    auto library = std::make_shared<VendorLibrary>(path);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        why = QStringLiteral("%1 %2 not found").arg(what, path);
    } else if (!library->m_library.load()) {
        why = QStringLiteral("%1 %2 could not be loaded").arg(what, path);
    } else {
        resolveAll(*library);
        // resolve keeps the first name it cannot find; returning without the library then destroys
        // it, which unloads the file.
        if (library->m_missing.isEmpty())
            return library;
        why = QStringLiteral("%1 %2 lacks %3").arg(what, path, library->m_missing);
    }
    if (cause)
        *cause = why;
    return nullptr;
}
