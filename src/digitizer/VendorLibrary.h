#pragma once
// A vendor's shared library opened from a file at run time, its functions
// resolved by name into a table of function pointers.

#include <QLibrary>
#include <QString>

#include <functional>
#include <memory>

class VendorLibrary
{
public:
    explicit VendorLibrary(const QString &path)
        : m_library(path)
    { }
    ~VendorLibrary() { m_library.unload(); }
    VendorLibrary(const VendorLibrary &) = delete;
    VendorLibrary &operator=(const VendorLibrary &) = delete;

    // Sets slot to the function name; the first name that is missing is kept.
    template<typename Function>
    void resolve(Function &slot, const char *name)
    {
        slot = reinterpret_cast<Function>(m_library.resolve(name));
        if (!slot && m_missing.isEmpty())
            m_missing = QString::fromLatin1(name);
    }

    // Opens the library at path and lets resolveAll fill its table. Null, with
    // the cause naming what, the path and the first missing function, when the
    // file is missing, does not load or lacks a function.
    static std::shared_ptr<VendorLibrary> open(const QString &what, const QString &path,
        const std::function<void(VendorLibrary &)> &resolveAll, QString *cause);

private:
    QLibrary m_library;
    QString m_missing;
};
