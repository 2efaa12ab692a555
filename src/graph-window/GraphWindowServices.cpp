#include "graph-window/GraphWindowServices.h"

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
