// The general equation fit, its options and its command.

#include "analysis/GeneralFitter.h"

#include "analysis/GeneralFitDialogs.h"
#include "analysis/LeastSquares.h"
#include "calculator/VesCalcApplication.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/XColumn.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OptionDialog.h"
#include "graph-view/ViewEnvironment.h"
#include "interpreter/BusyState.h"
#include "interpreter/Macro.h"
#include "interpreter/RunState.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The value given to an evaluation that fails, so that it ranks behind every finite one.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Must equal the name written in programText, since the loaded procedure is looked up by it.
const char* const kProcedureName = "generalFunctionToFit";

// Null when the dialog has no such child of that type; the callers test for this before use.
template<typename T>
T* child(QObject* dialog, const char* name)
{
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

// Without a window manager application the text goes to the debug output and the caption is
// dropped.
void warn(QWidget* parent, const QString& caption, const QString& text)
{
    if (WindowManagerApplication* app = wmApp())
        app->warning(parent, caption, text);
    else
        qWarning("%s", qPrintable(text));
}

// Handles pending update events so that a requested redraw is seen before the next step. The view
// may not survive this, which is why callers check their guard afterwards.
void processUpdates()
{
    if (WindowManagerApplication* app = wmApp())
        app->processUpdateEvents(1000);
}

// The code a name reads as in one symbol table (0 when absent) and, for a user
// procedure, its program; the interpreter's lookup state is left as it was.
quint16 lookUp(Macro& m, const QByteArray& name, SymbolTable& table, Program** program = nullptr)
{
    const qint32 nameId = m.currentNameId;
    const quint16 code = m.currentCode;
    const quint16 builtInId = m.currentBuiltInId;
    const qint32 recordIndex = m.currentBuiltInRecordIndex;
    Program* const found = m.foundProgram;
    // A name without an identifier keeps the id negative. The lookup is then skipped, the result
    // stays 0 and *program is not written.
    int id = -1;
    m.GetSymbolID(name, &id);
    quint16 result = 0;
    if (id >= 0) {
        m.currentNameId = id;
        m.LookupIdentifier(table);
        result = m.currentCode;
        if (program)
            *program = result == Token::UserProcedure ? m.foundProgram : nullptr;
    }
    m.currentNameId = nameId;
    m.currentCode = code;
    m.currentBuiltInId = builtInId;
    m.currentBuiltInRecordIndex = recordIndex;
    m.foundProgram = found;
    return result;
}

// The loaded procedure of that name, or null.
Program* userProcedure(Macro& m, const char* name)
{
    // Has to start as null, because lookUp leaves it untouched for an unknown name.
    Program* program = nullptr;
    lookUp(m, QByteArray(name), m.userTable(), &program);
    return program;
}

// Takes back an array the called procedure held in a local: shared storage stays as it
// is; storage of its own passes to owned (the local keeps only a reference to it), and
// storage borrowed from elsewhere is copied.
void takeBack(Variable& owned, Variable& local)
{
    // Same type and same bits mean that the procedure wrote into the shared storage without
    // replacing it.
    if (local.type == owned.type && local.value.bits == owned.value.bits)
        return;
    owned.deleteArray();
    owned = local;
    if (local.reference) {
        owned.reference = false;
        // A failed copy leaves an empty Variable, which the size and type test at the end of the
        // call rejects.
        if (!owned.deepCopy())
            owned = Variable();
    } else {
        // Ownership moves by swapping the flags: the fitter's copy now owns the storage, and the
        // local becomes a reference, so popping the stack does not free it.
        owned.reference = false;
        local.reference = true;
    }
}

// The values of a numeric array as doubles: its own storage when it holds doubles, else
// a copy in spare.
const double* valuesOf(const Variable& array, std::vector<double>& spare)
{
    // The result may point into spare, so spare must live as long as the pointer is used.
    if (!array.isNumericArray())
        return nullptr;
    if (const double* own = array.doubleData())
        return own;
    spare.resize(array.size());
    array.copyToArray(spare.data(), unsigned(spare.size()));
    return spare.data();
}

} // namespace

// ---- the command ----

void GraphView::fitGeneral()
{
    // The order is that of the user's steps: the equation form, then the range form. Cancelling
    // either one ends the command before a fitter exists.
    if (!hasFrontGroup() || !getGeneralFitEquation() || !getGeneralFitRange())
        return;
    GeneralFitter fitter(this);
    fitter.performGeneralFit();
}

