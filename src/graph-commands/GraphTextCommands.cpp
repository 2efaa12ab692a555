// The graph commands of texts: titles and units of the X axis, the groups and the columns,
// the comment, the notes and the episode-count label. The data are kept in base units, so
// a unit change converts them and the axis shows the same numbers in the new units.

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/XColumn.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <new>

namespace {

// Reads and writes the labels of a graph for a running program and converts stored values when a
// command names units. The title and unit queries meet in queryTitleOrUnits; the setters for the X
// axis and for whole groups go through changeXUnits and changeGroupUnits when units are given.
// Small readers parse the argument lists and leave currentDocument and currentView set for the
// code that follows them, so lookups have to come after reading. A result variable is remembered
// by a copy of currentLocation until its text is known. Changes to the view ask for a redraw
// through redrawPending.
enum QueryKind { XTitle, YTitle, GroupTitle, XUnits, YUnits, GroupUnits };

// The units as an axis over lo ... hi shows them.
SIUnits displayedUnits(SIUnits units, double lo, double hi)
{
    // The call needs a place for the factor, but only the units are wanted here. The parameters
    // are copies, so the caller's units and range stay as they are.
    double factor = 1.0;
    units.convertToDisplayed(lo, hi, factor);
    return units;
}

} // namespace

// True says that the id belongs to this group of commands; it does not say that the handler
// succeeded.
bool GraphMacro::executeTextCommand(quint16 id)
{
    switch (id) {
    case GraphId::GetXTitle:
        DoGetXTitle();
        break;
    case GraphId::DisplayedXTitle:
        DoGetDisplayedXTitle();
        break;
    case GraphId::GetYTitle:
        DoGetYTitle();
        break;
    case GraphId::DisplayedYTitle:
        DoGetDisplayedYTitle();
        break;
    case GraphId::GetGroupTitle:
        DoGetGroupTitle();
        break;
    case GraphId::DisplayedGroupTitle:
        DoGetDisplayedGroupTitle();
        break;
    case GraphId::GetEpisodeTitle:
        DoGetEpisodeTitle();
        break;
    case GraphId::GetColumnTitle:
        DoGetColumnTitle();
        break;
    case GraphId::GetXUnits:
        DoGetXUnits();
        break;
    case GraphId::DisplayedXUnits:
        DoGetDisplayedXUnits();
        break;
    case GraphId::GetYUnits:
        DoGetYUnits();
        break;
    case GraphId::DisplayedYUnits:
        DoGetDisplayedYUnits();
        break;
    case GraphId::GetGroupUnits:
        DoGetGroupUnits();
        break;
    case GraphId::DisplayedGroupUnits:
        DoGetDisplayedGroupUnits();
        break;
    case GraphId::SetXTitle:
        DoSetXTitle();
        break;
    case GraphId::SetXUnits:
        DoSetXUnits();
        break;
    case GraphId::SetYTitle:
        DoSetYTitle();
        break;
    case GraphId::SetYUnits:
        DoSetYUnits();
        break;
    case GraphId::SetGroupTitle:
        DoSetGroupTitle();
        break;
    case GraphId::SetGroupUnits:
        DoSetGroupUnits();
        break;
    case GraphId::SetEpisodeTitle:
        DoSetEpisodeTitle();
        break;
    case GraphId::SetColumnTitle:
        DoSetColumnTitle();
        break;
    case GraphId::GetComment:
        DoGetComment();
        break;
    case GraphId::SetComment:
        DoSetComment();
        break;
    case GraphId::SetEpisodeCount:
        DoSetEpisodeCount();
        break;
    case GraphId::GetNotes:
        DoGetNotes();
        break;
    case GraphId::SetNotes:
        DoSetNotes();
        break;
    case GraphId::AddNotes:
        DoAddNotes();
        break;
    case GraphId::ShowNotes:
        DoShowNotes();
        break;
    case GraphId::MoveNotes:
        DoMoveNotes();
        break;
    default:
        return false;
    }
    return true;
}

