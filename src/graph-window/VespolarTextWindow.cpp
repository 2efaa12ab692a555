/*
 * Gives a text window its menus and the tools that work on its selected text. A tool reads the
 * selection as plain text, then either rewrites it in place, inserts a result after it, or opens a
 * new graph or text window from it. Tools that need numbers pass the text through the
 * delimited-text reader, steered by the selection's own preferences. Menus come from one of two
 * places: the main window's shared bar, or a set this window creates, fills and deletes itself.
 * Dialogs and the reader may run for a while, so the tools hold a guarded pointer to the window
 * and test it afterwards.
 */
#include "graph-window/VespolarTextWindow.h"

#include "calculator/VesCalcApplication.h"
#include "data/Column.h"
#include "data/Variable.h"
#include "framework/DialogButtonSwapper.h"
#include "framework/EditMenu.h"
#include "framework/FourCharCode.h"
#include "framework/MainWindow.h"
#include "framework/SearchMenu.h"
#include "framework/TextFormatMenu.h"
#include "framework/TextSearch.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-import/DataExtractor.h"
#include "graph-import/TextImport.h"
#include "graph-window/CleanUpDialog.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/SelectedTextMenu.h"
#include "graph-window/TextTools.h"
#include "graph-window/VespolarHelpMenu.h"
#include "graph-window/VespolarMainWindow.h"
#include "graph-window/VespolarMenus.h"
#include "graph-window/VespolarPreferences.h"
#include "graph-window/VespolarWindowManager.h"
#include "interpreter/Macro.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QTextDocumentFragment>

#include <memory>

