// The graph program's file commands: the kind and creator a graph is saved with, the tests
// of graph files and windows, and the listing of the current folder.

#include "graph-commands/GraphDocumentAnalyzer.h"
#include "calculator/VesCalcApplication.h"
#include "framework/WindowManager.h"
#include "graph-commands/GraphMacro.h"
#include "framework/FileOpenFailure.h"
#include "graph-commands/GraphProgramServices.h"
#include "framework/FourCharCode.h"
#include "framework/TextWindow.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "interpreter/BusyState.h"
#include "interpreter/ValueKinds.h"
#include "interpreter/builtins/BuiltInSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

#include <array>

namespace {

// The extensions that the text, graph and digitized switches of "Files" list, besides none.
bool hasListedExtension(short mode, const QString &name)
{
    static const QStringList text { "txt", "vptx", "html", "rtf", "c", "cpp", "h", "hpp" };
    static const QStringList graph { "vplx", "vplr", "vplt", "atf", "paf", "pxp", "ibw", "bwav", "qda" };
    static const QStringList digitized { "vpld", "dat", "abf" };
    // The last dot counts: "a.b.txt" is judged by "txt". A name without a dot, or one ending in a
    // dot, has no extension and is listed under each switch. The comparison respects case.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return true;
    const QString extension = name.mid(dot + 1);
    if (extension.isEmpty())
        return true;
    // The numbers are positions in the switch string of DoFiles: 2 for t, 3 for g and 4 for d.
    switch (mode) {
    case 2:
        return text.contains(extension);
    case 3:
        return graph.contains(extension);
    case 4:
        return digitized.contains(extension);
    default:
        return true;
    }
}

// Null for a null pointer and for a window that is not a graph host, so callers need just one
// test.
GraphViewHost *hostOf(QWidget *window) { return dynamic_cast<GraphViewHost *>(window); }

VesCalcApplication *calcApplication() { return qobject_cast<VesCalcApplication *>(QCoreApplication::instance()); }

// The name, or the name with the extension when only that file exists; empty when neither does.
QString existingName(const QString &name, const QString &extension)
{
    // For "run" with ".vplx", an existing "run" wins over "run.vplx". The extension is not added
    // to a name that already ends with it, so "run.vplx.vplx" is never tried.
    if (QFileInfo::exists(name))
        return name;
    if (!name.endsWith(extension) && QFileInfo::exists(name + extension))
        return name + extension;
    return {};
}

// Modification after the time, in seconds since 1970 (64-bit: later than 2038 stays later).
bool modifiedAfter(const QFileInfo &file, double time)
{
    // The comparison is strict and in whole seconds, so a file changed within the very second
    // given does not count as later.
    return double(file.lastModified().toSecsSinceEpoch()) > time;
}

// The opening functions answer with one number: above zero the window, 0 for an aborted run or a
// cancelled choice, -1 for no such file, -2 for a wrong kind or no new window, and -3 for a file
// not modified after the given time.
Variable makeResult(int value) { return valueKinds::makeDouble(value); }

} // namespace

// Handles the commands that return nothing; those with a value go through executeFileFunction. The
// flavour passed to DoOpenAll selects both the kind test and the way a file is opened. False means
// that the number belongs to neither these commands nor any change made here.
bool GraphMacro::executeFileCommand(quint16 id)
{
    switch (id) {
    case GraphId::GetExportFileName:
        DoGetFileName(false);
        break;
    case GraphId::GetGraphFileName:
        DoGetFileName(true);
        break;
    case GraphId::OpenAllGraph:
        DoOpenAll(OpenFlavour::Graph);
        break;
    case GraphId::OpenAllTextAsGraph:
        DoOpenAll(OpenFlavour::Text);
        break;
    case GraphId::OpenAllDigitized:
        DoOpenAll(OpenFlavour::Digitized);
        break;
    case GraphId::SetGraphType:
        DoSetGraphType();
        break;
    case GraphId::SetGraphCreator:
        DoSetGraphCreator();
        break;
    default:
        return false;
    }
    return true;
}

