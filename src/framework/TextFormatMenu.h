#pragma once

#include <QMenu>
#include <QPointer>

class VesEditorTextWindow;

// The Format menu of the editor's main window or of a separate text window.
// Before it shows, it asks its owner for the text window it acts on; the
// style items need a selection in a rich-text window.
class TextFormatMenu : public QMenu
{
    Q_OBJECT

public:
    TextFormatMenu(QWidget* parent, const QString& name);

    virtual void initialize();

    QPointer<VesEditorTextWindow> activeTextWindow;  // the window the items act on, or none
    QAction* fontItem = nullptr;
    QAction* boldItem = nullptr;
    QAction* italicItem = nullptr;
    QAction* underlineItem = nullptr;
    QAction* biggerItem = nullptr;
    QAction* smallerItem = nullptr;
    QAction* textColorItem = nullptr;
    QAction* paperColorItem = nullptr;
    QAction* indentLeftItem = nullptr;
    QAction* indentRightItem = nullptr;
    QAction* repairItem = nullptr;
    QAction* tabAndWrapItem = nullptr;
    QAction* saveAsDefaultItem = nullptr;

signals:
    void getActiveTextWindowForFormatMenu();

public slots:
    virtual void updateFormatMenu();

private:
    template <typename Window>
    void addItems(Window* window);
};
