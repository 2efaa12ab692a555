#include "framework/Settings.h"

#include <QVariant>

namespace {

// The stored text of a value. An unquoted text with commas in a hand-edited store comes
// back from the INI parser as a list; its items joined with "," are the text as written.
QString storedText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

} // namespace

Settings::Settings(const QString& domain, const QString& application)
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, domain, application)
{
}

QString Settings::readString(const QString& key, const QString& defaultValue) const
{
    if (!contains(key))
        return defaultValue;
    return storedText(value(key));
}

int Settings::readInt(const QString& key, int defaultValue) const
{
    if (!contains(key))
        return defaultValue;
    bool ok = false;
    const int result = storedText(value(key)).toInt(&ok);
    return ok ? result : defaultValue;
}

double Settings::readDouble(const QString& key, double defaultValue) const
{
    if (!contains(key))
        return defaultValue;
    bool ok = false;
    // QString::toDouble always parses in the C locale.
    const double result = storedText(value(key)).toDouble(&ok);
    return ok ? result : defaultValue;
}

bool Settings::readBool(const QString& key, bool defaultValue) const
{
    if (!contains(key))
        return defaultValue;
    // Not QVariant::toBool(): that makes any non-empty string true.
    const QString text = storedText(value(key));
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    return defaultValue;
}

bool Settings::write(const QString& key, const QString& value)
{
    if (!isWritable() || status() != QSettings::NoError)
        return false;
    setValue(key, value);
    return true;
}

bool Settings::write(const QString& key, int value)
{
    if (!isWritable() || status() != QSettings::NoError)
        return false;
    setValue(key, value);
    return true;
}

bool Settings::write(const QString& key, double value)
{
    if (!isWritable() || status() != QSettings::NoError)
        return false;
    setValue(key, value);
    return true;
}

bool Settings::write(const QString& key, bool value)
{
    if (!isWritable() || status() != QSettings::NoError)
        return false;
    setValue(key, value);
    return true;
}

bool Settings::settingsExist(const QString& key) const
{
    return contains(key);
}