// Shows the equation form filled from the preferences and stores the choice on OK. False means
// Cancel or a view that has gone.
bool GraphView::getGeneralFitEquation()
{
    GraphPreferences& prefs = graphPreferences();
    std::unique_ptr<QDialog> dialog(new GeneralOptionsDialog(this));
    QDialog* d = dialog.get();
    auto* list = child<QComboBox>(d, "equationList");
    auto* equation = child<QLabel>(d, "equation");
    auto* description = child<QLabel>(d, "description");
    auto* frame = child<QFrame>(d, "descriptionFrame");
    const QStringList& names = prefs.generalFitEquationNameList;
    // A stored name that is no longer in the library gives -1, raised to 0, so the first entry is
    // selected. An empty library keeps -1, for which value() gives empty texts.
    const int index = names.isEmpty() ? -1 : std::max(0, int(names.indexOf(prefs.generalFitEquationName)));
    if (list) {
        // This replaces the form's placeholder. Setting the index does not trigger the form's own
        // update, so the texts are filled in below.
        list->clear();
        list->addItems(names);
        list->setCurrentIndex(index);
    }
    const QString text = prefs.generalFitEquationDescriptionList.value(index);
    if (equation)
        equation->setText(prefs.generalFitEquationList.value(index));
    if (description)
        description->setText(text);
    if (frame)
        frame->setVisible(!text.isEmpty());
    if (auto* radio = child<QAbstractButton>(d, prefs.generalFitSSEMinimization ? "SSE" : "chiSquared"))
        radio->setChecked(true);
    // Written as a negation so that 0, a negative value and NaN all show as the best fit.
    const bool bestFitShown = !(prefs.generalFitPrecision > 0.0);
    if (auto* radio = child<QAbstractButton>(d, bestFitShown ? "bestFit" : "fasterFit"))
        radio->setChecked(true);

    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::generalFitDialogLocationX;
    placement.locationY = &GraphPreferences::generalFitDialogLocationY;
    // The description frame may just have been hidden or shown, so the size is worked out again
    // once the dialog is placed.
    placement.afterPlacing = [](QDialog* shown) { shown->adjustSize(); };
    QPointer<GraphView> view(this);
    const bool accepted = runOptionDialog(d, this, placement) == QDialog::Accepted;
    if (!view)
        return false;
    if (accepted) {
        auto checked = [&](const char* name) {
            auto* button = child<QAbstractButton>(d, name);
            return button && button->isChecked();
        };
        // Name and equation are taken from the form as it stands, so an entry added or edited
        // while it was open is the one that gets fitted.
        if (list)
            prefs.generalFitEquationName = list->currentText();
        if (equation)
            prefs.generalFitEquation = equation->text();
        prefs.generalFitSSEMinimization = checked("SSE");
        // An untouched choice keeps the stored tolerance (a default 0.05 shows as faster).
        if (checked("bestFit") != bestFitShown)
            prefs.generalFitPrecision = checked("bestFit") ? 0.0 : 1.0;
    }
    return accepted;
}

// The last two arguments are the view's own range, which the fitter reads later; the preferences
// carry the range and its fractions over to the next use.
bool GraphView::getGeneralFitRange()
{
    GraphPreferences& prefs = graphPreferences();
    return getRange(tr("General Fit"), prefs.generalFitRangeMin, prefs.generalFitRangeMax,
                    prefs.generalFitRangeMinFraction, prefs.generalFitRangeMaxFraction, generalFitRangeMin,
                    generalFitRangeMax);
}

// ---- the fitter ----

GeneralFitter::GeneralFitter(GraphView* graphView)
    : Fitter(graphView)
{
    // The two units are needed only as arguments here; writeHeader asks for its own pair.
    SIUnits xShown;
    SIUnits yShown;
    computeDisplayFactors(xShown, yShown);
}

GeneralFitter::~GeneralFitter() { freeArrays(); }

// Each array is reset to an empty Variable after its storage is freed, so a second call finds
// nothing to free.
void GeneralFitter::freeArrays()
{
    for (Variable* array : {&xArray, &yDataArray, &yFitArray}) {
        array->deleteArray();
        *array = Variable();
    }
}

// The equation is pasted into a procedure body as one statement, so a character that could end the
// statement, the body or the line is refused. The Unicode line and paragraph separators count as
// line breaks too.
bool GeneralFitter::isSingleExpression(const QString& equation)
{
    static const QRegularExpression separators(QStringLiteral("[;{}\\n\\r\\x{2028}\\x{2029}\\x{85}]"));
    return !equation.contains(separators);
}

