/*
 * Joins a document and its graph view in one window: it prepares the view for a loaded file, keeps
 * the title, comment and group pop-up in step with them, and forwards commands to the view. The
 * window owns the document, which has to be set before initializeGraphWindow if it is to be shown.
 * Menus belong either to this window or to the shared main window, and the update methods use
 * whichever is there. Construction registers the window with its manager, while closing and
 * destruction both take it off the lists.
 */
#include "graph-window/GraphWindow.h"

#include "calculator/ProgramManager.h"
#include "calculator/VesCalcMenus.h"
#include "data/Group.h"
#include "framework/FourCharCode.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-import/StimulusProtocolWindows.h"
#include "graph-view/GraphAnalyzer.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupTagButton.h"
#include "graph-view/GroupView.h"
#include "graph-window/GraphFileNames.h"
#include "graph-window/GraphWindowServices.h"
#include "graph-window/VespolarHelpMenu.h"
#include "graph-window/VespolarMainWindow.h"
#include "graph-window/VespolarMenus.h"
#include "graph-window/VespolarPreferences.h"
#include "graph-window/VespolarWindowManager.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenuBar>
#include <QPrinter>
#include <QStatusBar>
#include <QToolButton>

#include <iterator>

namespace {

constexpr int kStatusMilliseconds = 4000;
constexpr int kMostEpisodesShown = 200;
constexpr int kMostGroupsWithVerticalTitles = 4;
constexpr int kMostGroupsTiled = 8;

} // namespace

GraphWindow::GraphWindow(QWidget* parent, const QString& windowObjectName, Qt::WindowFlags flags)
    : GraphLayout(parent, windowObjectName, flags)
{
    // The signal rebuilds the window's own menus, so a change of the program list reaches windows
    // that are already open.
    if (gProgramManager)
        connect(gProgramManager, &ProgramManager::menuBarChanged, this, &GraphWindow::rebuildMenus);
    connect(hideButton, &QAbstractButton::clicked, this, &GraphWindow::hideTracesOrGroups);
    // Inside the workspace the window gets its frame before it is placed.
    if (auto* workspace = qobject_cast<QMdiArea*>(parent))
        workspace->addSubWindow(this);
    if (gVespolarWindowManager)
        gVespolarWindowManager->newGraphWindowToManage(this);
    statusBar()->showMessage(tr("Ready"), kStatusMilliseconds);
}

GraphWindow::~GraphWindow()
{
    unregister();
    // Cut before the teardown below, so that menuBarChanged cannot rebuild menus in a window that
    // is half gone.
    if (gProgramManager)
        disconnect(gProgramManager, nullptr, this, nullptr);
    // The view reads the document while it goes: it leaves first.
    delete graphView;
    // Cleared at once, so that code running during the rest of the teardown finds no view instead
    // of a dangling one.
    graphView = nullptr;
    delete document;
    document = nullptr;
    clearMenus();
}

// A window that is closed and later deleted comes through here twice, from closeEvent and from the
// destructor, so both managers have to accept a repeated call.
void GraphWindow::unregister()
{
    if (gWindowManager)
        gWindowManager->windowClosing(this);
    if (gVespolarWindowManager)
        gVespolarWindowManager->graphWindowClosing(this);
}

// Takes ownership of the new document and deletes the old one. Passing the current document again
// must do nothing, or the window would delete the very document it is to keep. Null is accepted
// and leaves the window without a document.
void GraphWindow::setDocument(GraphDocumentAnalyzer* newDocument)
{
    if (newDocument == document)
        return;
    // The view is moved over before the old document is deleted, so it does not hold a dangling
    // pointer. A view that shows some other document is left alone.
    if (graphView && graphView->document == document)
        graphView->document = newDocument;
    delete document;
    document = newDocument;
    // The connection ends by itself when the document is deleted, so replacing a document needs no
    // disconnect.
    if (document)
        connect(document, &GraphDocument::fileMenuChanged, this, &GraphWindow::updateFileMenus);
}

void GraphWindow::associateWithFile(const QFileInfo& file)
{
    setWindowFilePath(file.absoluteFilePath());
}

