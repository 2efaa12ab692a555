// Opening and importing files into graph windows, new graph windows and the example graph.

#include "application/VespolarApplication.h"

#include "calculator/TextBuffer.h"
#include "data/Column.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FileOpenFailure.h"
#include "framework/FourCharCode.h"
#include "framework/MainWindow.h"
#include "framework/VesFileDialog.h"
#include "framework/WindowManager.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-import/ImportPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphFileNames.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/VespolarWindowManager.h"
#include "interpreter/Macro.h"
#include "numerics/RandomNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>

#include <cmath>

namespace {

// Index into openFilterList. openTextAsGraph selects this entry and openGraphFile compares against
// it, so it must keep matching the order of that list.
constexpr int kOtherTextDataEntry = 8;
constexpr int kStatusMilliseconds = 4000;
constexpr int kExamplePoints = 1000;

QString windowNameOf(const QFileInfo& file)
{
    return stripGraphFileNameExtension(file.fileName());
}

// The front window's status line and the current folder after a file went into a window.
void announce(GraphWindow* window, const QString& text, const QFileInfo& file)
{
    window->statusBar()->showMessage(text, kStatusMilliseconds);
    // choose and importGraph start their file panels in the current folder, so the next panel
    // opens where this file was.
    QDir::setCurrent(file.absolutePath());
}

// What a reader kept of a file that holds less than it announces goes to the log, once.
void logImportWarnings(const QStringList& warnings)
{
    if (warnings.isEmpty() || !gTextBuffer)
        return;
    for (QString line : warnings)
        gTextBuffer->addStringToBuffer(0, 1, line);
    gTextBuffer->flushBufferToEndOfText();
}

} // namespace

void VespolarApplication::fileWarning(const QString& text)
{
    warning(nullptr, tr("Warning"), text);
}

void VespolarApplication::unreadableFileWarning(const QFileInfo& file)
{
    fileWarning(cannotOpenText(
        file, tr("Could not open the selected file, '%1'.\nEnsure that you have read permission for this file.")));
}

// Shared gate of opening and importing. The check for an open file comes first and also brings
// that window to the front, so a refusal still shows the user the graph. Each refusal has shown
// its own warning by the time false comes back.
bool VespolarApplication::fileMayBeOpened(const QFileInfo& file, const QString& name)
{
    if (graphFileAlreadyOpen(file.absoluteFilePath())) {
        fileWarning(tr("The file '%1' is already open.").arg(name));
        return false;
    }
    // A folder or a missing path has no kind worth asking about.
    if (!file.exists() || file.isDir() || !file.isReadable()) {
        unreadableFileWarning(file);
        return false;
    }
    return true;
}

bool VespolarApplication::graphFileAlreadyOpen(const QString& path)
{
    if (!gVespolarWindowManager)
        return false;
    // Paths are compared as absolute text, the form in which createGraphWindowForImport stores
    // fullPath. A graph from newGraphWindow has an empty fullPath and so never matches.
    const QString target = QFileInfo(path).absoluteFilePath();
    const QList<QPointer<QWidget>> graphs = gVespolarWindowManager->graphWindows();
    for (const QPointer<QWidget>& entry : graphs) {
        // The cast gives null both for a window that is already gone and for one that is not a
        // GraphWindow, so both are skipped.
        auto* window = qobject_cast<GraphWindow*>(entry.data());
        if (window && !window->fullPath.isEmpty() && window->fullPath == target) {
            gVespolarWindowManager->setFrontWindow(window);
            return true;
        }
    }
    return false;
}

