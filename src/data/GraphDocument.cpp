/*
 * Owns the columns, traces and groups of a graph document and keeps the links between them
 * consistent. X columns stand in the full column list and again in a list of their own; traces
 * point at columns, and groups, keyed by group number, point at traces. Once columns are in place,
 * default traces can be made from them and then filed into groups. Reading chooses a format by
 * type code, and alerts go through one handler shared by all documents.
 */
#include "data/GraphDocument.h"

#include "data/Column.h"
#include "data/CurrentWarningHandler.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/XColumn.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <climits>
#include <cmath>

namespace {

void defaultWarning(const QString& caption, const QString& text)
{
    qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
}

// Never null, because setWarningHandler puts defaultWarning back when given null; callers
// therefore invoke it unchecked.
GraphDocument::WarningHandler gWarningHandler = defaultWarning;

} // namespace

void GraphDocument::setWarningHandler(WarningHandler handler)
{
    gWarningHandler = handler ? handler : defaultWarning;
}

GraphDocument::WarningHandler currentWarningHandler()
{
    return gWarningHandler;
}

void GraphDocument::showWarning(const QString& caption, const QString& text)
{
    gWarningHandler(caption, text);
}

GraphDocument::GraphDocument(quint32 code, QObject* parent)
    : QObject(parent)
    , typeCode(code)
{
}

GraphDocument::~GraphDocument()
{
    deleteGroups();
    qDeleteAll(traces);
    traces.clear();
    // These objects are also in columns, which deletes them below; deleting through both lists
    // would free them twice.
    xColumns.clear();
    qDeleteAll(columns);
    columns.clear();
}

int GraphDocument::readData(QFile& file)
{
    getTheFSRef(file);
    switch (typeCode) {
    case fourCharCode("VpLD"):
    case fourCharCode("VpLr"):
        return readVespolar_4(file);
    case fourCharCode("vpld"):
    case fourCharCode("vplx"):
        return readVespolar(file);
    default:
        AlertDialog(10);
        return 10;
    }
}

// The type code is not consulted here: whatever format was read, writeVespolarX does the writing.
int GraphDocument::writeData(QFileDevice& file)
{
    getTheFSRef(file);
    const int result = writeVespolarX(file);
    hideFileNameExtension();
    return result;
}

void GraphDocument::AlertDialog(short code)
{
    QString caption = tr("Warning");
    QString text;
    switch (code) {
    case 0:
        return;
    case 1:
        text = tr("This file is not in Vespolar format. \nThe file may be empty or damaged.");
        break;
    case 2:
        text = tr("This file was created by a more recent version of Vespolar. \nIt may not be read in correctly.");
        break;
    case 6:
        caption = tr("Error");
        text = tr("Not enough memory to complete command.");
        break;
    case 10:
        text = tr("This file is not in a recognized format. \nThe file name may have an incorrect extension.");
        break;
    case 11:
        text = tr("Reached the end of the file earlier than expected. \nThe file may be damaged or incomplete.");
        break;
    default:
        // An unknown code reaches the debug log only; the user sees no alert.
        qDebug("Unknown message ID in AlertDialog : %d", int(code));
        return;
    }
    gWarningHandler(caption, text);
}

void GraphDocument::appendColumn(Column* column)
{
    if (!column)
        return;
    column->index = int(columns.size());
    columns.append(column);
}

void GraphDocument::appendXColumn(XColumn* column)
{
    if (!column)
        return;
    appendColumn(column);
    xColumns.append(column);
}

// Restores the rule that index equals the list position, needed after columns have been inserted,
// removed or reordered.
void GraphDocument::indexColumns()
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        columns[i]->index = int(i);
}

// Returns an X column as it is, and replaces another kind by a new XColumn that takes over its
// array. The old object is deleted, so a pointer to it that a caller still holds is dangling
// afterwards.
XColumn* GraphDocument::xColumnFromColumnListIndex(int index)
{
    if (index < 0 || index >= columns.size())
        return nullptr;
    Column* old = columns[index];
    if (old->isAnXAxisColumn()) {
        for (XColumn* x : std::as_const(xColumns)) {
            if (x == old)
                return x;
        }
    }

    auto* x = new XColumn(old);
    // The new object goes to the end, so the order of xColumns can differ from that of columns.
    xColumns.append(x);
    columns[index] = x;
    // Traces may link the old object in any role; none may keep a pointer to it.
    for (Trace* trace : std::as_const(traces)) {
        if (trace->xColumn == old)
            trace->xColumn = x;
        if (trace->yColumn == old)
            trace->yColumn = x;
        if (trace->positiveErrorColumn == old)
            trace->positiveErrorColumn = x;
        if (trace->negativeErrorColumn == old)
            trace->negativeErrorColumn = x;
    }
    // This must wait until the list and the traces point at x.
    delete old;
    return x;
}

void GraphDocument::addTraceToGroup(Trace* trace)
{
    if (!trace)
        return;
    // A number not yet in the map yields null, so the first trace with that number creates its
    // group.
    if (Group* group = groups.value(trace->groupNumber))
        group->traces.append(trace);
    else
        groups.insert(trace->groupNumber, new Group(trace->groupNumber, trace));
}