// ---- result variables and arguments ----

bool GraphMacro::readStringResult(StackLocation &location)
{
    // The location is copied at once, because currentLocation is shared by the parser and the
    // caller goes on reading. On false the run is aborted and the location must not be used.
    GetStringVariable();
    location = currentLocation;
    return currentCode != Token::Aborted;
}

// Writes nothing when the location has no record or the variable is not a plain string; string
// arrays are filled separately in DoGetNotes.
void GraphMacro::setStringResult(const StackLocation &location, const QString &text)
{
    StackRecord *record = nullptr;
    GetStackRecord(location, &record);
    if (!record || record->variable.type.code != VariableType::String)
        return;
    // A string variable may have no QString yet; it gets one at the first write, and later writes
    // reuse it.
    if (!record->variable.value.string) {
        record->variable.value.string = new (std::nothrow) QString;
        if (!record->variable.value.string) {
            MacroError(message(Msg::NotEnoughMemory), true);
            return;
        }
    }
    *record->variable.value.string = text;
}

// Reads "(window, second" and leaves the comma or parenthesis after it to the caller, so that
// commands with longer argument lists can go on from there. The window is not bound yet.
void GraphMacro::readWindowAnd(int &window, int &second)
{
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetInt(second);
}

// Takes the comma on both sides of the number, so it fits only where another argument follows the
// episode.
void GraphMacro::readEpisodeNumber(int &episode)
{
    GetComma();
    GetInt(episode);
    GetComma();
}

// Reads "(window, text)" when number is null and "(window, number, text)" otherwise, then binds
// the window. Nothing is returned, so callers must test currentDocument or currentView themselves.
void GraphMacro::readTextArguments(int &window, int *number, QString &text)
{
    if (number) {
        readWindowAnd(window, *number);
    } else {
        GetLeftParen();
        GetInt(window);
    }
    GetComma();
    GetStringExpression(text);
    GetRightParen();
    GetGraphDocument(window);
}

// Binds the window itself, so callers need not do it. A missing episode raises an error and gives
// null.
Trace *GraphMacro::findEpisode(int window, int group, int episode)
{
    GetGraphDocument(window);
    if (!currentDocument)
        return nullptr;
    Trace *trace = currentDocument->getTraceFromGroupAndEpisode(group, episode);
    if (!trace) {
        if (mayReport())
            EpisodeNumberError(window, group, episode);
        MacroError(graphMessage(GraphMsg::EpisodeNotFound), true);
    }
    return trace;
}

// Expects the window to be bound already. Numbers count from 1, and an empty place in the list is
// treated like a number out of range.
Column *GraphMacro::findColumn(int window, int number)
{
    if (!currentDocument)
        return nullptr;
    if (number >= 1 && number <= currentDocument->columns.size() && currentDocument->columns.at(number - 1))
        return currentDocument->columns.at(number - 1);
    if (mayReport())
        TraceNumberError(window, number);
    MacroError(graphMessage(GraphMsg::TraceNotFound), true);
    return nullptr;
}

// The number is a trace when byTrace is set and a group otherwise. A panel without a group gives
// null too, so callers may use panel->group without a test of their own.
GroupView *GraphMacro::readPanelText(bool byTrace, QString &text, Trace **trace)
{
    int window = 0;
    int number = 0;
    readTextArguments(window, &number, text);
    if (!currentDocument || !currentView)
        return nullptr;
    Trace *found = byTrace ? GetTrace(number) : nullptr;
    // Not reached when the window could not be bound, so the caller has to start its pointer at
    // null.
    if (trace)
        *trace = found;
    GroupView *panel = byTrace ? GetGroupView(found) : GetGroupView(number);
    return panel && panel->group ? panel : nullptr;
}

