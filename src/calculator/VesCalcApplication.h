#pragma once

#include "framework/Clock.h"
#include "framework/VesEditorApplication.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class Macro;
class QFileInfo;
class QSplashScreen;
class VesCalcTextWindow;

// The calculator layer of the application object: the interpreter, the
// Program menu, the text buffer and the log window, the busy state shared by
// every long operation, and the significant figures of numbers written as text.
class VesCalcApplication : public VesEditorApplication
{
    Q_OBJECT

public:
    VesCalcApplication(const QString& identifier, int& argc, char** argv);
    ~VesCalcApplication() override;

    virtual void createInterpreter();
    // The interpreter object that createInterpreter installs; layers above make their own.
    virtual Macro* newInterpreter();
    virtual void createProgramManager();
    virtual void createTextBuffer();
    virtual void createConnections();
    virtual void createLogWindow();
    // The object behind every text window, the log window included; layers above make their own.
    virtual VesCalcTextWindow* makeTextWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags,
                                              bool log);
    virtual void activateLogWindow();
    virtual void createSplashScreen();
    virtual void updateSplashScreen();
    virtual void deleteSplashScreen();
    // Opens the files named on the command line.
    virtual void installAppleEventHandler();
    virtual QString newFileName(QString name);
    virtual bool fileExists(QString& name);
    virtual unsigned int getFileType(QFileInfo& file);
    virtual unsigned int getOS9FileType(QFileInfo& file);
    virtual bool isTextType(unsigned int code);
    virtual bool setApplicationPreferencesFolder();
    virtual void startSpinCursor();
    virtual bool spinCursor();
    virtual void stopSpinCursor();
    virtual void pauseSpinCursor();
    virtual void resumeSpinCursor();
    virtual void loadPlugIns();

    void createMainWindow() override;
    TextWindow* newTextWindow(QString& name) override;
    TextWindow* newTextWindow(QFileInfo& file) override;
    QString layerApplicationName() const override;

    // The 1-based number of the managed window named by a path's file name
    // (".vptx" and ".vplx" dropped); 0 when none.
    int getWindowNumberFromTitle(const QString& path) const;
    static QFont dialogFont(int code);
    static void addVersionNumber(QWidget* widget);
    bool setHomePreferencesFolder();
    // "/fSignificantFigures": read at construction (1 to 20, 6 when absent), written at destruction.
    void loadSignificantFigures();
    void saveSignificantFigures();
    // Opens each path as a text file; a file that cannot be read gets the
    // editor's message and the rest still open.
    void handleOpenDocuments(const QStringList& paths);
    // Where the splash and about pictures live.
    static QString resourcesFolder();
    // Shows a picture of the resources folder as the splash, with the version; none when it
    // does not load.
    void showSplashScreen(const QString& pictureName);

    QSplashScreen* splashScreen = nullptr;  // while it shows; owned
    QPointer<VesCalcTextWindow> logWindow;   // made by createLogWindow; closes itself

    qint16 significantFigures = 6;  // "/fSignificantFigures": precision of numbers written as text (1 to 20)
    int lastKey = 0;                // character of the last key pressed while busy; 0 none
    int keyDown = 0;                // character of the key held down; 0 when released
    bool mouseClicked = false;      // a button was released while busy
    bool mouseDown = false;         // a button is held down
    ElapsedTimer spinTimer;         // since the last busy-cursor update
    bool firstSpin = true;          // the busy cursor of this busy state has not shown yet
    bool userAbort = false;         // the user asked to stop
    bool canSpinCursor = true;      // the busy cursor may show; kept across runs
    bool ignoreEscapeKey = false;   // no key aborts, text windows refuse to close during a run

    // Takes our busy cursor off the override stack, when it is there.
    void popBusyCursor();

    // Beeps; tests count them.
    std::function<void()> beeper;
    void beep();

public slots:
    void preferences() override;
    virtual void quitViaMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Hooks;
    std::unique_ptr<Hooks> hooks;  // the interpreter's busy-state and output interfaces over this object
    bool cursorPushed = false;     // our busy cursor is on the override stack
    bool filterInstalled = false;  // the busy filter is installed
    bool quitRunning = false;      // quitViaMenu is on the stack
};

// The application object when it is a calculator layer or above, else none.
VesCalcApplication* calcApp();