// The chosen method reads its own arguments and its value goes into result; for an unknown number
// result is left untouched.
bool GraphMacro::executeFileFunction(quint16 id, Variable &result)
{
    switch (id) {
    case GraphId::IsAGraphFile:
        result = DoIsAGraphFile(false);
        break;
    case GraphId::IsADigitizedFile:
        result = DoIsAGraphFile(true);
        break;
    case GraphId::IsAGraphWindow:
        result = DoIsAGraphWindow(false);
        break;
    case GraphId::IsADigitizedWindow:
        result = DoIsAGraphWindow(true);
        break;
    case GraphId::AGraphWindowIsOpen:
        result = DoAGraphWindowIsOpen();
        break;
    case GraphId::NewGraph:
        result = DoNewGraph();
        break;
    case GraphId::OpenGraph:
        result = DoOpenGraph();
        break;
    case GraphId::OpenTextAsGraph:
        result = DoOpenTextAsGraph();
        break;
    case GraphId::OpenDigitized:
        result = DoOpenDigitized();
        break;
    case GraphId::IndexOpenGraph:
        result = DoIndexOpen(OpenFlavour::Graph);
        break;
    case GraphId::IndexOpenTextAsGraph:
        result = DoIndexOpen(OpenFlavour::Text);
        break;
    case GraphId::IndexOpenDigitized:
        result = DoIndexOpen(OpenFlavour::Digitized);
        break;
    default:
        return false;
    }
    return true;
}

// The services decide what counts as a graph or digitized kind; without them the answer is false.
bool GraphMacro::isKindOf(unsigned int kind, bool digitized) const
{
    if (!services)
        return false;
    return digitized ? services->isDigitizedType(kind) : services->isGraphType(kind);
}

// A window title answers whether that window is a graph window, whatever it holds; else
// the kind of the file decides.
Variable GraphMacro::DoIsAGraphFile(bool digitized)
{
    QString name;
    GetLeftParen();
    GetStringExpression(name);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return valueKinds::makeBool(false);
    auto *app = qobject_cast<VesCalcApplication *>(QCoreApplication::instance());
    // Open windows are searched before the disk, so a title that matches a window wins over a file
    // of the same name.
    const int window = app ? app->getWindowNumberFromTitle(name) : 0;
    if (window > 0 && gWindowManager)
        return valueKinds::makeBool(isGraphWindow(gWindowManager->getNthWindow(window)));
    // A relative name is resolved against the current folder.
    QFileInfo file(QDir::current(), name);
    if (name.isEmpty() || !file.exists()) {
        MacroError(message(Msg::FileNotFound), true);
        return valueKinds::makeBool(false);
    }
    return valueKinds::makeBool(app && isKindOf(app->getFileType(file), digitized));
}

Variable GraphMacro::DoIsAGraphWindow(bool digitized)
{
    int window = 0;
    GetLeftParen();
    GetInt(window);
    GetRightParen();
    // The number is checked against the window count before the window is fetched, and only a
    // graph window is bound. Asking about any other number therefore gives false and leaves the
    // current document alone.
    if (currentCode == Token::Aborted || !gWindowManager || window < 1 || window > gWindowManager->numberOfWindows()
        || !isGraphWindow(gWindowManager->getNthWindow(window)))
        return valueKinds::makeBool(false);
    GetGraphDocument(window);
    return valueKinds::makeBool(currentDocument && isKindOf(currentDocument->typeCode, digitized));
}

Variable GraphMacro::DoAGraphWindowIsOpen()
{
    NoParameters();
    bool open = false;
    if (currentCode != Token::Aborted && gWindowManager) {
        for (const QPointer<QWidget> &window : gWindowManager->windowList())
            open = open || isGraphWindow(window.data());
    }
    return valueKinds::makeBool(open);
}

