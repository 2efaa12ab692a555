#pragma once

// The one table of the graph program's stored preferences: key, kind, default and field of
// every key, in the one order in which they are given defaults, read and written.

#include <QList>
#include <QStringList>
#include <QVariant>

#include <variant>

class QColor;
class QFont;
class Settings;
struct VespolarPreferences;

enum class PreferenceKind {
    Boolean,
    Integer,
    Code,             // four characters, stored as the signed integer of their big-endian bytes
    Real,
    Text,
    Colour,           // stored as "#rrggbb"
    Font,             // stored as the font's description
    ParameterList,    // a count key and one real key per element
    EquationLibrary,  // a count key and three text keys per entry
};

// The three parallel lists of the equation library.
struct EquationLibraryFields {
    QStringList* equations;
    QStringList* names;
    QStringList* descriptions;
};

using PreferenceField = std::variant<bool*, int*, quint32*, double*, QString*, QColor*, QFont*, QList<double>*,
                                     EquationLibraryFields>;

struct PreferenceRow {
    QString key;           // "/fAutoSI"; for a list, its count key
    PreferenceKind kind;
    QVariant defaultValue; // bool, int, quint32, double or QString (colours and fonts as text)
    PreferenceField field; // into the record the rows were made for
};

// The rows over one record.
QList<PreferenceRow> preferenceRows(VespolarPreferences& record);

// Names of the indexed keys of the two lists (followed by the index in decimal).
inline constexpr const char* kGeneralFitParametersKey = "/fGeneralFitParameters";
inline constexpr const char* kEquationListKey = "/fGeneralFitEquationList";
inline constexpr const char* kEquationNameListKey = "/fGeneralFitEquationNameList";
inline constexpr const char* kEquationDescriptionListKey = "/fGeneralFitEquationDescriptionList";

namespace PreferenceStore {

// Every field its tabled default, the equation library its built-in equations, and the
// never-stored fields their start values.
void setStateDefaults(VespolarPreferences& record);
// Every field from the store, or its default when the store holds none or an unusable value.
void readPreferences(VespolarPreferences& record, const Settings& store);
void writePreferences(VespolarPreferences& record, Settings& store);

// The library a store without one starts with: names, equations and descriptions.
void appendBuiltInEquations(QStringList& equations, QStringList& names, QStringList& descriptions);

} // namespace PreferenceStore
