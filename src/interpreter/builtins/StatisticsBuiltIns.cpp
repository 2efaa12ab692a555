// Array statistics built-ins: sums, means, spreads and extremes of arrays
// or index ranges, the correlation of two arrays and the "stats" table.

#include "interpreter/Macro.h"

#include "interpreter/BusyState.h"
#include "interpreter/ValueKinds.h"
#include "interpreter/builtins/ArrayStatistics.h"

#include <QStringList>

using valueKinds::makeDouble;

namespace {

// "( array expression [, first, last] )". False after an error, the
// array then released.
bool readArrayAndRange(Macro &m, Variable &array, int &first, int &last)
{
    m.GetLeftParen();
    m.GetArrayExpression(array);
    if (m.currentCode == Token::Aborted)
        return false;
    // The kind is checked before the range is read, because GetMinMaxIndex needs a real array to
    // work on. Callers run deleteArray whether this function succeeds or not.
    if (!array.isNumericArray()) {
        m.MacroError(m.message(Msg::NumericArrayExpressionExpected), false);
        return false;
    }
    m.GetMinMaxIndex(array, &first, &last);
    return m.currentCode != Token::Aborted;
}

} // namespace

Variable Macro::DoSumArray()
{
    // The placeholder holds no array, so the deleteArray below also has a valid value to work on
    // when reading fails at the first token. The range 0 to -1 is empty until GetMinMaxIndex sets
    // it, and the sum stays 0 after an error.
    Variable array = makeDouble(0.0);
    int first = 0;
    int last = -1;
    double sum = 0.0;
    if (readArrayAndRange(*this, array, first, last))
        sum = builtIns::rangeStatistics(array, first, last).sum;
    array.deleteArray();
    return makeDouble(sum);
}

Variable Macro::DoArrayFunction()
{
    // The id is saved first, since evaluating the array expression can run another built-in and
    // overwrite currentBuiltInId.
    const quint16 id = currentBuiltInId;
    Variable array = makeDouble(0.0);
    int first = 0;
    int last = -1;
    double result = 0.0;
    if (readArrayAndRange(*this, array, first, last)) {
        // The extremes have their own scans; the remaining ids share one RangeStatistics and
        // differ only in the figure taken from it.
        if (id == 94 || id == 95) {
            result = id == 94 ? builtIns::rangeMinimum(array, first, last)
                              : builtIns::rangeMaximum(array, first, last);
        } else {
            const builtIns::RangeStatistics s = builtIns::rangeStatistics(array, first, last);
            switch (id) {
            case 88:
                result = s.mean();
                break;
            case 89:
                result = s.variance();
                break;
            case 90:
                result = s.standardDeviation();
                break;
            case 91:
                result = s.standardError();
                break;
            default: // 92
                // This figure is a plain field rather than a method, so the empty range is handled
                // here and gives 0.
                result = s.count > 0 ? s.sumOfSquares : 0.0;
                break;
            }
        }
    }
    array.deleteArray();
    return makeDouble(result);
}

Variable Macro::CalcCorrelationCoefficient()
{
    Variable a = makeDouble(0.0);
    Variable b = makeDouble(0.0);
    GetLeftParen();
    GetNumericArray(a);
    GetComma();
    GetNumericArray(b);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return makeDouble(0.0);
    // Both arguments are variables whose storage belongs to the program, so only copies are made
    // and nothing is released.
    const std::vector<double> x = builtIns::elementValues(a);
    const std::vector<double> y = builtIns::elementValues(b);
    // Elements are paired up to the shorter length: arrays of 10 and 7 elements are correlated
    // over the first 7 pairs.
    const qint64 n = qint64(qMin(x.size(), y.size()));
    return makeDouble(builtIns::correlation(x.data(), y.data(), n));
}

void Macro::DoArrayStats()
{
    Variable array = makeDouble(0.0);
    int first = 0;
    int last = -1;
    GetLeftParen();
    GetNumericArray(array);
    GetMinMaxIndex(array, &first, &last);
    // One test covers the readers above, so nothing is written after an error. The array is the
    // program's own variable and is therefore not deleted here.
    if (currentCode == Token::Aborted)
        return;
    const builtIns::RangeStatistics s = builtIns::rangeStatistics(array, first, last);
    const int figures = busy().significantFigures();
    // The precision counts significant digits, not decimals: with 4 figures, 1234.56 is written as
    // 1235.
    const auto number = [figures](double x) { return QString::number(x, 'g', figures); };

    QString header = QStringList { tr("Mean "), tr("S.D."), tr("S.E.M."), tr("Count"), tr("Minimum"),
        tr("Maximum"), tr("Sum") }
                         .join(QLatin1Char('\t'));
    emit writeString(1, 1, header);
    pendingLineBreaks = 0;
    // The seven values must keep the order of the header's titles, since only the tab positions
    // tie a number to its column.
    QString values = QStringList { number(s.mean()), number(s.standardDeviation()),
        number(s.standardError()), number(double(s.count)),
        number(builtIns::rangeMinimum(array, first, last)),
        number(builtIns::rangeMaximum(array, first, last)), number(s.sum) }
                         .join(QLatin1Char('\t'));
    emit writeString(0, 1, values);
}