Variable GraphMacro::DoNewGraph()
{
    QString name;
    // The name is optional, so one token is read to look for a parenthesis. Any other token
    // belongs to what follows and is put back.
    GetToken();
    if (currentCode == Token::LeftParen) {
        GetStringExpression(name);
        GetRightParen();
        if (currentCode != Token::Aborted && fileAlreadyExists(name, QStringLiteral(".vplx"))) {
            MacroError(message(Msg::FileAlreadyExists), true);
            return valueKinds::makeDouble(0.0);
        }
    } else if (currentCode != Token::Aborted) {
        PutTokenBack();
    }
    // The tests run from left to right: the window is created only when the run goes on and the
    // services exist. The window manager is tested last because the next line counts its windows.
    if (currentCode == Token::Aborted || !services || !services->newEmptyGraphWindow(name) || !gWindowManager)
        return valueKinds::makeDouble(0.0);
    // The window count serves as the number of the new window; 0 stands for failure.
    return valueKinds::makeDouble(gWindowManager->numberOfWindows());
}

// "(window, code)": the code once the window is bound, or false after an error.
bool GraphMacro::readWindowAndCode(int &code)
{
    int window = 0;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetInt(code);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return false;
    GetGraphDocument(window);
    return currentCode != Token::Aborted && currentDocument;
}

void GraphMacro::DoSetGraphType()
{
    // The program's type number is the index into this table, so the order must not change:
    // existing programs depend on it. Types 4 and 5 share one code.
    static const std::array<quint32, 8> kinds { fourCharCode("vpld"), fourCharCode("vplx"), fourCharCode("QDAT"),
        fourCharCode("IGsU"), fourCharCode("vplt"), fourCharCode("vplt"), fourCharCode("ABF "), fourCharCode("TLC ") };
    int type = 0;
    if (!readWindowAndCode(type))
        return;
    // The conversion to unsigned lets one comparison catch both ends: -1 turns into a huge number
    // and fails like 8 does.
    if (unsigned(type) >= kinds.size()) {
        MacroError(graphMessage(GraphMsg::GraphTypeList), true);
        return;
    }
    // Only the code held by the document changes here; no file is written.
    currentDocument->typeCode = kinds[std::size_t(type)];
}

void GraphMacro::DoSetGraphCreator()
{
    int creator = 0;
    if (!readWindowAndCode(creator))
        return;
    // Counted from 1, unlike the types of DoSetGraphType, with 1, 4 and 5 giving the same creator.
    switch (creator) {
    case 1:
    case 4:
    case 5:
        currentDocument->creatorCode = fourCharCode("VpLX");
        break;
    case 2:
        currentDocument->creatorCode = fourCharCode("QKPT");
        break;
    case 3:
        currentDocument->creatorCode = fourCharCode("IGR0");
        break;
    default:
        MacroError(graphMessage(GraphMsg::GraphTypeList), true);
        break;
    }
}

void GraphMacro::DoFiles()
{
    // 5 is the mode without a switch. It lies outside the five switch positions, 0 to 4, and lists
    // files of any extension and folders, but no names that start with a dot.
    short mode = 5;
    QByteArray option;
    const builtIns::Switch given = builtIns::readSwitch(*this, option);
    if (given == builtIns::Switch::Aborted)
        return;
    if (given == builtIns::Switch::Name) {
        static const QByteArray switches = "aftgd";
        // The position of the letter is the mode: "g" gives 3. An option of more than one letter
        // gives -1, and so the error.
        const qsizetype at = option.size() == 1 ? switches.indexOf(option.at(0)) : -1;
        if (at < 0) {
            MacroError(tr("Qualifier") + " -a, -f, -t, -g or -d " + tr("expected"), false);
            return;
        }
        mode = short(at);
    }
    listFiles(mode);
}

