#pragma once

#include <QList>
#include <QMenu>
#include <QPointer>

class VespolarTextWindow;

// The tools that work on the selected text of the program's text windows. It belongs to one
// parent main window (the all-in-one main window or a text window with its own bar), sends
// its items to the parent's slots by name and asks the parent for the window it reads.
class SelectedTextMenu : public QMenu
{
    Q_OBJECT

public:
    SelectedTextMenu(QWidget* parent, const QString& name);

    virtual void initialize();

    QPointer<VespolarTextWindow> activeTextWindow;  // the window the items act on, or none
    QList<QAction*> items;                          // the eight tools, in menu order

signals:
    void getActiveTextWindowForSelectedTextMenu();

public slots:
    // Every item is enabled exactly while the window has selected text.
    virtual void updateSelectedTextMenu();
};
