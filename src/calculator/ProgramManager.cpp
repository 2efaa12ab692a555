/*
 * Builds the Program menu and keeps its variable part in step with the interpreter's program list.
 * A load replaces the programs and then rebuilds the menu, where each program item carries its
 * name id as action data. Choosing an item brings that id back through the menu's triggered
 * signal, and the matching program is run. The interpreter's runNesting counter ties this
 * together: while it is above zero, neither a reload nor another menu run can start.
 */
#include "calculator/ProgramManager.h"

#include "calculator/ProgrammingPreferencesDialog.h"
#include "calculator/TextBuffer.h"
#include "calculator/VesCalcApplication.h"
#include "calculator/VesCalcTextWindow.h"
#include "framework/DialogButtonSwapper.h"
#include "framework/MainWindow.h"
#include "framework/WindowManager.h"
#include "interpreter/Macro.h"

#include <QAction>
#include <QCheckBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>

#include <functional>

ProgramManager* gProgramManager = nullptr;

ProgramManager::ProgramManager() = default;

ProgramManager::~ProgramManager()
{
    // Only the Program menu and the extra menu-bar menus are deleted by hand; submenus are
    // children of their menu and go with it.
    for (QMenu* menu : std::as_const(ownedMenus))
        delete menu;
    delete programMenu;
}

QMenu* ProgramManager::newProgramsMenu(const QString& name)
{
    auto* menu = new QMenu;
    menu->setObjectName(name);
    menu->setTitle(name);
    // Submenus are children of their menu, so this one signal also carries their items.
    connect(menu, &QMenu::triggered, this, &ProgramManager::runFromAction);
    return menu;
}

void ProgramManager::runFromAction(QAction* action)
{
    if (!action)
        return;
    // Fixed items carry no data and have their own connections, so they are passed over here
    // although they raise the same signal.
    const QVariant id = action->data();
    if (id.isValid())
        runProgramWithID(id.toInt());
}

void ProgramManager::startProgramMenu()
{
    programMenu = newProgramsMenu(tr("&Program"));
    QAction* evaluate = programMenu->addAction(tr("Load or Evaluate"));
    evaluate->setShortcut(QKeySequence(Qt::Key_Enter));
    connect(evaluate, &QAction::triggered, this, &ProgramManager::menuEvaluateSelection);
    programMenu->addSeparator();
    connect(programMenu->addAction(tr("Programming Preferences...")), &QAction::triggered, this,
            &ProgramManager::programmingPreferences);
}

// The fixed part is built once. It comes to five actions: evaluate, a separator, preferences, the
// List submenu and reload. firstProgramItem is therefore 5, and rebuilds clear everything from
// there on.
void ProgramManager::createProgramMenu()
{
    if (programMenu)
        return;
    startProgramMenu();
    QMenu* list = programMenu->addMenu(tr("&List"));
    connect(list->addAction(tr("Plug-In Programs and Functions")), &QAction::triggered, this,
            &ProgramManager::listPrograms);
    connect(list->addAction(tr("Built-In Functions")), &QAction::triggered, this, &ProgramManager::listFunctions);
    connect(list->addAction(tr("Global Variables")), &QAction::triggered, this, &ProgramManager::listGlobals);
    connect(programMenu->addAction(tr("Reload Plug-Ins")), &QAction::triggered, this,
            &ProgramManager::LoadPlugIns);

    firstProgramItem = int(programMenu->actions().size());
    // The Program menu must stay first in this list, because a rebuild drops all entries but the
    // first.
    menus.append(programMenu);
}

// Walks the fixed items and the main menu bar, going down into submenus. Menus listed in menus are
// skipped, as their program items are about to be replaced and their keys must not count as taken.
QList<QKeySequence> ProgramManager::fixedShortcuts() const
{
    QList<QKeySequence> keys;
    std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& actions) {
        for (QAction* action : actions) {
            if (QMenu* submenu = action->menu()) {
                if (!menus.contains(submenu))
                    collect(submenu->actions());
                continue;
            }
            for (const QKeySequence& key : action->shortcuts())
                if (!key.isEmpty())
                    keys.append(key);
        }
    };
    if (programMenu)
        collect(programMenu->actions().mid(0, firstProgramItem));
    if (gMainWindow)
        collect(gMainWindow->menuBar()->actions());
    return keys;
}

