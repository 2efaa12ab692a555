#pragma once

// What the fit tests share: the results log caught as the fitters write it, the number
// format of the log, and reference data sets.
// A test including this header ends with #include "moc_FitFixture.cpp".

#include "calculator/TextBuffer.h"
#include "graph-view/ViewEnvironment.h"

#include <QList>
#include <QStringList>

#include <cmath>

// Installed as the global text buffer while it lives: the file-name lines and the column
// headers as they come, the rows as the buffer keeps them.
class LogBuffer : public TextBuffer
{
    Q_OBJECT

public:
    LogBuffer() : previous(gTextBuffer) { gTextBuffer = this; }
    ~LogBuffer() override { gTextBuffer = previous; }

    // The rows written so far, one per line, the empty line after the last included.
    QStringList rows() const
    {
        QStringList lines = pending().split(QLatin1Char('\n'));
        lines.removeLast();
        return lines;
    }

    QStringList files;
    QStringList headers;

public slots:
    void writeFileNameToBuffer(QString& name, QString& title) { files << name + QLatin1Char('|') + title; }
    void writeColumnHeaderToBuffer(QString& header) { headers << header; }

private:
    TextBuffer* previous;
};

// The log's numbers with the given significant figures while it lives.
class FiguresEnvironment : public ViewEnvironment
{
public:
    explicit FiguresEnvironment(int figures) : figures(figures) { installViewEnvironment(this); }
    ~FiguresEnvironment() override { installViewEnvironment(nullptr); }
    int significantFigures() const override { return figures; }

private:
    int figures;
};

inline double relativeError(double value, double reference)
{
    return std::fabs(value - reference) / std::fabs(reference);
}

// NIST Statistical Reference Datasets, linear regression, "Norris": (x, y) pairs and the
// certified values.
namespace Norris {
const QList<double> x{0.2,   337.4, 118.2, 884.6, 10.1,  226.5, 666.3, 996.3, 448.6, 777.0, 558.2, 0.4,
                      0.6,   775.5, 666.9, 338.0, 447.5, 11.6,  556.0, 228.1, 995.8, 887.6, 120.2, 0.3,
                      0.3,   556.8, 339.1, 887.2, 999.0, 779.0, 11.1,  118.3, 229.2, 669.1, 448.9, 0.5};
const QList<double> y{0.1,   338.8, 118.1, 888.0, 9.2,   228.1, 668.5, 998.5, 449.1, 778.9, 559.2, 0.3,
                      0.1,   778.1, 668.8, 339.3, 448.9, 10.8,  557.7, 228.3, 998.0, 888.8, 119.6, 0.3,
                      0.6,   557.6, 339.3, 888.0, 998.5, 778.9, 10.2,  117.6, 228.9, 668.4, 449.2, 0.2};
constexpr double intercept = -0.262323073774029;
constexpr double slope = 1.00211681802045;
constexpr double rSquared = 0.999993745883712;
} // namespace Norris

// NIST Statistical Reference Datasets, nonlinear regression, "Lanczos1", "Lanczos2" and
// "Lanczos3": 24 points at x = 0, 0.05 ... 1.15 of
// y = b1 exp(-b2 x) + b3 exp(-b4 x) + b5 exp(-b6 x), given to 13, 6 and 5 digits.
struct LanczosSet {
    QList<double> y;
    double b[6];                 // certified b1 ... b6
    double residualSumOfSquares; // certified
};

inline QList<double> lanczosX()
{
    QList<double> x;
    for (int j = 0; j < 24; ++j)
        x << 0.05 * j;
    return x;
}

const LanczosSet lanczos1{
    {2.513400000000E+00, 2.044333373291E+00, 1.668404436564E+00, 1.366418021208E+00, 1.123232487372E+00,
     9.268897180037E-01, 7.679338563728E-01, 6.388775523106E-01, 5.337835317402E-01, 4.479363617347E-01,
     3.775847884350E-01, 3.197393199326E-01, 2.720130773746E-01, 2.324965529032E-01, 1.996589546065E-01,
     1.722704126914E-01, 1.493405660168E-01, 1.300700206922E-01, 1.138119324644E-01, 1.000415587559E-01,
     8.833209084540E-02, 7.833544019350E-02, 6.976693743449E-02, 6.239312536719E-02},
    {9.5100000027E-02, 1.0000000001E+00, 8.6070000013E-01, 3.0000000002E+00, 1.5575999998E+00, 5.0000000001E+00},
    1.4307867721E-25};

const LanczosSet lanczos2{
    {2.51340E+00, 2.04433E+00, 1.66840E+00, 1.36642E+00, 1.12323E+00, 9.26890E-01, 7.67934E-01, 6.38878E-01,
     5.33784E-01, 4.47936E-01, 3.77585E-01, 3.19739E-01, 2.72013E-01, 2.32497E-01, 1.99659E-01, 1.72270E-01,
     1.49341E-01, 1.30070E-01, 1.13812E-01, 1.00042E-01, 8.83321E-02, 7.83354E-02, 6.97669E-02, 6.23931E-02},
    {9.6251029939E-02, 1.0057332849E+00, 8.6424689056E-01, 3.0078283915E+00, 1.5529016879E+00, 5.0028798100E+00},
    2.2299428125E-11};

const LanczosSet lanczos3{
    {2.5134E+00, 2.0443E+00, 1.6684E+00, 1.3664E+00, 1.1232E+00, 0.9269E+00, 0.7679E+00, 0.6389E+00,
     0.5338E+00, 0.4479E+00, 0.3776E+00, 0.3197E+00, 0.2720E+00, 0.2325E+00, 0.1997E+00, 0.1723E+00,
     0.1493E+00, 0.1301E+00, 0.1138E+00, 0.1000E+00, 0.0883E+00, 0.0783E+00, 0.0698E+00, 0.0624E+00},
    {8.6816414977E-02, 9.5498101505E-01, 8.4400777463E-01, 2.9515951832E+00, 1.5825685901E+00, 4.9863565084E+00},
    1.6117193594E-08};

// NIST Statistical Reference Datasets, nonlinear regression, "Misra1a": 14 (x, y) pairs of
// y = b1 (1 - exp(-b2 x)), the two start vectors and the certified values.
namespace Misra1a {
const QList<double> x{77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8, 378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0};
const QList<double> y{10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78};
const QList<double> start1{500, 1e-4};
const QList<double> start2{250, 5e-4};
constexpr double b1 = 2.3894212918E+02;
constexpr double b2 = 5.5015643181E-04;
constexpr double residualSumOfSquares = 1.2455138894E-01;
} // namespace Misra1a
