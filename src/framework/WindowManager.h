#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;
class WindowMenu;

namespace WindowGeometry {
enum class Layout;
}

// Registry of the document windows (creation order gives the Window-menu
// numbers, activation order gives the front window), placement of new
// windows, the Window-menu commands and the two window modes: separate
// top-level windows, or one main window whose workspace holds them.
class WindowManager : public QObject
{
    Q_OBJECT

public:
    WindowManager();
    ~WindowManager() override;

    virtual void createWindowMenu();
    virtual void loadWindowManagerSettings();
    virtual void saveWindowManagerSettings();
    virtual void addWindowMenu(QWidget* window);
    virtual void updateFrontWindow(QWidget* window);
    virtual QRect maxUsableScreen();
    virtual QRect maxUsableRect();
    virtual void forceOnscreen(QWidget* window);
    virtual void forceAllWindowsOnscreen();

    void newWindowToManage(QWidget* window, bool place);
    void windowClosing(QWidget* window);
    void setFrontWindow(QWidget* window);
    QWidget* getFrontWindow() const;
    int getFrontWindowNumber() const { return frontWindowNumber; }
    int numberOfWindows() const { return int(windows.size()); }
    QWidget* getNthWindow(int n) const;
    int getWindowNumberFromWindow(QWidget* window) const;
    bool isATextWindow(QWidget* window) const;
    void rebuildWindowMenu();
    QRect maxScreen() const;
    // Reserves space above and below the usable screen area (program toolbars).
    void setTopAndBottomMargins(int top, int bottom);

    // Copies of the lists, safe to walk while windows close.
    QList<QPointer<QWidget>> windowList() const { return windows; }
    QList<QPointer<QWidget>> activationWindowList() const { return activationList; }
    QList<QPointer<QWidget>> textWindowList() const { return textWindows; }

    WindowMenu* getWindowMenu() const { return windowMenu; }
    QPoint getNextWindowPosition() const { return nextWindowPosition; }

    // The widget that is moved, resized and closed for a window: its
    // workspace frame when it lives in the workspace, else the window itself.
    static QWidget* frameOf(QWidget* window);
    // Moves a window's frame and gives its client area a size.
    static void moveFrame(QWidget* window, const QPoint& position);
    static void resizeClient(QWidget* window, const QSize& size);
    static QSize clientSizeOf(QWidget* window);

    unsigned int untitledCount = 0;        // counter of untitled window names
    bool singleMainWindow = false;         // single-main-window mode
    QPoint mainWindowPosition{0, 0};       // follows the main window
    QSize mainWindowSize{-1, -1};          // follows the main window
    QSize textWindowSize{-1, -1};          // size of every new text window

public slots:
    virtual void windowActivated(QWidget* window);
    void activateWindow(int n);
    void zoomWindow();
    void minimizeWindow();
    virtual void arrangeWindows();
    void nextWindow();
    void previousWindow();
    void sendWindowToBack();
    virtual void toggleUserInterface();
    virtual void pileWindows();
    virtual void cascadeWindows();
    virtual void cascadeWindowsVertical();
    virtual void tileWindowsGrid();
    virtual void tileWindowsHorizontal();
    virtual void tileWindowsVertical();
    virtual void pairWindowsHorizontal();
    virtual void pairWindowsVertical();

protected:
    int indexOfWindow(QWidget* window) const;

    void leaveWorkspace();
    void enterWorkspace();

    // Places every managed window as the layout says, in creation order.
    void applyLayout(WindowGeometry::Layout layout);

    int frontWindowNumber = 0;             // 1-based number of the front window, 0 for none
    WindowMenu* windowMenu = nullptr;      // the one Window menu, owned here
    QList<QPointer<QWidget>> windows;        // creation order; window n is element n - 1
    QList<QPointer<QWidget>> activationList; // activation order; the front window is last
    QList<QPointer<QWidget>> textWindows;    // windows registered through newWindowToManage
    int leftMargin = 5;                    // margins taken off the screen's available area
    int rightMargin = 40;
    int topMargin = 5;
    int bottomMargin = 30;
    QPoint nextWindowPosition;             // where the last staggered window went
};

extern WindowManager* gWindowManager;
