/*
 * Ties the application object to the layers below it and moves its settings to and from the store.
 * The constructor installs the preferences, services, environment and factory, and the destructor
 * takes them out again after shutDown. Start values come from setGlobalValues, defaults first and
 * stored values last. The two toolbar settings have their own load and save, and each load or save
 * opens the store afresh.
 */
#include "application/VespolarApplication.h"

#include "application/PreferenceTable.h"
#include "framework/Settings.h"
#include "framework/WindowManager.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/ViewSpreadsheet.h"
#include "graph-window/SpreadsheetWindow.h"
#include "interpreter/Macro.h"

#include <algorithm>

namespace {

const QString kNumberOfToolbarsKey = QStringLiteral("/fNumberOfToolbars");
const QString kToolbarsAtBottomKey = QStringLiteral("/fToolbarsAtBottom");
constexpr int kMaxToolbars = 4;
constexpr int kToolbarHeight = 30;

Settings openStore()
{
    return Settings(gDomainName, QString::fromLatin1(kVespolarProduct));
}

} // namespace

int clampedToolbarCount(int count)
{
    // A stored -1 becomes 0 and a stored 9 becomes 4.
    return std::clamp(count, 0, kMaxToolbars);
}

ToolbarMargins toolbarMargins(int count, bool atBottom)
{
    // Two toolbars take 60 pixels: {5, 90} at the bottom, {65, 30} at the top. The count is not
    // limited here, so pass one from clampedToolbarCount.
    const int toolbars = kToolbarHeight * count;
    if (atBottom)
        return {5, toolbars + 30};
    return {toolbars + 5, 30};
}

VespolarApplication* vespolarApp()
{
    return qobject_cast<VespolarApplication*>(QCoreApplication::instance());
}

VespolarApplication::VespolarApplication(const QString& identifier, int& argc, char** argv)
    : VesCalcApplication(identifier, argc, argv)
{
    installVespolarPreferences(this);
    installGraphWindowServices(this);
    installGraphEnvironment();
    installProtocolWindows(true);
    viewSpreadsheetFactory() = [](int rows, int columns, QWidget* parent) -> ViewSpreadsheet* {
        return new SpreadsheetWindow(rows, columns, parent);
    };
    // gGraphMacro is looked up at each call, not now, so these can be installed before there is an
    // interpreter and give an empty list until then.
    importFilterSource = [] { return gGraphMacro ? gGraphMacro->importFilterTitles : QStringList(); };
    exportFilterSource = [] { return gGraphMacro ? gGraphMacro->exportFilterTitles : QStringList(); };
}

VespolarApplication::~VespolarApplication()
{
    // Comes first, while the preferences, services and factory it may reach are still installed.
    shutDown();
    installProtocolWindows(false);
    viewSpreadsheetFactory() = nullptr;
    removeGraphEnvironment();
    installGraphWindowServices(nullptr);
    installVespolarPreferences(nullptr);
}

void VespolarApplication::setGlobalValues()
{
    // The order matters: stored values must come last or the defaults would overwrite them. The
    // fields that are never stored get their start values from setStateDefaults alone.
    setGlobalDefaults();
    setStateDefaults();
    readPreferences();
}

void VespolarApplication::setGlobalDefaults()
{
    graphColorsChanged = false;
    setFileFilterDefaults();
    output = OutputState();
}

void VespolarApplication::setStateDefaults()
{
    PreferenceStore::setStateDefaults(*this);
}

void VespolarApplication::readPreferences()
{
    const Settings store = openStore();
    PreferenceStore::readPreferences(*this, store);
}

void VespolarApplication::writePreferences()
{
    Settings store = openStore();
    PreferenceStore::writePreferences(*this, store);
}

void VespolarApplication::loadToolbarSettings()
{
    const Settings store = openStore();
    // A hand-edited or damaged count must not give negative or screen-sized margins.
    fNumberOfToolbars = clampedToolbarCount(store.readInt(kNumberOfToolbarsKey, 2));
    fToolbarsAtBottom = store.readBool(kToolbarsAtBottomKey, true);
    // Without a window manager the two fields are still loaded and just the margins are left
    // alone. An empty store gives two toolbars at the bottom, so margins of 5 and 90.
    if (gWindowManager) {
        const ToolbarMargins margins = toolbarMargins(fNumberOfToolbars, fToolbarsAtBottom);
        gWindowManager->setTopAndBottomMargins(margins.top, margins.bottom);
    }
}

void VespolarApplication::saveToolbarSettings()
{
    Settings store = openStore();
    store.write(kNumberOfToolbarsKey, fNumberOfToolbars);
    store.write(kToolbarsAtBottomKey, fToolbarsAtBottom);
}
