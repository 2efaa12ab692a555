#pragma once

// Units of a column, an axis or a group: SI prefix, unit text, power and suffix.
// Parses the units at the end of a title, formats them back, converts values to base
// units and to a display prefix, and chooses axis ticks.

#include <QString>

class QDataStream;

class SIUnits {
public:
    SIUnits() = default;
    SIUnits(const SIUnits&) = default;
    SIUnits& operator=(const SIUnits&) = default;
    ~SIUnits() = default;

    short prefix = 0;  // prefix letter as a 16-bit character code; 0 or a blank is none
    QString unit;      // unit text without prefix, power and suffix
    short power = 1;   // exponent applied to prefix and unit
    QString suffix;    // text after the power

    // Exponent of the prefix as a power of 1000 (E 6 ... a -6); -9999 when not a prefix.
    int ordinateNumber() const;
    void setOrdinateFromNumber(int n);

    bool areTimeUnits() const;
    void convertTimeToSeconds(double& factor);

    // Factor taking values in these units to base units; the units become base units.
    double convertToAbsolute();
    // Chooses the prefix (or time unit) to show lo ... hi with, scales both, gives the factor.
    void convertToDisplayed(double& lo, double& hi, double& factor);
    void convertTimeToDisplayed(double& magnitude, double& factor);

    QString convertToString(bool parenthesised) const;

    static void removePadding(QString& text);
    static void findUnits(const QString& text, int& open, int& close);
    void extractFromString(const QString& text);
    bool cutFromTitleString(QString& title);

    // Note the order: major spacing before minor spacing.
    bool autoTick(double& lo, double& hi, double& factor, double& major, double& minor);
};

// Stored form: int16 prefix, QString unit, int16 power, QString suffix.
QDataStream& operator<<(QDataStream& stream, const SIUnits& units);
QDataStream& operator>>(QDataStream& stream, SIUnits& units);