// Splits the equation at every character that cannot be in an identifier and keeps new names in
// order of first appearance. That order is the index of each parameter from here on. With exp
// known as a built-in, "a * exp(-x / tau)" gives a and tau and sets sawX.
QStringList GeneralFitter::parameterNamesOf(const QString& equation, bool& sawX)
{
    static const QRegularExpression separator(QStringLiteral("[^A-Za-z0-9_]"));
    sawX = false;
    QStringList names;
    const QStringList tokens = equation.split(separator, Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        if (token == QLatin1String("x")) {
            sawX = true;
            continue;
        }
        // A token that starts with a digit is a number: 1.5 falls apart into 1 and 5, and both are
        // dropped. A repeated name is listed once.
        if (token.at(0).isDigit() || names.contains(token))
            continue;
        // Functions and constants of the interpreter are not free parameters. Without an
        // interpreter this test is skipped and their names stay in the list.
        if (gMacro && lookUp(*gMacro, token.toLatin1(), gMacro->builtInTable()) != 0)
            continue;
        names << token;
    }
    return names;
}

// For "slope * x" the procedure takes slope, x and y and its body is "y = slope * x".
// callGeneralFunctionToFit pushes its arguments in this same order, and loadEquation searches the
// source for the text "y = " followed by the equation.
QString GeneralFitter::programText(const QStringList& names, const QString& equation)
{
    return QStringLiteral("LocalLanguage C\n\nvoid generalFunctionToFit(") + names.join(QLatin1Char(','))
           + QStringLiteral(", x, y )\n{\n\ty = ") + equation + QStringLiteral("\n}");
}

QString GeneralFitter::refusal()
{
    const QString equation = graphPreferences().generalFitEquation;
    // Names and count are cleared first, so each refusal leaves the count at 0, which makes
    // loadEquation give up as well.
    parameterNames.clear();
    parameterCount = 0;
    if (!isSingleExpression(equation))
        return tr("The equation must be a single expression: it may not contain ';', '{', '}' or line breaks.");
    bool sawX = false;
    parameterNames = parameterNamesOf(equation, sawX);
    if (!sawX)
        return tr("The equation did not contain an 'x' symbol.\n\nIt must be expressed as a function of 'x'.");
    if (parameterNames.isEmpty())
        return tr("The equation did not contain any free parameters - nothing to fit.");
    parameterCount = int(parameterNames.size());
    return QString();
}

// Compiles the procedure and remembers its Program. True means that no new error was counted and
// that the procedure found by name holds this very equation.
bool GeneralFitter::loadEquation()
{
    loadedProgram = nullptr;
    Macro* m = gMacro;
    if (!m || parameterCount == 0)
        return false;
    const QString equation = graphPreferences().generalFitEquation;
    // Evaluate reports trouble through the suppressed messages, so failure is seen as a change in
    // their count.
    const int errorsBefore = suppression.count();
    m->Evaluate(programText(parameterNames, equation));
    // Only the procedure of this equation may be fitted: a text that did not load leaves
    // the one of an earlier fit behind.
    Program* program = userProcedure(*m, kProcedureName);
    const QByteArray body = QByteArray("y = ") + equation.toLatin1();
    if (suppression.count() != errorsBefore || !program || !program->source.contains(body))
        return false;
    loadedProgram = program;
    return true;
}

// The refusal test comes first because it also sets the parameter count, which the start values
// and loadEquation rely on.
bool GeneralFitter::parseEquation()
{
    const QString refused = refusal();
    if (!refused.isEmpty()) {
        warn(view, tr("Error"), refused);
        return false;
    }
    resizeParameterArray(graphPreferences().generalFitParameters, parameterCount);
    if (loadEquation())
        return true;
    warnWithFirstMessage();
    return false;
}

void GeneralFitter::warnWithFirstMessage()
{
    QString text = suppression.firstMessage();
    if (text.isEmpty())
        text = tr("The equation could not be evaluated.");
    warn(view, tr("Error"), text);
}

// Only ever lengthens: 3 values for 2 parameters stay 3, while 1 value for 3 parameters gains two
// of 1.0.
void GeneralFitter::resizeParameterArray(QList<double>& array, int n)
{
    while (array.size() < n)
        array.append(1.0);
}

void GeneralFitter::guessGeneralParameters()
{
    auto dialog = std::make_unique<GuessDialog>(view);
    // Connected before the rows are built, because initializeDialog emits the signal once at its
    // end and so draws the first test curve.
    connect(dialog.get(), SIGNAL(updateGeneralFit()), this, SLOT(drawTestFit()));
    dialog->initializeDialog(parameterNames);
    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::generalFitDialogLocationX;
    placement.locationY = &GraphPreferences::generalFitDialogLocationY;
    // The position is shared with the equation form, so it is read here but not written back.
    placement.store = OptionDialogPlacement::Store::Never;
    placement.afterPlacing = [](QDialog* shown) { shown->resize(100, 160); };
    // The result is ignored: the start values are already in the preferences, however the form was
    // closed.
    runOptionDialog(dialog.get(), view, placement);
}

