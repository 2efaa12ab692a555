#include "graph-window/VespolarPreferences.h"

namespace {

VespolarPreferences* gInstalledPreferences = nullptr;

} // namespace

VespolarPreferences& vespolarPreferences()
{
    if (!gInstalledPreferences) {
        // Built at first use, after the application object exists (it holds fonts).
        static VespolarPreferences preferences;
        installVespolarPreferences(&preferences);
    }
    return *gInstalledPreferences;
}

void installVespolarPreferences(VespolarPreferences* preferences)
{
    gInstalledPreferences = preferences;
    installDataPreferences(preferences);
    installGraphPreferences(preferences);
    installImportPreferences(preferences);
}