void GraphMacro::listFiles(short mode)
{
    QDir folder(QDir::currentPath());
    folder.setSorting(QDir::Name | QDir::DirsFirst);
    const QFileInfoList entries = folder.entryInfoList();
    for (const QFileInfo &entry : entries) {
        QString name = entry.fileName();
        // The folder listing includes "." and "..", so this test removes them as well, except
        // under -a.
        if (mode != 0 && name.startsWith(QLatin1Char('.')))
            continue;
        // Only the three kind switches leave out folders and look at the extension; the other
        // modes pass everything that got this far.
        if (mode >= 2 && mode <= 4 && (entry.isDir() || !hasListedExtension(mode, name)))
            continue;
        builtIns::writeOutput(*this, name, 1);
    }
}

// ---- saving, closing and exporting ----

int GraphMacro::windowKindOf(int window)
{
    if (isAGraphWindowNumber(window))
        return 1;
    const bool exists = currentCode != Token::Aborted && gWindowManager && window >= 1
        && window <= gWindowManager->numberOfWindows();
    return exists ? 0 : -1;
}

GraphViewHost *GraphMacro::hostToSave(int window)
{
    GetGraphDocument(window);
    GraphViewHost *host = currentView ? currentView->graphWindow : nullptr;
    if (!currentDocument || !host)
        return nullptr;
    // The view is brought up to date before its host is handed out, so that saving does not start
    // from pending changes.
    updateGraphView(currentView);
    return host;
}

void GraphMacro::DoSave(bool withDialog)
{
    const int window = builtIns::readIntArgument(*this);
    if (currentCode == Token::Aborted)
        return;
    const int kind = windowKindOf(window);
    if (kind == 0) {
        // The cast gives null when the window is not a text window, and then nothing is saved.
        if (auto *text = qobject_cast<TextWindow *>(GetTextWindow(window)))
            text->saveAs(withDialog);
        return;
    }
    if (GraphViewHost *host = kind > 0 ? hostToSave(window) : nullptr)
        host->saveGraph(withDialog);
}

void GraphMacro::DoSaveViaDialog() { DoSave(true); }

void GraphMacro::DoSaveAs()
{
    int window = 0;
    QString name;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetStringExpression(name);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    const int kind = windowKindOf(window);
    if (kind == 0) {
        saveTextWindowAs(window, name);
        return;
    }
    GraphViewHost *host = kind > 0 ? hostToSave(window) : nullptr;
    if (!host)
        return;
    // The new name goes to the host first, because saveGraph takes no name; its false argument
    // means saving without the dialog.
    host->setWindowName(name);
    host->setFileNameLabelText(name);
    host->saveGraph(false);
}

void GraphMacro::DoClose(bool mayAsk)
{
    const int window = builtIns::readIntArgument(*this);
    if (currentCode == Token::Aborted)
        return;
    // A window refuses to close during a run while the abort key is ignored; the program's
    // own request is let through.
    const bool ignoreEscape = busy().ignoreEscapeKey();
    busy().setIgnoreEscapeKey(false);
    // The guard restores the setting on each way out, including the early returns for text windows
    // and missing windows.
    const auto restore = qScopeGuard([this, ignoreEscape] { busy().setIgnoreEscapeKey(ignoreEscape); });
    const int kind = windowKindOf(window);
    if (kind == 0) {
        closeTextWindow(window, mayAsk);
        return;
    }
    if (kind < 0)
        return;
    QWidget *widget = GetGraphWindow(window);
    GraphViewHost *host = hostOf(widget);
    if (!host)
        return;
    // With the change count at zero the document counts as unchanged, so closing has nothing to
    // ask about. When asking is allowed the count stays as it is.
    if (!mayAsk) {
        GraphView *view = viewOf(widget);
        if (auto *document = view ? dynamic_cast<GraphDocumentAnalyzer *>(view->document) : nullptr)
            document->setChangeCount(0);
    }
    // The document may go with the window.
    currentDocument = nullptr;
    currentView = nullptr;
    host->closeGraph();
    // The events that follow the closing are handled now, before the guard puts the abort key
    // setting back.
    if (WindowManagerApplication *app = wmApp())
        app->processUpdateEvents(1000);
}

