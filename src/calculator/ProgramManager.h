#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QMenu;
struct Program;

// The Program menu: a fixed part (evaluate, preferences, lists, reload)
// followed by the loaded menu programs, with submenus and extra menu-bar
// menus built from the delimiters of the interpreter's program list. Runs
// the chosen program, lists programs, built-ins and globals into the log and
// reloads the plug-ins.
class ProgramManager : public QObject
{
    Q_OBJECT

public:
    ProgramManager();
    ~ProgramManager() override;

    // Delimiter kinds in a program list entry's flavour field.
    static constexpr int kMenuStart = -11;
    static constexpr int kMenuEnd = -12;
    static constexpr int kSubmenuStart = -1;
    static constexpr int kSubmenuEnd = -2;

    using ProgramIterator = std::vector<std::unique_ptr<Program>>::const_iterator;

    virtual void createProgramMenu();
    virtual void rebuildProgramMenu();
    // Fills menu from it onward; stops at an end delimiter, which stays current.
    virtual void addPrograms(QMenu* menu, ProgramIterator* it);

    // Cuts a "/keys" ending off name and returns its accelerator text: "CTRL+",
    // "CTRL+SHIFT+", "CTRL+ALT+" or "CTRL+SHIFT+ALT+" for 1 to 4 characters,
    // then the last character. Empty, with name unchanged, otherwise.
    static QString extractCmdKeyFromName(QString& name);

    int firstProgramItem = 0;         // index of the first item after the fixed part
    QList<QPointer<QMenu>> menus;     // the Program menu, then one menu per "#Menu" block
    QMenu* programMenu = nullptr;     // the Program menu; owned

signals:
    void FinishedProgram();
    void menuBarChanged();

public slots:
    virtual void menuEvaluateSelection();
    void programmingPreferences();
    void listGlobals();
    void listPrograms();
    void listFunctions();
    virtual void LoadPlugIns();
    virtual void runProgramWithID(int id);
    void testStuff();

protected:
    // A menu whose program items run through its own triggered signal, submenus included.
    QMenu* newProgramsMenu(const QString& name);
    // Makes the Program menu with its first items: "Load or Evaluate" on the keypad Enter key,
    // a separator and "Programming Preferences...".
    void startProgramMenu();
    // A new load reports each shortcut clash again.
    void forgetShortcutClashes() { reportedClashes.clear(); }

private:
    void runFromAction(QAction* action);
    // The shortcuts of the fixed menu items: the Program menu's own and those
    // of the main window's other menus.
    QList<QKeySequence> fixedShortcuts() const;
    // Gives a program item its shortcut unless the key is taken; a taken key
    // is reported in the output once per load.
    void assignShortcut(QAction* item, const QString& key, const Program& entry);
    QList<QMenu*> ownedMenus;  // every menu made here apart from the Program menu; deleted with the manager
    QList<QKeySequence> takenShortcuts;  // keys in use while the menu is rebuilt
    QSet<QString> reportedClashes;       // clash reports written since the last load
};

extern ProgramManager* gProgramManager;