// Expects the window to be bound. Without X columns there is nothing to carry the title or units,
// so the command ends with an error before it changes the axis.
bool GraphMacro::hasXColumns(int window)
{
    if (!currentDocument || !currentView)
        return false;
    if (!currentDocument->xColumns.isEmpty())
        return true;
    if (mayReport())
        TraceNumberError(window, 1);
    MacroError(graphMessage(GraphMsg::TraceNotFound), true);
    return false;
}

// ---- queries ----

void GraphMacro::queryTitleOrUnits(int kind, bool displayed)
{
    int window = 0;
    int number = 0;
    StackLocation location;
    // The X axis belongs to the whole window, so these two kinds read no trace or group number.
    const bool byWindowAlone = kind == XTitle || kind == XUnits;
    if (byWindowAlone) {
        GetLeftParen();
        GetInt(window);
    } else {
        readWindowAnd(window, number);
    }
    GetComma();
    if (!readStringResult(location))
        return;
    GetRightParen();
    GetGraphDocument(window);
    if (!currentDocument || !currentView)
        return;

    QString text;
    if (byWindowAlone) {
        const GraphView *view = currentView;
        // The displayed form depends on the visible range, so it can change when the axis is
        // rescaled, while the plain form gives the units as stored.
        const SIUnits units = displayed ? displayedUnits(view->xAxisUnits, view->xDisplayMin, view->xDisplayMax)
                                        : view->xAxisUnits;
        text = kind == XTitle ? view->xAxisTitle + units.convertToString(true) : units.convertToString(false);
    } else {
        GroupView *panel = nullptr;
        const Column *column = nullptr;
        if (kind == YTitle || kind == YUnits) {
            Trace *trace = GetTrace(number);
            panel = GetGroupView(trace);
            if (!trace || !panel)
                return;
            column = trace->yColumn;
        } else {
            panel = GetGroupView(number);
        }
        if (!panel || !panel->group)
            return;
        const Group *group = panel->group;
        // A trace's title is its column's; its units, in GetYUnits, the group's.
        QString title = group->title;
        SIUnits units = group->units;
        // Only the title query switches to the column's own title and units. Without a Y column
        // both are empty, not those of the group.
        if (kind == YTitle) {
            title = column ? column->getTitle() : QString();
            units = column ? column->getUnits() : SIUnits();
        }
        // The range comes from the panel in every case, even when the units are those of a column.
        if (displayed)
            units = displayedUnits(units, panel->yDisplayMin, panel->yDisplayMax);
        // Titles have the units appended in the form made by convertToString(true); a query for
        // units alone returns the other form.
        text = kind == YTitle || kind == GroupTitle ? title + units.convertToString(true)
                                                    : units.convertToString(false);
    }
    setStringResult(location, text);
}

void GraphMacro::DoGetXTitle() { queryTitleOrUnits(XTitle, false); }
void GraphMacro::DoGetDisplayedXTitle() { queryTitleOrUnits(XTitle, true); }
void GraphMacro::DoGetYTitle() { queryTitleOrUnits(YTitle, false); }
void GraphMacro::DoGetDisplayedYTitle() { queryTitleOrUnits(YTitle, true); }
void GraphMacro::DoGetGroupTitle() { queryTitleOrUnits(GroupTitle, false); }
void GraphMacro::DoGetDisplayedGroupTitle() { queryTitleOrUnits(GroupTitle, true); }
void GraphMacro::DoGetXUnits() { queryTitleOrUnits(XUnits, false); }
void GraphMacro::DoGetDisplayedXUnits() { queryTitleOrUnits(XUnits, true); }
void GraphMacro::DoGetYUnits() { queryTitleOrUnits(YUnits, false); }
void GraphMacro::DoGetDisplayedYUnits() { queryTitleOrUnits(YUnits, true); }
void GraphMacro::DoGetGroupUnits() { queryTitleOrUnits(GroupUnits, false); }
void GraphMacro::DoGetDisplayedGroupUnits() { queryTitleOrUnits(GroupUnits, true); }

