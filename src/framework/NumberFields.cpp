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

QString BoundNumber::write(double value, int digits)
{
    m_value = value;
    m_text = NumberFields::format(value, digits);
    m_written = true;
    return m_text;
}

double BoundNumber::read(const QString& text, bool* ok) const
{
    if (m_written && text == m_text) {
        if (ok)
            *ok = true;
        return m_value;
    }
    return NumberFields::readNumber(text, ok);
}
