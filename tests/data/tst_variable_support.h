/*
 * Turns short texts into Variable objects and back, so that a test can state both its input and
 * its expected result as strings. make() reads the kind word and fills a fresh variable;
 * describe() prints the same words again, with number() and word() converting single reals. Both
 * directions depend on the numeric order of the VariableType codes. The caller has to free what
 * make() allocates, usually by tying a Release to the variable.
 */
#pragma once
// Variables written as short texts, so that test tables stay readable:
//   "int 5", "double 2.5", "bool 1", "string abc",
//   "short[] 1 2 3", "int[] ...", "float[] ...", "double[] ...", "bool[] 1 0",
//   "series 1 2 4"           first 1, increment 2, count 4
//   "scaled 0.5 1 : 2 4"     scale 0.5, offset 1, samples 2 and 4
//   "strings a b c", "list 2" (an array list of two empty short arrays)
// describe() writes a variable back in the same form (bool arrays as 1 and 0).

#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "data/Variable.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <limits>

namespace variableText {

inline double number(const QString &word)
{
    if (word == QLatin1String("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (word == QLatin1String("inf"))
        return std::numeric_limits<double>::infinity();
    if (word == QLatin1String("-inf"))
        return -std::numeric_limits<double>::infinity();
    return word.toDouble();
}

inline QString word(double x)
{
    if (x != x)
        return QStringLiteral("nan");
    // Fifteen digits hide rounding noise in the last bits: 1.0 / 3 prints as 0.333333333333333.
    // Infinities come out as inf and -inf, which number() reads back.
    return QString::number(x, 'g', 15);
}

inline Variable make(const QString &text)
{
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The text needs at least one word, because takeFirst() must not be called on an empty list.
    const QString kind = words.takeFirst();
    // The order must follow the VariableType codes from ShortArray on, since the index is added to
    // that code: "float[]" is at index 2 and gives ShortArray + 2.
    static const QStringList plain = { "short[]", "int[]", "float[]", "double[]", "bool[]" };
    if (plain.contains(kind)) {
        Variable v(VariableType(VariableType::ShortArray + qint32(plain.indexOf(kind))),
            unsigned(words.size()));
        for (int i = 0; i < words.size(); ++i) {
            if (kind == QLatin1String("int[]"))
                v.set(unsigned(i), words[i].toInt()); // exact for every 32-bit value
            else
                v.set(unsigned(i), number(words[i]));
        }
        return v;
    }
    if (kind == QLatin1String("int")) {
        Variable v(VariableType(VariableType::Int));
        v.value.intValue = words.at(0).toInt();
        return v;
    }
    if (kind == QLatin1String("double")) {
        Variable v(VariableType(VariableType::Double));
        v.value.doubleValue = number(words.at(0));
        return v;
    }
    if (kind == QLatin1String("bool")) {
        Variable v(VariableType(VariableType::Bool));
        v.value.boolValue = words.at(0) == QLatin1String("1");
        return v;
    }
    if (kind == QLatin1String("string")) {
        Variable v(VariableType(VariableType::String));
        *v.value.string = words.join(QLatin1Char(' '));
        return v;
    }
    if (kind == QLatin1String("series")) {
        Variable v(VariableType(VariableType::SeriesArray));
        v.value.series->first = number(words.at(0));
        v.value.series->increment = number(words.at(1));
        v.value.series->count = words.at(2).toUInt();
        return v;
    }
    if (kind == QLatin1String("scaled")) {
        // In "scaled 0.5 1 : 2 4" the colon is word 2 of 5, so 5 - 2 - 1 = 2 samples are
        // allocated, and words 3 and 4 become samples 0 and 1.
        const int colon = int(words.indexOf(QStringLiteral(":")));
        Variable v;
        v.initialize(
            VariableType(VariableType::ScaledShortArray), unsigned(words.size() - colon - 1));
        v.value.scaled->scale = number(words.at(0));
        v.value.scaled->offset = number(words.at(1));
        for (int i = colon + 1; i < words.size(); ++i)
            v.value.scaled->data()[i - colon - 1] = qint16(words[i].toInt());
        return v;
    }
    if (kind == QLatin1String("strings")) {
        Variable v(VariableType(VariableType::StringArray), unsigned(words.size()));
        for (int i = 0; i < words.size(); ++i)
            v.setString(unsigned(i), words[i]);
        return v;
    }
    if (kind == QLatin1String("list"))
        return Variable(VariableType(VariableType::ArrayList), words.at(0).toUInt());
    return Variable();
}

inline QString describe(const Variable &v)
{
    // Indexed by type code, so the order must match VariableType. Codes outside 0 to 13 are
    // printed as a number instead.
    static const char *const names[] = { "int", "double", "bool", "string", "short[]", "int[]",
        "float[]", "double[]", "bool[]", "series", "scaled", "strings", "list", "reference" };
    const qint32 k = v.type.code;
    if (k < 0 || k > 13)
        return QStringLiteral("kind %1").arg(k);
    QStringList out { QLatin1String(names[k]) };
    switch (k) {
    case VariableType::Int:
        out << QString::number(v.value.intValue);
        break;
    case VariableType::Double:
        out << word(v.value.doubleValue);
        break;
    case VariableType::Bool:
        out << (v.value.boolValue ? "1" : "0");
        break;
    case VariableType::String:
        out << (v.value.string ? *v.value.string : "<null>");
        break;
    case VariableType::SeriesArray:
        out << word(v.value.series->first) << word(v.value.series->increment)
            << QString::number(v.value.series->count);
        break;
    // Prints the raw samples, not the scaled values, so that a test can tell changed parameters
    // from rewritten samples.
    case VariableType::ScaledShortArray:
        out << word(v.value.scaled->scale) << word(v.value.scaled->offset) << ":";
        for (unsigned i = 0; i < v.size(); ++i)
            out << QString::number(v.value.scaled->data()[i]);
        break;
    case VariableType::BoolArray:
        for (unsigned i = 0; i < v.size(); ++i)
            out << (v.boolData()[i] ? "1" : "0");
        break;
    case VariableType::StringArray:
        for (unsigned i = 0; i < v.size(); ++i)
            out << v.stringAt(i);
        break;
    case VariableType::ArrayList:
        out << QString::number(v.size());
        break;
    case VariableType::Reference:
        break;
    // The short, int, float and double arrays are read through at(); an empty one prints its kind
    // alone, such as "int[]".
    default:
        for (unsigned i = 0; i < v.size(); ++i)
            out << word(v.at(i));
        break;
    }
    return out.join(QLatin1Char(' '));
}

// One row of a test table: addRow("name", column1, column2, ...).
template<typename... Columns>
void addRow(const char *name, const Columns &...columns)
{
    (QTest::newRow(name) << ... << columns);
}

// Releases a variable's storage at the end of a scope, whatever the variable holds then.
class Release
{
public:
    explicit Release(Variable &v)
        : m_v(v)
    { }
    ~Release() { m_v.deleteArray(); }
    // A copy would release the same variable a second time.
    Release(const Release &) = delete;
    Release &operator=(const Release &) = delete;

private:
    // Held by reference, so a conversion made after construction is seen. Declare the variable
    // before its Release, so that it is still alive when the destructor runs.
    Variable &m_v;
};

} // namespace variableText