void GraphMacro::DoGetEpisodeTitle()
{
    int window = 0;
    int group = 0;
    int episode = 0;
    StackLocation location;
    readWindowAnd(window, group);
    readEpisodeNumber(episode);
    if (!readStringResult(location))
        return;
    GetRightParen();
    const Trace *trace = findEpisode(window, group, episode);
    // A trace without a Y column gives an empty string, so the variable does not keep an older
    // title.
    if (trace)
        setStringResult(location, trace->yColumn ? trace->yColumn->fullTitle() : QString());
}

void GraphMacro::DoGetColumnTitle()
{
    int window = 0;
    int column = 0;
    StackLocation location;
    readWindowAnd(window, column);
    GetComma();
    if (!readStringResult(location))
        return;
    GetRightParen();
    // Must come before findColumn, which searches the bound document and does not bind one.
    GetGraphDocument(window);
    if (const Column *found = findColumn(window, column))
        setStringResult(location, found->fullTitle());
}

// ---- unit changes ----

void GraphMacro::groupChanged(GroupView *panel)
{
    // The panel's pixmap is marked stale along with the request to redraw, since its contents
    // depend on the group's title and units.
    panel->pixmapDirty = true;
    currentView->redrawPending = true;
    currentDocument->incrementChangeCount();
}

// Changes units without changing the numbers on the axis, by converting axis and data to the new
// base values. Suppose ms has the factor 0.001 and the scale was 1000, and the new units are us
// with 0.000001: the total factor is 0.000001 * 1000 = 0.001. A stored 0.005, shown as 5 ms,
// becomes 0.000005 and shows as 5 us.
void GraphMacro::changeXUnits(SIUnits units, const QString *title)
{
    GraphView *view = currentView;
    // Has to be stored before convertToAbsolute, so that the display keeps the units the program
    // named; the axis units are stored after it, in base form.
    view->xDisplayUnits = units;
    double factor = units.convertToAbsolute();
    view->xAxisUnits = units;
    const double old = view->xDisplayScale;
    view->xDisplayScale = 1.0 / factor;
    // The old scale turns stored values back into the numbers shown so far. A scale of 0 means
    // there is none to undo, and the new factor is used alone.
    if (old != 0.0)
        factor *= old;
    view->multiplyXAxisBy(factor);
    for (XColumn *column : std::as_const(currentDocument->xColumns)) {
        if (!column)
            continue;
        // Columns without data, or with a factor of 1, still get the new units below; only the
        // multiplication is skipped.
        if (factor != 1.0 && column->dataArray)
            column->multiplyBy(factor);
        if (title)
            column->updateTitleAndUnits(*title, units);
        else
            column->setUnits(units);
    }
    view->redrawPending = true;
    currentDocument->incrementChangeCount();
}

// Does for a group's Y axis what changeXUnits does for the X axis, but leaves the columns to the
// caller, who must multiply them by the returned factor. From mV with scale 1000 to V with factor
// 1 it returns 1000: a stored 0.02, shown as 20 mV, is to become 20 and show as 20 V.
double GraphMacro::rescaleGroupUnits(GroupView *panel, SIUnits units)
{
    panel->yDisplayUnits = units;
    double factor = units.convertToAbsolute();
    panel->group->units = units;
    const double old = panel->yDisplayScale;
    panel->yDisplayScale = 1.0 / factor;
    if (old != 0.0)
        factor *= old;
    panel->multiplyYAxisBy(factor);
    return factor;
}