// Draws the equation with the start values over the current trace. It runs at each edit of the
// start value form.
void GeneralFitter::drawTestFit()
{
    if (!currentTrace)
        return;
    QPointer<GraphView> guard(view);
    // The curve is computed from the trace's own parameters, so the start values are copied there
    // first. A later successful fit overwrites them.
    resizeParameterArray(currentTrace->generalFitParameters, parameterCount);
    const QList<double>& start = graphPreferences().generalFitParameters;
    for (int i = 0; i < parameterCount; ++i)
        currentTrace->generalFitParameters[i] = start.value(i, 1.0);
    // The view is redrawn and its updates handled first, which removes the previous test curve and
    // keeps the new one from being painted over.
    view->fullRedraw();
    processUpdates();
    if (guard)
        drawGeneralFit();
}

void GeneralFitter::writeHeader()
{
    SIUnits xShown;
    SIUnits yShown;
    beginLog(tr("General fit with function : ") + graphPreferences().generalFitEquation, xShown, yShown);
    QString header;
    // Tab-separated in parameter order, the same layout that resultsToLog uses for the values
    // below.
    for (const QString& name : parameterNames)
        header += name + QLatin1Char('\t');
    emit writeColumnHeader(header);
}

// Collects the points with X from min to max. The limits are in stored units but the arrays are in
// display units, so the fitted parameters refer to the numbers the user sees. Without data only X
// and an equally long array for the result are made.
void GeneralFitter::createXAndYArrays(double min, double max, bool withData)
{
    freeArrays();
    const Trace* trace = currentTrace;
    std::vector<double> xs;
    std::vector<double> ys;
    const ColumnValues x(trace->xColumn);
    const ColumnValues y(trace->yColumn);
    // Only a series is computed from its step: other X, regular within 5 % or not, is used
    // as it stands.
    const Variable* xData = trace->xColumn->dataArray;
    if (xData && xData->seriesArray() && x.size() > 0) {
        int first = 0;
        int last = 0;
        trace->xAxisRangeToColumnIndex(min, max, first, last);
        // A Y column shorter than the series limits the last index, so that y[j] exists for each
        // point taken.
        if (withData)
            last = std::min(last, y.size() - 1);
        const double spacing = trace->xColumn->deltaX();
        for (int j = std::max(first, 0); j <= last; ++j) {
            // Each X is worked out from the first one, so rounding does not build up: x[0] = 0, a
            // spacing of 0.1 and a factor of 1000 give 300 at j = 3.
            xs.push_back((x[0] + j * spacing) * xDisplayFactor);
            if (withData)
                ys.push_back(y[j] * yDisplayFactor);
        }
    } else {
        const int n = withData ? std::min(x.size(), y.size()) : x.size();
        for (int i = 0; i < n; ++i) {
            // Both limits belong to the range, and a NaN fails the comparisons and is left out.
            if (min <= x[i] && x[i] <= max) {
                xs.push_back(x[i] * xDisplayFactor);
                if (withData)
                    ys.push_back(y[i] * yDisplayFactor);
            }
        }
    }
    const auto n = unsigned(xs.size());
    xArray = Variable(VariableType::DoubleArray, n);
    xArray.copyFromArray(xs.data(), n);
    if (withData) {
        yDataArray = Variable(VariableType::DoubleArray, n);
        yDataArray.copyFromArray(ys.data(), n);
    }
    // The procedure writes its y here; its size has to match that of xArray for the call to count
    // as successful.
    yFitArray = Variable(VariableType::DoubleArray, n);
}

