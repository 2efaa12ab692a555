#include "graph-view/GraphPreferences.h"

namespace {

GraphPreferences* gInstalledGraphPreferences = nullptr;

} // namespace

GraphPreferences& graphPreferences()
{
    if (gInstalledGraphPreferences)
        return *gInstalledGraphPreferences;
    // Built at first use, after the application object exists (it holds fonts).
    static GraphPreferences preferences;
    return preferences;
}

void installGraphPreferences(GraphPreferences* preferences)
{
    gInstalledGraphPreferences = preferences;
}