// Existing groups are not cleared: calling this twice without deleteGroups in between would list
// each trace twice in its group.
void GraphDocument::createGroupsFromTraceGroupNumbers()
{
    for (Trace* trace : std::as_const(traces))
        addTraceToGroup(trace);
}

void GraphDocument::separateTracesIntoGroups()
{
    deleteGroups();
    int number = 1;
    for (Trace* trace : std::as_const(traces)) {
        if (trace->hidden)
            continue;
        trace->groupNumber = number++;
        addTraceToGroup(trace);
    }
    // A hidden trace kept in no group, or under a number a shown trace now has, would be
    // filed elsewhere when the graph is read back: hidden groups move after the shown ones.
    QMap<int, int> hiddenGroups;   // old group number -> new one
    // Hidden traces still carry their old numbers here, since the loop above skipped them. The map
    // holds each old number once, in ascending order, so hidden groups keep their relative order.
    for (const Trace* trace : std::as_const(traces))
        if (trace->hidden)
            hiddenGroups.insert(trace->groupNumber, 0);
    // Example: traces in groups 1 (shown), 1 (hidden), 2 (shown) and 3 (hidden). The shown ones
    // became 1 and 2, so old hidden groups 1 and 3 become 3 and 4.
    for (int& renumbered : hiddenGroups)
        renumbered = number++;
    for (Trace* trace : std::as_const(traces)) {
        if (!trace->hidden)
            continue;
        trace->groupNumber = hiddenGroups.value(trace->groupNumber);
        addTraceToGroup(trace);
    }
}

void GraphDocument::createDefaultGroups()
{
    deleteGroups();
    for (Trace* trace : std::as_const(traces)) {
        trace->groupNumber = 1;
        trace->hidden = false;
        addTraceToGroup(trace);
    }
}

void GraphDocument::createDefaultTraces()
{
    // All default traces share the first X column; without one they are made with a null X column.
    XColumn* x = xColumns.isEmpty() ? nullptr : xColumns.first();
    for (Column* column : std::as_const(columns)) {
        if (column->isAnXAxisColumn())
            continue;
        // A trace's number is its position in the trace list + 1.
        const int number = int(traces.size()) + 1;
        traces.append(new Trace(number, x, column, nullptr, nullptr));
    }
}

Trace* GraphDocument::getTraceFromGroupAndEpisode(int group, int episode) const
{
    const Group* g = groups.value(group);
    // Episodes count from 1 within their group, so episode 3 is traces.at(2).
    if (!g || episode < 1 || episode > g->traces.size())
        return nullptr;
    return g->traces.at(episode - 1);
}

void GraphDocument::incrementChangeCount()
{
    const bool wasClean = m_changeCount == 0;
    // Stops at the largest int, since signed overflow is undefined behaviour.
    if (m_changeCount < INT_MAX)
        ++m_changeCount;
    // Only the step away from 0 is signalled; further edits leave the document just as modified as
    // before.
    if (wasClean)
        emit fileMenuChanged();
}

void GraphDocument::setChangeCount(int count)
{
    m_changeCount = count;
    emit fileMenuChanged();
}

bool GraphDocument::isVespolarType() const
{
    return isVespolarType(typeCode);
}

bool GraphDocument::isVespolarType(quint32 code)
{
    switch (code) {
    case fourCharCode("VpLD"):
    case fourCharCode("VpLT"):
    case fourCharCode("VpLr"):
    case fourCharCode("vpld"):
    case fourCharCode("vplx"):
        return true;
    default:
        return false;
    }
}

void GraphDocument::getTheFSRef(const QFileDevice& file)
{
    const QString name = file.fileName();
    // A relative name is made absolute, so a later change of working directory does not affect it;
    // a file without a name clears the path.
    filePath = name.isEmpty() ? QString() : QFileInfo(name).absoluteFilePath();
}

void GraphDocument::hideFileNameExtension()
{
}

void GraphDocument::updateXSummary()
{
    xColumnsRegular = true;
    xColumnsMonotonic = true;
    xIntervalsEqual = true;
    // Without X columns the three flags stay true and sampleInterval keeps its previous value.
    if (xColumns.isEmpty())
        return;
    const double first = xColumns.first()->deltaX();
    for (XColumn* x : std::as_const(xColumns)) {
        if (!x->regularX())
            xColumnsRegular = false;
        if (!x->monotonicX())
            xColumnsMonotonic = false;
        // Intervals may differ from the first by 0.5 percent: with a first interval of 2 the
        // tolerance is 0.01, so 2.009 still counts as equal and 2.02 does not. If the first is 0,
        // a non-zero interval counts as different.
        if (std::fabs(x->deltaX() - first) > 0.005 * std::fabs(first))
            xIntervalsEqual = false;
    }
    sampleInterval = first;
}

// The traces survive and keep their groupNumber, from which the groups can be rebuilt.
void GraphDocument::deleteGroups()
{
    qDeleteAll(groups);
    groups.clear();
}
