#include "framework/NumberFields.h"

#include <cmath>

namespace NumberFields {

QString format(double x, int digits)
{
    return QString::number(x, 'g', digits);
}

double readNumber(const QString& text, bool* ok)
{
    bool read = false;
    double value = text.toDouble(&read);
    if (!read || !std::isfinite(value)) {
        read = false;
        value = 0.0;
    }
    if (ok)
        *ok = read;
    return value;
}

int readInteger(const QString& text, bool* ok)
{
    bool read = false;
    int value = text.toInt(&read, 10);
    if (!read)
        value = 0;
    if (ok)
        *ok = read;
    return value;
}

} // namespace NumberFields

QString BoundNumber::write(double value, int digits, double displayFactor)
{
    m_value = value;
    m_factor = displayFactor;
    m_text = NumberFields::format(value * displayFactor, digits);
    m_written = true;
    return m_text;
}

double BoundNumber::read(const QString& text, bool edited) const
{
    if (m_written && !edited && text == m_text)
        return m_value;
    return NumberFields::readNumber(text) / m_factor;
}