namespace {

// Without a window manager the program counts as all-in-one, so callers need no null test of their
// own.
bool singleMainWindowMode()
{
    return !gWindowManager || gWindowManager->singleMainWindow;
}

// In the workspace a window sits in a separate frame widget; showing the window alone would leave
// a hidden frame hidden.
void showWithFrame(QWidget* window)
{
    window->show();
    WindowManager::frameOf(window)->show();
}

// Falls back to 6 digits when there is no calculator application to ask.
int significantFigures()
{
    const VesCalcApplication* app = calcApp();
    return app ? app->significantFigures : 6;
}

// The modal protocol around one dialog: swapped buttons, the dialog-showing flag while it
// runs, then the update of the windows.
bool runModal(QDialog& dialog)
{
    DialogButtonSwapper().swapButtonsInDialog(&dialog);
    WindowManagerApplication* app = wmApp();
    if (app)
        app->dialogShowing = true;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The flag is still set while the pending updates are processed and drops afterwards, so code
    // run by those updates still sees a dialog showing.
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
    return accepted;
}

// The "/fSelection..." preferences as options of the delimited-text reader.
TextImportOptions selectionImportOptions()
{
    // poseTextImportDialog() copies the options back into the same preferences. An option added
    // here needs its line there too, or the user's choice is lost after the dialog.
    const VespolarPreferences& p = vespolarPreferences();
    TextImportOptions options;
    options.automatic = p.fSelectionAutoText;
    options.delimiterType = p.fSelectionDelimiterType;
    options.otherDelimiter = p.fSelectionOtherDelimiter;
    options.skipLines = p.fSelectionSkipLines;
    options.skipLinesAfterTitle = p.fSelectionSkipLinesAfterTitle;
    options.readTitles = p.fSelectionReadTitles;
    options.titlesWithUnits = p.fSelectionScanTitlesForUnits;
    options.yVersusX = p.fSelectionYvsXData;
    options.xColumnNumber = p.fSelectionDefaultXColumnNumber;
    options.xStep = p.fSelectionYOnlySampleInterval;
    return options;
}

// The selection's lists as columns, through the delimited-text reader with automatic
// detection. Empty when the reader found nothing (it has said why).
struct ExtractedColumns
{
    // The destructor frees the columns on every way out of a tool. Pass the struct by reference: a
    // copy would hold the same pointers and delete them a second time.
    QList<Column*> columns;  // owned
    ~ExtractedColumns() { qDeleteAll(columns); }
};

// The reader takes a line of words for a title or a value of 0; a selection needs a digit.
bool holdsNumbers(const QString& text)
{
    // One ASCII digit anywhere is enough: "x1" passes, "abc" does not.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Turns the selection into a table first, then reads it with the stored options, three of them
// overridden: detection is automatic, titles follow the caller, and units are not looked for. The
// remaining options, such as the lines to skip, still come from the preferences. True needs both
// an answer of 0 and at least one column.
bool extractColumns(const QString& selection, bool readTitles, ExtractedColumns& result)
{
    if (!holdsNumbers(selection))
        return false;
    QString text = selection;
    TextTools::textToTable(text);
    TextImportOptions options = selectionImportOptions();
    options.automatic = true;
    options.readTitles = readTitles;
    options.titlesWithUnits = false;
    int length = 0;
    QString comment;
    QString notes;
    DataExtractor extractor;
    const int answer =
        extractor.extractDataColumnsFromText(text.toLatin1(), options, 50, 5, result.columns, length, comment, notes);
    return answer == 0 && !result.columns.isEmpty();
}

// A column without a data array gives an empty list.
QList<double> valuesOf(const Column* column)
{
    QList<double> values;
    if (const Variable* data = column->dataArray) {
        values.reserve(data->size());
        for (unsigned i = 0; i < data->size(); ++i)
            values << data->at(i);
    }
    return values;
}

// The global program variable of that name becomes a double array of the values. One that
// shares a graph column's storage lets go of it without freeing it.
bool storeGlobalArray(Macro& macro, const QByteArray& name, const QList<double>& values)
{
    Variable array(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    // A size other than the one asked for means the array could not be made; copying into it would
    // then overrun it.
    if (array.size() != unsigned(values.size())) {
        array.deleteArray();
        return false;
    }
    array.copyFromArray(values.constData(), unsigned(values.size()));

    // The id stays -1 if the lookup supplies none, and the name then cannot be stored.
    int id = -1;
    macro.GetSymbolID(name, &id);
    if (id < 0) {
        array.deleteArray();
        return false;
    }
    ++macro.statementEpoch; // a variable changes outside a statement
    // The search is bounded by both the count and the real size of the stack. With a count of 12
    // and 10 records it runs from index 9 down to 0, so of two globals with the same name the one
    // at the higher index is replaced.
    const qint32 count = std::min(macro.globalCount, qint32(macro.globalStack.size()));
    for (qint32 i = count - 1; i >= 0; --i) {
        StackRecord& record = macro.globalStack[std::size_t(i)];
        if (record.nameId != id)
            continue;
        Variable& old = record.variable;
        if (old.reference) {
            old.value.bits = 0;
            old.reference = false;
        } else {
            old.deleteArray();
        }
        // The record takes over the array's storage. That is why this path, unlike the failing
        // ones, does not call deleteArray() on it.
        old = array;
        return true;
    }
    // No global has this name yet, so the stack grows by one record. The record is fetched by
    // index after the growth; a negative index or a missing record frees the array and reports
    // failure.
    const int index = macro.IncrementGlobalStackSize();
    StackRecord* record = nullptr;
    if (index >= 0)
        macro.GetStackRecord(StackLocation{true, index}, &record);
    if (!record) {
        array.deleteArray();
        return false;
    }
    record->nameId = id;
    record->variable = array;
    return true;
}

} // namespace

VespolarTextWindow::VespolarTextWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags,
                                       bool isLogWindow)
    : VesCalcTextWindow(parent, name, flags, isLogWindow)
{
}

VespolarTextWindow::~VespolarTextWindow()
{
    // The window manager may already be gone when the log is destroyed at the end of the program.
    if (isLog && gVespolarWindowManager)
        gVespolarWindowManager->logWindowClosing();
}

// ---- menus ----

bool VespolarTextWindow::inSharedMenuBar() const
{
    // True in all-in-one mode, and also for a window that sits inside a frame: neither has a menu
    // bar of its own.
    return singleMainWindowMode() || WindowManager::frameOf(const_cast<VespolarTextWindow*>(this)) != this;
}

// With a shared bar, the base class does its part and this window's signals are then tied to the
// main window's menus. Otherwise the window makes a full set of its own. Unique connections keep a
// repeated call from updating a menu twice per signal.
void VespolarTextWindow::createMenus()
{
    if (inSharedMenuBar()) {
        VesCalcTextWindow::createMenus();
        VespolarMainWindow* main = gVespolarMainWindow;
        if (!main)
            return;
        if (main->fileMenu)
            connect(this, &TextWindow::fileMenuChanged, main->fileMenu, &FileMenu::updateFileMenu,
                    Qt::UniqueConnection);
        if (main->selectedTextMenu)
            connect(editor, &QTextEdit::selectionChanged, main->selectedTextMenu,
                    &SelectedTextMenu::updateSelectedTextMenu, Qt::UniqueConnection);
        return;
    }

    // One leftover menu is enough to clear the whole set; the assignments below would otherwise
    // drop the pointers to menus still alive.
    if (fileMenu || helpMenu || editMenu || formatMenu || selectedTextMenu)
        clearMenus();
    fileMenu = new VespolarTextFileMenu(this, QStringLiteral("fileMenu"));
    editMenu = new EditMenu(this, QStringLiteral("editMenu"));
    formatMenu = new TextFormatMenu(this, QStringLiteral("formatMenu"));
    selectedTextMenu = new SelectedTextMenu(this, QStringLiteral("selectedTextMenu"));
    helpMenu = new VespolarHelpMenu(this, QStringLiteral("helpMenu"));
    // The bar is filled from the member pointers, so all five menus must exist by now.
    fillOwnMenuBar();

    connect(this, &TextWindow::fileMenuChanged, fileMenu, &FileMenu::updateFileMenu, Qt::UniqueConnection);
    connect(editor, &QTextEdit::textChanged, fileMenu, &FileMenu::updateFileMenu, Qt::UniqueConnection);
    connect(editor, &QTextEdit::selectionChanged, editMenu, &EditMenu::updateEditMenu, Qt::UniqueConnection);
    connect(editor, &QTextEdit::selectionChanged, selectedTextMenu, &SelectedTextMenu::updateSelectedTextMenu,
            Qt::UniqueConnection);
    // The format menu is made for plain text too, but follows the selection in rich-text windows
    // alone.
    if (richText)
        connect(editor, &QTextEdit::selectionChanged, formatMenu, &TextFormatMenu::updateFormatMenu,
                Qt::UniqueConnection);
}

void VespolarTextWindow::clearMenus()
{
    VesCalcTextWindow::clearMenus();
    delete selectedTextMenu;
    // createMenus() and setActiveTextWindowForSelectedTextMenu() test this pointer, so it must not
    // outlive the menu.
    selectedTextMenu = nullptr;
}

void VespolarTextWindow::fillOwnMenuBar()
{
    SelectedTextMenu* selected = selectedTextMenu;
    fillCalculatorMenuBar(this, fileMenu, editMenu, formatMenu, helpMenu, [selected] {
        if (selected)
            selected->initialize();
    });
    menuBar()->show();
}

void VespolarTextWindow::rebuildMenus()
{
    if (inSharedMenuBar()) {
        VesCalcTextWindow::rebuildMenus();
        return;
    }
    // No File menu means the window's own set has not been made or was cleared, so there is
    // nothing to refill. Otherwise the existing menus are filled again and keep their connections.
    if (!fileMenu)
        return;
    fillOwnMenuBar();
}

void VespolarTextWindow::setActiveTextWindowForSelectedTextMenu()
{
    // Answers the menu's request for its target by writing this window into it.
    if (selectedTextMenu)
        selectedTextMenu->activeTextWindow = this;
}

void VespolarTextWindow::windowActivationChange(bool oldActive)
{
    VesCalcTextWindow::windowActivationChange(oldActive);
    if (!gVespolarWindowManager)
        return;
    // The toolkit activates the next window before this one hears it lost activation: the
    // toolbars stay while that window is one of ours.
    bool visible = !oldActive;
    // On losing activation, a null active window means that another program came forward, so the
    // toolbars hide. They stay for the main window or one the window manager has a number for.
    if (oldActive) {
        QWidget* now = QApplication::activeWindow();
        visible = now && (now == gMainWindow || gVespolarWindowManager->getWindowNumberFromWindow(now) > 0);
    }
    gVespolarWindowManager->setToolbarVisibility(visible);
}

// ---- the selection ----

QString VespolarTextWindow::selectedPlainText() const
{
    // Going through the fragment gives ordinary newlines between lines; the cursor's
    // selectedText() would give Unicode paragraph separators, which line-based tools do not split
    // on.
    const QTextCursor cursor = editor->textCursor();
    return cursor.hasSelection() ? cursor.selection().toPlainText() : QString();
}

// Leaves the new text selected, so that another tool can follow at once. The start stays valid
// because nothing before it changes; the end is read from the cursor after the insertion.
// Replacing a selection that starts at paragraph 2, index 0 with "a", newline, "bc" selects from
// (2, 0) to (3, 2).
void VespolarTextWindow::replaceSelection(const QString& text)
{
    int paraFrom = 0;
    int indexFrom = 0;
    int paraTo = 0;
    int indexTo = 0;
    if (!editor->getSelection(&paraFrom, &indexFrom, &paraTo, &indexTo))
        return;
    QTextCursor cursor = editor->textCursor();
    cursor.insertText(text);
    editor->setTextCursor(cursor);
    int paraEnd = 0;
    int indexEnd = 0;
    editor->getCursorPosition(&paraEnd, &indexEnd);
    editor->setSelection(paraFrom, indexFrom, paraEnd, indexEnd);
}

bool VespolarTextWindow::selectionEnd(int& paragraph, int& index) const
{
    int paraFrom = 0;
    int indexFrom = 0;
    return editor->getSelection(&paraFrom, &indexFrom, &paragraph, &index);
}

void VespolarTextWindow::insertAfterSelection(const QString& text)
{
    int paragraph = 0;
    int index = 0;
    if (selectionEnd(paragraph, index))
        editor->setCursorPosition(paragraph, index);
    editor->repaint();
    QTextCursor cursor = editor->textCursor();
    // Inserting through a cursor that still holds a selection would replace the selected text
    // instead of adding after it.
    cursor.clearSelection();
    cursor.insertText(text);
    editor->setTextCursor(cursor);
}

// ---- tools ----

void VespolarTextWindow::selectedTextToTable()
{
    QString text = selectedPlainText();
    if (text.isEmpty())
        return;
    TextTools::textToTable(text);
    replaceSelection(text);
}

void VespolarTextWindow::transposeSelectedText()
{
    const QString text = selectedPlainText();
    if (!text.isEmpty())
        replaceSelection(TextTools::transposeTable(text));
}

void VespolarTextWindow::reverseSelectedText()
{
    const QString text = selectedPlainText();
    if (!text.isEmpty())
        replaceSelection(TextTools::reverseLists(text));
}

void VespolarTextWindow::cleanUpSelectedText()
{
    if (selectedPlainText().isEmpty())
        return;
    VespolarPreferences& p = vespolarPreferences();
    QPointer<VespolarTextWindow> self(this);
    std::unique_ptr<QDialog> dialog(CleanUpDialog::factory()(this));
    if (!dialog)
        return;
    // Pairs the object names of the check boxes with their preferences, for both loading and
    // storing. A box the dialog lacks is skipped and its preference keeps its value.
    const struct {
        const char* name;
        bool* field;
    } boxes[] = {{"blankLines", &p.fDeleteEmpty},
                 {"plainTextLines", &p.fDeletePlainTextLines},
                 {"columnTitles", &p.fDeleteColumnHeaders},
                 {"mixedNumericText", &p.fDeleteMixedNumericText}};
    for (const auto& box : boxes) {
        if (auto* button = dialog->findChild<QAbstractButton*>(QLatin1String(box.name)))
            button->setChecked(*box.field);
    }
    if (!runModal(*dialog) || !self)
        return;
    for (const auto& box : boxes) {
        if (auto* button = dialog->findChild<QAbstractButton*>(QLatin1String(box.name)))
            *box.field = button->isChecked();
    }
    dialog.reset();

    TextTools::CleanUpOptions options;
    options.blankLines = p.fDeleteEmpty;
    options.plainTextLines = p.fDeletePlainTextLines;
    options.columnTitles = p.fDeleteColumnHeaders;
    options.mixedNumericText = p.fDeleteMixedNumericText;
    replaceSelection(TextTools::cleanUp(selectedPlainText(), options));
    if (WindowManagerApplication* app = wmApp())
        app->processUpdateEvents(1000);
}

bool VespolarTextWindow::poseTextImportDialog()
{
    TextImportOptions options = selectionImportOptions();

    TextImport dialog(nullptr, "textImportDialog", true);
    loadTextImportDialog(dialog, options, significantFigures());
    // The unit scan of a selection is not the dialog's to change.
    if (QWidget* scan = dialog.findChild<QWidget*>(QStringLiteral("scanForUnits")))
        scan->hide();
    if (!runModal(dialog))
        return false;
    storeTextImportDialog(dialog, options);
    VespolarPreferences& p = vespolarPreferences();

    // Reached after acceptance alone, so cancelling changes no preference. The unit-scan setting
    // is left out on purpose, its box being hidden.
    p.fSelectionAutoText = options.automatic;
    p.fSelectionDelimiterType = options.delimiterType;
    p.fSelectionOtherDelimiter = options.otherDelimiter;
    p.fSelectionSkipLines = options.skipLines;
    p.fSelectionSkipLinesAfterTitle = options.skipLinesAfterTitle;
    p.fSelectionReadTitles = options.readTitles;
    p.fSelectionYvsXData = options.yVersusX;
    p.fSelectionDefaultXColumnNumber = options.xColumnNumber;
    p.fSelectionYOnlySampleInterval = options.xStep;
    return true;
}

void VespolarTextWindow::graphSelectedText()
{
    if (selectedPlainText().isEmpty())
        return;
    QPointer<VespolarTextWindow> self(this);
    if (!poseTextImportDialog() || !self)
        return;

    QString text = selectedPlainText();
    if (!holdsNumbers(text)) {
        DataExtractor().notTextData();
        return;
    }
    TextImportOptions options = selectionImportOptions();
    // With a delimiter chosen by the user, the text goes to the reader as it stands.
    if (options.automatic)
        TextTools::textToTable(text);

    // Owned here until the graph window takes it, so the early returns below free it.
    auto document = std::make_unique<GraphDocumentAnalyzer>(fourCharCode("vplx"));
    document->incrementChangeCount();
    if (document->extractDataFromText(text.toLatin1(), options, 50, 5) != 0)
        return;
    // X columns alone give nothing to plot, so no window is opened.
    const bool hasData = std::any_of(document->columns.cbegin(), document->columns.cend(),
                                     [](const Column* column) { return !column->isAnXAxisColumn(); });
    if (!hasData)
        return;
    document->createDefaultTraces();
    document->createDefaultGroups();
    document->incrementChangeCount();

    WindowManagerApplication* app = wmApp();
    VesCalcApplication* calc = calcApp();
    const QString untitled = app ? app->newName() : QStringLiteral("Untitled");
    const QString name = calc ? calc->newFileName(untitled) : untitled;
    QWidget* parent = singleMainWindowMode() && gMainWindow ? gMainWindow->workspace : nullptr;
    auto* window = new GraphWindow(parent, name);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setDocument(document.release());
    window->initializeGraphWindow(QFileInfo(name));
    // Never saved: Save asks for a name rather than writing over a file of that name.
    window->fullPath.clear();
    window->setWindowTitle(name);
    window->createMenus();
    showWithFrame(window);
}

void VespolarTextWindow::selectedTextStatistics()
{
    const QString text = selectedPlainText();
    if (text.isEmpty())
        return;
    QPointer<VespolarTextWindow> self(this);
    ExtractedColumns extracted;
    // Titles are read here whatever the preference says, since they label the report.
    if (!extractColumns(text, true, extracted) || !self)
        return;
    QStringList titles;
    QList<TextTools::ColumnStatistics> statistics;
    for (const Column* column : extracted.columns) {
        titles << column->fullTitle();
        const QList<double> values = valuesOf(column);
        statistics << TextTools::columnStatistics(values.constData(), values.size());
    }
    insertAfterSelection(TextTools::statisticsReport(titles, statistics, significantFigures()));
}

void VespolarTextWindow::selectedTextToArrays()
{
    const QString text = selectedPlainText();
    if (text.isEmpty() || !gMacro)
        return;
    QPointer<VespolarTextWindow> self(this);
    ExtractedColumns extracted;
    if (!extractColumns(text, vespolarPreferences().fSelectionReadTitles, extracted) || !self || !gMacro)
        return;
    QStringList names;
    // Names count from 1, and existing globals of those names are overwritten. The first failure
    // ends the loop: if the third of four columns cannot be stored, Array_1 and Array_2 are kept
    // and listed.
    for (qsizetype k = 0; k < extracted.columns.size(); ++k) {
        const QString name = QStringLiteral("Array_") + QString::number(k + 1);
        if (!storeGlobalArray(*gMacro, name.toLatin1(), valuesOf(extracted.columns.at(k))))
            break;
        names << name;
    }
    if (!names.isEmpty())
        insertAfterSelection(names.join(QLatin1Char('\t')) + QLatin1Char('\n'));
}

void VespolarTextWindow::saveSelectedText()
{
    const QString text = selectedPlainText();
    WindowManagerApplication* app = wmApp();
    if (text.isEmpty() || !app)
        return;
    QString name = app->newName();
    TextWindow* window = app->newTextWindow(name);
    if (!window)
        return;
    window->setWindowTitle(window->name);
    QTextCursor cursor = window->editor->textCursor();
    // The text arrives without its formatting, and no file is written at this point; the source
    // window and its selection are left alone.
    cursor.insertText(text);
    window->editor->setTextCursor(cursor);
    showWithFrame(window);
}