// Needs a view, while the document may be null. The steps build on each other: the view gets the
// document, then its group views, then its episode count, from which the lists below take their
// size. The pop-up and the arrangement of the panels need the group views, and the names come
// last.
void GraphWindow::initializeGraphWindow(const QFileInfo& file)
{
    GraphView* view = graphView;
    view->initializeGraphView(this, document);
    // Qt::UniqueConnection, here and below, keeps a second initialization from delivering each
    // signal twice.
    connect(comment, &QLineEdit::textChanged, this, &GraphWindow::commentChanged, Qt::UniqueConnection);
    view->createGroupViewsFromGroupList();
    connect(view, &GraphView::analyzeMenuChanged, this, &GraphWindow::updateAnalyzeMenus, Qt::UniqueConnection);
    connect(view, &GraphView::groupMenuChanged, this, &GraphWindow::updateGroupMenus, Qt::UniqueConnection);

    if (document && !document->traces.isEmpty()) {
        // Must come before the episode lists are made, since they are sized by episodeCount.
        view->adjustEpisodeCount();
        view->updateTracesAndColumns();
        view->recalculateMaxPoints();
    }

    const qsizetype episodes = std::max(view->episodeCount, 0);
    // Up to 200 episodes all start out displayed. With 201 or more the list starts all false and
    // only the first episode is switched on below, which limits the first drawing.
    view->episodesDisplayed = QList<bool>(episodes, episodes <= kMostEpisodesShown);
    if (episodes > kMostEpisodesShown)
        view->episodesDisplayed[0] = true;
    // The three lists share one length, so an episode number indexes each of them; selection
    // starts full and masking empty.
    view->episodesSelected = QList<bool>(episodes, true);
    view->episodesMasked = QList<bool>(episodes, false);

    setupGroupPopup();
    // QComboBox emits activated for a choice by the user, not for setCurrentIndex, so
    // updateGroupPopup can move the selection without calling back into the view.
    connect(groupComboBox, &QComboBox::activated, view, qOverload<int>(&GraphView::setFrontGroup),
            Qt::UniqueConnection);

    const qsizetype groups = document ? document->groups.size() : 0;
    view->autoScaleX = true;
    view->autoScaleY = true;
    // Five or more groups switch the vertical titles off; with four or fewer the view keeps its
    // present setting.
    if (groups > kMostGroupsWithVerticalTitles)
        view->verticalYTitles = false;

    // Eight groups are tiled and nine are piled, except that the type code tested here tiles any
    // number.
    if (groups <= kMostGroupsTiled || (document && document->typeCode == fourCharCode("RBIN")))
        view->tileGroups();
    else
        view->pileGroups();
    view->resetFrontGroupView();

    fullPath = file.absoluteFilePath();
    graphFileName = file.fileName();
    // graphFileName keeps the extension and name loses it: "cell1.abf" is shown as "cell1", or as
    // "cell1 Copy" when the branch below applies.
    name = stripGraphFileNameExtension(graphFileName);

    GraphWindowServices* services = graphWindowServices();
    if (document && services && services->isDigitizedType(document->typeCode)) {
        name += tr(" Copy");
        document->convertedCopy = true;
    }

    setWindowTitle(name);
    fileName->setText(name);
}

// Gives the window a menu bar of its own, unless one main window serves all graphs or there is no
// window manager. In those cases the menu pointers stay as they are, and the update methods can
// fall back on the main window's menus.
void GraphWindow::createMenus()
{
    if (!gWindowManager || gWindowManager->singleMainWindow)
        return;
    // Removes the menus of an earlier call first, so a rebuild neither leaks them nor shows them
    // twice.
    clearMenus();
    fileMenu = new VespolarFileMenu(this, QStringLiteral("fileMenu"));
    editMenu = new VespolarEditMenu(this, QStringLiteral("editMenu"));
    appearanceMenu = new AppearanceMenu(this, QStringLiteral("appearanceMenu"));
    analyzeMenu = new AnalyzeMenu(this, QStringLiteral("analyzeMenu"));
    groupMenu = new GroupMenu(this, QStringLiteral("groupMenu"));
    helpMenu = new VespolarHelpMenu(this, QStringLiteral("helpMenu"));
    fillGraphMenuBar(this, fileMenu, editMenu, appearanceMenu, analyzeMenu, groupMenu, helpMenu);
    // clearMenus has hidden the bar, so it must be shown again explicitly.
    menuBar()->show();
}

