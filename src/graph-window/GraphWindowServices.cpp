/*
 * Keeps one pointer to the application's services for the whole program, with fallback answers
 * when none is installed. The pointer is not owned, so install null before destroying the
 * installed object.
 */
#include "graph-window/GraphWindowServices.h"

#include "framework/FourCharCode.h"

namespace {
GraphWindowServices* installedServices = nullptr;
}

GraphWindowServices* graphWindowServices()
{
    return installedServices;
}

void installGraphWindowServices(GraphWindowServices* services)
{
    installedServices = services;
}

int graphSystemMinorVersion()
{
    return installedServices ? installedServices->systemMinorVersion()
                             : GraphWindowServices::kDefaultSystemMinorVersion;
}

unsigned int GraphWindowServices::saveFilterFileType(const QString&)
{
    return fourCharCode("????");
}

bool GraphWindowServices::reopenGraphFile(const QString&)
{
    return false;
}
