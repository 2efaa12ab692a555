#pragma once

#include <QMenu>

class QAction;

// The one Search menu. It has no parent and joins every menu bar through its
// menuAction(); its commands go to the find-and-replace engine, and its
// shortcuts work in every window whose menu bar holds it.
class SearchMenu : public QMenu
{
    Q_OBJECT

public:
    SearchMenu(QWidget* parent, const QString& name);

    // Puts the menu into a main window's menu bar; other widgets get nothing.
    void addSearchMenu(QWidget* window);

    QAction* findItem = nullptr;
    QAction* replaceItem = nullptr;
    QAction* useSelectionItem = nullptr;
    QAction* findNextItem = nullptr;
    QAction* findPreviousItem = nullptr;
    QAction* replaceNextItem = nullptr;
    QAction* replacePreviousItem = nullptr;

public slots:
    void updateSearchMenu();

private:
    QAction* ownMenuAction = nullptr;  // menuAction() as made, whatever borrows the menu later
};
