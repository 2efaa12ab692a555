// Screen feedback from programs: lines, symbols and text drawn over one group panel into its
// pixmap, where they stay until the panel is redrawn from its data, and the quick redraws of
// a data range or of one trace.

#include "data/Group.h"
#include "data/TextDrawing.h"
#include "data/Trace.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "interpreter/ValueKinds.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <cmath>

// Lets a program draw over one group panel and redraw data quickly. DrawInitialize or DrawToGroup
// chooses the panel by storing its window and group number; each later drawing command looks the
// panel up again from these two, because it may have gone meanwhile. The pen position, colour,
// font and line settings are kept between commands, and the setters only store them. Drawing runs
// through drawFeedback, which paints into the panel's pixmap and flushes the touched rectangle to
// the screen. The range and trace redraws stand apart: they take a window number and need no
// chosen panel.
bool GraphMacro::executeFeedbackCommand(quint16 id)
{
    switch (id) {
    case GraphId::DrawTrace:
        DoDrawTrace();
        break;
    case GraphId::DrawRange:
        DoDrawRange(false);
        break;
    case GraphId::ScrollAndDrawRange:
        DoDrawRange(true);
        break;
    case GraphId::DrawInitialize:
        DoDrawInitialize();
        break;
    case GraphId::DrawToGroup:
        DoDrawToGroup();
        break;
    case GraphId::DrawPixelMove:
    case GraphId::DrawMove:
    case GraphId::DrawPixelLine:
    case GraphId::DrawLine:
        // One handler serves four commands: the first flag tells pixel offsets from data
        // coordinates, the second a line from a mere move. DrawPixelLine gives true and true,
        // DrawMove false and false.
        DoDrawPen(id == GraphId::DrawPixelMove || id == GraphId::DrawPixelLine,
                  id == GraphId::DrawPixelLine || id == GraphId::DrawLine);
        break;
    case GraphId::DrawString:
        DoDrawString();
        break;
    case GraphId::DrawSymbol:
        DoDrawSymbol();
        break;
    case GraphId::DrawErase:
        DoDrawErase();
        break;
    case GraphId::FlushPixmapToScreen:
        DoFlushPixmapToScreen();
        break;
    case GraphId::DrawSetColor:
        DoDrawSetColor();
        break;
    case GraphId::DrawSetFont: {
        QString family;
        GetLeftParen();
        GetStringExpression(family);
        GetRightParen();
        if (currentCode != Token::Aborted)
            penFontFamily = family;
        break;
    }
    case GraphId::DrawSetSize:
    case GraphId::DrawSetStyle:
    case GraphId::DrawSetLine:
    case GraphId::DrawSetDash: {
        int value = 0;
        GetLeftParen();
        GetInt(value);
        GetRightParen();
        // An aborted argument leaves the setting as it was; the command still counts as
        // recognised, so true is returned below.
        if (currentCode == Token::Aborted)
            break;
        if (id == GraphId::DrawSetSize) {
            // The toolkit refuses a point size below 1; the size stays.
            if (value >= 1)
                penFontSize = value;
        } else if (id == GraphId::DrawSetStyle) {
            // Stored unchecked; DoDrawString looks only for the value 2, which means italic.
            penFontStyle = value;
        } else if (id == GraphId::DrawSetLine) {
            penLineWidth = std::max(value, 1);
        } else {
            // Kept as given here and limited to the toolkit's pen styles in drawFeedback, at each
            // use.
            penDash = value;
        }
        break;
    }
    default:
        return false;
    }
    return true;
}

bool GraphMacro::executeFeedbackFunction(quint16 id, Variable &result)
{
    if (id != GraphId::DrawIsInitialized)
        return false;
    result = DoDrawIsInitialized();
    return true;
}

// ---- the drawing group ----

void GraphMacro::clearFeedback()
{
    feedbackWindow = nullptr;
    feedbackGroup = 0;
}

// Finds the panel afresh from the stored window and group number. When either no longer leads to a
// group, the choice is cleared, so the program has to choose again.
GroupView *GraphMacro::feedbackPanel()
{
    GraphView *view = viewOf(feedbackWindow);
    GroupView *panel = view ? view->getGroupViewByGroupNumber(feedbackGroup) : nullptr;
    if (!panel || !panel->group) {
        clearFeedback();
        return nullptr;
    }
    return panel;
}

