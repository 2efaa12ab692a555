// libFuzzer target: program text run as C through the graph interpreter on one graph window,
// under a busy state that stops the run after a bounded number of statements; once with
// errors reported and once with them suppressed. A clock that leaps a second at every reading
// and a key recorded after a while end the acquisition commands' waits. The window is made once; every run ends by
// giving it a fresh small document, so the next run starts from one.
#include "application/VespolarApplication.h"
#include "FuzzApplication.h"
#include "FuzzOutcome.h"
#include "data/Column.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/Clock.h"
#include "framework/FourCharCode.h"
#include "framework/WindowManager.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphWindow.h"
#include "interpreter/BusyState.h"
#include "interpreter/DelayedExecution.h"
#include "interpreter/ErrorSuppression.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <cstddef>
#include <cstdint>

namespace {

class BoundedBusyState : public BusyState
{
public:
    static constexpr long kStatements = 300;
    static constexpr qint64 kBytes = qint64(8) << 20;

    bool spinCursor() override
    {
        if (++polls > kStatements)
            return true;
        qint64 bytes = 0;
        for (qint32 i = 0; i < gMacro->globalCount; ++i)
            bytes += gMacro->globalStack[std::size_t(i)].variable.sizeInBytes();
        return bytes > kBytes;
    }
    // Escape, once a wait has looked for a key often enough.
    int lastKey() const override { return ++keyReads > kKeyReads ? 27 : 0; }
    static constexpr long kKeyReads = 1000;
    long polls = 0;
    mutable long keyReads = 0;
};

// Leaps a second at every reading, from the same start for every input.
class LeapingClock : public Clock
{
public:
    double secondsSinceBoot() const override
    {
        seconds += 1.0;
        return seconds;
    }
    mutable double seconds = 1000.0;
};

QByteArray &outcome();

// The application, with the interpreter's output collected for the outcome.
VespolarApplication &application()
{
    static VespolarApplication &app = [] () -> VespolarApplication & {
        VespolarApplication &made = fuzzApplication("fuzz_graphprogram");
        QObject::connect(gMacro, &Macro::writeString,
                         [](short, short, QString &piece) { outcome() += piece.toUtf8() + '\n'; });
        return made;
    }();
    return app;
}

GraphDocumentAnalyzer *smallDocument()
{
    auto *document = new GraphDocumentAnalyzer(fourCharCode("vplx"));
    auto *x = new XColumn(0.0, 1.0, 16);
    document->appendXColumn(x);
    for (int t = 1; t <= 3; ++t) {
        auto *y = new Column(new Variable(VariableType(VariableType::DoubleArray), 16u));
        document->appendColumn(y);
        auto *trace = new Trace(t, x, y);
        trace->groupNumber = t == 3 ? 2 : 1;
        document->traces.append(trace);
    }
    document->longestColumnLength = 16;
    document->createGroupsFromTraceGroupNumbers();
    return document;
}

// Gives the window a fresh small document, dropping the panels of the one before. Their tag
// buttons go by deleteLater and no event loop runs here, so they are deleted at once.
void resetDocument(GraphWindow *window)
{
    window->graphView->deleteGroupsAndTags();
    window->setDocument(smallDocument());
    window->initializeGraphWindow(QFileInfo(QStringLiteral("/nonexistent/fuzz.vplx")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window, made once; each run finds a fresh small document in it.
GraphWindow *graphWindow()
{
    static QPointer<GraphWindow> window;
    if (!window) {
        window = application().createGraphWindow(QStringLiteral("fuzz"));
        window->setDocument(smallDocument());
        window->initializeGraphWindow(QFileInfo(QStringLiteral("/nonexistent/fuzz.vplx")));
    }
    return window;
}

// What the runs of the last input wrote and left in the document.
QByteArray &outcome()
{
    static QByteArray text;
    return text;
}

void describeDocument(const GraphWindow *window)
{
    QByteArray &out = outcome();
    const GraphDocument *document = window ? window->graphView->document : nullptr;
    if (!document) {
        out += "no document\n";
        return;
    }
    for (const Trace *trace : document->traces)
        out += "trace " + QByteArray::number(trace->traceNumber) + " group " + QByteArray::number(trace->groupNumber)
            + "\n";
    for (const Column *column : document->columns) {
        out += "column " + QByteArray::number(column->index) + ":";
        const Variable *values = column->dataArray;
        const unsigned n = values ? values->size() : 0;
        for (unsigned i = 0; i < n && i < 32; ++i)
            out += " " + QByteArray::number(values->at(i));
        out += "\n";
    }
}

constexpr std::size_t kLongestRunText = 4096;

} // namespace

QByteArray fuzzOutcome() { return outcome(); }

extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kLongestRunText)
        return 0;
    application();
    Macro &macro = *gMacro;
    const qint32 names = macro.nameTable.count;
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    outcome().truncate(0);
    LeapingClock clock;
    Clock *previousClock = Clock::install(&clock);
    for (int suppressed = 0; suppressed <= 1; ++suppressed) {
        const QPointer<GraphWindow> window = graphWindow();
        BoundedBusyState busy;
        macro.setBusyState(&busy);
        macro.defaultFlavour = Flavour::C;
        if (suppressed) {
            ErrorSuppressionGuard guard;
            macro.Evaluate(text);
        } else {
            macro.Evaluate(text);
        }
        macro.setBusyState(nullptr);
        // Modeless dialogs an input posed: no event loop turns to deliver their queued reject.
        macro.closeModelessDialogs();
        macro.UnloadPlugIns();
        qDeleteAll(macro.findChildren<DelayedProgramExecutor *>());
        describeDocument(window.data());
        // Release what the run made before the input ends, so that the fuzzer sees an input
        // whose allocations balance and runs no leak check after it.
        if (window)
            resetDocument(window);
    }
    Clock::install(previousClock);
    if (auto *graph = dynamic_cast<GraphMacro *>(&macro)) {
        graph->deleteDigitizer();
        graph->deleteMultiClampManager();
    }
    macro.nameTable.count = names;
    macro.nameTable.names.resize(std::size_t(names));
    macro.nameTable.checksums.resize(std::size_t(names));
    return 0;
}