// Runs the loaded procedure by hand: pushes the arguments, points the interpreter at the
// procedure, executes the body, takes the arrays back and restores the interpreter. All exits
// after the push share this restoring part, so a new early return must not skip it. False means no
// usable result, and callAborted tells an interruption from a faulty equation.
bool GeneralFitter::callGeneralFunctionToFit(const double* parameters)
{
    callAborted = false;
    Macro* m = gMacro;
    if (!m || !loadedProgram)
        return false;
    // Looked up anew at every call, since the procedure may have been replaced or unloaded since
    // loadEquation. Only the remembered Program is run.
    Program* program = userProcedure(*m, kProcedureName);
    if (program != loadedProgram)
        return false;

    // No busy cursor while the equation runs.
    auto* app = qobject_cast<VesCalcApplication*>(QCoreApplication::instance());
    const bool couldSpin = app ? app->canSpinCursor : true;
    m->busy().setCanSpinCursor(false);

    const int errorsBefore = suppression.count();
    // Taken before the stack or the scan position changes. The name id is saved separately and put
    // back by hand.
    const RunState saved = RunState::of(*m);
    const qint32 savedNameId = m->currentNameId;
    const int P = parameterCount;
    // The first argument's slot and the level to pop back to. With two parameters they take base
    // and base + 1, x takes base + 2 and y base + 3.
    const int base = m->localCount;
    ++m->statementEpoch; // the frame of the hand call changes the local stack
    bool pushed = true;
    for (int i = 0; i < P + 2 && pushed; ++i) {
        const int index = m->IncrementLocalStackSize();
        // A negative index means that no slot was to be had. The procedure is then not run, but
        // the arguments already pushed are still popped below.
        if (index < 0) {
            pushed = false;
            break;
        }
        StackRecord& record = m->localStack[std::size_t(index)];
        record = StackRecord{};
        if (i < P) {
            record.variable.value.doubleValue = parameters[i];
        } else {
            record.variable = i == P ? xArray : yFitArray;
            // Marked as references so that popping these slots does not free the fitter's arrays.
            record.variable.reference = true;
        }
    }

    bool ran = false;
    if (pushed) {
        m->frameBase = base;
        m->runningProgram = program;
        m->currentProcedureNameId = program->nameId;
        m->inProcedure = true;
        m->flavour = program->flavour;
        m->programText = program->source;
        m->tokenArray = program->tokens;
        m->pointScanAtTokens(m->tokenArray);
        // A neutral code to start from, so that Aborted found afterwards comes from this call and
        // not from an earlier one.
        m->currentCode = Token::Stray;
        if (m->GetPassedParameters(P + 2, base) && m->currentCode != Token::Aborted) {
            m->DoDeclarations(false);
            if (m->currentCode != Token::Aborted)
                m->DoCompoundStatement();
            ran = true;
        }
        // An abort without a new message is an interruption; an abort that came with one is an
        // error in the equation.
        callAborted = m->currentCode == Token::Aborted && suppression.count() == errorsBefore;
        // The procedure may have given x or y new storage, so the arrays are fetched while their
        // slots still exist, before the stack is popped.
        if (m->localCount >= base + P + 2) {
            takeBack(xArray, m->localStack[std::size_t(base + P)].variable);
            takeBack(yFitArray, m->localStack[std::size_t(base + P + 1)].variable);
        }
    }

    // Pop what was pushed and whatever the procedure declared.
    while (m->localCount > base) {
        const qint32 count = m->localCount;
        m->RemoveFromStack(count - 1, false);
        // If the removal left the count unchanged, the top record is freed and dropped by hand,
        // because the loop would otherwise not end.
        if (m->localCount == count) {
            StackRecord& record = m->localStack[std::size_t(count - 1)];
            record.variable.deleteArray();
            record = StackRecord{};
            m->localCount = count - 1;
        }
    }
    saved.restoreScan(*m);
    saved.restoreCaller(*m);
    m->frameBase = saved.frameBase;
    m->previousCode = saved.previousCode;
    m->expressionLineBreaks = saved.expressionLineBreaks;
    m->pendingLineBreaks = saved.pendingLineBreaks;
    m->currentNameId = savedNameId;
    // An interruption stays visible to whatever the interpreter was running before, instead of
    // being covered by the restored code.
    m->currentCode = callAborted ? quint16(Token::Aborted) : saved.currentCode;
    m->busy().setCanSpinCursor(couldSpin);

    // An equation that turned y into a single number or an array of another length counts as
    // failed too, because it cannot be compared with the data point by point.
    return ran && !callAborted && suppression.count() == errorsBefore && yFitArray.isNumericArray()
           && xArray.isNumericArray() && yFitArray.size() == xArray.size();
}