// An aborted run is tested first, so that no second error is reported on top of the one that
// stopped it.
GroupView *GraphMacro::feedbackPanelOrReport()
{
    if (currentCode == Token::Aborted)
        return nullptr;
    GroupView *panel = feedbackPanel();
    if (!panel)
        MacroError(graphMessage(GraphMsg::FeedbackNotInitialized), true);
    return panel;
}

Variable GraphMacro::DoDrawIsInitialized()
{
    NoParameters();
    return valueKinds::makeBool(feedbackPanel() != nullptr);
}

namespace {

// The view brought up to date and its paints done; the panel of that group afterwards, or
// null when the window or the group went away meanwhile.
GroupView *settledPanel(GraphMacro &macro, QWidget *window, int group)
{
    // Processing events can destroy the window. The guarded pointer turns null then, which is why
    // the view is fetched again below and not kept from before.
    const QPointer<QWidget> guard(window);
    macro.updateGraphView(GraphMacro::viewOf(window));
    // Outstanding paints are done now, because a repaint arriving later would wipe out what the
    // program draws.
    if (WindowManagerApplication *app = wmApp())
        app->processUpdateEvents(1000);
    GraphView *view = guard ? GraphMacro::viewOf(guard) : nullptr;
    GroupView *panel = view ? view->getGroupViewByGroupNumber(group) : nullptr;
    if (panel)
        panel->checkPixmapSize();
    return panel;
}

} // namespace

// The old choice is dropped before anything can fail, so after an error no panel is chosen and the
// drawing commands report it.
void GraphMacro::DoDrawInitialize()
{
    clearFeedback();
    NoParameters();
    if (currentCode == Token::Aborted)
        return;
    QWidget *front = gWindowManager ? gWindowManager->getFrontWindow() : nullptr;
    if (!front) {
        MacroError(message(Msg::WindowNotFound), true);
        return;
    }
    GraphView *view = viewOf(front);
    if (!view) {
        MacroError(tr("The front window is not a graph window"), true);
        return;
    }
    view->resetFrontGroupView();
    GroupView *panel = view->frontGroupView;
    if (!panel || !panel->group) {
        MacroError(tr("The front graph window does not contain a group"), true);
        return;
    }
    // The number is kept instead of the panel pointer, since settledPanel runs events during which
    // the panel may be replaced or deleted.
    const int group = panel->group->groupNumber;
    if (!settledPanel(*this, front, group))
        return;
    feedbackWindow = front;
    feedbackGroup = group;
}

void GraphMacro::DoDrawToGroup()
{
    clearFeedback();
    int window = 0;
    int group = 0;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetInt(group);
    GetRightParen();
    // Nothing is bound when the run is aborted.
    GetGraphDocument(window);
    // The group is looked up after the window has been bound, and the choice is stored only when
    // the panel is still there after settling.
    if (!currentView || !GetGroupView(group))
        return;
    QWidget *host = graphWindowOf(currentView);
    if (!host || !settledPanel(*this, host, group))
        return;
    feedbackWindow = host;
    feedbackGroup = group;
}

// ---- drawing ----

