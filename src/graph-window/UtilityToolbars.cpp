/*
 * Turns a click on a utility toolbar into a command on whichever graph window is in front at that
 * moment. A form's click signal reaches the overridden slot here, the slot calls forward, forward
 * looks up the target and runCommand performs the call. The analysis toolbar addresses the
 * GraphWindow, the other two its GraphView. If there is no target the click does nothing. The
 * window manager is shared state, reached through a global that may be null, so it is tested
 * before each use.
 */
#include "graph-window/UtilityToolbars.h"

#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/VespolarWindowManager.h"

#include <QCloseEvent>
#include <QToolButton>

namespace {

// Gives null when there is no manager, when the manager says the front window is not a graph
// window, or when the cast fails. Callers therefore need only one null test.
GraphWindow* frontGraphWindow()
{
    VespolarWindowManager* manager = gVespolarWindowManager;
    if (!manager)
        return nullptr;
    QWidget* front = manager->getFrontWindow();
    return manager->isAGraphWindow(front) ? qobject_cast<GraphWindow*>(front) : nullptr;
}

} // namespace

namespace UtilityToolbarBehaviour {

// Copies each active brush over its inactive counterpart and leaves the disabled group alone. The
// buttons must already exist, so this runs after the form's constructor; findChildren also reaches
// those nested inside frames.
void matchInactivePalettes(QWidget* toolbar)
{
    for (QToolButton* button : toolbar->findChildren<QToolButton*>()) {
        QPalette palette = button->palette();
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colorRole = QPalette::ColorRole(role);
            palette.setBrush(QPalette::Inactive, colorRole, palette.brush(QPalette::Active, colorRole));
        }
        button->setPalette(palette);
    }
}

// The member pointer selects which toolbar's flag to clear, so one function serves all three.
void close(QCloseEvent* event, bool VespolarWindowManager::*activeFlag)
{
    // While the application is quitting the flag keeps its value, so a toolbar closed by the
    // shutdown still counts as active. A missing application object is treated as not quitting.
    const WindowManagerApplication* app = wmApp();
    if (gVespolarWindowManager && !(app && app->quitting))
        gVespolarWindowManager->*activeFlag = false;
    event->accept();
}

// ActivationChange arrives on losing activation as well as on gaining it; the isActiveWindow test
// lets only the gain through.
void activationChanged(QWidget* toolbar, QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && toolbar->isActiveWindow() && gVespolarWindowManager)
        gVespolarWindowManager->setToolbarVisibility(true);
}

GraphView* frontGraphView()
{
    GraphWindow* window = frontGraphWindow();
    return window ? window->graphView : nullptr;
}

} // namespace UtilityToolbarBehaviour

// ---- analysis ----

