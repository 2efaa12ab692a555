#include "graph-import/ImportPreferences.h"

ImportPreferences& importPreferences()
{
    static ImportPreferences preferences;
    return preferences;
}