void GraphWindow::clearMenus()
{
    // The bar lets go of the menus before they are deleted.
    menuBar()->clear();
    menuBar()->hide();
    deleteGraphMenus(fileMenu, editMenu, appearanceMenu, analyzeMenu, groupMenu);
    // The help menu is not among those handed to deleteGraphMenus, so it is deleted separately.
    // Setting it to null lets this method run again, as it does in createMenus and in the
    // destructor.
    delete helpMenu;
    helpMenu = nullptr;
}

void GraphWindow::setActiveGraphWindowForFileMenu()
{
    // A window without its own file menu has nothing to set here; the two methods below work the
    // same way.
    if (fileMenu)
        fileMenu->activeGraphWindow = this;
}

void GraphWindow::setActiveGraphViewForAnalyzeMenu()
{
    if (analyzeMenu)
        analyzeMenu->activeGraphView = graphView;
}

void GraphWindow::setActiveGraphViewForGroupMenu()
{
    if (groupMenu)
        groupMenu->activeGraphView = graphView;
}

// The window's own menu takes precedence over the one in the main window. With neither present the
// call does nothing, so signals may arrive at any time. The analyze and group versions below
// follow the same rule.
void GraphWindow::updateFileMenus()
{
    if (fileMenu)
        fileMenu->updateFileMenu();
    else if (gVespolarMainWindow && gVespolarMainWindow->graphFileMenu)
        gVespolarMainWindow->graphFileMenu->updateFileMenu();
}

void GraphWindow::updateAnalyzeMenus()
{
    if (analyzeMenu)
        analyzeMenu->updateAnalyzeMenu();
    else if (gVespolarMainWindow && gVespolarMainWindow->analyzeMenu)
        gVespolarMainWindow->analyzeMenu->updateAnalyzeMenu();
}

void GraphWindow::updateGroupMenus()
{
    if (groupMenu)
        groupMenu->updateGroupMenu();
    else if (gVespolarMainWindow && gVespolarMainWindow->groupMenu)
        gVespolarMainWindow->groupMenu->updateGroupMenu();
}

void GraphWindow::rebuildMenus()
{
    // The same test as in createMenus, made here first so that the bar is not cleared without
    // being filled again.
    if (!gWindowManager || gWindowManager->singleMainWindow)
        return;
    menuBar()->clear();
    createMenus();
}

// True while any of the view's four measuring modes is on. During that time setActiveWindow does
// nothing and closeEvent refuses to close, so a measurement keeps its window. Without a view the
// answer is false.
bool GraphWindow::pickingInProgress() const
{
    const GraphView* view = graphView;
    return view && (view->cursorMeasureActive || view->locationMeasureActive || view->pointMeasureActive
                    || view->mouseMeasureActive);
}

void GraphWindow::setActiveWindow()
{
    if (pickingInProgress())
        return;
    // Inside a workspace the frame is a separate widget around this window, and it is the frame
    // that has to be raised.
    QWidget* frame = WindowManager::frameOf(this);
    frame->raise();
    frame->activateWindow();
    if (GraphView* view = graphView) {
        // A modifier key released while another window had the focus sends no release event here,
        // so the flags are reset rather than left stuck.
        view->shiftDown = false;
        view->controlDown = false;
        view->commandDown = false;
        view->optionDown = false;
    }
}

void GraphWindow::closeWindow()
{
    // Goes through closeEvent, so the window may refuse and stay open.
    close();
}

