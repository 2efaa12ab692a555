// Preference variables: a variable kept from one run to the next under
// "/prefs/" + its name in the settings store, arrays element by element
// under "/prefs/" + name + "_" + the 0-based index.

#include "interpreter/Macro.h"

#include "framework/Settings.h"

namespace {

// The declared variable of "( variable )" with its key; null after an error.
Variable *readPreferenceVariable(Macro &m, QString &key)
{
    StackLocation location;
    m.GetLeftParen();
    m.GetDeclaredVariable(location);
    // Saved before the closing parenthesis is read, because currentNameId is parser state that
    // later reading may change.
    const qint32 nameId = m.currentNameId;
    m.GetRightParen();
    if (m.currentCode == Token::Aborted)
        return nullptr;
    StackRecord *record = nullptr;
    m.GetStackRecord(location, &record);
    // A reference is followed one step to the variable it names. The key still uses the name
    // written in the call, so a parameter p that refers to x is kept under "/prefs/p".
    if (record && record->variable.type.code == VariableType::Reference) {
        const StackLocation target = referencedLocation(record->variable);
        record = nullptr;
        m.GetStackRecord(target, &record);
    }
    key = QStringLiteral("/prefs/") + QString::fromLatin1(m.symbolName(nameId));
    return record ? &record->variable : nullptr;
}

// For example, index 2 of "/prefs/gain" becomes "/prefs/gain_2".
QString elementKey(const QString &key, unsigned i) { return key + QLatin1Char('_') + QString::number(i); }

} // namespace

void Macro::DoWriteToPreferences()
{
    QString key;
    const Variable *v = readPreferenceVariable(*this, key);
    if (!v)
        return;
    Settings settings(QString::fromLatin1(kVespolarDomain), QString::fromLatin1(kVespolarProduct));
    // Stays 0 for scalars, which use the bare key instead of element keys.
    const unsigned n = v->isArray() ? v->size() : 0;
    switch (v->type.code) {
    case VariableType::Int:
        settings.write(key, int(v->value.intValue));
        break;
    case VariableType::Double:
        settings.write(key, v->value.doubleValue);
        break;
    case VariableType::Bool:
        settings.write(key, v->value.boolValue);
        break;
    case VariableType::String:
        // A string variable without storage is written as an empty string.
        settings.write(key, v->value.string ? *v->value.string : QString());
        break;
    case VariableType::ShortArray:
    case VariableType::IntArray:
        // The length itself is not written. Entries left by an earlier, longer array stay in the
        // store, since indices from n up are not touched.
        for (unsigned i = 0; i < n; ++i)
            settings.write(elementKey(key, i), int(v->at(i)));
        break;
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        for (unsigned i = 0; i < n; ++i)
            settings.write(elementKey(key, i), v->at(i));
        break;
    case VariableType::BoolArray:
        for (unsigned i = 0; i < n; ++i)
            settings.write(elementKey(key, i), v->boolData()[i]);
        break;
    case VariableType::StringArray:
        for (unsigned i = 0; i < n; ++i)
            settings.write(elementKey(key, i), v->stringAt(i));
        break;
    default:
        // Series, scaled and list arrays are not kept.
        break;
    }
}

void Macro::DoReadFromPreferences()
{
    QString key;
    Variable *v = readPreferenceVariable(*this, key);
    if (!v)
        return;
    const Settings settings(QString::fromLatin1(kVespolarDomain), QString::fromLatin1(kVespolarProduct));
    // The array's present size decides how many elements are read, whatever size it had when it
    // was written.
    const unsigned n = v->isArray() ? v->size() : 0;
    switch (v->type.code) {
    case VariableType::Int:
        // The second argument is the fallback for a key that is not in the store, so the
        // variable's old value is not kept in that case.
        v->value.intValue = settings.readInt(key, 0);
        break;
    case VariableType::Double:
        v->value.doubleValue = settings.readDouble(key, 0.0);
        break;
    case VariableType::Bool:
        v->value.boolValue = settings.readBool(key, false);
        break;
    case VariableType::String:
        // There must be a string object to assign into; without one the variable is left as it is.
        if (v->value.string)
            *v->value.string = settings.readString(key, QString());
        break;
    case VariableType::ShortArray:
        // Keeps the low 16 bits and reads them as signed, so a stored 40000 becomes -25536 and
        // 65535 becomes -1.
        for (unsigned i = 0; i < n; ++i)
            v->shortData()[i] = qint16(quint16(settings.readInt(elementKey(key, i), 0) & 0xFFFF));
        break;
    case VariableType::IntArray:
        for (unsigned i = 0; i < n; ++i)
            v->intData()[i] = settings.readInt(elementKey(key, i), 0);
        break;
    case VariableType::FloatArray:
        // Float elements go through the store as doubles and are narrowed again here.
        for (unsigned i = 0; i < n; ++i)
            v->floatData()[i] = float(settings.readDouble(elementKey(key, i), 0.0));
        break;
    case VariableType::DoubleArray:
        for (unsigned i = 0; i < n; ++i)
            v->doubleData()[i] = settings.readDouble(elementKey(key, i), 0.0);
        break;
    case VariableType::BoolArray:
        for (unsigned i = 0; i < n; ++i)
            v->boolData()[i] = settings.readBool(elementKey(key, i), false);
        break;
    case VariableType::StringArray:
        for (unsigned i = 0; i < n; ++i)
            v->setString(i, settings.readString(elementKey(key, i), QString()));
        break;
    // The kinds that writing skips are left unchanged here too.
    default:
        break;
    }
}
