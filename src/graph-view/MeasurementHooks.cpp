/*
 * Keeps one shared pointer to the active hooks without owning them, so an installed object must
 * outlive its use.
 */
#include "graph-view/MeasurementHooks.h"

namespace {
MeasurementHooks defaultHooks;
MeasurementHooks* installedHooks = &defaultHooks;
}

MeasurementHooks& MeasurementHooks::installed()
{
    return *installedHooks;
}

void MeasurementHooks::install(MeasurementHooks* hooks)
{
    installedHooks = hooks ? hooks : &defaultHooks;
}
