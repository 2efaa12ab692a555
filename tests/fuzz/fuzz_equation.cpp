// libFuzzer target: arbitrary bytes as a general-fit equation go through the refusal
// check, the parameter list, the generated procedure loaded under error suppression, and
// one call of it over 16 points, under a busy state that stops it after a bounded number
// of statements. The interpreter's stacks and current program must be as before.
#include "analysis/GeneralFitter.h"
#include "application/VespolarApplication.h"
#include "FuzzApplication.h"
#include "data/Column.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "framework/WindowManager.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphWindow.h"
#include "interpreter/BusyState.h"
#include "interpreter/DelayedExecution.h"
#include "interpreter/Macro.h"

#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class BoundedBusyState : public BusyState
{
public:
    static constexpr long kStatements = 200;
    bool spinCursor() override { return ++polls > kStatements; }
    long polls = 0;
};

VespolarApplication &application() { return fuzzApplication("fuzz_equation"); }

// One window over a 16-point ramp, made once.
GraphWindow *window()
{
    static GraphWindow *made = [] {
        GraphWindow *w = application().createGraphWindow(QStringLiteral("fuzz"));
        auto *document = new GraphDocumentAnalyzer(fourCharCode("vplx"));
        auto *x = new XColumn(0.0, 1.0, 16);
        document->appendXColumn(x);
        auto *values = new Variable(VariableType(VariableType::DoubleArray), 16u);
        for (unsigned i = 0; i < 16; ++i)
            values->set(i, 0.5 * i);
        auto *y = new Column(values);
        document->appendColumn(y);
        auto *trace = new Trace(1, x, y);
        trace->groupNumber = 1;
        document->traces.append(trace);
        document->longestColumnLength = 16;
        document->createGroupsFromTraceGroupNumbers();
        w->setDocument(document);
        w->initializeGraphWindow(QFileInfo(QStringLiteral("/nonexistent/fuzz.vplx")));
        return w;
    }();
    return made;
}

constexpr std::size_t kLongestEquation = 512;

} // namespace

extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kLongestEquation)
        return 0;
    GraphWindow *w = window();
    Macro &macro = *gMacro;
    const qint32 names = macro.nameTable.count;
    const qint32 locals = macro.localCount;
    const qint32 runs = macro.runNesting;
    Program *const running = macro.runningProgram;
    graphPreferences().generalFitEquation
        = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));

    BoundedBusyState busy;
    macro.setBusyState(&busy);
    {
        GeneralFitter fitter(w->graphView);
        fitter.currentTrace = w->graphView->document->traces.value(0);
        if (fitter.refusal().isEmpty() && fitter.loadEquation()) {
            fitter.createXAndYArrays(0.0, 15.0);
            std::vector<double> parameters(std::size_t(fitter.parameterCount), 1.0);
            fitter.callGeneralFunctionToFit(parameters.data());
        }
        if (macro.localCount != locals || macro.runNesting != runs || macro.runningProgram != running)
            std::abort();
    }
    macro.setBusyState(nullptr);
    // Modeless dialogs an input posed: no event loop turns to deliver their queued reject.
    macro.closeModelessDialogs();
    macro.UnloadPlugIns();
    qDeleteAll(macro.findChildren<DelayedProgramExecutor *>());
    macro.nameTable.count = names;
    macro.nameTable.names.resize(std::size_t(names));
    macro.nameTable.checksums.resize(std::size_t(names));
    return 0;
}
