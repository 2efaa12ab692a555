/*
 * Holds one pointer that redirects importPreferences to an installed block, which must outlive its
 * use here.
 */
#include "graph-import/ImportPreferences.h"

namespace {

ImportPreferences* gInstalledImportPreferences = nullptr;

} // namespace

ImportPreferences& importPreferences()
{
    static ImportPreferences preferences;
    return gInstalledImportPreferences ? *gInstalledImportPreferences : preferences;
}

void installImportPreferences(ImportPreferences* preferences)
{
    gInstalledImportPreferences = preferences;
}
