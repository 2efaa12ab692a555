#pragma once

// The graph program's document menus: the graph File and Edit menus, the text File menu, and
// the graph-only Appearance, Analyze and Group menus. Each belongs to one parent main window
// (the all-in-one main window, or a window with its own menu bar), sends its window commands
// to that parent by slot name, and finds the window it reads its state from by a request
// signal that the parent answers by writing the target into the menu.

#include "calculator/VesCalcMenus.h"

#include <QMenu>
#include <QPointer>

class GraphView;
class GraphWindow;
class HelpMenu;
class QMainWindow;

class VespolarFileMenu : public VesCalcFileMenu
{
    Q_OBJECT

public:
    VespolarFileMenu(QWidget* parent, const QString& name);

    void initialize() override;

    QPointer<GraphWindow> activeGraphWindow;  // the window the items act on, or none
    QAction* newGraphItem = nullptr;
    QAction* importItem = nullptr;
    QAction* exportItem = nullptr;
    QAction* extractStimulusProtocolItem = nullptr;
    QAction* pageLayoutItem = nullptr;

signals:
    void getActiveGraphWindowForFileMenu();

public slots:
    void updateFileMenu() override;

protected:
    // New Graph, New Text Editor, the rich-text item of that text, Open... and Import...,
    // sent to the application.
    void addApplicationItems(const QString& richTextText);
};

// The File menu of text windows and the log window: Close turns into "Can't Close Log
// Window" for the log, decided when the menu is filled.
class VespolarTextFileMenu : public VesCalcFileMenu
{
    Q_OBJECT

public:
    VespolarTextFileMenu(QWidget* parent, const QString& name);

    void initialize() override;

    QAction* newGraphItem = nullptr;
    QAction* importItem = nullptr;
};

// The graph Edit menu: only Copy does anything for a graph.
class VespolarEditMenu : public QMenu
{
    Q_OBJECT

public:
    VespolarEditMenu(QWidget* parent, const QString& name);

    virtual void initialize();

    QAction* undoItem = nullptr;
    QAction* redoItem = nullptr;
    QAction* cutItem = nullptr;
    QAction* copyItem = nullptr;
    QAction* pasteItem = nullptr;
    QAction* deleteItem = nullptr;
    QAction* selectAllItem = nullptr;
    QAction* preferencesItem = nullptr;

public slots:
    virtual void updateEditMenu();
};

// How traces, axes and annotations look; never disabled.
class AppearanceMenu : public QMenu
{
    Q_OBJECT

public:
    AppearanceMenu(QWidget* parent, const QString& name);

    virtual void initialize();
};

// Measurements, transforms and fits.
class AnalyzeMenu : public QMenu
{
    Q_OBJECT

public:
    AnalyzeMenu(QWidget* parent, const QString& name);

    virtual void initialize();

    QPointer<GraphView> activeGraphView;  // the view the rules read, or none
    QAction* averageEpisodesItem = nullptr;

signals:
    void getActiveGraphViewForAnalyzeMenu();

public slots:
    virtual void updateAnalyzeMenu();
};

// Trace grouping, episodes and the arrangement of group panels.
class GroupMenu : public QMenu
{
    Q_OBJECT

public:
    GroupMenu(QWidget* parent, const QString& name);

    virtual void initialize();

    QPointer<GraphView> activeGraphView;  // the view the rules read, or none
    QAction* mergeTracesItem = nullptr;
    QAction* separateTracesItem = nullptr;
    QAction* groupTracesItem = nullptr;
    QAction* reviewEpisodesItem = nullptr;
    QAction* maskDisplayedItem = nullptr;
    QAction* maskSelectedItem = nullptr;
    QAction* pileItem = nullptr;
    QAction* cascadeItem = nullptr;
    QAction* tileItem = nullptr;
    QAction* irregularTileItem = nullptr;
    QAction* nextItem = nullptr;
    QAction* previousItem = nullptr;
    QAction* showAllItem = nullptr;
    QAction* hideItem = nullptr;
    QAction* deleteItem = nullptr;

signals:
    void getActiveGraphViewForGroupMenu();

public slots:
    virtual void updateGroupMenu();
};

// Deletes the five graph menus of one parent and forgets them.
void deleteGraphMenus(VespolarFileMenu*& fileMenu, VespolarEditMenu*& editMenu, AppearanceMenu*& appearanceMenu,
                      AnalyzeMenu*& analyzeMenu, GroupMenu*& groupMenu);

// The graph menu set in a menu bar: File, Edit, Appearance, Analyze, Group, Window, Help, with
// the program menus inserted before Window. Menus not made are left out.
void fillGraphMenuBar(QMainWindow* window, VespolarFileMenu* fileMenu, VespolarEditMenu* editMenu,
                      AppearanceMenu* appearanceMenu, AnalyzeMenu* analyzeMenu, GroupMenu* groupMenu,
                      HelpMenu* helpMenu);