GraphWindow* VespolarApplication::createGraphWindow(const QString& name)
{
    // Only the single-window mode has a workspace to hold the graph; otherwise the parent stays
    // null and the graph is a window of its own.
    QWidget* parent = nullptr;
    if (gWindowManager && gWindowManager->singleMainWindow && gMainWindow)
        parent = gMainWindow->workspace;
    auto* window = new GraphWindow(parent, name);
    // The window deletes itself when it is closed, so callers must not keep the returned pointer
    // beyond that without a guard such as QPointer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

GraphDocumentAnalyzer* VespolarApplication::newGraphDocument()
{
    auto* document = new GraphDocumentAnalyzer(fourCharCode("vplx"));
    // A new graph counts as changed from the start, unlike one just read from a file, whose count
    // openGraphFile sets back to 0.
    document->incrementChangeCount();
    return document;
}

// Opens a file as graph data whatever its type code says, by making openGraphFile believe that the
// user picked the other-text filter and by turning the import dialog off for this one call.
bool VespolarApplication::openTextAsGraph(const QString& path)
{
    bool& bypass = importPreferences().fBypassTextImportDialog;
    const QString filter = gSelectedFileOpenFilter;
    const bool bypassed = bypass;
    // Puts both settings back on every way out, including the early returns inside openGraphFile.
    // The saved copies are declared before the guard, so they are still alive when it runs.
    const auto restore = qScopeGuard([&] {
        gSelectedFileOpenFilter = filter;
        bypass = bypassed;
    });
    gSelectedFileOpenFilter = openFilterList.value(kOtherTextDataEntry);
    bypass = true;
    return openGraphFile(path);
}

bool VespolarApplication::isTextType(unsigned int code)
{
    // Type codes have four characters, so the blank after txt is part of the code.
    return code == fourCharCode("txt ") || VesCalcApplication::isTextType(code);
}

// Picks one of three routes: graph and digitized kinds, or any kind under the other-text filter,
// are read into a graph window; text kinds go to a text window; for the rest the user is asked.
// The filter is tested before isTextType, which is what lets openTextAsGraph load a plain text
// file as data.
bool VespolarApplication::openGraphFile(const QString& path)
{
    const QFileInfo info(path);
    const QString name = windowNameOf(info);

    if (!fileMayBeOpened(info, name))
        return false;

    QFileInfo kindInfo(info);
    const unsigned int kind = getFileType(kindInfo);
    const bool otherTextData = gSelectedFileOpenFilter == openFilterList.value(kOtherTextDataEntry);
    if (isGraphType(kind) || isDigitizedType(kind) || otherTextData) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            unreadableFileWarning(info);
            return false;
        }
        // An empty file is turned away before a document is made, so the reader never has to deal
        // with one.
        if (file.size() == 0) {
            fileWarning(tr("The file '%1' is empty.").arg(info.fileName()));
            return false;
        }
        // The document belongs to this function until setDocument passes it to a window, hence the
        // delete when readData reports failure with a nonzero result. No window exists yet at that
        // point, so a failed read leaves nothing on the screen.
        auto* document = new GraphDocumentAnalyzer(kind);
        if (document->readData(file) != 0) {
            // The reader has shown its own alert.
            delete document;
            return false;
        }
        logImportWarnings(document->importWarnings);

        GraphWindow* window = createGraphWindow(name);
        window->setDocument(document);
        window->associateWithFile(info);
        window->initializeGraphWindow(info);
        // The file is still open from readData because the view state is read from the same file.
        // It is read only when the document says that states were read and it holds at least two
        // columns, and only after the window has been initialized.
        if (document->columns.size() > 1 && document->statesRead)
            window->graphView->readViewState(file);
        window->setupGroupPopup();
        file.close();
        window->createMenus();
        if (gWindowManager)
            gWindowManager->forceOnscreen(window);
        showWindow(window);
        if (gWindowManager)
            gWindowManager->setFrontWindow(window);
        // Reset last, so that changes counted while the window was being set up do not make a
        // freshly loaded file look edited.
        document->setChangeCount(0);
        announce(window, tr("Loaded document '%1'").arg(name), info);
        return true;
    }

    if (isTextType(kind))
        return openTextFile(path);

    const int answer =
        warning(nullptr, tr("Unrecognized Format"),
                tr("The file '%1'\nis not in a recognized format.\nThe file name may have an incorrect extension. "
                   "\nOpen it in a text editor window? ")
                    .arg(info.fileName()),
                tr("&Don't Open"), tr("&Open in Text Editor"), QString(), 1, 0);
    // Answers count the buttons from 0, so 1 is the text editor button.
    if (answer == 1)
        return openTextFile(path);
    // Declined: no window shows the file, and callers must not take one for it.
    return false;
}

