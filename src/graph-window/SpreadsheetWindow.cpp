// The spreadsheet window: its table, menus, activation, selection and Copy.

#include "graph-window/SpreadsheetWindow.h"

#include "calculator/VesCalcMenus.h"
#include "data/GraphDocument.h"
#include "framework/DialogButtonSwapper.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphView.h"
#include "graph-window/CopyGraphDialog.h"
#include "graph-window/GraphMenuItems.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/SpreadsheetText.h"
#include "graph-window/VespolarHelpMenu.h"
#include "graph-window/VespolarMainWindow.h"
#include "graph-window/VespolarPreferences.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>

#include <utility>

namespace {

// Finds a form's widget by type and object name. The result is null when the form has no such
// widget, so callers check it.
template<typename Widget>
Widget* child(QDialog* dialog, const char* name)
{
    return dialog->findChild<Widget*>(QLatin1String(name));
}

// A name the form does not have is passed over, so the dialog may come from a factory whose form
// has fewer widgets.
void setShown(QDialog* dialog, const char* name, bool shown)
{
    if (auto* widget = child<QWidget>(dialog, name))
        widget->setVisible(shown);
}

} // namespace

SpreadsheetTable::SpreadsheetTable(int rows, int columns, QWidget* parent)
    : QTableWidget(rows, columns, parent)
{
    setObjectName(QStringLiteral("table"));
}

// ---- window ----

SpreadsheetWindow::SpreadsheetWindow(int rows, int columns, QWidget* parent, const QString& name,
                                     Qt::WindowFlags flags)
    : TableSpreadsheet(new SpreadsheetTable(rows, columns, nullptr), parent, flags)
{
    if (!name.isEmpty())
        setObjectName(name);
    // Only the user's commit counts as an edit; text set by code never does.
    reportCommittedEdits(table, this);
    // Registers the window; closeEvent() and the destructor take it off again with
    // windowClosing().
    if (gWindowManager)
        gWindowManager->newWindowToManage(this, false);
}

// After a close, closeEvent() has already called windowClosing(), so that call must accept the
// same window twice. The menus and the table are deleted here by hand, before the base class
// destructors run, and their pointers are null from then on.
SpreadsheetWindow::~SpreadsheetWindow()
{
    clearMenus();
    delete std::exchange(table, nullptr);
    shownWindow = nullptr;
    if (gWindowManager)
        gWindowManager->windowClosing(this);
}

// The cast goes across from the host interface to QWidget. A null window, or a host that is no
// widget, leaves shownWindow null, and the menus are still brought up to date.
void SpreadsheetWindow::setGraphWindow(GraphViewHost* window)
{
    // Held by its widget, which tells when it goes.
    shownWindow = dynamic_cast<QWidget*>(window);
    createMenus();
}

// Null when nothing is shown, when the shown widget has been destroyed, or when it is not a
// GraphWindow; callers have to check.
GraphWindow* SpreadsheetWindow::shownGraphWindow() const
{
    return qobject_cast<GraphWindow*>(shownWindow.data());
}

// ---- menus ----

void SpreadsheetWindow::createMenus()
{
    // Without a manager, or with one main window for everything, this window builds no menus, and
    // only the main window's File menu is refreshed.
    if (!gWindowManager || gWindowManager->singleMainWindow) {
        if (gVespolarMainWindow && gVespolarMainWindow->graphFileMenu)
            gVespolarMainWindow->graphFileMenu->updateFileMenu();
        return;
    }
    // setGraphWindow() comes here on each call, so the previous set has to go before a new one is
    // made.
    clearMenus();
    fileMenu = new SpreadsheetFileMenu(this, QStringLiteral("fileMenu"));
    editMenu = new SpreadsheetEditMenu(this, QStringLiteral("editMenu"));
    helpMenu = new VespolarHelpMenu(this, QStringLiteral("helpMenu"));
    fileMenu->initialize();
    editMenu->initialize();
    finishMenuBar(this, helpMenu);
    // Needs the new editMenu. Qt drops the connection when clearMenus() deletes the menu, so
    // rebuilding does not pile up connections from the table, which lives on.
    connect(table, &QTableWidget::itemSelectionChanged, editMenu, &SpreadsheetEditMenu::updateEditMenu);
    menuBar()->show();
}

// The bar lets go of the menus before they are deleted. Each exchange sets the member to null
// before its menu's destructor runs, so code reached from there finds no half-destroyed menu.
// Calling this with no menus present does no harm, as deleting null does nothing.
void SpreadsheetWindow::clearMenus()
{
    menuBar()->clear();
    menuBar()->hide();
    delete std::exchange(fileMenu, nullptr);
    delete std::exchange(editMenu, nullptr);
    delete std::exchange(helpMenu, nullptr);
}

