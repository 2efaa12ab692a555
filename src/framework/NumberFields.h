#pragma once

// Number fields of the dialogs: written in general notation with a number of significant
// digits, read back without validators. Nothing here knows of graphs.

#include <QString>

namespace NumberFields {

// x in general notation with that many significant digits; a tie rounds upwards.
QString format(double x, int digits);

// The finite number the text reads as; 0 with ok false for anything else ("nan" and
// "inf" included).
double readNumber(const QString& text, bool* ok = nullptr);

// The decimal integer the text reads as; 0 for anything else ("4.5" included).
int readInteger(const QString& text, bool* ok = nullptr);

} // namespace NumberFields

// A field loaded from a stored real, shown times a display factor: while its text is the
// one written and not retyped, reading gives the stored value itself; any other text is
// parsed and divided by the factor.
class BoundNumber
{
public:
    // Sets the pair and gives the text to show.
    QString write(double value, int digits, double displayFactor = 1.0);
    // The stored value while text is the one written and edited is false, else the number
    // text reads as over the display factor (0 when it is no number).
    double read(const QString& text, bool edited = false) const;

private:
    double m_value = 0.0;
    double m_factor = 1.0;
    QString m_text;
    bool m_written = false;
};
