#pragma once

// The result windows of the new-graph analyses, recorded instead of opened: each keeps its
// name, its document and a bare view with the settings the command gave it.

#include "MeasurementFixture.h"

#include "analysis/NewGraphSupport.h"
#include "analysis/ResultWindows.h"
#include "data/Variable.h"
#include "graph-view/GraphPreferences.h"
#include "support/ModalAnswerer.h"

#include <QMessageBox>

#include <memory>
#include <vector>

struct RecordedWindow {
    QString name;
    std::unique_ptr<GraphDocument> document;
    std::unique_ptr<GraphView> view;
};

class RecordingResultWindows : public ResultWindows
{
public:
    RecordingResultWindows() { installResultWindows(this); }
    ~RecordingResultWindows() override { installResultWindows(nullptr); }

    GraphDocument* newDocument() override
    {
        auto* document = new GraphDocument(fourCharCode("vplx"));
        document->incrementChangeCount();
        return document;
    }
    QString uniqueName(const QString& name) override { return name; }
    void openWindow(const QString& name, GraphDocument* document,
                    const std::function<void(GraphView& view)>& setUp) override
    {
        RecordedWindow window{name, std::unique_ptr<GraphDocument>(document), std::make_unique<GraphView>()};
        if (setUp)
            setUp(*window.view);
        windows.push_back(std::move(window));
    }

    // The one window made; null when there is none or more than one.
    GraphDocument* only() const { return windows.size() == 1 ? windows.front().document.get() : nullptr; }

    std::vector<RecordedWindow> windows;
};

inline QList<double> valuesOf(const Column* column)
{
    QList<double> values;
    if (column && column->dataArray)
        for (unsigned i = 0; i < column->dataArray->size(); ++i)
            values.append(column->dataArray->at(i));
    return values;
}

inline QStringList columnTitles(const GraphDocument* document)
{
    QStringList titles;
    if (document)
        for (const Column* column : document->columns)
            titles << column->getTitle();
    return titles;
}

// Restores the application's preferences when the test ends.
struct PreferencesGuard {
    GraphPreferences saved = graphPreferences();
    ~PreferencesGuard() { graphPreferences() = saved; }
};

inline bool near(double a, double b, double tolerance = 1e-9)
{
    return std::fabs(a - b) <= tolerance * std::max(1.0, std::fabs(b));
}

// first, first + step, ... over n points.
inline QList<double> series(double first, double step, int n)
{
    QList<double> values;
    for (int k = 0; k < n; ++k)
        values << first + step * k;
    return values;
}

// Runs the command, answers the one warning box it shows and gives its text; empty when
// none was shown.
template <typename Command>
QString warningOf(Command&& command)
{
    QString text;
    ModalAnswerer answerer;
    answerer.clickButton(QStringLiteral("OK"), [&](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box))
            text = message->text();
    });
    command();
    return answerer.allAnswered() ? text : QString();
}
