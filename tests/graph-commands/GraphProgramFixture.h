// Runs program texts through the graph interpreter of a graph application, on graph windows
// made from small documents built in the test. Offscreen; the settings are the test's own.
#pragma once

#include "application/GraphTestApplication.h"
#include "application/VespolarApplication.h"
#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "framework/WindowManager.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QElapsedTimer>
#include <QStringList>

#include <cstring>
#include <vector>

// The graph interpreter, counting the window updates and recording the exports asked for.
class CountingGraphMacro : public GraphMacro
{
public:
    void updateGraphView(GraphView *view) override
    {
        ++updates[view];
        if (applyUpdates)
            GraphMacro::updateGraphView(view);
    }
    void DoExport(unsigned int formatCode, bool displayed) override
    {
        if (!spyOnExport) {
            GraphMacro::DoExport(formatCode, displayed);
            return;
        }
        exports << fourCharCodeToString(formatCode) + (displayed ? QStringLiteral("|true") : QStringLiteral("|false"));
    }
    QHash<GraphView *, int> updates;
    QStringList exports;
    bool spyOnExport = false;
    bool applyUpdates = true;
};

// The graph application with the counting interpreter.
class GraphCommandsApplication : public VespolarApplication
{
public:
    using VespolarApplication::VespolarApplication;
    Macro *newInterpreter() override
    {
        auto *interpreter = new CountingGraphMacro;
        interpreter->setServices(this);
        gGraphMacro = interpreter;
        return interpreter;
    }
};

// Start-up of the parts the interpreter needs: window manager, interpreter, text buffer,
// main and log windows.
inline void startGraphCommandsApplication(GraphCommandsApplication &application)
{
    setUpGraphTestApplication(application);
}

struct GraphProgramRunner
{
    GraphProgramRunner()
    {
        macro().defaultFlavour = Flavour::C;
        connection = QObject::connect(
            &macro(), &Macro::writeString, [this](short before, short after, QString &piece) {
                pieces << piece;
                output += QString(qMax<int>(before, 0), QLatin1Char('\n')) + piece
                    + QString(qMax<int>(after, 0), QLatin1Char('\n'));
            });
    }
    ~GraphProgramRunner()
    {
        QObject::disconnect(connection);
        closeWindows();
    }
    GraphProgramRunner(const GraphProgramRunner &) = delete;
    GraphProgramRunner &operator=(const GraphProgramRunner &) = delete;

    static CountingGraphMacro &macro() { return *static_cast<CountingGraphMacro *>(gGraphMacro); }

    // Runs the text in the flavour; the output is returned and kept.
    QString run(const QString &text, int flavour = Flavour::C)
    {
        output.clear();
        pieces.clear();
        macro().updates.clear();
        macro().defaultFlavour = qint16(flavour);
        macro().Evaluate(text);
        return output;
    }

    // The first error report's message (the piece before the first rule), or empty.
    QString errorText() const
    {
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            if (pieces.at(i).startsWith(QStringLiteral("----")))
                return pieces.at(i - 1);
        }
        return {};
    }
    // The source line of that report, with the offending token between << and >>.
    QString errorLine() const
    {
        for (qsizetype i = 1; i + 1 < pieces.size(); ++i) {
            if (pieces.at(i).startsWith(QStringLiteral("----")))
                return pieces.at(i + 1);
        }
        return {};
    }

    // A global's value as a number; NaN when there is none.
    double global(const QByteArray &name) const
    {
        const Variable *v = globalVariable(name);
        if (!v)
            return qQNaN();
        switch (v->type.code) {
        case VariableType::Int:
            return v->value.intValue;
        case VariableType::Double:
            return v->value.doubleValue;
        case VariableType::Bool:
            return v->value.boolValue ? 1.0 : 0.0;
        default:
            return qQNaN();
        }
    }
    const Variable *globalVariable(const QByteArray &name) const
    {
        Macro &m = macro();
        for (qint32 i = 0; i < m.globalCount; ++i) {
            const StackRecord &record = m.globalStack[std::size_t(i)];
            if (m.symbolName(record.nameId).compare(name, Qt::CaseInsensitive) == 0)
                return &record.variable;
        }
        return nullptr;
    }
    std::vector<double> globalArray(const QByteArray &name) const
    {
        std::vector<double> values;
        if (const Variable *v = globalVariable(name)) {
            for (unsigned i = 0; i < v->size(); ++i)
                values.push_back(v->at(i));
        }
        return values;
    }

    // A graph window on the document, which it takes over; it becomes the front window.
    GraphWindow *openWindow(GraphDocumentAnalyzer *document, const QString &name = QStringLiteral("graph"))
    {
        auto *app = static_cast<VespolarApplication *>(QCoreApplication::instance());
        GraphWindow *window = app->createGraphWindow(name);
        window->setDocument(document);
        window->initializeGraphWindow(QFileInfo(QStringLiteral("/tmp/") + name + QStringLiteral(".vplx")));
        window->show();
        window->setActiveWindow();
        QCoreApplication::processEvents();
        windows << window;
        return window;
    }

    void closeWindows()
    {
        for (const QPointer<GraphWindow> &window : std::as_const(windows)) {
            if (window) {
                window->document->setChangeCount(0);
                window->close();
            }
        }
        windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static GraphView *viewOf(GraphWindow *window) { return GraphMacro::viewOf(window); }

    QString output;
    QStringList pieces;
    QList<QPointer<GraphWindow>> windows;
    QMetaObject::Connection connection;
};

// A document of groups holding the given numbers of traces, each of n points on one
// regular X column (0, 1, ... n - 1); trace k's values are k * 100 + i.
inline GraphDocumentAnalyzer *documentWithGroups(const QList<int> &traces, int n = 11)
{
    auto *document = new GraphDocumentAnalyzer(fourCharCode("vplx"));
    auto *x = new XColumn(0.0, 1.0, n);
    x->setTitle(QStringLiteral("Time"));
    document->appendXColumn(x);
    int number = 0;
    for (qsizetype g = 0; g < traces.size(); ++g) {
        for (int k = 0; k < traces.at(g); ++k) {
            auto *values = new Variable(VariableType(VariableType::DoubleArray), unsigned(n));
            ++number;
            for (int i = 0; i < n; ++i)
                values->set(unsigned(i), double(number * 100 + i));
            auto *y = new Column(values);
            document->appendColumn(y);
            auto *trace = new Trace(number, x, y);
            trace->groupNumber = int(g) + 1;
            document->traces.append(trace);
        }
    }
    document->longestColumnLength = n;
    document->createGroupsFromTraceGroupNumbers();
    return document;
}

// A window on groups of the given sizes, drawn once and with nothing pending.
inline GraphWindow *settledWindow(GraphProgramRunner &runner, const QList<int> &groups)
{
    GraphWindow *window = runner.openWindow(documentWithGroups(groups));
    GraphView *view = runner.viewOf(window);
    view->resize(500, 400);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 50) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    view->autoScaleX = view->autoScaleY = false;
    view->redrawPending = view->dataChanged = false;
    return window;
}

// A double array of the values; the caller owns it.
inline Variable doubleArray(const std::vector<double> &values)
{
    Variable v(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        v.set(unsigned(i), values[i]);
    return v;
}

inline std::vector<double> valuesOf(const Variable *v)
{
    std::vector<double> values;
    if (v) {
        for (unsigned i = 0; i < v->size(); ++i)
            values.push_back(v->at(i));
    }
    return values;
}