// SpreadsheetEditMenu::initialize() connects its request to this slot by its name as a string, so
// renaming the slot breaks the link without a compile error.
void SpreadsheetWindow::setEditMenuSpreadsheetWindow()
{
    if (editMenu)
        editMenu->spreadsheetWindow = this;
}

// ---- closing and activation ----

bool SpreadsheetWindow::close(bool)
{
    setAttribute(Qt::WA_DeleteOnClose);
    QWidget* frame = WindowManager::frameOf(this);
    // A window that sits in a frame is closed through that frame, which is marked for deletion as
    // well so that it does not outlive its content.
    if (frame != this) {
        frame->setAttribute(Qt::WA_DeleteOnClose);
        return frame->close();
    }
    return QMainWindow::close();
}

void SpreadsheetWindow::closeWindow()
{
    close(true);
}

void SpreadsheetWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Deletion comes later; the window leaves every list now.
    if (gWindowManager)
        gWindowManager->windowClosing(this);
}

void SpreadsheetWindow::changeEvent(QEvent* event)
{
    // The base class sees the event first. The flag passed on is the opposite of the present
    // state: on becoming active, isActiveWindow() is true, so oldActive is false and the
    // activation gets reported.
    ViewSpreadsheet::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        windowActivationChange(!isActiveWindow());
}

void SpreadsheetWindow::windowActivationChange(bool oldActive)
{
    // Inside the workspace the main window reports the activation.
    if (gWindowManager && !oldActive && isActiveWindow() && isWindow())
        gWindowManager->windowActivated(this);
}

// ---- Edit commands ----

void SpreadsheetWindow::editSelectAll()
{
    table->clearSelection();
    // An empty table is left out because its last index would be 0 - 1 = -1.
    if (table->rowCount() > 0 && table->columnCount() > 0)
        table->setRangeSelected(QTableWidgetSelectionRange(0, 0, table->rowCount() - 1, table->columnCount() - 1),
                                true);
}

// Gathers what SpreadsheetText::format() needs from the document, the graph view and the table's
// selection model. The text is empty when there is no graph window or it has no document.
QString SpreadsheetWindow::selectedCellsText(bool includeTitles, int digits) const
{
    GraphWindow* window = shownGraphWindow();
    if (!window || !window->document)
        return QString();
    const QList<Column*>& all = window->document->columns;
    // Table column c shows document column c, so the shorter side sets the limit: 5 document
    // columns and 3 table columns use the first 3.
    const int count = std::min(int(all.size()), table->columnCount());
    const QList<Column*> columns = all.mid(0, count);
    // With no graph view the list is empty, and format() then takes each scale as 1.
    const QList<double> scales = window->graphView ? window->graphView->spreadsheetScales : QList<double>();
    const QItemSelectionModel* selection = table->selectionModel();
    const QAbstractItemModel* model = table->model();
    QList<bool> whole(count, false);
    for (int c = 0; c < count; ++c)
        whole[c] = selection->isColumnSelected(c, QModelIndex());
    // Captures locals by reference, so it must not be kept beyond this call.
    const auto selected = [&](int row, int column) { return selection->isSelected(model->index(row, column)); };
    return SpreadsheetText::format(columns, scales, table->rowCount(), selected, whole, includeTitles, digits);
}

// Shows the copy dialog with just its tab text options, keeps the accepted choices in the
// preferences and then fills the clipboard. exec() runs its own event loop, in which this window
// or the dialog can be deleted, so both are held by QPointer and tested afterwards. Cancelling
// leaves preferences and clipboard as they were.
void SpreadsheetWindow::editCopy()
{
    if (!shownGraphWindow())
        return;
    const QPointer<QDialog> dialog = CopyGraphDialog::factory()(this);
    if (!dialog)
        return;
    DialogButtonSwapper().swapButtonsInDialog(dialog);
    for (const char* name : {"drawing", "snapshot", "tabText", "optimizedLineDrawing", "drawEveryDataPoint",
                             "vectorExportGroup"})
        setShown(dialog, name, false);
    setShown(dialog, "tabTextGroup", true);
    VespolarPreferences& preferences = vespolarPreferences();
    if (auto* titles = child<QAbstractButton>(dialog, "includeColumnTitles"))
        titles->setChecked(preferences.fCopyIncludeColumnTitles);
    auto* digits = child<QLineEdit>(dialog, "significantFigures");
    if (digits)
        digits->setText(QString::number(preferences.fCopySignificantFigures));
    dialog->adjustSize();

    const QPointer<SpreadsheetWindow> self(this);
    WindowManagerApplication* app = wmApp();
    // The flag has to be lowered again below, which is why the outcome is kept in accepted instead
    // of returning straight after exec().
    if (app)
        app->dialogShowing = true;
    const int result = dialog->exec();
    // digits belongs to the dialog and would dangle without it, so the fields are read only while
    // the dialog still exists.
    const bool accepted = self && dialog && result == QDialog::Accepted;
    if (accepted) {
        if (auto* titles = child<QAbstractButton>(dialog, "includeColumnTitles"))
            preferences.fCopyIncludeColumnTitles = titles->isChecked();
        // Text that is not a decimal integer is stored as 0. Other numbers are stored as typed and
        // brought into range only when format() runs.
        if (digits)
            preferences.fCopySignificantFigures = digits->text().toInt(nullptr, 10);
    }
    // If the dialog is already gone, data() is null and the delete does nothing.
    delete dialog.data();
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
    // self is tested a second time because the events processed above may have deleted this
    // window, whose members are used next.
    if (!accepted || !self)
        return;
    QGuiApplication::clipboard()->setText(
        selectedCellsText(preferences.fCopyIncludeColumnTitles, preferences.fCopySignificantFigures));
}

