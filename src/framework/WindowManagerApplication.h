#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>

class QFileInfo;
class MainWindow;
class TextWindow;

// Organisation domain of the settings store, and the framework's own name.
extern QString gDomainName;
extern QString gApplicationName;

// Bottom layer of the application object. Higher layers derive from it and
// override the factory hooks; only the top layer is instantiated.
class WindowManagerApplication : public QApplication
{
    Q_OBJECT

public:
    WindowManagerApplication(const QString& identifier, int& argc, char** argv);
    ~WindowManagerApplication() override;

    virtual void createWindowManager();
    virtual void createMainWindow();
    virtual TextWindow* newTextWindow(QString& name);
    virtual TextWindow* newTextWindow(QFileInfo& file);
    virtual bool openTextFile(const QString& path);
    // The layer's display name ("Window Manager" here).
    virtual QString layerApplicationName() const;

    QString newName();
    bool textFileAlreadyOpen(const QString& path);

    // Processes pending events for at most `milliseconds`; returns at once
    // when a call is already running. Deferred deletions are held back until
    // the event loop that called us runs again: the caller may be a menu,
    // action or window whose own event handler is still on the stack.
    void processUpdateEvents(int milliseconds);

    // The program's warning box, inside the modal-dialog protocol. Returns the
    // index (0, 1 or 2) of the button that closed it; no texts give one "OK".
    int warning(QWidget* parent, const QString& caption, const QString& text,
                const QString& button0Text = QString(), const QString& button1Text = QString(),
                const QString& button2Text = QString(), int defaultButton = 0, int escapeButton = -1);

    bool dialogShowing = false;                  // a modal dialog, panel or box is up
    bool quitting = false;                       // a quit through the menu has begun
    QString windowNamePrefix = QStringLiteral("Text Window - ");  // prefix of untitled names
    bool processingEvents = false;               // guard of processUpdateEvents

    // Holds deferred deletions back while event processing is nested inside a
    // handler; the held ones are posted again when the last hold ends, so they
    // run only at the level of the event loop.
    void holdDeferredDeletions();
    void releaseDeferredDeletions();

public slots:
    void createTextWindow();
    void createTextWindow(QString name);
    void createRichTextWindow();
    void createRichTextWindow(QString name);
    virtual bool choose();

protected:
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows a new window, and its workspace frame when it has one.
    static void showWindow(QWidget* window);
    // Makes a new main window the main window: placed, with its workspace and menus.
    void installMainWindow(MainWindow* window);
    // The main window shows only in single-main-window mode.
    static void showMainWindowForMode();

private:
    int deletionHolds = 0;                   // nesting of holdDeferredDeletions
    QList<QPointer<QObject>> heldDeletions;  // deletions held back, in arrival order
};

// The application object, or none when it is not one of ours.
WindowManagerApplication* wmApp();
