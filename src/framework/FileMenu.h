#pragma once

#include <QMenu>
#include <QPointer>

class TextWindow;

// The File menu of a main window or a separate text window. Before it shows,
// it asks its owner for the text window it acts on and enables its items
// from that window's state.
class FileMenu : public QMenu
{
    Q_OBJECT

public:
    FileMenu(QWidget* parent, const QString& name);

    virtual void initialize();

    QPointer<TextWindow> activeTextWindow;  // the window the items act on, or none
    QAction* newItem = nullptr;
    QAction* newRichTextItem = nullptr;
    QAction* openItem = nullptr;
    QAction* closeItem = nullptr;
    QAction* saveItem = nullptr;
    QAction* saveAsItem = nullptr;
    QAction* revertItem = nullptr;
    QAction* pageSetupItem = nullptr;
    QAction* printItem = nullptr;
    QAction* quitItem = nullptr;

signals:
    void getActiveTextWindowForFileMenu();

public slots:
    virtual void updateFileMenu();

private:
    template <typename Window>
    void addItems(Window* window);
};
