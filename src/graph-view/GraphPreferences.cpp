#include "graph-view/GraphPreferences.h"

GraphPreferences& graphPreferences()
{
    // Built at first use, after the application object exists (it holds fonts).
    static GraphPreferences preferences;
    return preferences;
}
