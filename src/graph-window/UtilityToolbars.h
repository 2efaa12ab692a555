#pragma once

// The graph program's utility toolbars: each button acts on the front graph window (analysis)
// or on its view (appearance, browse), and does nothing while another window is in front.

#include "graph-window/UtilityToolbarForms.h"

#include <QPointer>

class GraphView;
class GraphWindow;

// Shared behaviour of the three toolbars: the buttons look alike whether the window is active or
// not, the close box hides the toolbar and clears its active flag, and activation is recorded
// with the window manager.
namespace UtilityToolbarBehaviour {
void matchInactivePalettes(QWidget* toolbar);
void close(QCloseEvent* event, bool& activeFlag);
void activationChanged(QWidget* toolbar, QEvent* event);
}

class VesAnalysisToolbar : public AnalysisToolbar
{
    Q_OBJECT

public:
    using Command = void (GraphWindow::*)();

    VesAnalysisToolbar(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    GraphWindow* getFrontGraphWindow() const;
    // A toolbar never makes itself the active window.
    void setActiveWindow() {}

public slots:
    void mouseMeasure() override;
    void cursorMeasure() override;
    void peakMeasure() override;
    void normalize() override;
    void subtractBaseline() override;
    void resetXZero() override;
    void scaleAndOffset() override;
    void fitLine() override;
    void fitExponential() override;
    void fitGeneral() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Runs one command on the window; tests watch the calls here.
    virtual void runCommand(GraphWindow* window, Command command);

private:
    void forward(Command command, bool fromToolbar);
};

class VesAppearanceToolbar : public AppearanceToolbar
{
    Q_OBJECT

public:
    using Command = void (*)(GraphView&);

    VesAppearanceToolbar(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    // True when a graph window is in front; its view is then kept in graphView.
    bool getFrontGraphView();
    void setActiveWindow() {}

public slots:
    void changeColor() override;
    void changeSymbol() override;
    void changeSymbolSize() override;
    void changeLineThickness() override;
    void changePlotType() override;
    void linearToLog() override;
    void symbolsAndLines() override;
    void editText() override;
    void editNotes() override;
    void axisAndScaleBar() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Runs the view command called `name`; tests watch the calls here.
    virtual void runCommand(GraphView* view, const char* name, Command command);

private:
    void forward(const char* name, Command command);

    QPointer<GraphView> graphView;  // found by the last lookup; not owned
};

class VesBrowseToolbar : public BrowseToolbar
{
    Q_OBJECT

public:
    using Command = void (*)(GraphView&);

    VesBrowseToolbar(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    bool getFrontGraphView();
    void setActiveWindow() {}

public slots:
    void scrollRight() override;
    void scrollLeft() override;
    void scrollUp() override;
    void scrollDown() override;
    void reviewEpisodes() override;
    void firstEpisode() override;
    void lastEpisode() override;
    void previousEpisode() override;
    void nextEpisode() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    virtual void runCommand(GraphView* view, const char* name, Command command);

private:
    void forward(const char* name, Command command);

    QPointer<GraphView> graphView;  // found by the last lookup; not owned
};