void GraphMacro::DoExport(unsigned int formatCode, bool displayed)
{
    int window = 0;
    QString name;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetStringExpression(name);
    GetRightParen();
    // The window is tested before it is bound, so a number that is not a graph window ends the
    // command here.
    if (currentCode == Token::Aborted || !isAGraphWindowNumber(window))
        return;
    GetGraphDocument(window);
    GraphViewHost *host = hostOf(gWindowManager->getNthWindow(window));
    if (!currentView || !host)
        return;
    // The name is turned into a path in the current folder before the host sees it.
    QString path = pathInCurrentFolder(name);
    host->exportGraph(path, formatCode, displayed);
}

void GraphMacro::DoGetFileName(bool graphFile)
{
    StackLocation location;
    if (!readWindowAndStringResult(location))
        return;
    GraphViewHost *host = currentDocument && currentView ? currentView->graphWindow : nullptr;
    // One method serves both commands; the flag picks the saved file's name or that of the last
    // export. Without a host the program's variable keeps its value.
    if (host)
        setStringResult(location, graphFile ? host->savedFileName() : host->lastExportFileName());
}

// ---- opening files ----

bool GraphMacro::hasOpenKind(QFileInfo &file, OpenFlavour flavour)
{
    VesCalcApplication *app = calcApplication();
    if (!app)
        return false;
    // The application determines the kind from the file, and the flavour then selects the test.
    // Text is judged by the application itself, the other two by the services through isKindOf.
    const unsigned int kind = app->getFileType(file);
    switch (flavour) {
    case OpenFlavour::Graph:
        return isKindOf(kind, false);
    case OpenFlavour::Digitized:
        return isKindOf(kind, true);
    case OpenFlavour::Text:
        return app->isTextType(kind);
    }
    return false;
}

int GraphMacro::openForProgram(const QString &path, OpenFlavour flavour)
{
    if (!services || !gWindowManager)
        return -2;
    // Success is measured by the window count: three windows before and four after give 4, while
    // three after give -2 even if the opening reported true.
    const int before = gWindowManager->numberOfWindows();
    // Graph and digitized files share one opening call, so callers that must tell them apart do it
    // beforehand with hasOpenKind.
    const bool opened = flavour == OpenFlavour::Text ? services->openTextAsGraph(path) : services->openGraphFile(path);
    // Tested a second time because opening a file can run a good deal of other code before it
    // returns.
    if (!gWindowManager)
        return -2;
    const int after = gWindowManager->numberOfWindows();
    // A declined question answers true without a window.
    return opened && after > before ? after : -2;
}

// Lets the user choose in the dialog. A cancelled choice gives 0, otherwise the window count
// stands for the window opened last.
int GraphMacro::openChosenFiles()
{
    WindowManagerApplication *app = wmApp();
    if (!app || !app->choose() || !gWindowManager)
        return 0;
    return gWindowManager->numberOfWindows();
}

// Gives 0 when no window has the title, which tells the caller to look for a file, and -2 when the
// titled window is not a graph. With byFront the window comes to the front before its kind is
// known; otherwise only a graph window is activated.
int GraphMacro::openWindowTitled(const QString &name, bool byFront)
{
    VesCalcApplication *app = calcApplication();
    const int window = app ? app->getWindowNumberFromTitle(name) : 0;
    if (window <= 0 || !gWindowManager)
        return 0;
    QWidget *widget = gWindowManager->getNthWindow(window);
    if (byFront)
        gWindowManager->setFrontWindow(widget);
    if (!isGraphWindow(widget))
        return -2;
    if (!byFront)
        gWindowManager->activateWindow(window);
    return window;
}

Variable GraphMacro::DoOpenGraph()
{
    // GetNextToken only looks ahead, so the parenthesis is still there to be read below. No
    // parentheses and empty ones both lead to the file dialog.
    if (GetNextToken() != Token::LeftParen)
        return makeResult(currentCode == Token::Aborted ? 0 : openChosenFiles());
    GetLeftParen();
    if (GetNextToken() == Token::RightParen) {
        GetRightParen();
        return makeResult(currentCode == Token::Aborted ? 0 : openChosenFiles());
    }
    QString file;
    if (const int decided = readNameToOpen(QStringLiteral(".vplx"), file))
        return makeResult(decided);
    return makeResult(openForProgram(file, OpenFlavour::Graph));
}