// With a title, the columns get it along with the units; with null they keep their titles.
void GraphMacro::changeGroupUnits(GroupView *panel, SIUnits units, const QString *title)
{
    const double factor = rescaleGroupUnits(panel, units);
    // Read after rescaleGroupUnits, which has put the base form into the group; the parameter
    // units was passed by value and is still unconverted.
    const SIUnits converted = panel->group->units;
    // Two traces may plot one column: each column is converted once.
    QSet<Column *> done;
    for (Trace *trace : std::as_const(panel->group->traces)) {
        Column *column = trace ? trace->yColumn : nullptr;
        if (!column || done.contains(column))
            continue;
        done.insert(column);
        if (factor != 1.0 && column->dataArray)
            column->multiplyBy(factor);
        if (title)
            column->updateTitleAndUnits(*title, converted);
        else
            column->setUnits(converted);
    }
    groupChanged(panel);
}

void GraphMacro::DoSetXUnits()
{
    int window = 0;
    QString text;
    readTextArguments(window, nullptr, text);
    // Nothing has been changed up to here, so a window without X columns leaves the axis as it
    // was.
    if (!hasXColumns(window))
        return;
    SIUnits units;
    units.extractFromString(text);
    changeXUnits(units, nullptr);
}

void GraphMacro::DoSetXTitle()
{
    int window = 0;
    QString text;
    readTextArguments(window, nullptr, text);
    if (!hasXColumns(window))
        return;
    SIUnits units;
    // Takes the units out of text, so what is stored from here on is the bare title. The result
    // tells whether there were units at all, which decides if the data are converted or only
    // renamed.
    const bool withUnits = units.cutFromTitleString(text);
    currentView->xAxisTitle = text;
    // changeXUnits sets the column titles, asks for the redraw and counts the change, so this path
    // must return before the same is done below.
    if (withUnits) {
        changeXUnits(units, &text);
        return;
    }
    for (XColumn *column : std::as_const(currentDocument->xColumns)) {
        if (column)
            column->updateTitle(text);
    }
    currentView->redrawPending = true;
    currentDocument->incrementChangeCount();
}

// An empty panel result means that reading or the lookup failed, and nothing is changed.
void GraphMacro::setGroupUnitsOf(bool byTrace)
{
    QString text;
    GroupView *panel = readPanelText(byTrace, text);
    if (!panel)
        return;
    SIUnits units;
    units.extractFromString(text);
    changeGroupUnits(panel, units, nullptr);
}

void GraphMacro::DoSetYUnits() { setGroupUnitsOf(true); }
void GraphMacro::DoSetGroupUnits() { setGroupUnitsOf(false); }

void GraphMacro::DoSetGroupTitle()
{
    QString text;
    GroupView *panel = readPanelText(false, text);
    if (!panel)
        return;
    SIUnits units;
    const bool withUnits = units.cutFromTitleString(text);
    panel->group->title = text;
    // As for the X axis, units in the title lead to a conversion that also sets the titles and
    // counts the change; without units only the titles change and the data stay as they are.
    if (withUnits) {
        changeGroupUnits(panel, units, &text);
        return;
    }
    for (Trace *trace : std::as_const(panel->group->traces)) {
        if (trace && trace->yColumn)
            trace->yColumn->updateTitle(text);
    }
    groupChanged(panel);
}

// Sets the title of the column that one trace plots, and the group's title and axis only when the
// group has no title yet or this is its only trace.
void GraphMacro::DoSetYTitle()
{
    QString text;
    Trace *trace = nullptr;
    GroupView *panel = readPanelText(true, text, &trace);
    if (!panel || !trace)
        return;
    SIUnits units;
    const bool withUnits = units.cutFromTitleString(text);
    Group *group = panel->group;
    // A titled group of several traces keeps its title, units and axis.
    const bool updateGroup = group->title.isEmpty() || group->traces.size() == 1;
    // updateGroup had to be worked out before this, as the title tested there is overwritten here.
    if (updateGroup) {
        group->title = text;
        panel->pixmapDirty = true;
        currentView->redrawPending = true;
    }
    if (withUnits) {
        // When the group follows, the factor also undoes the old display scale. Otherwise the
        // values are taken to be in the given units, so with a factor of 0.001 a stored 5 becomes
        // 0.005 and the axis is not touched.
        const double factor = updateGroup ? rescaleGroupUnits(panel, units) : units.convertToAbsolute();
        if (Column *column = trace->yColumn) {
            if (factor != 1.0 && column->dataArray)
                column->multiplyBy(factor);
            column->setTitle(text);
            // rescaleGroupUnits got a copy, so the converted units are in the group; in the other
            // case convertToAbsolute was called on units itself.
            column->setUnits(updateGroup ? group->units : units);
        }
    } else if (trace->yColumn) {
        trace->yColumn->setTitle(text);
    }
    currentDocument->incrementChangeCount();
}

