/*
 * Runs the find-and-replace window as an editor for the state held in gTextSearch. updateFields()
 * copies that state into the widgets and loadCurrentSettings() copies the widgets back, which each
 * button handler does before searching. The engine finds and replaces; the dialog beeps on a miss
 * and keeps the start-at-beginning box and the pending flag in step. Construction ends in init(),
 * and runClosingSteps() undoes the set-up when the dialog is hidden or destroyed. Both gTextSearch
 * and gWindowManager may be null.
 */
#include "framework/FindReplaceDialog.h"

#include "framework/BorrowedMenu.h"
#include "framework/SearchMenu.h"
#include "framework/TextSearch.h"
#include "framework/WindowManager.h"
#include "framework/WindowMenu.h"

#include "ui_FindExtension.h"
#include "ui_FindReplaceDialog.h"

#include <QHideEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QShortcut>

#include <functional>

FindExtension::FindExtension(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , ui(new Ui::FindExtension)
{
    ui->setupUi(this);
    setObjectName(name);
    languageChange();
}

FindExtension::~FindExtension()
{
    // Frees only the struct of pointers; the widgets themselves are children of this panel.
    delete ui;
}

void FindExtension::languageChange()
{
    ui->retranslateUi(this);
}

void FindExtension::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

FindReplaceDialog::FindReplaceDialog(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , ui(new Ui::FindReplaceDialog)
{
    ui->setupUi(this);
    setObjectName(name);
    setModal(modal);

    connect(ui->findButton, &QPushButton::clicked, this, &FindReplaceDialog::doFind);
    connect(ui->replaceButton, &QPushButton::clicked, this, &FindReplaceDialog::doReplace);
    connect(ui->replaceAllButton, &QPushButton::clicked, this, &FindReplaceDialog::doReplaceAll);
    connect(ui->buttonUp, &QToolButton::clicked, this, &FindReplaceDialog::toggleOptions);
    connect(ui->buttonDown, &QToolButton::clicked, this, &FindReplaceDialog::toggleOptions);

    languageChange();
    init();
}

FindReplaceDialog::~FindReplaceDialog()
{
    // Needed for a dialog destroyed without being hidden first. It has to precede the delete,
    // since loadCurrentSettings() reads the widgets through ui.
    runClosingSteps();
    delete ui;
}

void FindReplaceDialog::init()
{
    // A non-null extension marks the set-up as done, so a second call adds no second panel,
    // shortcut or registration.
    if (extension)
        return;
    extension = new FindExtension(this, QStringLiteral("FindExtension"));
    extension->hide();
    ui->mainLayout->addWidget(extension);

    closeShortcut = new QShortcut(this);
    closeShortcut->setKey(QKeySequence(tr("CTRL+W", "Standard 'Close' Cmd key")));
    // reject() hides the dialog, and hideEvent() then runs the closing steps.
    connect(closeShortcut, &QShortcut::activated, this, &QDialog::reject);

    if (gTextSearch)
        gTextSearch->startAtBeginning = false;
    updateFields();
    createMenus();
    if (gWindowManager)
        gWindowManager->newWindowToManage(this, false);
}

void FindReplaceDialog::createMenus()
{
    // Deleting the old bar also deletes its borrowed menus, which are its children, so a repeated
    // call starts afresh.
    delete menuBar.data();
    auto* bar = new QMenuBar(this);
    menuBar = bar;

    QMenu* edit = bar->addMenu(tr("&Edit"));
    const QStringList editItems = {tr("&Undo"), tr("&Redo..."), QString(), tr("&Cut"), tr("Copy..."),
                                   tr("&Paste..."), tr("Select &All")};
    // An empty string stands for the separator. These items are not connected to anything and stay
    // disabled.
    for (const QString& text : editItems) {
        QAction* item = text.isEmpty() ? edit->addSeparator() : edit->addAction(text);
        item->setEnabled(false);
    }

    if (gTextSearch && gTextSearch->searchMenu) {
        SearchMenu* search = gTextSearch->searchMenu;
        // The captured pointer is not used after the shared menu is gone: borrowItems() checks its
        // own QPointer before it calls update.
        borrowItems(bar, tr("Search"), search, [search] { search->updateSearchMenu(); });
    }
    bar->addSeparator();
    if (gWindowManager && gWindowManager->getWindowMenu()) {
        WindowMenu* window = gWindowManager->getWindowMenu();
        borrowItems(bar, tr("Window"), window, [window] { window->updateWindowMenu(); });
    }
    bar->addSeparator();
    layout()->setMenuBar(bar);
}

void FindReplaceDialog::updateFields()
{
    TextSearch* search = gTextSearch;
    if (!search)
        return;
    ui->comboFind->setEditText(search->findString);
    ui->comboReplace->setEditText(search->replaceString);
    ui->checkBegin->setChecked(search->startAtBeginning);
    Ui::FindExtension* options = extension->ui;
    options->checkStartOfLine->setChecked(search->startOfLine);
    options->checkEndOfLine->setChecked(search->endOfLine);
    options->checkStartOfWord->setChecked(search->startOfWord);
    options->checkEndOfWord->setChecked(search->endOfWord);
    options->checkCase->setChecked(search->caseSensitive);
    options->checkWords->setChecked(search->wholeWords);
    // One of an exclusive pair is switched on, never off.
    (search->forward ? options->radioForward : options->radioBackward)->setChecked(true);
    extension->setVisible(search->optionsShown);
    // Comes after the panel is shown or hidden, because the fitting size depends on it.
    adjustSize();
    ui->stackArrows->setCurrentWidget(search->optionsShown ? ui->upArrow : ui->downArrow);
}

void FindReplaceDialog::loadCurrentSettings()
{
    TextSearch* search = gTextSearch;
    if (!search)
        return;
    search->findString = ui->comboFind->currentText();
    search->replaceString = ui->comboReplace->currentText();
    search->startAtBeginning = ui->checkBegin->isChecked();
    const Ui::FindExtension* options = extension->ui;
    search->startOfLine = options->checkStartOfLine->isChecked();
    search->endOfLine = options->checkEndOfLine->isChecked();
    search->startOfWord = options->checkStartOfWord->isChecked();
    search->endOfWord = options->checkEndOfWord->isChecked();
    search->forward = options->radioForward->isChecked();
    search->caseSensitive = options->checkCase->isChecked();
    search->wholeWords = options->checkWords->isChecked();
    search->updateSearchMenu();
}

void FindReplaceDialog::toggleOptions()
{
    // Saves the user's edits first; updateFields() would otherwise overwrite them with the
    // engine's older values.
    loadCurrentSettings();
    if (gTextSearch)
        gTextSearch->optionsShown = !gTextSearch->optionsShown;
    updateFields();
}

void FindReplaceDialog::presentFindDialog()
{
    present(true);
}

void FindReplaceDialog::presentReplaceDialog()
{
    present(false);
}

void FindReplaceDialog::present(bool find)
{
    ui->comboFind->setFocus();
    ui->comboFind->lineEdit()->selectAll();
    // The box and the engine's flag are cleared together, since the next loadCurrentSettings()
    // copies the box over the flag.
    ui->checkBegin->setChecked(false);
    if (gTextSearch)
        gTextSearch->startAtBeginning = false;
    // findMode starts false, so a first Find call enters here, while a first Replace call keeps
    // the caption set during construction.
    if (findMode != find) {
        // The options panel is taken down while the dialog changes size.
        const bool shown = gTextSearch && gTextSearch->optionsShown;
        // This toggle turns optionsShown off, so the saved value decides whether the panel comes
        // back afterwards.
        if (shown)
            toggleOptions();
        findMode = find;
        setWindowTitle(find ? tr("Find") : tr("Replace"));
        ui->findButton->setDefault(find);
        ui->replaceButton->setDefault(!find);
        adjustSize();
        if (shown)
            toggleOptions();
    }
    show();
}

void FindReplaceDialog::doFind()
{
    loadCurrentSettings();
    TextSearch* search = gTextSearch;
    if (search && search->findText()) {
        search->ensureSelectionVisible();
        ui->checkBegin->setChecked(false);
        search->startAtBeginning = false;
        search->replacePending = false;
    } else {
        // After a miss the box is ticked, so the next press of Find searches with startAtBeginning
        // set.
        TextSearch::beep();
        ui->checkBegin->setChecked(true);
        if (search)
            search->startAtBeginning = true;
    }
}

void FindReplaceDialog::doReplace()
{
    loadCurrentSettings();
    TextSearch* search = gTextSearch;
    // Set before findText() so that the search runs with it on. A miss leaves it set here, and a
    // later hit clears it.
    if (search)
        search->replacePending = true;
    if (search && search->findText()) {
        search->replaceText();
        ui->checkBegin->setChecked(false);
        search->startAtBeginning = false;
        search->replacePending = false;
        // Moves on to the next match after the replacement. The result is ignored, so finding no
        // further match causes no beep here.
        search->findText();
        search->ensureSelectionVisible();
    } else {
        TextSearch::beep();
        ui->checkBegin->setChecked(true);
        if (search)
            search->startAtBeginning = true;
    }
}

void FindReplaceDialog::doReplaceAll()
{
    loadCurrentSettings();
    TextSearch* search = gTextSearch;
    int replaced = 0;
    if (search) {
        // Paired with finishReplaceAll(), which runs even when nothing was found.
        search->startReplaceAll();
        // Each search continues past the last replacement, so this ends.
        while (search->findText()) {
            search->replaceText();
            ++replaced;
            // Left set, the flag could send each pass back to the start, where replacing "a" with
            // "aa" would keep finding its own output.
            search->startAtBeginning = false;
            search->replacePending = false;
        }
        search->finishReplaceAll();
    }
    if (replaced == 0)
        TextSearch::beep();
    ui->checkBegin->setChecked(true);
    if (search)
        search->startAtBeginning = true;
}

void FindReplaceDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(findMode ? tr("Find") : tr("Replace"));
    // Still null on the first call, which the constructor makes before init() creates the
    // shortcut.
    if (closeShortcut)
        closeShortcut->setKey(QKeySequence(tr("CTRL+W", "Standard 'Close' Cmd key")));
}

void FindReplaceDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    else if (event->type() == QEvent::ActivationChange)
        windowActivationChange(!isActiveWindow());
}

