// The graph program's file commands: the kind and creator a graph is saved with, the tests
// of graph files and windows, and the listing of the current folder.

#include "graph-commands/GraphDocumentAnalyzer.h"
#include "calculator/VesCalcApplication.h"
#include "framework/WindowManager.h"
#include "graph-commands/GraphMacro.h"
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
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return true;
    const QString extension = name.mid(dot + 1);
    if (extension.isEmpty())
        return true;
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

GraphViewHost *hostOf(QWidget *window) { return dynamic_cast<GraphViewHost *>(window); }

} // namespace

bool GraphMacro::executeFileCommand(quint16 id)
{
    switch (id) {
    case GraphId::GetExportFileName:
        DoGetFileName(false);
        break;
    case GraphId::GetGraphFileName:
        DoGetFileName(true);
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
    default:
        return false;
    }
    return true;
}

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
    const int window = app ? app->getWindowNumberFromTitle(name) : 0;
    if (window > 0 && gWindowManager)
        return valueKinds::makeBool(isGraphWindow(gWindowManager->getNthWindow(window)));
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
    if (currentCode == Token::Aborted || !services || !services->newEmptyGraphWindow(name) || !gWindowManager)
        return valueKinds::makeDouble(0.0);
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
    static const std::array<quint32, 8> kinds { fourCharCode("vpld"), fourCharCode("vplx"), fourCharCode("QDAT"),
        fourCharCode("IGsU"), fourCharCode("vplt"), fourCharCode("vplt"), fourCharCode("ABF "), fourCharCode("TLC ") };
    int type = 0;
    if (!readWindowAndCode(type))
        return;
    if (unsigned(type) >= kinds.size()) {
        MacroError(graphMessage(GraphMsg::GraphTypeList), true);
        return;
    }
    currentDocument->typeCode = kinds[std::size_t(type)];
}

void GraphMacro::DoSetGraphCreator()
{
    int creator = 0;
    if (!readWindowAndCode(creator))
        return;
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
    short mode = 5;
    QByteArray option;
    const builtIns::Switch given = builtIns::readSwitch(*this, option);
    if (given == builtIns::Switch::Aborted)
        return;
    if (given == builtIns::Switch::Name) {
        static const QByteArray switches = "aftgd";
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
        if (mode != 0 && name.startsWith(QLatin1Char('.')))
            continue;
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
    if (!mayAsk) {
        GraphView *view = viewOf(widget);
        if (auto *document = view ? dynamic_cast<GraphDocumentAnalyzer *>(view->document) : nullptr)
            document->setChangeCount(0);
    }
    // The document may go with the window.
    currentDocument = nullptr;
    currentView = nullptr;
    host->closeGraph();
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
    if (currentCode == Token::Aborted || !isAGraphWindowNumber(window))
        return;
    GetGraphDocument(window);
    GraphViewHost *host = hostOf(gWindowManager->getNthWindow(window));
    if (!currentView || !host)
        return;
    QString path = QDir::current().canonicalPath() + QLatin1Char('/') + name;
    host->exportGraph(path, formatCode, displayed);
}

void GraphMacro::DoGetFileName(bool graphFile)
{
    StackLocation location;
    if (!readWindowAndStringResult(location))
        return;
    GraphViewHost *host = currentDocument && currentView ? currentView->graphWindow : nullptr;
    if (host)
        setStringResult(location, graphFile ? host->savedFileName() : host->lastExportFileName());
}
