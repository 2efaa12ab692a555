#pragma once

#include "application/VersionNotice.h"

#include "calculator/VesCalcApplication.h"
#include "graph-view/OutputState.h"
#include "graph-commands/GraphProgramServices.h"
#include "graph-window/GraphWindowServices.h"
#include "graph-window/VespolarPreferences.h"

#include <QCursor>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>

// Margins in pixels that the program toolbars take off the usable screen area.
struct ToolbarMargins {
    int top;
    int bottom;
};

// The toolbar count a store may give, brought into the range the preferences offer.
int clampedToolbarCount(int count);
ToolbarMargins toolbarMargins(int count, bool atBottom);

// The graph program's application object. It is the running preference record: the fields of
// VespolarPreferences are its own, and its blocks are what the lower layers read.
class GraphDocumentAnalyzer;
class GraphWindow;
class StimulusProtocolWindows;

class VespolarApplication : public VesCalcApplication, public VespolarPreferences, public GraphWindowServices,
                            public GraphProgramServices
{
    Q_OBJECT

public:
    VespolarApplication(const QString& identifier, int& argc, char** argv);
    // Writes the preferences when the interpreter was created.
    ~VespolarApplication() override;

    // Global defaults, state defaults, then the stored preferences, through the virtual table.
    void setGlobalValues();

    // The graph interpreter: gMacro and gGraphMacro.
    Macro* newInterpreter() override;
    // The interpreter, whose stop buttons reach the busy state's filter.
    void createInterpreter() override;
    // The graph Program menu's manager, gProgramManager.
    void createProgramManager() override;

    // File kinds: graph documents, recorded data, and the kind of a file on disk.
    bool fileExists(QString& name) override;
    unsigned int getFileType(QFileInfo& file) override;
    unsigned int getOS9FileType(QFileInfo& file) override;
    bool hasPClampExtension(const QFileInfo& file) const;
    quint32 convertSaveFilterToFileType(const QString& filterText) const;
    // The import filter texts of the loaded plug-in programs, from the installed source.
    QStringList importFilterTexts() const;
    // The filter lists and the operating-system version; part of setGlobalDefaults.
    void setFileFilterDefaults();

    // Keep in this order: later layers add their virtuals after these.
    bool isGraphType(unsigned int kind) override;
    QWidget* newEmptyGraphWindow(const QString& name) override;
    bool isDigitizedType(unsigned int kind) override;
    bool openTextAsGraph(const QString& path) override;
    // Numeric text sniffed from a file without a type counts as text too.
    bool isTextType(unsigned int code) override;
    int systemMinorVersion() override { return osMinorVersion; }
    // Saving and reverting of graph windows (VespolarSaveServices.cpp).
    QStringList saveFilterTexts() override;
    unsigned int saveFilterFileType(const QString& filterText) override;
    bool reopenGraphFile(const QString& path) override;
    QStringList dataExportFilterTexts() override { return dataExportFilterList; }
    QStringList exportProgramFilterTexts() override;
    QStringList pictureExportFilterTexts() override { return pictureExportFilterList; }
    virtual void setGlobalDefaults();
    virtual void setStateDefaults();
    virtual void readPreferences();
    virtual void writePreferences();

    // The two program-toolbar keys, read and written apart from the other preferences.
    virtual void loadToolbarSettings();
    virtual void saveToolbarSettings();

    // File dialog filters, built by setGlobalDefaults.
    QStringList openFilterList;           // Open and Import
    QStringList saveFilterList;           // classic Save As
    QStringList dataExportFilterList;     // data export
    QStringList pictureExportFilterList;  // picture export
    QString tecellaFilter;                // in no list; converts to 'TLC '
    int osMinorVersion = 3;               // minor release of the operating system
    // Gives the import filter texts; none installed means no import filters.
    std::function<QStringList()> importFilterSource;
    std::function<QStringList()> exportFilterSource;  // the export programs' filter texts

    // ---- start-up and quit ----
    void createWindowManager() override;
    void createMainWindow() override;
    void createTextBuffer() override;
    void createSplashScreen() override;
    QString layerApplicationName() const override;
    virtual void createUtilityToolbars();
    // Loads the plug-in programs, builds the program toolbars and keeps every window on screen.
    virtual void loadGraphPlugins();
    // Replaces the program toolbar window with one of "/fNumberOfToolbars" toolbars over the
    // loaded toolbar programs; shown when some toolbar has a program.
    virtual void createGraphMacroToolbars();
    // Runs the shutdown programs and forgets the plug-in filters and the digitizer.
    virtual void unloadGraphPlugIns();
    // Fills the two program registries from the loaded import and export programs.
    void registerPlugInFilters();
    // SIGINT and SIGTERM quit as the menu does.
    virtual void installSignalHandlers();
    // Reads the latest-version record, once a run, then offers a newer version.
    virtual void checkForUpdate();
    // Shows the notice of a newer version when the record names one the user has not skipped.
    virtual void checkForVespolarUpdate();
    LatestVersionRecord latestVersionRecord;  // read by checkForUpdate
    // Unloads the plug-ins and writes the preferences, once, when there is an interpreter.
    void shutDown();

    // ---- busy state ----
    void startSpinCursor() override;
    void stopSpinCursor() override;
    // The stop button of a program toolbar, where it is now in global coordinates; empty
    // while there is none.
    virtual QRect stopButtonRect() const;
    QPointer<QWidget> stopButton;  // handed over by the toolbar that made it
    // Where the program toolbar window goes on the largest screen.
    QPoint macroToolbarPosition() const;

    Qt::KeyboardModifiers modifierState;  // modifiers of the last key or mouse press while busy
    QCursor zoomCursor;                    // the graph view's cursor
    OutputState output;                    // what the graph view is drawing for

    // Programs that read and write foreign files, by their filter text; empty until plug-ins
    // register them. A program is held by its id with the interpreter, never by pointer.
    QHash<QString, int> importPrograms;
    QHash<QString, int> exportPrograms;

    // ---- graph windows and opening files ----
    // Finds the graph window holding the file (compared as absolute paths) and brings it to
    // the front.
    bool graphFileAlreadyOpen(const QString& path);
    // A new, empty, unshown graph window, registered and deleted when closed.
    GraphWindow* createGraphWindow(const QString& name);
    // An empty native document with one change counted.
    GraphDocumentAnalyzer* newGraphDocument();
    // An empty window for an import program to read the file into; false, after the
    // warning, when the file is open already or cannot be read.
    virtual bool createGraphWindowForImport(const QString& path);
    // Run the program registered under the filter text, if any.
    virtual void runImportProgram(const QString& filter);
    void runExportProgram(const QString& filter) override;
    // ---- text windows: every one, the log window included, is a VespolarTextWindow ----
    VesCalcTextWindow* makeTextWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags,
                                      bool log) override;

    // The command-line paths go to openGraphFile once the event loop runs.
    void installAppleEventHandler() override;
    // Each path in order; options (beginning with "-") are skipped.
    void openGraphDocuments(const QStringList& paths);