// The criterion at one set of parameters, called by the simplex. A failed call gives infinity
// without an error code, so the search moves away from that point; an interruption or a lost view
// sets -4.
double GeneralFitter::functionToMinimize(double* parameters, int* error)
{
    *error = 0;
    ++evaluations;
    // Made before the call because the view can disappear while the equation runs.
    QPointer<GraphView> guard(view);
    const bool called = callGeneralFunctionToFit(parameters);
    if (callAborted || !guard) {
        *error = -4;
        return kInfinity;
    }
    if (!called)
        return kInfinity;
    ++successfulCalls;
    std::vector<double> dataCopy;
    std::vector<double> modelCopy;
    const double* data = valuesOf(yDataArray, dataCopy);
    const double* model = valuesOf(yFitArray, modelCopy);
    const bool squaredErrors = graphPreferences().generalFitSSEMinimization;
    double sum = 0.0;
    std::size_t counted = 0;
    const std::size_t n = data && model ? std::min(yDataArray.size(), yFitArray.size()) : 0;
    if (squaredErrors) {
        // Four running sums, so that the additions need not wait for each other.
        double partial[4] = {0.0, 0.0, 0.0, 0.0};
        std::size_t i = 0;
        // With 10 points this loop covers 0 to 7, and the loop after it adds points 8 and 9 to the
        // first partial sum.
        for (; i + 4 <= n; i += 4)
            for (std::size_t k = 0; k < 4; ++k) {
                const double difference = data[i + k] - model[i + k];
                partial[k] += difference * difference;
            }
        for (; i < n; ++i) {
            const double difference = data[i] - model[i];
            partial[0] += difference * difference;
        }
        sum = (partial[0] + partial[1]) + (partial[2] + partial[3]);
        counted = n;
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const double d = data[i];
            // Each squared difference is divided by the size of the data value, so a point at 0
            // cannot be weighted and is neither summed nor counted.
            if (d != 0.0) {
                const double difference = d - model[i];
                sum += difference * difference / std::fabs(d);
                ++counted;
            }
        }
    }
    // The mean, not the sum, so that the value does not grow with the number of points.
    const double value = counted > 0 ? sum / double(counted) : sum;
    // A value the equation could not give (NaN) ranks last.
    return std::isnan(value) ? kInfinity : value;
}

// The residuals of the criterion: (d - m) for the squared errors, (d - m) / sqrt(|d|) for chi
// squared (0 where d is 0), so that their sum of squares is the criterion times its count.
class GeneralFitter::Residuals : public LeastSquaresProblem
{
public:
    // The count is fixed here, so createXAndYArrays must have filled the data array before the
    // object is made.
    explicit Residuals(GeneralFitter& fitter) : fitter(fitter), count(int(fitter.yDataArray.size())) {}
    int residualCount() const override { return count; }

    // Reports an interruption separately from a failed equation. It raises the same two counters
    // as functionToMinimize, so the totals cover both methods of the fit.
    Outcome residuals(const double* parameters, double* out) override
    {
        QPointer<GraphView> guard(fitter.view);
        ++fitter.evaluations;
        const bool called = fitter.callGeneralFunctionToFit(parameters);
        if (fitter.callAborted || !guard)
            return Aborted;
        if (!called)
            return Failed;
        ++fitter.successfulCalls;
        const double* data = valuesOf(fitter.yDataArray, dataCopy);
        const double* model = valuesOf(fitter.yFitArray, modelCopy);
        if (!data || !model || int(fitter.yFitArray.size()) < count)
            return Failed;
        const bool squaredErrors = graphPreferences().generalFitSSEMinimization;
        for (int i = 0; i < count; ++i) {
            const double d = data[i];
            // For chi squared, a data value of 4 and a model of 3 give 1 / 2 = 0.5, whose square
            // 0.25 is the term (4 - 3)^2 / 4 in functionToMinimize.
            if (squaredErrors)
                out[i] = d - model[i];
            else
                out[i] = d != 0.0 ? (d - model[i]) / std::sqrt(std::fabs(d)) : 0.0;
        }
        return Evaluated;
    }

private:
    GeneralFitter& fitter;
    int count;
    // Kept as members so that their memory is used again from one evaluation to the next.
    std::vector<double> dataCopy;
    std::vector<double> modelCopy;
};

int GeneralFitter::runSimplex(std::vector<double>& point, double& value)
{
    const int P = parameterCount;
    std::vector<double> steps(static_cast<std::size_t>(P));
    // The first step is in proportion to the parameter: 2.1 gives 1.0 and -4.2 gives -2.0. A
    // parameter at 0 would get no step at all, so it takes 0.5.
    for (int i = 0; i < P; ++i)
        steps[std::size_t(i)] = point[std::size_t(i)] != 0.0 ? point[std::size_t(i)] / 2.1 : 0.5;
    // A separate copy, because point receives the result while the simplex still has its start.
    // The limit grows with the parameters: 3 of them allow 15000.
    std::vector<double> start = point;
    Simplex simplex(this, start.data(), steps.data(), point.data(), P, 5000 * P, graphPreferences().generalFitPrecision);
    return simplex.minimize(&value);
}