// A value other than 0 settles the request: the window that already has the title, -2 for a titled
// window of another kind, or -1 for no file. With 0 the caller goes on, and file holds the name
// that was found unless the run was aborted.
int GraphMacro::readNameToOpen(const QString &extension, QString &file)
{
    QString name;
    GetStringExpression(name);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return 0;
    if (const int titled = openWindowTitled(name, false))
        return titled;
    file = existingName(name, extension);
    return file.isEmpty() ? -1 : 0;
}

Variable GraphMacro::DoOpenTextAsGraph()
{
    QString name;
    GetOptionalFileName(name);
    if (currentCode == Token::Aborted)
        return makeResult(0);
    // No name, or an empty one, opens the file dialog.
    if (name.isEmpty())
        return makeResult(openChosenFiles());
    if (const int titled = openWindowTitled(name, true))
        return makeResult(titled);
    const QString file = existingName(name, QStringLiteral(".vplt"));
    // The text file is passed on with its absolute path, resolved against the current folder at
    // this moment.
    return makeResult(file.isEmpty() ? -1 : openForProgram(QFileInfo(file).absoluteFilePath(), OpenFlavour::Text));
}

Variable GraphMacro::DoOpenDigitized()
{
    QString file;
    GetLeftParen();
    if (const int decided = readNameToOpen(QStringLiteral(".vpld"), file))
        return makeResult(decided);
    // readNameToOpen also gives 0 for an aborted run, so that case is separated here before the
    // file is examined.
    if (currentCode == Token::Aborted)
        return makeResult(0);
    QFileInfo info(QDir::current(), file);
    // The shared opening call does not tell digitized files from graphs, so the kind is tested
    // here first.
    if (!info.isFile() || !info.isReadable() || !hasOpenKind(info, OpenFlavour::Digitized))
        return makeResult(-2);
    return makeResult(openForProgram(file, OpenFlavour::Digitized));
}

Variable GraphMacro::DoIndexOpen(OpenFlavour flavour)
{
    int index = 0;
    // The default of -1 lies before any time counted from 1970, so without a time argument such
    // files all count as later.
    double time = -1.0;
    if (!builtIns::readIndexAndTime(*this, index, time))
        return makeResult(0);
    QFileInfo entry;
    if (!builtIns::listedEntry(*this, builtIns::Listing::Files, index, entry))
        return makeResult(-1);
    // The order of the tests decides the answer: a file that is both of the wrong kind and too old
    // gives -2, not -3.
    if (!entry.isFile() || !entry.isReadable() || !hasOpenKind(entry, flavour))
        return makeResult(-2);
    if (!modifiedAfter(entry, time))
        return makeResult(-3);
    return makeResult(openForProgram(entry.fileName(), flavour));
}

void GraphMacro::DoOpenAll(OpenFlavour flavour)
{
    // Without an argument, or with empty parentheses, the limit is 0, the start of 1970.
    double time = 0.0;
    if (GetNextToken() == Token::LeftParen) {
        GetLeftParen();
        if (GetNextToken() != Token::RightParen)
            GetNumber(time);
        GetRightParen();
    }
    if (currentCode == Token::Aborted)
        return;
    for (QFileInfo &entry : builtIns::listFolder(builtIns::Listing::Files)) {
        // The kind is looked up only for readable files. The result of opening is not used, so one
        // file that fails does not keep the others from being opened.
        if (entry.isFile() && entry.isReadable() && hasOpenKind(entry, flavour) && modifiedAfter(entry, time))
            openForProgram(entry.fileName(), flavour);
        // Tested after each file, so an abort during one opening stops the remaining ones.
        if (currentCode == Token::Aborted)
            return;
    }
}