void GraphMacro::DoSetEpisodeTitle()
{
    int window = 0;
    int group = 0;
    int episode = 0;
    QString text;
    readWindowAnd(window, group);
    readEpisodeNumber(episode);
    GetStringExpression(text);
    GetRightParen();
    // Called after the whole argument list was read, because it binds the window.
    Trace *trace = findEpisode(window, group, episode);
    if (!trace)
        return;
    SIUnits units;
    const bool withUnits = units.cutFromTitleString(text);
    if (Column *column = trace->yColumn) {
        column->setTitle(text);
        // The values are taken to be in the given units and converted to base units.
        if (withUnits)
            column->setUnits(units);
    }
    currentDocument->incrementChangeCount();
}

void GraphMacro::DoSetColumnTitle()
{
    int window = 0;
    int number = 0;
    QString text;
    readTextArguments(window, &number, text);
    Column *column = findColumn(window, number);
    if (!column)
        return;
    // The units are cut from a copy, only to learn whether data will be converted;
    // setTitleAndUnits below needs the full text.
    QString bare = text;
    SIUnits units;
    units.cutFromTitleString(bare);
    // Has to be known before the title is set. It is tested next to the title because a repeated
    // title can read the same afterwards although the data were converted.
    const bool converts = units.convertToAbsolute() != 1.0 && column->dataArray;
    const QString before = column->fullTitle();
    column->setTitleAndUnits(text);
    // Converted data or a new title must not be lost silently at the next close.
    if (converts || column->fullTitle() != before)
        currentDocument->incrementChangeCount();
}

// ---- comment, episode count and notes ----

bool GraphMacro::readWindowAndStringResult(StackLocation &location)
{
    // Reads "(window, variable)" and binds the window. True means that both the location and
    // currentDocument can be used.
    int window = 0;
    GetLeftParen();
    GetInt(window);
    GetComma();
    if (!readStringResult(location))
        return false;
    GetRightParen();
    GetGraphDocument(window);
    return currentDocument;
}

void GraphMacro::DoGetComment()
{
    StackLocation location;
    if (readWindowAndStringResult(location))
        setStringResult(location, currentDocument->comment);
}

void GraphMacro::DoSetComment()
{
    int window = 0;
    QString text;
    readTextArguments(window, nullptr, text);
    // The text goes through the window's comment field, so without a window there is nothing to
    // set.
    if (!currentView || !currentView->graphWindow)
        return;
    // The field's change signal stores the text as the document's comment.
    if (QLineEdit *field = currentView->graphWindow->commentLineEdit())
        field->setText(text);
}

void GraphMacro::DoSetEpisodeCount()
{
    int window = 0;
    QString text;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetString(text);
    GetRightParen();
    GetGraphDocument(window);
    if (!currentView || !currentView->graphWindow)
        return;
    if (QLabel *label = currentView->graphWindow->episodeCounterLabel()) {
        label->setText(text);
        // repaint() draws at once instead of waiting for the event loop, so the label shows the
        // new text while the program is still running.
        label->repaint();
    }
}