// Makes a window with an empty document and reads nothing from the file; the import program run
// afterwards by openChosenPaths is what fills it. False means that there is no new window, and the
// caller must then not run the program.
bool VespolarApplication::createGraphWindowForImport(const QString& path)
{
    const QFileInfo info(path);
    const QString name = windowNameOf(info);
    if (!fileMayBeOpened(info, name))
        return false;

    GraphWindow* window = createGraphWindow(name);
    window->setDocument(new GraphDocumentAnalyzer(fourCharCode("vplx")));
    window->initializeGraphWindow(info);
    // Records the path although nothing was read, so a second attempt at the same file is caught
    // by graphFileAlreadyOpen.
    window->fullPath = info.absoluteFilePath();
    window->createMenus();
    if (gWindowManager)
        gWindowManager->forceOnscreen(window);
    showWindow(window);
    announce(window, tr("Importing document '%1'").arg(name), info);
    return true;
}

namespace {

// Runs the program held under the filter in the registry, when it has a text.
void runRegisteredProgram(const QHash<QString, int>& registry, const QString& filter)
{
    const auto found = registry.constFind(filter);
    if (found == registry.cend() || !gMacro)
        return;
    // The registry holds name ids, not pointers, so the program is looked up in the current list
    // each time. The first one with a matching id and a nonempty source runs; without one the call
    // does nothing.
    for (const auto& program : gMacro->programs) {
        if (program && program->nameId == *found && !program->source.isEmpty()) {
            gMacro->runProgram(program.get());
            return;
        }
    }
}

} // namespace

void VespolarApplication::runImportProgram(const QString& filter)
{
    runRegisteredProgram(importPrograms, filter);
}

void VespolarApplication::runExportProgram(const QString& filter)
{
    runRegisteredProgram(exportPrograms, filter);
}

void VespolarApplication::openChosenPaths(const QStringList& paths)
{
    // Copied before the loop, because the global can change while files open or import programs
    // run. The copy settles for the whole batch whether paths are opened or imported, and by which
    // program.
    const QString filter = gSelectedFileOpenFilter;
    const bool ownKind = openFilterList.contains(filter);
    for (const QString& path : paths) {
        if (ownKind)
            openGraphFile(path);
        else if (createGraphWindowForImport(path))
            // Only into the window just made, never into whichever one is in front.
            runImportProgram(filter);
    }
}

bool VespolarApplication::choose()
{
    const QString start = QDir::current().canonicalPath();
    const QString caption = tr("Open (one or more files)");
    QStringList paths;
    // While this is set, eventFilter leaves events to the base class, so clicks and keys meant for
    // the panel do not change the busy state's modifiers or key fields.
    dialogShowing = true;
    if (fClassicFileDialogs) {
        QString filter = openFilterList.join(QLatin1String(";;"));
        const QStringList imports = importFilterTexts();
        // The import filters follow the program's own, behind an entry that is just a dash. Only
        // the classic panel offers them here; choosing one makes openChosenPaths take the import
        // route, since it is not in openFilterList.
        if (!imports.isEmpty())
            filter += QLatin1String(";;-;;") + imports.join(QLatin1String(";;"));
        paths = VesFileDialog::getClassicOpenFileNames(filter, start, caption, &gSelectedFileOpenFilter);
    } else {
        // This panel starts from the first filter on each call rather than the one used last.
        // openChosenPaths reads the global again once the panel has closed.
        gSelectedFileOpenFilter = openFilterList.value(0);
        paths = VesFileDialog::getOpenFileNames(openFilterList.join(QLatin1String(";;")), start, nullptr, nullptr,
                                                caption, &gSelectedFileOpenFilter, true);
    }
    // Runs before the flag is cleared, so events handled here still count as belonging to the
    // dialog.
    processUpdateEvents(1000);
    dialogShowing = false;

    openChosenPaths(paths);
    // Tells whether files were chosen, not whether they opened: a choice whose files are all
    // refused still gives true.
    return !paths.isEmpty() && !paths.last().isEmpty();
}

