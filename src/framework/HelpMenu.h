#pragma once

#include <QMenu>

class QMainWindow;

// The Help menu of a main window or a separate text window. Higher layers
// override the about box and the preferences.
class HelpMenu : public QMenu
{
    Q_OBJECT

public:
    HelpMenu(QWidget* parent, const QString& name);

    virtual void initialize(QString applicationName);

    QString appName;  // the name the menu's texts show

public slots:
    virtual void about();
    virtual void preferences();

protected:
    // Keeps the name; when the parent is a main window, puts the menu into its menu bar as
    // "&Help", empties it and returns the window. None otherwise.
    QMainWindow* beginMenu(const QString& applicationName);
};
