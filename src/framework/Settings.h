#pragma once

#include <QSettings>

// The organisation domain and product name that every Settings user passes,
// so the whole program shares one store.
inline constexpr const char* kVespolarDomain = "vespolar.org";
inline constexpr const char* kVespolarProduct = "Vespolar";

// Typed, short-lived access to the user-scope settings store. Keys are
// absolute paths ("/fSingleMainWindow"). The store on Linux is an INI file that
// hands every scalar back as a string, so the readers parse explicitly and fall
// back to the caller's default on anything they cannot parse.
class Settings : public QSettings
{
public:
    Settings(const QString& domain, const QString& application);

    QString readString(const QString& key, const QString& defaultValue) const;
    int readInt(const QString& key, int defaultValue) const;
    double readDouble(const QString& key, double defaultValue) const;
    bool readBool(const QString& key, bool defaultValue) const;

    // Store without syncing (the store flushes when the object goes away);
    // false only when the store is not writable or already reports an error.
    bool write(const QString& key, const QString& value);
    bool write(const QString& key, int value);
    bool write(const QString& key, double value);
    bool write(const QString& key, bool value);

    bool settingsExist(const QString& key) const;
};
