#pragma once

// One headless fit of points read from a text file, as the Analyze menu's general or
// exponential fit runs it, and NIST reference files: their data, start vectors and
// certified values. Shared by fit-data, the fit tests and the NIST benchmark. A GraphMacro
// must be the global interpreter and a QApplication must exist.

#include <QString>

#include <vector>

struct FitPoints {
    std::vector<double> x;
    std::vector<double> y;
};

// Text with one x and one y per line (blank and '#' lines skipped), or a NIST file, read
// from its data section (y before x there). False with the message in error.
bool readFitPoints(const QString& path, FitPoints& points, QString& error);

// A NIST reference file's start vectors and certified values; empty when it has none.
struct NistReference {
    std::vector<double> start1;
    std::vector<double> start2;
    std::vector<double> certified;
    double residualSumOfSquares = 0.0;
};
NistReference readNistReference(const QString& path);

// The model of a NIST set as an equation in the program's language; empty for another name.
QString nistEquation(const QString& set);

// Digits agreeing with the certified values, worst parameter (0 to 11). Pairs of amplitude
// and rate (or time constant, for the exponential fit's A1, tau1, ...) are compared in the
// order of their rates, since a sum of exponentials is the same in any order of its terms.
double nistDigits(const std::vector<double>& estimate, const std::vector<double>& certified);
double nistDigitsOfTerms(const std::vector<double>& estimate, const std::vector<double>& certified,
                         bool timeConstants);

struct FitRequest {
    bool exponential = false;
    QString equation;           // the general fit's
    std::vector<double> start;  // the general fit's; empty: 1 for every parameter
    int exponentials = 1;
    bool constant = false;
    bool faster = false;
    bool squaredErrors = true;
    bool simplexOnly = false;   // the first simplex alone
};

struct FitRunResult {
    bool ok = false;
    QString error;                  // when not ok
    std::vector<double> parameters; // general: in the equation's order; exponential: A1, tau1, ..., then B
    double criterion = 0.0;         // the fitter's, per point
    int evaluations = 0;
    int simplexEvaluations = 0;     // of the first stage, the simplex
    double simplexMilliseconds = 0.0;
    bool converged = false;
    QString reason;
    double milliseconds = 0.0;
};

FitRunResult runFit(const FitPoints& points, const FitRequest& request);

// The result as one JSON object.
QString fitResultJson(const FitRunResult& result);