void SpreadsheetWindow::editUndo() { qDebug("Undo not implemented"); }
void SpreadsheetWindow::editRedo() { qDebug("Redo not implemented"); }
void SpreadsheetWindow::editCut() { qDebug("Cut not implemented"); }
void SpreadsheetWindow::editPaste() { qDebug("Paste not implemented"); }
void SpreadsheetWindow::editDelete() { qDebug("Delete not implemented"); }
void SpreadsheetWindow::copyAxisStyle() { qDebug("Copy Axis Style not implemented"); }
void SpreadsheetWindow::pasteAxisStyle() { qDebug("Paste Axis Style not implemented"); }
void SpreadsheetWindow::copyAnalysisSettings() { qDebug("Copy Analysis Settings not implemented"); }
void SpreadsheetWindow::pasteAnalysisSettings() { qDebug("Paste Analysis Settings not implemented"); }

// ---- menus of the spreadsheet set ----

SpreadsheetFileMenu::SpreadsheetFileMenu(QWidget* parent, const QString& name)
    : VespolarFileMenu(parent, name)
{
}

void SpreadsheetFileMenu::initialize()
{
    QMainWindow* window = GraphMenuItems::begin(this, tr("&File"));
    if (!window)
        return;
    using GraphMenuItems::add;
    // Quit goes to a slot of the application object, while Close goes to the window.
    QObject* app = QCoreApplication::instance();
    addApplicationItems(tr("New Rich &Text"));
    addSeparator();
    closeItem = add(this, tr("&Close"), QKeySequence(tr("CTRL+W", "File--Close Cmd key")), window, "closeWindow");
    saveItem = addAction(tr("&Save"));
    saveAsItem = addAction(tr("Save &As..."));
    exportItem = addAction(tr("&Export..."));
    revertItem = addAction(tr("&Revert to Saved"));
    addSeparator();
    pageSetupItem = addAction(tr("Pa&ge Setup..."));
    pageLayoutItem = addAction(tr("Page La&yout..."));
    printItem = addAction(tr("&Print..."));
    quitItem = add(this, tr("&Quit"), QKeySequence(tr("CTRL+Q", "File--Quit Cmd key")), app, "quitViaMenu");

    // importItem is not created above, so the base class has to have set it before this loop,
    // which uses each pointer unchecked.
    for (QAction* item : {saveItem, saveAsItem, revertItem, importItem, exportItem, pageSetupItem, pageLayoutItem,
                          printItem})
        item->setEnabled(false);
}

// The states set by initialize() hold for good.
void SpreadsheetFileMenu::updateFileMenu() {}

SpreadsheetEditMenu::SpreadsheetEditMenu(QWidget* parent, const QString& name)
    : VespolarEditMenu(parent, name)
{
}

// The base class makes the items first; this adds the request for the window and the states.
void SpreadsheetEditMenu::initialize()
{
    VespolarEditMenu::initialize();
    QMainWindow* window = GraphMenuItems::parentMainWindow(this);
    if (!window)
        return;
    GraphMenuItems::connectRequest(this, "getEditMenuSpreadsheetWindow()", window, "setEditMenuSpreadsheetWindow()");
    updateEditMenu();
    // updateEditMenu() is virtual, so naming the base method still runs the override below. If the
    // base class has already made the same connection, the unique flag keeps it single.
    connect(this, &QMenu::aboutToShow, this, &VespolarEditMenu::updateEditMenu, Qt::UniqueConnection);
}

void SpreadsheetEditMenu::updateEditMenu()
{
    // copyItem stands for the whole set: while it is null, the other items are not touched either.
    // The states are fixed, so Copy stays enabled with no cell selected.
    if (!copyItem)
        return;
    undoItem->setEnabled(false);
    redoItem->setEnabled(false);
    cutItem->setEnabled(false);
    copyItem->setEnabled(true);
    pasteItem->setEnabled(false);
    deleteItem->setEnabled(false);
    selectAllItem->setEnabled(true);
}
