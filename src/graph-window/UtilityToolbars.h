#pragma once

// The graph program's utility toolbars: each button acts on the front graph window (analysis)
// or on its view (appearance, browse), and does nothing while another window is in front.

#include "graph-window/UtilityToolbarForms.h"

#include "graph-window/VespolarWindowManager.h"

class GraphView;
class GraphWindow;
class QCloseEvent;

// Shared behaviour of the three toolbars: the buttons look alike whether the window is active or
// not, the close box hides the toolbar and clears its active flag, and activation is recorded
// with the window manager.
namespace UtilityToolbarBehaviour {
void matchInactivePalettes(QWidget* toolbar);
void close(QCloseEvent* event, bool VespolarWindowManager::*activeFlag);
void activationChanged(QWidget* toolbar, QEvent* event);
// The front window's view when the front window is a graph window.
GraphView* frontGraphView();
}

template <typename Form, bool VespolarWindowManager::*ActiveFlag>
class UtilityToolbarShell : public Form
{
public:
    UtilityToolbarShell(QWidget* parent, const char* name, Qt::WindowFlags flags)
        : Form(parent, name, flags)
    {
        UtilityToolbarBehaviour::matchInactivePalettes(this);
    }

    // A toolbar never makes itself the active window.
    void setActiveWindow() {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        UtilityToolbarBehaviour::close(event, ActiveFlag);
        Form::closeEvent(event);
    }
    void changeEvent(QEvent* event) override
    {
        Form::changeEvent(event);
        UtilityToolbarBehaviour::activationChanged(this, event);
    }
};

// A toolbar whose buttons call commands of the front graph's view.
template <typename Form, bool VespolarWindowManager::*ActiveFlag>
class ViewToolbarShell : public UtilityToolbarShell<Form, ActiveFlag>
{
public:
    using Command = void (*)(GraphView&);
    using UtilityToolbarShell<Form, ActiveFlag>::UtilityToolbarShell;

    // True when a graph window is in front; its view is then kept in graphView.
    bool getFrontGraphView()
    {
        graphView = UtilityToolbarBehaviour::frontGraphView();
        return graphView;
    }

protected:
    // Runs the view command called `name`; tests watch the calls here.
    virtual void runCommand(GraphView* view, const char*, Command command) { command(*view); }
    void forward(const char* name, Command command)
    {
        if (getFrontGraphView())
            runCommand(graphView, name, command);
    }

    GraphView* graphView = nullptr;  // found by the last lookup; not owned
};

class VesAnalysisToolbar : public UtilityToolbarShell<AnalysisToolbar, &VespolarWindowManager::fAnalysisToolbarActive>
{
    Q_OBJECT

public:
    using Command = void (GraphWindow::*)();

    VesAnalysisToolbar(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    GraphWindow* getFrontGraphWindow() const;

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
    // Runs one command on the window; tests watch the calls here.
    virtual void runCommand(GraphWindow* window, Command command);

private:
    void forward(Command command, bool fromToolbar);
};

class VesAppearanceToolbar
    : public ViewToolbarShell<AppearanceToolbar, &VespolarWindowManager::fAppearanceToolbarActive>
{
    Q_OBJECT

public:
    VesAppearanceToolbar(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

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
};

class VesBrowseToolbar : public ViewToolbarShell<BrowseToolbar, &VespolarWindowManager::fBrowseToolbarActive>
{
    Q_OBJECT

public:
    VesBrowseToolbar(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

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
};