void GraphWindow::closeEvent(QCloseEvent* event)
{
    // The order matters: while a measurement runs, mayClose is not called at all.
    if (pickingInProgress() || !mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // Deletion comes later; the window leaves every list now.
    unregister();
}

void GraphWindow::resizeEvent(QResizeEvent* event)
{
    GraphLayout::resizeEvent(event);
    // Each resize overwrites the manager's value, so it holds the size of the graph window resized
    // last.
    if (gVespolarWindowManager)
        gVespolarWindowManager->newGraphWindowSize = size();
}

void GraphWindow::changeEvent(QEvent* event)
{
    GraphLayout::changeEvent(event);
    // The event does not carry the earlier state, so it is taken as the opposite of the present
    // one. A window that has just become active passes false.
    if (event->type() == QEvent::ActivationChange)
        windowActivationChange(!isActiveWindow());
}

void GraphWindow::windowActivationChange(bool oldActive)
{
    const bool active = isActiveWindow();
    if (gVespolarWindowManager) {
        // Only the step from inactive to active is reported as an activation, while the toolbar
        // follows both directions. Gaining activation calls windowActivated and shows the toolbar;
        // losing it only hides the toolbar.
        if (!oldActive && active)
            gVespolarWindowManager->windowActivated(this);
        gVespolarWindowManager->setToolbarVisibility(active);
    }
}

// Applies a QWidget show method to the widget that really forms the frame: the window itself when
// it stands alone, otherwise the frame around it.
void GraphWindow::showFrame(void (QWidget::*show)())
{
    // Showing can run event handlers that destroy this window, so the pointer is tested before the
    // window is used again.
    QPointer<GraphWindow> self(this);
    QWidget* frame = WindowManager::frameOf(this);
    // The member pointer names QWidget's own method, so calling it on this window does not come
    // back to the showMaximized or showNormal defined below.
    if (frame == this)
        (static_cast<QWidget*>(this)->*show)();
    else
        (frame->*show)();
    if (self && gWindowManager)
        gWindowManager->forceOnscreen(this);
}

void GraphWindow::showMaximized()
{
    showFrame(&QWidget::showMaximized);
}

void GraphWindow::showNormal()
{
    showFrame(&QWidget::showNormal);
}

// ---- file name switch and comment ----

void GraphWindow::showFileName()
{
    // The view is optional here; the title strip switches even without one.
    if (graphView)
        graphView->fileNameDisplayed = true;
    // The page for the shown state carries the button that hides the name, so the stack must
    // change together with the label.
    fileNameButtonStack->setCurrentWidget(fileNameShownPage);
    fileName->show();
}

void GraphWindow::hideFileName()
{
    if (graphView)
        graphView->fileNameDisplayed = false;
    fileNameButtonStack->setCurrentWidget(fileNameHiddenPage);
    fileName->hide();
}

void GraphWindow::languageChange()
{
    // The base class writes the form's texts into the widgets, so it has to run before the
    // window's own values are put back.
    GraphLayout::languageChange();
    // The form's placeholders must not replace what the window shows.
    if (!name.isEmpty()) {
        setWindowTitle(name);
        fileName->setText(name);
    }
    if (document) {
        comment->setText(document->comment);
        // The entries contain a translated prefix, so the list is filled again in the new
        // language.
        setupGroupPopup();
    }
}

void GraphWindow::commentChanged(const QString& text)
{
    if (document)
        document->comment = text;
}

QString GraphWindow::fileNameLabelText() const
{
    return fileName->text();
}

void GraphWindow::setFileNameLabelText(const QString& text)
{
    fileName->setText(text);
}

QAbstractButton* GraphWindow::spreadsheetButton() const
{
    return showSpreadsheetButton;
}

QAbstractButton* GraphWindow::graphInformationButton() const
{
    return showGraphInformationButton;
}

// ---- group pop-up ----

void GraphWindow::setupGroupPopup()
{
    // Cleared before the test below, so a window without a document or view shows an empty list,
    // not an outdated one.
    groupComboBox->clear();
    if (!document || !graphView)
        return;
    // QComboBox drops entries beyond its maximum, so the limit follows the number of groups, with
    // 1 as the least.
    groupComboBox->setMaxCount(std::max<int>(int(document->groups.size()), 1));
    for (GroupView* panel : std::as_const(graphView->groupViews)) {
        // Hidden panels get no entry, so a position in the pop-up can differ from the position in
        // groupViews. That is why updateGroupPopup searches by text.
        if (!panel || panel->hidden || !panel->group)
            continue;
        groupComboBox->addItem(tr("Group #") + QString::number(panel->group->groupNumber));
        if (panel->tagButton)
            panel->tagButton->show();
    }
    // A refill must still name the panel in front.
    const GroupView* front = graphView->frontGroupView;
    if (front && !front->hidden && front->group)
        updateGroupPopup(front->group->groupNumber);
}

// Makes the entry for a group number current by stepping through the list and stopping at the
// match. With the entries 1 and 3 and the number 3, the first is selected, does not match, and the
// second ends the search. If nothing matches, the last entry tried stays current.
void GraphWindow::updateGroupPopup(int groupNumber)
{
    if (!document)
        return;
    // The text must be built exactly as in setupGroupPopup, or no entry would match.
    const QString target = tr("Group #") + QString::number(groupNumber);
    const int last = std::min(int(document->groups.size()), groupComboBox->count());
    for (int i = 0; i < last; ++i) {
        groupComboBox->setCurrentIndex(i);
        if (groupComboBox->itemText(i) == target)
            break;
    }
}

// ---- frame ----

QPoint GraphWindow::hostFramePosition() const
{
    // The cast is needed because frameOf takes a non-const window; reading the position changes
    // nothing.
    return WindowManager::frameOf(const_cast<GraphWindow*>(this))->pos();
}

QSize GraphWindow::hostFrameSize() const
{
    return WindowManager::frameOf(const_cast<GraphWindow*>(this))->frameSize();
}

void GraphWindow::moveHostFrame(const QPoint& position)
{
    WindowManager::frameOf(this)->move(position);
}

void GraphWindow::resizeHostFrame(const QSize& size)
{
    WindowManager::frameOf(this)->resize(size);
}

// Clicks a toolbar button by its object name, as if the user had pressed it. Returns false when
// there is no manager or toolbar, the value is out of range, or the button is missing or disabled.
bool GraphWindow::clickToolbarButton(ToolbarButton button)
{
    if (!gVespolarWindowManager)
        return false;
    // The appearance toolbar's buttons come first in the enum, then the browse toolbar's.
    static const char* const kButtonNames[] = {
        "changeLineThicknessButton", "changeSymbolSizeButton", "changeColorButton", "changeSymbolButton",
        "changePlotTypeButton", "linearToLogButton", "symbolsAndLinesButton", "axisAndScaleBarButton",
        "editNotesButton", "reviewButton", "previousButton", "firstButton", "nextButton", "lastButton",
        "scrollLeftButton", "scrollUpButton", "scrollDownButton", "scrollRightButton"};
    // The enum value is used directly as a position in the name table, so the two must keep the
    // same order. A new button needs its place in both.
    const int index = int(button);
    if (index < 0 || index >= int(std::size(kButtonNames)))
        return false;
    // Values up to Notes are looked up in the appearance toolbar and later ones in the browse
    // toolbar.
    UtilityToolbarWidget* toolbar = index <= int(ToolbarButton::Notes) ? gVespolarWindowManager->appearanceToolbar
                                                                       : gVespolarWindowManager->browseToolbar;
    QToolButton* target = toolbar ? toolbar->findChild<QToolButton*>(QLatin1String(kButtonNames[index])) : nullptr;
    if (!target || !target->isEnabled())
        return false;
    // animateClick only starts the click, and its clicked signal follows a moment later. A result
    // of true therefore means that the click was begun, not that its action is finished.
    target->animateClick();
    return true;
}

// ---- operating-system warning ----

void GraphWindow::warnLion()
{
    VespolarPreferences& preferences = vespolarPreferences();
    WindowManagerApplication* app = wmApp();
    if (!preferences.osx107WarningPending || !app)
        return;
    // The flag stays set for as long as the dialog is open and while the pending updates after it
    // are processed.
    app->dialogShowing = true;
    const int answer = app->warning(
        nullptr, tr("Warning"),
        tr("This feature may not work on computers running OS X 10.7 or higher. \n\nThe issue will be fixed in "
           "the next major update of Vespolar, version 2.0, due out late-2013."),
        tr("&Don't Show Again"), tr("&OK"), QString(), 1, 0);
    // Button 0 is "Don't Show Again"; any other answer leaves the warning pending for the next
    // call.
    if (answer == 0)
        preferences.osx107WarningPending = false;
    app->processUpdateEvents(1000);
    app->dialogShowing = false;
}

// ---- commands forwarded to the view ----

void GraphWindow::copyAnalysisSettings() { graphView->copyAnalysisSettings(); }
// These forwards use graphView without a null test, so a command may reach the window only while
// its view exists.
void GraphWindow::pasteAnalysisSettings() { graphView->pasteAnalysisSettings(); }
void GraphWindow::defaultAxisRange() { graphView->defaultAxisRange(); }
void GraphWindow::changeAxisRange() { graphView->changeAxisRange(); }
void GraphWindow::pileGroups() { graphView->pileGroups(); }
void GraphWindow::cascadeGroups() { graphView->cascadeGroups(); }
void GraphWindow::tileGroups() { graphView->tileGroups(); }
void GraphWindow::irregularTileGroups() { graphView->irregularTileGroups(); }
void GraphWindow::nextGroup() { graphView->nextGroup(); }
void GraphWindow::previousGroup() { graphView->previousGroup(); }
void GraphWindow::reviewEpisodesViaDialog() { graphView->reviewEpisodesViaDialog(); }
void GraphWindow::maskDisplayed() { graphView->maskDisplayed(); }
void GraphWindow::maskSelected() { graphView->maskSelected(); }
void GraphWindow::groupTraces() { graphView->groupTraces(); }
// The constructor connects the hide button here, so a click on it also needs the view to be in
// place.
void GraphWindow::hideTracesOrGroups() { graphView->hideTracesOrGroups(); }
void GraphWindow::deleteTracesOrGroups() { graphView->deleteTracesOrGroups(); }
void GraphWindow::mergeTraces() { graphView->mergeTraces(); }
void GraphWindow::separateTraces() { graphView->separateTraces(); }
void GraphWindow::showAllTraces() { graphView->showAllTraces(); }
void GraphWindow::editNotes() { graphView->editNotes(); }
void GraphWindow::editText() { graphView->editText(); }
void GraphWindow::showSpreadsheet() { graphView->showSpreadsheet(); }
void GraphWindow::spreadsheetValueChanged(int row, int column) { graphView->spreadsheetValueChanged(row, column); }
void GraphWindow::spreadsheetDestroyed() { graphView->spreadsheetDestroyed(); }
void GraphWindow::showGraphInformation() { graphView->showGraphInformation(); }
void GraphWindow::changeColor() { graphView->changeColor(); }
void GraphWindow::changeSymbol() { graphView->changeSymbol(); }
void GraphWindow::changeSymbolSize() { graphView->changeSymbolSize(); }
void GraphWindow::incrementSymbolSize() { graphView->incrementSymbolSize(); }
void GraphWindow::decrementSymbolSize() { graphView->decrementSymbolSize(); }
void GraphWindow::changeLineThickness() { graphView->changeLineThickness(); }
void GraphWindow::changePlotType() { graphView->changePlotType(); }
void GraphWindow::linearToLog() { graphView->linearToLog(); }
void GraphWindow::axisAndScaleBar() { graphView->axisAndScaleBar(); }
void GraphWindow::copyAxisStyle() { graphView->copyAxisStyle(); }
void GraphWindow::pasteAxisStyle() { graphView->pasteAxisStyle(); }
void GraphWindow::showSymbolLegend() { graphView->showSymbolLegend(); }
void GraphWindow::assignXYColumns() { graphView->assignXYColumns(); }
void GraphWindow::assignErrorBarColumns() { graphView->assignErrorBarColumns(); }
void GraphWindow::eventMarkers() { graphView->eventMarkers(); }
// The view's version takes an argument, fixed to 0 here so that this command can be called without
// one.
void GraphWindow::symbolsAndLines() { graphView->symbolsAndLines(0); }
void GraphWindow::intervalBars()
{
    // The analyzer may be absent, in which case the command does nothing.
    if (graphView->analyzer)
        graphView->analyzer->intervalBars();
}

void GraphWindow::extractStimulusProtocol()
{
    // The lambda lends this window's status bar to the extraction, which can then report a text
    // and its duration in milliseconds without knowing the window. It captures this, so it must
    // not be called after the window is gone.
    extractDocumentStimulusProtocol(document, fullPath, name,
                                    [this](const QString& text, int ms) { statusBar()->showMessage(text, ms); });
}