// The first program to ask for a key gets it; later ones keep their menu item but have no
// shortcut.
void ProgramManager::assignShortcut(QAction* item, const QString& key, const Program& entry)
{
    const QKeySequence sequence(key);
    if (sequence.isEmpty())
        return;
    if (!takenShortcuts.contains(sequence)) {
        item->setShortcut(sequence);
        takenShortcuts.append(sequence);
        return;
    }
    QString report = entry.filePath.isEmpty()
        ? tr("Shortcut %1 of program \"%2\" is already used; the program has no shortcut.")
              .arg(sequence.toString(QKeySequence::PortableText), item->text())
        : tr("Shortcut %1 of program \"%2\" in %3 is already used; the program has no shortcut.")
              .arg(sequence.toString(QKeySequence::PortableText), item->text(), entry.filePath);
    // The report text itself is the key for telling repeats. Without a text buffer nothing is
    // recorded, so the clash can still be reported once one exists.
    if (reportedClashes.contains(report) || !gTextBuffer)
        return;
    reportedClashes.insert(report);
    gTextBuffer->addStringToBuffer(0, 1, report);
    gTextBuffer->flushBufferToEndOfText();
}

void ProgramManager::rebuildProgramMenu()
{
    if (!programMenu)
        return;
    const qsizetype menusBefore = menus.size();
    // Before the program menus change: they are left out of the fixed keys.
    takenShortcuts = fixedShortcuts();

    // Works on a copy of the action list, so removing actions does not shift the indexes.
    QList<QAction*> items = programMenu->actions();
    for (qsizetype i = firstProgramItem; i < items.size(); ++i) {
        QAction* item = items.at(i);
        programMenu->removeAction(item);
        // Deleting a submenu also deletes the action that stands for it, so the item must not be
        // deleted as well. Other items are deleted only if this menu owns them.
        if (QMenu* submenu = item->menu())
            delete submenu;
        else if (item->parent() == programMenu)
            delete item;
    }

    QList<QMenu*> dropped;
    // Entries whose menu is already gone read as null and are discarded without being queued for
    // deletion.
    while (menus.size() > 1)
        if (QMenu* menu = menus.takeLast())
            dropped.append(menu);

    if (gMacro && !gMacro->programs.empty()) {
        programMenu->addSeparator();
        ProgramIterator it = gMacro->programs.cbegin();
        addPrograms(programMenu, &it);
    }

    if (menus.size() != menusBefore)
        emit menuBarChanged();
    // Menu bars let go of the dropped menus when they rebuild above.
    for (QMenu* menu : std::as_const(dropped)) {
        // Taken off the owned list first, or the destructor would delete the menu a second time.
        ownedMenus.removeAll(menu);
        menu->deleteLater();
    }
}

// All levels of the recursion advance one shared iterator. For submenu start, A, submenu end, B,
// the inner call adds A and stops on the end entry; the outer call then steps over that entry and
// adds B to its own menu. Null entries and those whose isProgram is not 1 are passed over.
void ProgramManager::addPrograms(QMenu* menu, ProgramIterator* it)
{
    if (!gMacro || !menu || !it)
        return;
    const auto end = gMacro->programs.cend();
    while (*it != end) {
        const Program* entry = (*it)->get();
        if (entry && entry->isProgram == 1) {
            QString title = entry->menuTitle;
            const int code = entry->flavour;
            // Either kind of end closes the current level, whichever kind opened it; at the
            // outermost level it ends the whole fill.
            if (code == kMenuEnd || code == kSubmenuEnd)
                return;
            if (code == kMenuStart) {
                QMenu* topLevel = newProgramsMenu(title);
                ownedMenus.append(topLevel);
                menus.append(topLevel);
                ++*it;
                addPrograms(topLevel, it);
            } else if (code == kSubmenuStart) {
                auto* submenu = new QMenu(title, menu);
                QAction* item = menu->addMenu(submenu);
                ++*it;
                addPrograms(submenu, it);
                // A submenu that received no items is taken out again, so no empty entry shows.
                if (submenu->actions().isEmpty()) {
                    menu->removeAction(item);
                    delete submenu;
                }
            } else if (title == QStringLiteral("-")) {
                menu->addSeparator();
            } else {
                // Has to run before the action is made, because it cuts the key ending off the
                // title.
                const QString key = extractCmdKeyFromName(title);
                QAction* item = menu->addAction(title);
                item->setData(int(entry->nameId));
                if (!key.isEmpty())
                    assignShortcut(item, key, *entry);
            }
            // A block without its end entry runs to the end of the list; stepping on from there
            // would move the iterator past the end.
            if (*it == end)
                return;
        }
        ++*it;
    }
}

