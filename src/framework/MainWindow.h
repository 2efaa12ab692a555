#pragma once

#include <QMainWindow>

class FileMenu;
class HelpMenu;
class QMdiArea;
class QMdiSubWindow;
class TextWindow;

// The application's one main window. In single-main-window mode it is shown
// and its workspace holds the document windows; its File commands go to the
// workspace's current text window. In separate-windows mode it stays hidden.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});
    ~MainWindow() override;

    virtual void createWorkspace();
    virtual void createMenus();
    virtual void addMenus(QWidget* window);
    virtual void removeMenus(QWidget* window);

    // The workspace's current window (also while another top-level window,
    // such as a dialog, is active), or none.
    QWidget* activeWorkspaceWindow() const;

    QMdiArea* workspace = nullptr;   // holds the document windows in single-main-window mode
    FileMenu* fileMenu = nullptr;    // owned
    HelpMenu* helpMenu = nullptr;    // owned

public slots:
    virtual bool save();
    virtual bool saveAs();
    virtual void revert();
    virtual void print();
    virtual void closeWindow();
    virtual void setActiveTextWindowForFileMenu();
    void pageSetup();

protected:
    // The workspace's current window when it is a registered text window.
    TextWindow* activeTextWindow() const;

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private slots:
    void workspaceWindowActivated(QMdiSubWindow* subWindow);
};

extern MainWindow* gMainWindow;