void GraphMacro::DoGetNotes()
{
    int window = 0;
    GetLeftParen();
    GetInt(window);
    GetComma();
    if (currentCode == Token::Aborted)
        return;
    // The variable is read by hand because both a string and a string array are accepted here,
    // while readStringResult takes a string variable.
    GetToken();
    if (currentCode != Token::VariableName
        || (currentValue.type.code != VariableType::String
            && currentValue.type.code != VariableType::StringArray)) {
        // An abort has already ended the run, so no second error is raised on top of it.
        if (currentCode != Token::Aborted)
            MacroError(message(Msg::StringVariableExpected), false);
        return;
    }
    // Copied before the closing parenthesis is read, as that can move currentLocation.
    const StackLocation location = currentLocation;
    GetRightParen();
    GetGraphDocument(window);
    if (!currentDocument)
        return;
    StackRecord *record = nullptr;
    GetStackRecord(location, &record);
    if (!record)
        return;
    if (record->variable.type.code != VariableType::StringArray) {
        setStringResult(location, currentDocument->notes);
        return;
    }
    static const QRegularExpression lineEnds(QStringLiteral("[\n\r]"));
    // Empty lines are kept, so the elements match the lines of the notes: "a\n\nb" gives three
    // elements, and empty notes give one empty element.
    const QStringList lines = currentDocument->notes.split(lineEnds, Qt::KeepEmptyParts);
    Variable &array = record->variable;
    array.resizeStringArray(int(lines.size()));
    // The size is compared as well, so that the loop below does not write past an array that could
    // not grow.
    if (array.memoryError() || array.size() != unsigned(lines.size())) {
        MacroError(message(Msg::NotEnoughMemory), true);
        return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        array.setString(unsigned(i), lines.at(i));
}

void GraphMacro::DoSetNotes()
{
    int window = 0;
    QString text;
    readTextArguments(window, nullptr, text);
    if (!currentDocument || !currentView)
        return;
    currentDocument->notes = text;
    currentView->redrawPending = true;
}

void GraphMacro::DoAddNotes()
{
    int window = 0;
    QString text;
    readTextArguments(window, nullptr, text);
    if (!currentDocument || !currentView)
        return;
    // The line break goes between two texts only: adding "b" to "a" gives "a\nb", while the first
    // text is stored without a break before it.
    if (currentDocument->notes.isEmpty())
        currentDocument->notes = text;
    else
        currentDocument->notes += QLatin1Char('\n') + text;
    currentView->redrawPending = true;
}

void GraphMacro::DoShowNotes()
{
    int window = 0;
    bool shown = false;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetBool(shown);
    GetRightParen();
    GetGraphDocument(window);
    if (!currentDocument || !currentView)
        return;
    // Empty notes stay hidden even when the program asks for them. SetNotes and AddNotes do not
    // touch this flag, so notes written afterwards need another ShowNotes to appear.
    currentView->notesDisplayed = shown && !currentDocument->notes.isEmpty();
    currentView->redrawPending = true;
}

// The position is given as fractions of the view's width and height, measured from the top left
// corner, so it does not depend on the window's size in pixels.
void GraphMacro::DoMoveNotes()
{
    int window = 0;
    double x = 0.0;
    double y = 0.0;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetNumber(x);
    GetComma();
    GetNumber(y);
    GetRightParen();
    GetGraphDocument(window);
    if (!currentView)
        return;
    // Not above 0 (NaN included) is 0; at most 0.98 keeps the box inside.
    auto limit = [](double v) { return !(v > 0.0) ? 0.0 : std::min(v, 0.98); };
    const QRect area = currentView->rect();
    // Adding 0.5 before floor rounds to the nearest pixel. In a view 800 wide, 0.25 gives 200, and
    // 1.5 is first limited to 0.98 and gives 784.
    const int left = int(std::floor(limit(x) * area.width() + 0.5));
    const int top = int(std::floor(limit(y) * area.height() + 0.5));
    // moveTo shifts the rectangle and keeps its size.
    currentView->notesRect.moveTo(left, top);
    currentView->redrawPending = true;
}