public slots:
    // Opens one file in a graph or text window; false when it was open already, could not
    // be read or was refused.
    bool openGraphFile(const QString& path) override;
    // The example graph in a new shown window; an empty name takes the next untitled one.
    GraphWindow* newGraphWindow(const QString& name = QString());
    bool choose() override;
    bool importGraph();
    // Asks for the kind of files to import; true when one was chosen, which then becomes
    // the remembered open filter.
    bool getImportFileType();
    void quitViaMenu() override;
    void recordSound();
    // Edit > Preferences...: poses "Vespolar Preferences", stores the choices on OK and
    // redraws graphs and rebuilds the program toolbars as far as the changes require.
    void preferences() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens or imports each chosen path by the remembered open filter.
    void openChosenPaths(const QStringList& paths);
    // The warnings of a failed or refused open.
    void fileWarning(const QString& text);
    void unreadableFileWarning(const QFileInfo& file);
    // False, after the warning, when the file is open in a graph window already or cannot
    // be read (missing, a folder, no read permission).
    bool fileMayBeOpened(const QFileInfo& file, const QString& name);
    // The zoom cursor, output state, name prefix and view environment of the graph program.
    void installGraphEnvironment();
    void removeGraphEnvironment();
    // The windows "Extract Stimulus Protocol" opens, installed while the application lives.
    void installProtocolWindows(bool install);
    // Runs a quit put off by a program run once the run has ended.
    void retryDeferredQuit();

    class Environment;
    Environment* environment = nullptr;        // gives the graph view our zoom cursor; owned
    StimulusProtocolWindows* protocolWindows = nullptr;  // owned
    bool shutDownDone = false;                 // shutDown has run
    bool quitDeferred = false;                 // a quit waits for the running program to end
    bool quitSequenceRunning = false;          // quitViaMenu is on the stack
    bool busyFilter = false;                   // the busy state's event filter is installed
};

// The graph program's start-up, from the preferences to the signal handlers, without the event
// loop. `sleep` waits the given milliseconds of the splash's minimum time (tests advance a clock).
void startVespolar(VespolarApplication& app, const std::function<void(qint64)>& sleep = {});

// The windows that averages, histograms, spectra and correlations open, over the graph
// windows of app; part of the start-up.
void installGraphResultWindows(VespolarApplication& app);

// Where the program toolbar window goes on a screen area, for a number of toolbars at its
// bottom or top.
QPoint macroToolbarPositionIn(const QRect& screen, int toolbars, bool atBottom);

// The application object when it is the graph program, else none.
VespolarApplication* vespolarApp();