// Fits the current trace: a simplex run, then usually polishFit, then the result into the trace.
// The code returned is 0 for success and -4 for an interruption; successfulCalls tells the caller
// whether the equation ever gave values.
int GeneralFitter::performSimplexFit()
{
    createXAndYArrays(view->generalFitRangeMin, view->generalFitRangeMax, true);
    const int P = parameterCount;
    // Every trace begins at the stored start values, not at the result of the trace before it.
    std::vector<double> result(std::size_t(P), 1.0);
    const QList<double>& stored = graphPreferences().generalFitParameters;
    for (int i = 0; i < P; ++i)
        result[std::size_t(i)] = stored.value(i, 1.0);

    successfulCalls = 0;
    evaluations = 0;
    converged = false;
    notConvergedReason.clear();
    // Kept because the simplex overwrites result, while the polish also needs the original start.
    const std::vector<double> firstStart = result;
    double best = 0.0;
    QElapsedTimer timer;
    timer.start();
    int code = runSimplex(result, best);
    // Noted here because the polish adds to the same counter.
    simplexEvaluations = evaluations;
    simplexMilliseconds = double(timer.nsecsElapsed()) / 1e6;
    if (code != 0) {
        QString line = code == -4   ? tr("Keystroke interrupted optimization")
                       : code == -2 ? tr("Maximum number of optimization steps exceeded")
                                    : QString();
        // Codes other than -4 and -2 write an empty line.
        emit writeString(0, 1, line);
    }
    if (simplexOnly) {
        converged = code == 0;
    } else if (successfulCalls > 0 && code != -3 && code != -5 && code != -4) {
        Residuals residuals(*this);
        const auto restart = [this](std::vector<double>& point, double& value) { return runSimplex(point, value); };
        FitPolish polish(*this, restart, firstStart, &residuals);
        polish.faster = graphPreferences().generalFitPrecision > 0.0;
        const FitPolishResult polished = polishFit(polish, result, best, code);
        converged = polished.converged;
        notConvergedReason = polished.reason;
        if (polished.aborted) {
            QString line = tr("Keystroke interrupted optimization");
            emit writeString(0, 1, line);
            // An interruption during the polish is turned into the simplex's own code, so the
            // caller has one value to test before it ends its loop.
            code = -4;
        }
    } else if (code == -4) {
        notConvergedReason = tr("interrupted");
    }
    if (successfulCalls > 0 && code != -3 && code != -5) {
        // An interrupted fit passes this test as well, so the best point reached is kept, drawn
        // and logged.
        resizeParameterArray(currentTrace->generalFitParameters, P);
        for (int i = 0; i < P; ++i)
            currentTrace->generalFitParameters[i] = result[std::size_t(i)];
        currentTrace->generalFitValue = best;
    }
    // The arrays belong to this trace and range only; the next trace builds its own.
    freeArrays();
    return code;
}

void GeneralFitter::resultsToLog()
{
    QString row;
    // Five significant figures; a missing value is written as 0.
    for (int i = 0; i < parameterCount; ++i)
        row += QString::number(currentTrace->generalFitParameters.value(i), 'g', 5) + QLatin1Char('\t');
    emit writeString(0, 1, row);
}

// Computes the fitted curve of the current trace as a new trace with its own columns, or null if
// there is nothing to draw. The caller takes over both the trace and its columns.
Trace* GeneralFitter::createGeneralFitTrace(double min, double max)
{
    Trace* trace = currentTrace;
    if (!trace || !trace->xColumn || !trace->yColumn)
        return nullptr;
    // Limits of 0 and 0 stand for the whole X range of the trace.
    if (min == 0.0 && max == 0.0 && !trace->xColumn->getMinMax(min, max))
        return nullptr;
    createXAndYArrays(min, max);
    // A curve needs at least two points.
    if (xArray.size() <= 1) {
        freeArrays();
        return nullptr;
    }
    // Padded in a copy, so the trace's own list is not lengthened just by drawing.
    QList<double> parameters = trace->generalFitParameters;
    resizeParameterArray(parameters, parameterCount);
    if (!callGeneralFunctionToFit(parameters.constData())) {
        freeArrays();
        return nullptr;
    }
    // The equation worked in display units, so both arrays are taken back to the units the columns
    // store.
    xArray.divideBy(xDisplayFactor);
    yFitArray.divideBy(yDisplayFactor);
    auto* xValues = new Variable(xArray);
    auto* yValues = new Variable(yFitArray);
    // The new Variables now hold the storage, so the members are emptied without freeing it. This
    // has to come before freeArrays, which would otherwise delete the values of the curve.
    xArray = Variable();
    yFitArray = Variable();
    freeArrays();
    auto* xColumn = new XColumn(xValues);
    auto* yColumn = new Column(yValues);
    nameFittedColumns(trace, xColumn, yColumn, tr("General fit "));
    Trace* fitted = makeFittedTrace(trace, xColumn, yColumn, graphPreferences().generalFitColor);
    fitted->traceNumber = int(document->traces.size()) + 1;
    return fitted;
}

