#pragma once

#include "framework/MainWindow.h"

class EditMenu;
class TextFormatMenu;
class VesEditorTextWindow;

// The editor layer's main window: the framework's main window with the Edit,
// Search and Format menus, whose commands go to the workspace's current text
// window in single-main-window mode.
class VesEditorMainWindow : public MainWindow
{
    Q_OBJECT

public:
    VesEditorMainWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});
    ~VesEditorMainWindow() override;

    void createMenus() override;
    void addMenus(QWidget* window) override;
    void removeMenus(QWidget* window) override;

    EditMenu* editMenu = nullptr;          // owned
    TextFormatMenu* formatMenu = nullptr;  // owned

public slots:
    bool save() override;
    bool saveAs() override;
    virtual void setActiveTextWindowForEditMenu();
    virtual void setActiveTextWindowForFormatMenu();
    void editUndo();
    void editRedo();
    void editCut();
    virtual void editCopy();
    void editPaste();
    void editDelete();
    virtual void editSelectAll();
    void makeDefaultFormat();
    void textBold();
    void textItalic();
    void textUnderline();
    void textSizeIncrement();
    void textSizeDecrement();
    void textSize(int size);
    void textFamily();
    void setTextColor();
    void setPaperColor();
    void blockIndentRight();
    void blockIndentLeft();
    void repairText();
    void textAppearancePreferences();
    void textAppearancePreferences(bool allowDefault);

protected:
    // The workspace's current window when it is an editor text window.
    VesEditorTextWindow* activeEditorWindow() const;

    void closeEvent(QCloseEvent* event) override;

private slots:
    void followWorkspaceWindow();
};

extern VesEditorMainWindow* gVesEditorMainWindow;
