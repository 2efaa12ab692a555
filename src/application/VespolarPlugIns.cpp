// The graph program's plug-in programs: the Program menu's manager, the import and export
// registries, the shutdown programs and the program toolbar window.

#include "application/GraphProgramManager.h"
#include "application/VespolarApplication.h"
#include "graph-commands/GraphMacro.h"
#include "graph-commands/GraphMacroToolbar.h"
#include "graph-window/VespolarMainWindow.h"
#include "graph-window/VespolarWindowManager.h"
#include "calculator/VesCalcTextWindow.h"

#include <QComboBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The values of a program's isProgram field that mark it as an importer or exporter;
// registerPlugInFilters passes over programs with other values.
constexpr qint16 kImportProgram = 2;
constexpr qint16 kExportProgram = 3;

} // namespace

void VespolarApplication::createInterpreter()
{
    VesCalcApplication::createInterpreter();
    // Follows the button as it changes, so that stopButtonRect, and through it the busy event
    // filter, tests clicks against the current one.
    if (gGraphMacro)
        connect(gGraphMacro, &GraphMacro::stopButtonChanged, this, [this](QWidget* button) { stopButton = button; });
}

void VespolarApplication::createProgramManager()
{
    // Calling this again keeps the existing manager and its menu.
    if (gProgramManager)
        return;
    gProgramManager = new GraphProgramManager;
    gProgramManager->createProgramMenu();
}

void VespolarApplication::registerPlugInFilters()
{
    // Rebuilt from nothing, so filters of programs no longer loaded do not linger, even when there
    // is no interpreter. Of two programs with the same menu title, the later one replaces the
    // earlier in the hash.
    importPrograms.clear();
    exportPrograms.clear();
    if (!gMacro)
        return;
    for (const auto& program : gMacro->programs) {
        if (!program)
            continue;
        if (program->isProgram == kImportProgram)
            importPrograms.insert(program->menuTitle, program->nameId);
        else if (program->isProgram == kExportProgram)
            exportPrograms.insert(program->menuTitle, program->nameId);
    }
}

void VespolarApplication::unloadGraphPlugIns()
{
    if (gGraphMacro)
        gGraphMacro->UnloadGraphPlugIns();
    // The ids would otherwise point to programs that have been unloaded.
    importPrograms.clear();
    exportPrograms.clear();
}

void VespolarApplication::createGraphMacroToolbars()
{
    GraphMacro* macro = gGraphMacro;
    if (!macro)
        return;
    // One program toolbar window at a time.
    macro->deleteProgramToolbars();

    GraphMacroToolbarWindow* window = nullptr;
    QToolBar* dock = nullptr;
    // In the single main window the toolbars sit in a fixed tool bar along the bottom edge.
    // Otherwise they get a frameless tool window, owned by the log window or, failing that, by the
    // first window in the list, or by none.
    if (gWindowManager && gWindowManager->singleMainWindow && gVespolarMainWindow) {
        dock = new QToolBar(gVespolarMainWindow);
        dock->setObjectName(QStringLiteral("programToolbarDock"));
        dock->setMovable(false);
        gVespolarMainWindow->addToolBar(Qt::BottomToolBarArea, dock);
        window = new GraphMacroToolbarWindow(dock);
        VespolarWindowManager::dock(dock, window);
    } else {
        QWidget* owner = logWindow;
        if (!owner && gWindowManager && !gWindowManager->windowList().isEmpty())
            owner = gWindowManager->windowList().first();
        window = new GraphMacroToolbarWindow(owner, Qt::Tool | Qt::FramelessWindowHint);
    }
    window->setObjectName(QStringLiteral("toolbarWindow"));
    macro->toolbarWindow = window;
    auto* layout = new QVBoxLayout(window);
    layout->setObjectName(QStringLiteral("toolbarWindowLayout"));
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);

    // Becomes null when the window is deleted, which the raw pointer cannot show. Once that has
    // happened, layout and window must not be touched, so the loop returns at once.
    const QPointer<GraphMacroToolbarWindow> built(window);
    int entries = 0;
    for (int i = 0; i < fNumberOfToolbars; ++i) {
        auto* toolbar = new GraphMacroToolbar(i, window);
        // A toolbar program may have replaced the window meanwhile.
        if (!built)
            return;
        layout->addWidget(toolbar);
        macro->programToolbars.append(toolbar);
        // Keeps the largest item count among the popups: counts of 0, 3 and 1 give 3. Zero means
        // that no toolbar has anything to offer, and then the window is not shown and the dock is
        // hidden.
        entries = std::max(entries, int(toolbar->popup()->count()));
    }
    window->move(macroToolbarPosition());
    window->resize(50, 30);

    if (VespolarWindowManager* manager = gVespolarWindowManager) {
        // The manager is the context object, so the connection ends when either side is destroyed
        // and the captured pointer is not used after that.
        connect(window, &GraphMacroToolbarWindow::closedOutsideQuit, manager,
                [manager] { manager->fGraphMacroToolbarActive = false; });
        connect(window, &GraphMacroToolbarWindow::becameActive, manager,
                [manager] { manager->setToolbarVisibility(true); });
    }
    if (entries > 0) {
        if (gVespolarWindowManager)
            gVespolarWindowManager->fGraphMacroToolbarActive = true;
        window->show();
    } else if (dock) {
        dock->hide();
    }
}

QRect VespolarApplication::stopButtonRect() const
{
    // Given in global coordinates to match the press position in eventFilter. A missing or hidden
    // button gives an empty rectangle, which contains no point.
    const QWidget* button = stopButton;
    if (!button || !button->isVisible())
        return {};
    return {button->mapToGlobal(QPoint(0, 0)), button->size()};
}
