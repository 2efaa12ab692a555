/*
 * Takes a group's title and units from a trace's Y column. setFirstTrace does not add the trace to
 * the list; the constructor does that itself.
 */
#include "data/Group.h"

#include "data/Column.h"
#include "data/Trace.h"

Group::Group() = default;

Group::Group(int number, Trace* first)
{
    groupNumber = number;
    setFirstTrace(first);
    if (first)
        traces.append(first);
}

void Group::initialize()
{
    groupNumber = 0;
    stateVersion = 1;
    title.clear();
    displaySetting = 0;
}

void Group::setFirstTrace(const Trace* trace)
{
    if (!trace)
        return;
    const Column* y = trace->yColumn;
    if (!y) {
        title.clear();
        units = SIUnits();
        return;
    }
    title = y->getTitle();
    // The fallback counts from 1: index 0 gives "Column #1".
    if (title.isEmpty())
        title = QStringLiteral("Column #") + QString::number(y->index + 1);
    units = y->getUnits();
}