// The first slash decides: "Fit/S" becomes "Fit" with CTRL+S, and "Fit//S" becomes "Fit" with
// CTRL+SHIFT+S. "A/B ratio/S" has nine characters after its first slash, so it is left whole and
// gets no key.
QString ProgramManager::extractCmdKeyFromName(QString& name)
{
    const int slash = name.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    const int after = int(name.size()) - slash - 1;
    if (after < 1 || after > 4)
        return QString();
    static const char* const prefixes[] = {"CTRL+", "CTRL+SHIFT+", "CTRL+ALT+", "CTRL+SHIFT+ALT+"};
    // The range test above keeps the index within the four prefixes. The last character is read
    // before the name is cut.
    const QString key = QString::fromLatin1(prefixes[after - 1]) + name.back();
    name.truncate(slash);
    return key;
}

void ProgramManager::menuEvaluateSelection()
{
    if (!gWindowManager)
        return;
    QWidget* front = gWindowManager->getFrontWindow();
    if (!front || !gWindowManager->isATextWindow(front))
        return;
    if (auto* window = qobject_cast<VesCalcTextWindow*>(front))
        window->evaluateSelection();
}

void ProgramManager::listPrograms()
{
    if (!gMacro)
        return;
    // The log becomes the output target before the listing is written; otherwise the text would go
    // to whichever window was set last.
    if (gTextBuffer)
        gTextBuffer->makeLogTheWriteToWindow();
    gMacro->DoListPrograms();
    emit FinishedProgram();
}

void ProgramManager::listFunctions()
{
    if (!gMacro)
        return;
    if (gTextBuffer)
        gTextBuffer->makeLogTheWriteToWindow();
    gMacro->DoListBuiltIns();
    emit FinishedProgram();
}

void ProgramManager::listGlobals()
{
    if (!gMacro)
        return;
    if (gTextBuffer)
        gTextBuffer->makeLogTheWriteToWindow();
    gMacro->DoListGlobals();
    emit FinishedProgram();
}

void ProgramManager::LoadPlugIns()
{
    if (!gMacro)
        return;
    // Reloading would unload the running program and the stacks under it.
    if (gMacro->runNesting > 0) {
        if (VesCalcApplication* app = calcApp()) {
            app->beep();
            app->warning(nullptr, tr("Warning"), tr("Plug-ins cannot be reloaded while a program is running."));
        }
        return;
    }
    gMacro->plugInsLoaded = false;
    // Forgotten before the rebuild below, so clashes that persist are reported again for this
    // load.
    reportedClashes.clear();
    gMacro->UnloadPlugIns();
    gMacro->LoadPlugIns();
    gMacro->plugInsLoaded = true;
    emit FinishedProgram();
    // Must follow the load, since the menu is made from the newly loaded program list.
    rebuildProgramMenu();
}