void GraphMacro::drawFeedback(GroupView *panel, const std::function<QRect(QPainter &)> &draw)
{
    // The callback paints with the prepared pen and returns the rectangle it touched, in pixmap
    // coordinates; the rest of the method turns that into the part of the screen to refresh.
    panel->checkPixmapSize();
    if (panel->pixmap.isNull())
        return;
    QRect box;
    {
        // The inner block ends the painter before the flush, so that painting on the pixmap is
        // finished when it is copied to the screen.
        QPainter painter(&panel->pixmap);
        QPen pen(penColor.isValid() ? penColor : QColor(Qt::black));
        pen.setWidth(std::max(penLineWidth, 1));
        // The dash number is forced into the range of Qt pen styles, 0 to 6: 9 becomes 6 and -1
        // becomes 0.
        pen.setStyle(Qt::PenStyle(std::clamp(penDash, int(Qt::NoPen), int(Qt::CustomDashLine))));
        painter.setPen(pen);
        box = draw(painter);
    }
    // A stroke reaches beyond its end points, so the rectangle grows by the line width plus one: a
    // width of 3 adds 4 pixels on each side.
    const int margin = std::max(penLineWidth, 1) + 1;
    // A line drawn to the left or upwards gives a rectangle of negative size: from x = 50 to x =
    // 10 the width is -39. It must be normalized before it is enlarged.
    box = box.normalized().adjusted(-margin, -margin, margin, margin);
    // Adding the panel's corner moves the box from pixmap to view coordinates; the intersection
    // keeps the flush within the bounds of the panel's visible region.
    const QRect onScreen = box.translated(panel->topLeft()) & panel->visibleRegion.boundingRect();
    panel->graphView->flush(onScreen);
}

namespace {

// "(x, y)" as numbers, or "(dx, dy)" as integers for pixels; false when the run is aborted.
bool readPenArguments(GraphMacro &m, bool pixels, double &x, double &y, int &dx, int &dy)
{
    // Only the pair asked for is read; the other pair keeps the zeros set by the caller, which
    // DoDrawPen relies on.
    m.GetLeftParen();
    if (pixels) {
        m.GetInt(dx);
        m.GetComma();
        m.GetInt(dy);
    } else {
        m.GetNumber(x);
        m.GetComma();
        m.GetNumber(y);
    }
    m.GetRightParen();
    return m.currentCode != Token::Aborted;
}

} // namespace

void GraphMacro::DoDrawPen(bool pixels, bool drawLine)
{
    double x = 0.0;
    double y = 0.0;
    int dx = 0;
    int dy = 0;
    if (!readPenArguments(*this, pixels, x, y, dx, dy))
        return;
    GroupView *panel = feedbackPanelOrReport();
    if (!panel)
        return;
    const QPoint from(penX, penY);
    // Pixel arguments are relative to the pen: from (100, 50) with dx = 5 and dy = -10 the target
    // is (105, 40). For data coordinates the offsets are zero and the conversion below overwrites
    // the point.
    QPoint to(penX + dx, penY + dy);
    if (!pixels)
        panel->convertToScreenCoordinate(x, y, to.rx(), to.ry());
    if (drawLine) {
        drawFeedback(panel, [&](QPainter &painter) {
            painter.drawLine(from, to);
            return QRect(from, to);
        });
    }
    // The pen moves after a line as well as after a move, so consecutive line commands join into
    // one path.
    penX = to.x();
    penY = to.y();
}

void GraphMacro::DoDrawString()
{
    QString text;
    GetLeftParen();
    GetStringExpression(text);
    GetRightParen();
    GroupView *panel = feedbackPanelOrReport();
    if (!panel)
        return;
    QFont font(penFontFamily, penFontSize, QFont::Normal, penFontStyle == 2);
    int width = 0;
    drawFeedback(panel, [&](QPainter &painter) {
        painter.setFont(font);
        // The pen is the top left corner of the text. The area is far larger than needed so that
        // it does not limit the text; the rectangle really used comes back in the last argument of
        // drawText.
        const QRect area(penX, penY, 10000, 10000);
        QRect used;
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, text, &used);
        width = stringWidth_ExpandedTabs(&painter, text);
        return used;
    });
    // The pen advances by the text's width and keeps its height, so the next string continues on
    // the same line. When the pixmap is null the callback does not run, the width stays 0 and so
    // does the pen.
    penX += width;
}

void GraphMacro::DoDrawSymbol()
{
    int code = 0;
    int size = 0;
    GetLeftParen();
    GetInt(code);
    GetComma();
    GetInt(size);
    GetRightParen();
    GroupView *panel = feedbackPanelOrReport();
    if (!panel)
        return;
    const QColor color = penColor.isValid() ? penColor : QColor(Qt::black);
    drawFeedback(panel, [&](QPainter &painter) {
        drawSymbol(&painter, painter.pen(), code, size, color, 1.0, penX, penY);
        // The touched square is centred on the pen: size 6 gives a reach of 8 and a square of 16
        // pixels. The absolute value keeps it valid for a negative size. The pen itself does not
        // move.
        const int reach = std::abs(size) + 2;
        return QRect(penX - reach, penY - reach, 2 * reach, 2 * reach);
    });
}