// The caller passes the opposite of the present state, so the test below holds just when the
// dialog loses activation and fails when it gains it.
void FindReplaceDialog::windowActivationChange(bool oldActive)
{
    // The menu's Find Next and Replace Next then use what the dialog shows.
    if (oldActive && !isActiveWindow())
        loadCurrentSettings();
}

void FindReplaceDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // A minimised dialog is hidden spontaneously and stays open.
    if (event->spontaneous())
        return;
    runClosingSteps();
    // Deletion waits for the event loop, because the dialog is still inside its own event handler.
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

void FindReplaceDialog::runClosingSteps()
{
    // Both hideEvent() and the destructor come here; whichever is second finds the work done.
    if (closingDone)
        return;
    // Set before the steps, so that a call arriving while they run returns at once.
    closingDone = true;
    loadCurrentSettings();
    if (menuBar) {
        // The layout lets go of the bar before it is deleted. The QPointer then becomes null by
        // itself.
        layout()->setMenuBar(nullptr);
        delete menuBar.data();
    }
    if (gWindowManager)
        gWindowManager->windowClosing(this);
    // The engine is told only if this is the dialog it holds, so closing another one does not
    // disturb it.
    if (gTextSearch && gTextSearch->findDialog() == this)
        gTextSearch->findDialogClosing();
}
