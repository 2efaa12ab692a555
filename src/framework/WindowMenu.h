#pragma once

#include <QMenu>

// The one Window menu of the application. It has no parent and joins every
// menu bar through its menuAction(). Its fixed items drive the window
// manager; after them come one numbered item per managed window.
class WindowMenu : public QMenu
{
    Q_OBJECT

public:
    WindowMenu(QWidget* parent, const QString& name);

    virtual void initialize();

    virtual void addWindowMenu(QWidget* window);

    // The numbered window items, kept by the window manager.
    void removeWindowItems();
    QAction* addWindowItem(int number, const QString& windowName);
    void checkWindowItem(int number);

    int firstWindowItemIndex = 0;      // menu position of the first numbered item
    QAction* zoomItem = nullptr;
    QAction* minimizeItem = nullptr;
    QAction* pileItem = nullptr;
    QAction* tileItem = nullptr;
    QAction* cascadeItem = nullptr;
    QAction* arrangeItem = nullptr;
    QAction* nextItem = nullptr;
    QAction* previousItem = nullptr;
    QAction* sendToBackItem = nullptr;
    QAction* toggleItem = nullptr;     // switches between the two window modes

public slots:
    virtual void updateWindowMenu();
    virtual void updateToggleItem();

protected slots:
    // A numbered item activates its window.
    void itemTriggered(QAction* action);
};