// Ignores the request while any program runs. Otherwise it finds the first entry with this id that
// has tokens, sets the interpreter up as if it had just read a call to that program, and executes
// the call.
void ProgramManager::runProgramWithID(int id)
{
    if (!gMacro || gMacro->programs.empty() || gMacro->runNesting > 0)
        return;
    Program* program = nullptr;
    for (const std::unique_ptr<Program>& entry : gMacro->programs) {
        if (entry && entry->nameId == id && !entry->tokens.isEmpty()) {
            program = entry.get();
            break;
        }
    }
    if (!program)
        return;

    // Output goes to the front window if it is a text window, otherwise to the log.
    if (gTextBuffer) {
        QWidget* front = gWindowManager ? gWindowManager->getFrontWindow() : nullptr;
        if (auto* window = qobject_cast<VesCalcTextWindow*>(front))
            gTextBuffer->setWriteToWindow(window);
        else
            gTextBuffer->makeLogTheWriteToWindow();
    }

    VesCalcApplication* app = calcApp();
    // Raised before the run so that a reload is refused meanwhile; a reload would free the entry
    // that program points to.
    ++gMacro->runNesting;
    if (gMacro->runNesting == 1) {
        gMacro->markNativeStackBase();
        if (app)
            app->startSpinCursor();
    }
    // The call reads no arguments: the scan stands on an empty token array.
    gMacro->programText = QByteArray();
    gMacro->tokenArray = QByteArray();
    gMacro->pointScanAtTokens(gMacro->tokenArray);
    gMacro->currentCode = Token::UserProcedure;
    gMacro->currentNameId = id;
    gMacro->foundProgram = program;
    gMacro->DoVoidFunction();
    if (gMacro->runNesting == 1) {
        gMacro->updateAllWindows();
        emit FinishedProgram();
        if (app)
            app->stopSpinCursor();
    }
    // Lowered only after FinishedProgram is emitted, so code connected directly to that signal
    // still sees a program running.
    --gMacro->runNesting;
}

void ProgramManager::programmingPreferences()
{
    VesCalcApplication* app = calcApp();
    ProgrammingPreferencesDialog dialog;
    dialog.setObjectName(QStringLiteral("programmingPreferences"));
    dialog.setModal(true);
    DialogButtonSwapper().swapButtonsInDialog(&dialog);
    dialog.sigFigsText()->setValidator(new QIntValidator(2, 20, &dialog));

    const QList<QRadioButton*> flavours = dialog.flavourButtons();
    if (gMacro) {
        // A stored flavour outside the button list leaves the form's own choice of button.
        if (gMacro->defaultFlavour >= 0 && gMacro->defaultFlavour < flavours.size())
            flavours.at(gMacro->defaultFlavour)->setChecked(true);
        dialog.declarationRequired()->setChecked(gMacro->declarationsRequired);
        (gMacro->degrees ? dialog.degreesButton() : dialog.radiansButton())->setChecked(true);
    }
    if (app)
        dialog.sigFigsText()->setText(QString::number(app->significantFigures));

    dialog.resize(10, 10);
    if (app)
        app->dialogShowing = true;
    // Settings are written back only when the dialog is accepted; cancelling leaves them all as
    // they were.
    if (dialog.exec() == QDialog::Accepted) {
        if (gMacro) {
            for (int flavour = 0; flavour < flavours.size(); ++flavour) {
                if (flavours.at(flavour)->isChecked()) {
                    gMacro->defaultFlavour = qint16(flavour);
                    break;
                }
            }
            gMacro->declarationsRequired = dialog.declarationRequired()->isChecked();
            gMacro->degrees = dialog.degreesButton()->isChecked();
        }
        bool isNumber = false;
        // The validator can let through unfinished text, so the value is checked again. Empty text
        // counts as 0 and becomes 2, as does 1, while a number above 20 becomes 20.
        int figures = dialog.sigFigsText()->text().toInt(&isNumber, 10);
        if (!isNumber)
            figures = 0;
        if (figures < 2 || figures > 20) {
            if (app)
                app->warning(&dialog, tr("Warning"),
                             tr("Value entered for significant figures is out of range ( 2 - 20 ).\n"
                                "The nearest valid setting will be used instead."));
            figures = figures < 2 ? 2 : 20;
        }
        if (app)
            app->significantFigures = qint16(figures);
    }
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
}

void ProgramManager::testStuff()
{
}