bool VespolarApplication::importGraph()
{
    if (!getImportFileType())
        return false;
    dialogShowing = true;
    // The selected filter does two jobs: it limits what the panel shows, and in openChosenPaths it
    // is the key that finds the import program.
    const QStringList paths =
        VesFileDialog::getOpenFileNames(gSelectedFileOpenFilter, QDir::currentPath(), nullptr, nullptr,
                                        tr("Import (one or more files)"), nullptr, true);
    processUpdateEvents(1000);
    dialogShowing = false;

    openChosenPaths(paths);
    return !paths.isEmpty() && !paths.last().isEmpty();
}

void VespolarApplication::installAppleEventHandler()
{
    // Drops the program's own name. The zero timer puts the opening off until the event loop runs,
    // and the list is captured by value because this local is gone by then.
    const QStringList paths = arguments().mid(1);
    QTimer::singleShot(0, this, [this, paths] { openGraphDocuments(paths); });
}

void VespolarApplication::openGraphDocuments(const QStringList& paths)
{
    for (const QString& path : paths) {
        // Arguments that start with a dash are taken for options and skipped, so a file whose name
        // starts that way has to be given with a folder in front.
        if (!path.isEmpty() && !path.startsWith(QLatin1Char('-')))
            openGraphFile(path);
    }
}

GraphWindow* VespolarApplication::newGraphWindow(const QString& requestedName)
{
    const QString name = requestedName.isEmpty() ? newName() : requestedName;
    GraphDocumentAnalyzer* document = newGraphDocument();

    auto* x = new XColumn(0.0001, 0.0001, kExamplePoints);
    x->setTitleAndUnits(QStringLiteral("Time (s)"));

    auto* values = new Variable(VariableType(VariableType::DoubleArray), unsigned(kExamplePoints));
    unsigned int seed = randomNumberSeed();
    for (int i = 0; i < kExamplePoints; ++i) {
        const double g = randomGaussian(&seed);
        // The first 100 points are noise alone. From there a transient is added that starts at 0,
        // so there is no step, and peaks 100 points later: at i = 200 it is 0.0002 * 100 *
        // exp(-1), about 0.0074. By the last point it has decayed to about 0.00002, below the
        // scale of the noise.
        const double value = i < 100 ? 0.0002 * g : 0.0002 * ((i - 100) * std::exp((100.0 - i) / 100.0) + g);
        values->set(unsigned(i), value);
    }
    auto* y = new Column(values);
    y->setTitleAndUnits(QStringLiteral("Volts (V)"));
    y->dataWasModified();

    // Both columns have kExamplePoints entries and go in, x first, before the default traces and
    // groups are made.
    document->appendXColumn(x);
    document->appendColumn(y);
    document->createDefaultTraces();
    document->createDefaultGroups();

    GraphWindow* window = createGraphWindow(name);
    window->setDocument(document);
    window->initializeGraphWindow(QFileInfo(name));
    // Never saved: Save asks for a name rather than writing over a file of that name.
    window->fullPath.clear();
    // These are set after initializeGraphWindow, which was given a QFileInfo made from a bare
    // name, so the requested name replaces whatever was derived from that.
    window->name = name;
    window->graphFileName = name;
    window->setWindowTitle(name);
    window->fileName->setText(name);
    window->createMenus();
    if (gWindowManager)
        gWindowManager->forceOnscreen(window);
    showWindow(window);
    return window;
}