void GeneralFitter::drawGeneralFit()
{
    // Computed over the X range on display, not the fit range, so the curve spans the visible
    // panel.
    std::unique_ptr<Trace> curve(createGeneralFitTrace(view->xDisplayMin, view->xDisplayMax));
    if (!curve)
        return;
    if (beginPanelPainter()) {
        view->frontGroupView->fastDrawTrace(curve.get());
        endPanelPainter();
    }
    // The curve lasts only for this drawing. Its two columns are released by hand even when no
    // painter was available.
    delete curve->xColumn;
    delete curve->yColumn;
}

void GeneralFitter::appendGeneralFit(double min, double max)
{
    if (Trace* curve = createGeneralFitTrace(min, max))
        appendFittedTrace(curve, true);
}

// Asks for start values on the first usable trace, then fits each usable trace of the front group
// with the same start and range. Events handled along the way can delete the view, so the guard is
// tested after each step that may run them.
void GeneralFitter::performGeneralFit()
{
    QPointer<GraphView> guard(view);
    const Group* group = view->frontGroupView ? view->frontGroupView->group : nullptr;
    // Holds group by reference, so it follows the group that the fitting loop fetches anew in each
    // round.
    auto fittable = [&](int i) {
        return group && i < group->traces.size() && !view->skipEpisodeAtIndex(i, false);
    };
    currentTrace = nullptr;
    for (int i = 0; i < view->episodeCount && !currentTrace; ++i) {
        if (fittable(i))
            currentTrace = group->traces.at(i);
    }
    if (!currentTrace) {
        warn(view, tr("Warning"), tr("Trace not found."));
        return;
    }
    if (!parseEquation() || !guard)
        return;
    guessGeneralParameters();
    if (!guard)
        return;
    // Written after the start value form has closed, so each line of results falls below the names
    // of its columns.
    writeHeader();
    // Removes the last test curve before the fitted ones are drawn.
    view->fullRedraw();
    processUpdates();
    if (!guard)
        return;

    const double min = view->generalFitRangeMin;
    const double max = view->generalFitRangeMax;
    bool failed = false;
    viewEnvironment().startSpinCursor();
    for (int i = 0; guard && i < view->episodeCount; ++i) {
        // Fetched again each time because the front group can change while a fit runs.
        group = view->frontGroupView ? view->frontGroupView->group : nullptr;
        if (!fittable(i))
            continue;
        currentTrace = group->traces.at(i);
        // A trace without points in the range is passed over and does not count as a failure.
        if (noPointsInRange(min, max))
            continue;
        const int code = performSimplexFit();
        if (!guard)
            break;
        // One successful evaluation is enough for a result. A missing convergence is then noted in
        // the log, except after an interruption, which has its own line.
        if (successfulCalls > 0) {
            fittedTraces.insert(currentTrace);
            drawGeneralFit();
            resultsToLog();
            if (!converged && code != -4)
                writeNotConverged(notConvergedReason);
        } else if (code != -4) {
            // The equation gave no values for this trace. The message waits until the loop is
            // over, so several such traces cause a single warning.
            failed = true;
        }
        // Tested after the results are written, so what an interrupted fit had reached is still
        // logged.
        if (code == -4)
            break;
    }
    // Comes before the guard test, so that the cursor started above is stopped even if the view
    // has gone.
    viewEnvironment().stopSpinCursor();
    if (!guard)
        return;
    if (failed)
        warnWithFirstMessage();
    if (!guard)
        return;

    GraphPreferences& prefs = graphPreferences();
    bool append = false;
    // Without a fitted trace the question is not asked and append stays false, but appendAndFinish
    // still runs.
    if (!fittedTraces.isEmpty()) {
        poseFittedFunctionDialog(tr("General Fit"), prefs.appendGeneralFit, prefs.limitAppendRangeGeneralFit,
                                 notConvergedLines.join(QLatin1Char('\n')));
        if (!guard)
            return;
        // Clears away the dialog's traces and the temporary curves before fitted traces are added.
        view->fullRedraw();
        processUpdates();
        if (!guard)
            return;
        append = prefs.appendGeneralFit;
    }
    // The lambda lets the shared ending choose the limits while this class computes the curve for
    // them.
    appendAndFinish(append, prefs.limitAppendRangeGeneralFit, min, max,
                    [this](double from, double to) { appendGeneralFit(from, to); });
}