VesAnalysisToolbar::VesAnalysisToolbar(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : UtilityToolbarShell(parent, name, flags)
{
}

GraphWindow* VesAnalysisToolbar::getFrontGraphWindow() const
{
    return frontGraphWindow();
}

void VesAnalysisToolbar::runCommand(GraphWindow* window, Command command)
{
    (window->*command)();
}

// With fromToolbar set, the window's calledFromToolbar flag is true for the duration of the
// command. Otherwise the flag is not touched at all.
void VesAnalysisToolbar::forward(Command command, bool fromToolbar)
{
    // A QPointer turns null when the window is destroyed, which makes the test after the command
    // valid; a plain pointer would dangle there.
    const QPointer<GraphWindow> window = getFrontGraphWindow();
    if (!window)
        return;
    if (fromToolbar)
        window->calledFromToolbar = true;
    runCommand(window, command);
    // The command may have closed the window.
    if (fromToolbar && window)
        window->calledFromToolbar = false;
}

void VesAnalysisToolbar::mouseMeasure()
{
    forward(&GraphWindow::mouseMeasure, true);
}

void VesAnalysisToolbar::cursorMeasure()
{
    forward(&GraphWindow::cursorMeasure, true);
}

void VesAnalysisToolbar::peakMeasure()
{
    forward(&GraphWindow::peakMeasure, true);
}

void VesAnalysisToolbar::normalize()
{
    forward(&GraphWindow::normalize, true);
}

void VesAnalysisToolbar::subtractBaseline()
{
    forward(&GraphWindow::subtractBaseline, true);
}

void VesAnalysisToolbar::resetXZero()
{
    forward(&GraphWindow::resetXZero, false);
}

// The one analysis slot whose window command has a different name: it runs scaleAndOffsetY.
void VesAnalysisToolbar::scaleAndOffset()
{
    forward(&GraphWindow::scaleAndOffsetY, false);
}

void VesAnalysisToolbar::fitLine()
{
    forward(&GraphWindow::fitLine, false);
}

void VesAnalysisToolbar::fitExponential()
{
    forward(&GraphWindow::fitExponential, true);
}

void VesAnalysisToolbar::fitGeneral()
{
    forward(&GraphWindow::fitGeneral, false);
}

// ---- appearance ----

VesAppearanceToolbar::VesAppearanceToolbar(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : ViewToolbarShell(parent, name, flags)
{
}

// The lambda captures nothing, so it converts to the plain function pointer that Command requires.
// The string is only a label handed to runCommand, whose default version ignores it.
void VesAppearanceToolbar::changeColor()
{
    forward("changeColor", [](GraphView& view) { view.changeColor(); });
}

void VesAppearanceToolbar::changeSymbol()
{
    forward("changeSymbol", [](GraphView& view) { view.changeSymbol(); });
}

void VesAppearanceToolbar::changeSymbolSize()
{
    forward("changeSymbolSize", [](GraphView& view) { view.changeSymbolSize(); });
}

void VesAppearanceToolbar::changeLineThickness()
{
    forward("changeLineThickness", [](GraphView& view) { view.changeLineThickness(); });
}

void VesAppearanceToolbar::changePlotType()
{
    forward("changePlotType", [](GraphView& view) { view.changePlotType(); });
}

void VesAppearanceToolbar::linearToLog()
{
    forward("linearToLog", [](GraphView& view) { view.linearToLog(); });
}

void VesAppearanceToolbar::symbolsAndLines()
{
    // The label includes the argument, so an override of runCommand sees the same 0 that the view
    // receives.
    forward("symbolsAndLines(0)", [](GraphView& view) { view.symbolsAndLines(0); });
}

void VesAppearanceToolbar::editText()
{
    forward("editText", [](GraphView& view) { view.editText(); });
}

void VesAppearanceToolbar::editNotes()
{
    forward("editNotes", [](GraphView& view) { view.editNotes(); });
}

void VesAppearanceToolbar::axisAndScaleBar()
{
    forward("axisAndScaleBar", [](GraphView& view) { view.axisAndScaleBar(); });
}

// ---- browse ----

VesBrowseToolbar::VesBrowseToolbar(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : ViewToolbarShell(parent, name, flags)
{
}

void VesBrowseToolbar::scrollRight()
{
    forward("scrollRight", [](GraphView& view) { view.scrollRight(); });
}

void VesBrowseToolbar::scrollLeft()
{
    forward("scrollLeft", [](GraphView& view) { view.scrollLeft(); });
}

void VesBrowseToolbar::scrollUp()
{
    forward("scrollUp", [](GraphView& view) { view.scrollUp(); });
}

void VesBrowseToolbar::scrollDown()
{
    forward("scrollDown", [](GraphView& view) { view.scrollDown(); });
}

void VesBrowseToolbar::reviewEpisodes()
{
    forward("reviewEpisodes", [](GraphView& view) { view.reviewEpisodes(); });
}

void VesBrowseToolbar::firstEpisode()
{
    forward("firstEpisode", [](GraphView& view) { view.firstEpisode(); });
}

void VesBrowseToolbar::lastEpisode()
{
    forward("lastEpisode", [](GraphView& view) { view.lastEpisode(); });
}

void VesBrowseToolbar::previousEpisode()
{
    forward("previousEpisode", [](GraphView& view) { view.previousEpisode(); });
}

// For example, a click on nextButton arrives here through the virtual slot; forward stores the
// front view in graphView, and runCommand then calls nextEpisode on it.
void VesBrowseToolbar::nextEpisode()
{
    forward("nextEpisode", [](GraphView& view) { view.nextEpisode(); });
}