// Clears nothing itself: it asks the panel to repaint, and that replaces the feedback.
void GraphMacro::DoDrawErase()
{
    NoParameters();
    if (GroupView *panel = feedbackPanelOrReport())
        panel->update();
}

void GraphMacro::DoFlushPixmapToScreen()
{
    NoParameters();
    if (currentCode == Token::Aborted)
        return;
    // Without a chosen panel this command does nothing, whereas the drawing commands report an
    // error.
    GroupView *panel = feedbackPanel();
    if (!panel)
        return;
    panel->checkPixmapSize();
    panel->graphView->flush(QRect(panel->topLeft(), panel->size()) & panel->visibleRegion.boundingRect());
}

void GraphMacro::DoDrawSetColor()
{
    double rgb[3] = { 0.0, 0.0, 0.0 };
    GetLeftParen();
    GetNumber(rgb[0]);
    GetComma();
    GetNumber(rgb[1]);
    GetComma();
    GetNumber(rgb[2]);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    int component[3] = { 0, 0, 0 };
    for (int i = 0; i < 3; ++i) {
        // Components run from 0 to 1 and are rounded to the nearest step of 255: 0.5 gives 128 and
        // 1.0 gives 255.
        const double rounded = std::floor(rgb[i] * 255.0 + 0.5);
        // Out of the int range, or not a number: the toolkit would refuse it.
        if (!(std::fabs(rounded) < 2e9))
            return;
        // Values above the range wrap around: 2.0 gives 510, which becomes 254. A remainder keeps
        // the sign of the number, so -0.5 gives -127 and the command ends below.
        component[i] = int(rounded) % 256;
        if (component[i] < 0)
            return;
    }
    // Set only after all three components have passed, so one bad component leaves the whole
    // previous colour in place.
    penColor = QColor(component[0], component[1], component[2]);
}

// ---- data redraws ----

void GraphMacro::DoDrawRange(bool scroll)
{
    int window = 0;
    double shift = 0.0;
    double from = 0.0;
    double to = 0.0;
    GetLeftParen();
    GetInt(window);
    GetComma();
    // The scrolling form has one more argument, and it stands before the range.
    if (scroll) {
        GetNumber(shift);
        GetComma();
    }
    GetNumber(from);
    GetComma();
    GetNumber(to);
    GetRightParen();
    // Nothing is bound when the run is aborted.
    GetGraphDocument(window);
    if (!currentView)
        return;
    if (scroll)
        currentView->scrollAndDrawRange(shift, from, to);
    else
        currentView->drawRange(from, to);
}

void GraphMacro::DoDrawTrace()
{
    int window = 0;
    int number = 0;
    bool show = false;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetInt(number);
    GetComma();
    GetBool(show);
    GetRightParen();
    // Nothing is bound when the run is aborted.
    GetGraphDocument(window);
    if (!currentView)
        return;
    Trace *trace = GetTrace(number);
    GroupView *panel = trace ? GetGroupView(trace) : nullptr;
    GraphView *view = currentView;
    if (!panel || !view || !panel->group)
        return;
    // A trace's place in its group is also its index in the view's episode arrays.
    const qsizetype index = panel->group->traces.indexOf(trace);
    if (index < 0)
        return;
    // A trace made in this run lies past the episode arrays until they grow.
    if (view->episodesDisplayed.size() <= index) {
        // The flag is put back after the arrays have grown, so this quick redraw does not alter
        // whether an episode update is still due.
        const bool pending = view->episodesPending;
        view->adjustEpisodeCount();
        view->episodesPending = pending;
    }
    if (view->episodesDisplayed.size() <= index)
        return;
    view->episodesDisplayed[index] = true;
    // The front episode counts from 1: the trace at index 2 becomes episode 3.
    view->frontEpisode = int(index) + 1;
    panel->fastRepaint(show);
}
