/*
 * Gives the data model one shared preferences block: the installed one, or a function-local static
 * while none is installed.
 */
#include "data/DataPreferences.h"

namespace {

DataPreferences* gInstalledDataPreferences = nullptr;

} // namespace

DataPreferences& dataPreferences()
{
    static DataPreferences preferences;
    return gInstalledDataPreferences ? *gInstalledDataPreferences : preferences;
}

void installDataPreferences(DataPreferences* preferences)
{
    gInstalledDataPreferences = preferences;
}
