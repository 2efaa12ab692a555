// The requests that let a program ask the user for a point, an X location or an X range on a
// graph: the window comes to the front and the view's picking protocol does the asking.

#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/GraphView.h"

#include <QPointer>

#include <limits>

bool GraphMacro::executeRequestCommand(quint16 id)
{
    switch (id) {
    case GraphId::GetLocation:
        DoGetLocation();
        break;
    case GraphId::GetRange:
        DoGetRange();
        break;
    case GraphId::GetPoint:
        DoGetPoint();
        break;
    default:
        return false;
    }
    return true;
}

bool GraphMacro::bringRequestWindowForward()
{
    const QPointer<GraphView> view = currentView;
    if (!view)
        return false;
    if (gWindowManager)
        gWindowManager->setFrontWindow(graphWindowOf(view));
    updateGraphView(view);
    if (WindowManagerApplication *app = wmApp())
        app->processUpdateEvents(1000);
    if (!view) {
        currentView = nullptr;
        currentDocument = nullptr;
        return false;
    }
    return true;
}

void GraphMacro::endRunQuietly() { currentCode = Token::Aborted; }

namespace {

// "(window, prompt, " and count numeric variables with ")"; then the window bound. False
// when the run is aborted or the window has no view.
bool readRequest(GraphMacro &m, QString &prompt, StackLocation *variables, int count)
{
    int window = 0;
    m.GetLeftParen();
    m.GetInt(window);
    m.GetComma();
    m.GetStringExpression(prompt);
    for (int i = 0; i < count; ++i) {
        m.GetComma();
        m.GetNumericVariable(variables[i]);
    }
    m.GetRightParen();
    if (m.currentCode == Token::Aborted)
        return false;
    m.GetGraphDocument(window);
    return m.currentView && m.currentCode != Token::Aborted;
}

} // namespace

void GraphMacro::DoGetPoint()
{
    QString prompt;
    StackLocation variables[3];
    if (!readRequest(*this, prompt, variables, 3) || !bringRequestWindowForward())
        return;
    // A point is written only when one was taken; OK before any move leaves the variables.
    constexpr int kNoGroup = std::numeric_limits<int>::min();
    int group = kNoGroup;
    double x = 0.0;
    double y = 0.0;
    if (!currentView->posePointDialog(prompt, group, x, y)) {
        endRunQuietly();
        return;
    }
    if (group == kNoGroup)
        return;
    SetStackValue(variables[0], group);
    SetStackValue(variables[1], x);
    SetStackValue(variables[2], y);
}

void GraphMacro::DoGetLocation()
{
    QString prompt;
    StackLocation xLocation;
    if (!readRequest(*this, prompt, &xLocation, 1))
        return;
    double x = 0.0;
    GetStackValue(xLocation, x);
    if (!bringRequestWindowForward())
        return;
    const double min = currentView->xDisplayMin;
    const double max = currentView->xDisplayMax;
    double start = x;
    if (!(start >= min && start < max))
        start = min + 0.05 * (max - min);
    if (!currentView->poseLocationDialog(prompt, start, x)) {
        endRunQuietly();
        return;
    }
    SetStackValue(xLocation, x);
}

void GraphMacro::DoGetRange()
{
    QString prompt;
    StackLocation variables[2];
    if (!readRequest(*this, prompt, variables, 2))
        return;
    double min = 0.0;
    double max = 0.0;
    GetStackValue(variables[0], min);
    GetStackValue(variables[1], max);
    if (!bringRequestWindowForward())
        return;
    std::array<double, 4> &last = rangeQueryValues;
    if (!currentView->getRange(prompt, last[0], last[1], last[2], last[3], min, max)) {
        endRunQuietly();
        return;
    }
    SetStackValue(variables[0], min);
    SetStackValue(variables[1], max);
}
