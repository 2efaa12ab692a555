#pragma once

// The fit of a user equation y = f(x) with free parameters to every shown episode of the
// front group. The equation becomes a small C procedure loaded into the interpreter; the
// simplex calls it by hand at every evaluation with the whole X array, in displayed units.
// While the fitter lives the interpreter's errors are counted instead of shown.

#include "analysis/Fitter.h"
#include "data/Variable.h"
#include "interpreter/ErrorSuppression.h"
#include "numerics/Simplex.h"

#include <QStringList>

#include <vector>

struct Program;

class GeneralFitter : public Fitter, public SimplexFunction
{
    Q_OBJECT

public:
    explicit GeneralFitter(GraphView* graphView);
    ~GeneralFitter() override;

    // The parameters of the stored equation and the procedure loaded from it; false, after a
    // warning, when the equation is refused or does not load.
    bool parseEquation();
    // Its two steps without the warnings. The parameters of the stored equation, or the
    // text of the warning that refuses it.
    QString refusal();
    // Loads the procedure of the stored equation; false when it did not load.
    bool loadEquation();
    // The start values through the guess dialog; its Cancel keeps the values last written.
    void guessGeneralParameters();
    void writeHeader();
    // Fits the current trace over the view's general-fit range: the simplex, then, for either
    // criterion, the least-squares stage and simplex restarts from the best point. The first
    // simplex's result code, or -4 when the abort key stopped any stage. Nothing is stored
    // when no call of the equation succeeded.
    int performSimplexFit();
    // Runs the loaded procedure over xArray into yFitArray; false when the run was aborted,
    // recorded an error or left yFitArray without one value per X.
    bool callGeneralFunctionToFit(const double* parameters);
    double functionToMinimize(double* parameters, int* error) override;
    void resultsToLog();
    // xArray over min ... max of the current trace (displayed units), yFitArray as long; with
    // data, yDataArray too.
    void createXAndYArrays(double min, double max, bool withData = false);
    // The fitted curve of the current trace over min ... max (both 0: the whole X column), in
    // base units, with new columns not in the document; null with fewer than two points or
    // when the equation cannot be evaluated.
    Trace* createGeneralFitTrace(double min, double max);
    void drawGeneralFit();
    void appendGeneralFit(double min, double max);
    static void resizeParameterArray(QList<double>& array, int n);
    void performGeneralFit();

    // The parameters of an equation: the names other than x, numbers and the interpreter's
    // built-ins, in order of first appearance. sawX tells whether x occurs.
    static QStringList parameterNamesOf(const QString& equation, bool& sawX);
    // False for an equation that could add statements to the generated program.
    static bool isSingleExpression(const QString& equation);
    // The program text of the procedure "generalFunctionToFit".
    static QString programText(const QStringList& names, const QString& equation);

    QStringList parameterNames;
    int parameterCount = 0;
    // Of the last performSimplexFit: whether it converged, why not, and how many times the
    // equation was evaluated.
    bool converged = false;
    QString notConvergedReason;
    int evaluations = 0;
    // Of those, the first simplex's, and its milliseconds (for measurements).
    int simplexEvaluations = 0;
    double simplexMilliseconds = 0.0;
    // The first simplex alone, without the least-squares stage and the restarts (for
    // measurements).
    bool simplexOnly = false;
    Variable xArray;     // owned; no storage between uses
    Variable yDataArray; // owned
    Variable yFitArray;  // owned

    // The errors counted while the fitter lives.
    const ErrorSuppressionGuard& errors() const { return suppression; }

public slots:
    // The test curve of the start values for the current trace.
    void drawTestFit();

private:
    void freeArrays();
    class Residuals;
    // A simplex from start with the Part's steps; the result code, best point and value.
    int runSimplex(std::vector<double>& point, double& value);
    // An error box with the first message the interpreter recorded.
    void warnWithFirstMessage();

    ErrorSuppressionGuard suppression;
    Program* loadedProgram = nullptr; // the procedure of this fitter's equation
    int successfulCalls = 0;          // of the current trace's fit
    bool callAborted = false;         // the last call was stopped by the abort key
};
