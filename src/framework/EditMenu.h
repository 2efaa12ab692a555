#pragma once

#include <QMenu>
#include <QPointer>

class VesEditorTextWindow;

// The Edit menu of the editor's main window or of a separate text window.
// Before it shows, it asks its owner for the text window it acts on and
// enables its items from that window's editor.
class EditMenu : public QMenu
{
    Q_OBJECT

public:
    EditMenu(QWidget* parent, const QString& name);

    virtual void initialize();

    QPointer<VesEditorTextWindow> activeTextWindow;  // the window the items act on, or none
    QAction* undoItem = nullptr;
    QAction* redoItem = nullptr;
    QAction* cutItem = nullptr;
    QAction* copyItem = nullptr;
    QAction* pasteItem = nullptr;
    QAction* deleteItem = nullptr;
    QAction* selectAllItem = nullptr;
    QAction* preferencesItem = nullptr;

signals:
    void getActiveTextWindowForEditMenu();

public slots:
    virtual void updateEditMenu();

private:
    template <typename Window>
    void addItems(Window* window);
};
