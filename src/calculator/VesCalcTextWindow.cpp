/*
 * Runs the text a user selects in an editor window through the interpreter, and lets one such
 * window act as the log with its own stored geometry and appearance. A keypad Enter reaches
 * eventFilter, which calls evaluateSelection; that makes this window the output target before it
 * hands the text to gMacro. The log window registers with gTextBuffer in its constructor and
 * deregisters in its destructor, which also writes its settings back. Menus come from the main
 * window when this one sits in its workspace, and otherwise from the window itself.
 */
#include "calculator/VesCalcTextWindow.h"

#include "calculator/ProgramManager.h"
#include "calculator/TextBuffer.h"
#include "calculator/VesCalcApplication.h"
#include "calculator/VesCalcMainWindow.h"
#include "calculator/VesCalcMenus.h"
#include "framework/EditMenu.h"
#include "framework/FileMenu.h"
#include "framework/HelpMenu.h"
#include "framework/SearchMenu.h"
#include "framework/Settings.h"
#include "framework/TextFormatMenu.h"
#include "framework/TextSearch.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowManager.h"
#include "interpreter/Macro.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QTextDocument>

namespace {

// Starts the log window's appearance keys, as in "/LogWindowFont", and is also what loadSettings
// looks for when it picks the default tab width.
const QString kLogPrefix = QStringLiteral("LogWindow");

Settings openSettings()
{
    return Settings(gDomainName, QString::fromLatin1(kVespolarProduct));
}

bool singleMainWindowMode()
{
    return gWindowManager && gWindowManager->singleMainWindow;
}

bool isKeypadEnter(const QKeyEvent* key)
{
    // Qt reports the main Return key as Key_Return, so that key still breaks the line in the
    // editor.
    return key->key() == Qt::Key_Enter;
}

} // namespace

VesCalcTextWindow::VesCalcTextWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags, bool log)
    : VesEditorTextWindow(parent, name, flags)
    , isLog(log)
{
    if (gProgramManager)
        connect(gProgramManager, &ProgramManager::menuBarChanged, this, &VesCalcTextWindow::rebuildMenus);
    if (!isLog)
        return;

    // Has to be set before loadSettings, which builds its keys from it.
    settingsPrefix = kLogPrefix;
    const bool single = singleMainWindowMode();
    const Settings settings = openSettings();
    int left = settings.readInt(QStringLiteral("/LogWindowLeft"), single ? 8 : 60);
    int top = settings.readInt(QStringLiteral("/LogWindowTop"), single ? 8 : 20);
    int width = settings.readInt(QStringLiteral("/LogWindowWidth"), 460);
    int height = settings.readInt(QStringLiteral("/LogWindowHeight"), 530);
    // A stored size of zero or less would leave nothing to see, so the default replaces it.
    if (width <= 0)
        width = 460;
    if (height <= 0)
        height = 530;
    if (single)
        top -= 16;
    logPosition = QPoint(left, top);
    logSize = QSize(width, height);
    // In a workspace the frame is the subwindow around this window, otherwise it is the window
    // itself. logSize is the size without the frame, so the margins are added for a subwindow: a
    // width of 460 with margins of 4 on both sides gives a frame of 468.
    QWidget* frame = WindowManager::frameOf(this);
    frame->move(logPosition);
    if (frame == this)
        resize(logSize);
    else
        frame->resize(logSize.grownBy(frame->contentsMargins()));
    if (gWindowManager)
        gWindowManager->forceOnscreen(this);
    loadSettings();
    if (gTextBuffer) {
        gTextBuffer->setLogWindow(this);
        gTextBuffer->setWriteToWindow(this);
    }
}

VesCalcTextWindow::~VesCalcTextWindow()
{
    // Output must not go on to a window that is being destroyed, so the log takes over. If this is
    // the log itself, the target may still be this window afterwards, and the check at the end
    // clears it.
    if (gTextBuffer && gTextBuffer->getWriteToWindow() == this)
        gTextBuffer->makeLogTheWriteToWindow();
    if (!isLog)
        return;
    {
        // The inner block ends this Settings object before saveSettings opens another one for the
        // same store.
        Settings settings = openSettings();
        settings.write(QStringLiteral("/LogWindowLeft"), logPosition.x());
        settings.write(QStringLiteral("/LogWindowTop"), logPosition.y());
        settings.write(QStringLiteral("/LogWindowWidth"), logSize.width());
        settings.write(QStringLiteral("/LogWindowHeight"), logSize.height());
    }
    // saveSettings writes the log fields, while the font and colours in use are held in the
    // general members, so those are copied over first.
    logFont = textFont;
    logFontColor = fontColor;
    logPaperColor = paperColor;
    saveSettings();
    if (gTextBuffer) {
        gTextBuffer->setLogWindow(nullptr);
        if (gTextBuffer->getWriteToWindow() == this)
            gTextBuffer->setWriteToWindow(nullptr);
    }
}

bool VesCalcTextWindow::inWorkspace() const
{
    // Only a window wrapped in a subwindow has a frame other than itself. The cast is there
    // because frameOf takes a non-const pointer.
    return WindowManager::frameOf(const_cast<VesCalcTextWindow*>(this)) != this;
}

// ---- appearance ----

void VesCalcTextWindow::loadSettings()
{
    // The defaults go in first because they serve twice: as the fallback for a missing key, and as
    // the value that remains when a stored font or colour cannot be parsed.
    logFont = QFont(QStringLiteral("Arial"), 14);
    logFontColor = QColor(QStringLiteral("#000000"));
    logPaperColor = QColor(QStringLiteral("#FFFFFF"));

    const Settings settings = openSettings();
    const QString prefix = QLatin1Char('/') + settingsPrefix;
    QFont font;
    if (font.fromString(settings.readString(prefix + QStringLiteral("Font"), logFont.toString())))
        logFont = font;
    const QColor fontColorRead(settings.readString(prefix + QStringLiteral("FontColor"), logFontColor.name()));
    if (fontColorRead.isValid())
        logFontColor = fontColorRead;
    const QColor paperColorRead(settings.readString(prefix + QStringLiteral("PaperColor"), logPaperColor.name()));
    if (paperColorRead.isValid())
        logPaperColor = paperColorRead;
    logTabWidth = settings.readInt(prefix + QStringLiteral("tabWidth"),
                                   settingsPrefix.contains(kLogPrefix) ? 20 : 4);
    // Zero or a negative width falls back to the same default as a missing key: 20 for the log
    // prefix, 4 for another.
    if (logTabWidth <= 0)
        logTabWidth = settingsPrefix.contains(kLogPrefix) ? 20 : 4;
    logTextWidth = settings.readInt(prefix + QStringLiteral("textWidth"), 5);
    logShowInvisibles = settings.readBool(prefix + QStringLiteral("showInvisibles"), false);
    logLineWrap = settings.readBool(prefix + QStringLiteral("lineWrap"), false);
    logAutoIndent = settings.readBool(prefix + QStringLiteral("autoIndent"), true);
}

void VesCalcTextWindow::saveSettings()
{
    Settings settings = openSettings();
    const QString prefix = QLatin1Char('/') + settingsPrefix;
    settings.write(prefix + QStringLiteral("Font"), logFont.toString());
    settings.write(prefix + QStringLiteral("FontColor"), logFontColor.name());
    settings.write(prefix + QStringLiteral("PaperColor"), logPaperColor.name());
    settings.write(prefix + QStringLiteral("tabWidth"), logTabWidth);
    settings.write(prefix + QStringLiteral("textWidth"), logTextWidth);
    settings.write(prefix + QStringLiteral("showInvisibles"), logShowInvisibles);
    settings.write(prefix + QStringLiteral("lineWrap"), logLineWrap);
    settings.write(prefix + QStringLiteral("autoIndent"), logAutoIndent);
}

void VesCalcTextWindow::initializeTextEditSettings()
{
    if (!isLog) {
        VesEditorTextWindow::initializeTextEditSettings();
        return;
    }
    // Loads the log's own values and copies them to the general members, so that code working with
    // those sees the same appearance as the editor.
    loadSettings();
    textFont = logFont;
    fontColor = logFontColor;
    paperColor = logPaperColor;
    tabWidth = logTabWidth;
    textWidth = logTextWidth;
    showInvisibles = logShowInvisibles;
    lineWrap = logLineWrap;
    autoIndent = logAutoIndent;

    editor->setCursorPosition(0, 0);
    editor->ensureCursorVisible();
    editor->setFont(logFont);
    editor->setTextColor(logFontColor);
    // Text the text buffer inserts has no colour of its own: it takes the palette's.
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Text, logFontColor);
    palette.setBrush(QPalette::Base, QBrush(logPaperColor, Qt::SolidPattern));
    editor->setPalette(palette);
    // A font sized in pixels reports a point size of -1, which is raised to 1 here. The half is an
    // integer division: 14 points with a tab width of 20 give 7 * 20 = 140.
    const int pointSize = qMax(logFont.pointSize(), 1);
    editor->setTabStopDistance(qreal((pointSize / 2) * logTabWidth));
    // Rich text wraps whatever the setting says.
    editor->setLineWrapMode(logLineWrap || richText ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void VesCalcTextWindow::textAppearancePreferences()
{
    textAppearancePreferences(true);
}

void VesCalcTextWindow::textAppearancePreferences(bool allowDefault)
{
    Q_UNUSED(allowDefault);
    // The argument is not used: the base class gets false for the log window and true for the
    // others.
    VesEditorTextWindow::textAppearancePreferences(!isLog);
}

bool VesCalcTextWindow::saveAs()
{
    return saveAs(true);
}

bool VesCalcTextWindow::saveAs(bool askForName)
{
    WindowManagerApplication* app = wmApp();
    if (app)
        app->dialogShowing = true;
    // The dialog and the event processing below run events that may delete this window. The
    // guarded pointer notices that, and the result is then false even if the save succeeded.
    // Members must not be touched after the base call without checking it.
    QPointer<VesCalcTextWindow> self(this);
    const bool saved = VesEditorTextWindow::saveAs(askForName);
    if (app) {
        app->processUpdateEvents(1000);
        // The flag stays up until the pending events are handled, so that handlers run by them
        // still see a dialog as showing.
        app->dialogShowing = false;
    }
    return self && saved;
}

void VesCalcTextWindow::print()
{
    TextWindow::print();
}

// ---- geometry and closing ----

void VesCalcTextWindow::moveEvent(QMoveEvent* event)
{
    VesEditorTextWindow::moveEvent(event);
    if (isLog)
        logPosition = WindowManager::frameOf(this)->pos();
}

void VesCalcTextWindow::resizeEvent(QResizeEvent* event)
{
    // A visible log window goes straight to QMainWindow and skips the editor window's own
    // handling. Size changes while it is hidden are not recorded, so they cannot replace the size
    // to be stored.
    if (isLog && !isHidden()) {
        QMainWindow::resizeEvent(event);
        logSize = size();
        return;
    }
    VesEditorTextWindow::resizeEvent(event);
}

void VesCalcTextWindow::closeEvent(QCloseEvent* event)
{
    VesCalcApplication* app = calcApp();
    // This check comes first and holds for every window, so quitRequested does not get round it.
    // It refuses only while a macro runs and ignoreEscapeKey is set.
    const bool running = gMacro && gMacro->runNesting > 0;
    if (running && app && app->ignoreEscapeKey) {
        app->beep();
        app->warning(nullptr, tr("Warning"), tr("Can't close window while \na program is running."));
        event->ignore();
        return;
    }
    // A count of 2 or more keeps the log open, and a count of 1 lets it close. The quit sequence
    // sets quitRequested to skip this test. The event is refused even if there is no application
    // object to show the message.
    if (isLog && !quitRequested && gWindowManager && gWindowManager->numberOfWindows() >= 2) {
        if (app) {
            app->beep();
            app->warning(nullptr, tr("Warning"), tr("Can't close the log window \nwhen other windows are open."));
        }
        event->ignore();
        return;
    }
    VesEditorTextWindow::closeEvent(event);
}

// ---- menus ----

void VesCalcTextWindow::createMenus()
{
    // In the workspace the main window's menus serve all text windows, so they are only refreshed
    // and tied to this editor. UniqueConnection keeps a repeated call from doubling the updates.
    if (inWorkspace() && gVesCalcMainWindow) {
        VesCalcMainWindow* main = gVesCalcMainWindow;
        if (main->fileMenu)
            main->fileMenu->updateFileMenu();
        if (main->editMenu)
            main->editMenu->updateEditMenu();
        if (main->formatMenu)
            main->formatMenu->updateFormatMenu();
        if (gTextSearch && gTextSearch->searchMenu)
            gTextSearch->searchMenu->updateSearchMenu();
        if (main->fileMenu)
            connect(editor, &QTextEdit::textChanged, main->fileMenu, &FileMenu::updateFileMenu,
                    Qt::UniqueConnection);
        if (main->editMenu)
            connect(editor, &QTextEdit::selectionChanged, main->editMenu, &EditMenu::updateEditMenu,
                    Qt::UniqueConnection);
        if (main->formatMenu)
            connect(editor, &QTextEdit::selectionChanged, main->formatMenu, &TextFormatMenu::updateFormatMenu,
                    Qt::UniqueConnection);
        return;
    }

    // Menus from an earlier call are removed before their pointers are overwritten below.
    if (fileMenu || helpMenu || editMenu || formatMenu)
        clearMenus();
    fileMenu = new VesCalcFileMenu(this, QStringLiteral("fileMenu"));
    editMenu = new EditMenu(this, QStringLiteral("editMenu"));
    formatMenu = new TextFormatMenu(this, QStringLiteral("formatMenu"));
    helpMenu = new VesCalcHelpMenu(this, QStringLiteral("helpMenu"));
    fillOwnMenuBar();

    connect(this, &TextWindow::fileMenuChanged, fileMenu, &FileMenu::updateFileMenu, Qt::UniqueConnection);
    connect(editor, &QTextEdit::textChanged, fileMenu, &FileMenu::updateFileMenu, Qt::UniqueConnection);
    connect(editor, &QTextEdit::selectionChanged, editMenu, &EditMenu::updateEditMenu, Qt::UniqueConnection);
    connect(editor, &QTextEdit::selectionChanged, formatMenu, &TextFormatMenu::updateFormatMenu,
            Qt::UniqueConnection);
}

void VesCalcTextWindow::fillOwnMenuBar()
{
    fillCalculatorMenuBar(this, fileMenu, editMenu, formatMenu, helpMenu);
    menuBar()->show();
}

void VesCalcTextWindow::rebuildMenus()
{
    // The main window listens to the same signal, so its bar can be refilled several times for one
    // change. Each fill starts from an empty bar, so the result is the same.
    if (singleMainWindowMode() || inWorkspace()) {
        if (gVesCalcMainWindow)
            gVesCalcMainWindow->rebuildMenus();
        return;
    }
    if (!fileMenu)
        return;
    fillOwnMenuBar();
}

// ---- evaluation ----

bool VesCalcTextWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor) {
        if (event->type() == QEvent::ShortcutOverride && isKeypadEnter(static_cast<QKeyEvent*>(event))) {
            // The editor takes the key, so the menu's shortcut does not run it a second time.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && isKeypadEnter(static_cast<QKeyEvent*>(event))) {
            // Returning true afterwards keeps the key from the editor, which would otherwise
            // insert a line break.
            evaluateSelection();
            return true;
        }
    }
    return VesEditorTextWindow::eventFilter(watched, event);
}

void VesCalcTextWindow::evaluateSelection()
{
    if (!gMacro)
        return;
    // Taken before the run, so that the end can tell whether the number of programs changed.
    const std::size_t programsBefore = gMacro->programs.size();
    gMacro->sourcePath = name;
    gMacro->sourceOffset = 0;

    QString text;
    if (editor->textCursor().hasSelection()) {
        text = editor->textCursor().selectedText();
    } else {
        int paragraph = 0;
        int index = 0;
        editor->getCursorPosition(&paragraph, &index);
        // Without a selection the whole paragraph at the cursor is selected and run: for "2+3"
        // that is positions 0 to 3.
        const int length = editor->paragraphLength(paragraph);
        if (length > 0) {
            editor->setSelection(paragraph, 0, paragraph, length);
            text = editor->textCursor().selectedText();
            // Only the run's output is left to undo.
            editor->document()->clearUndoRedoStacks();
        } else {
            // An empty paragraph only gets a new one below it. The text stays empty, so nothing is
            // evaluated.
            QTextCursor cursor = editor->textCursor();
            cursor.clearSelection();
            cursor.insertBlock();
            editor->setTextCursor(cursor);
        }
    }

    if (!text.isEmpty()) {
        // selectedText() marks paragraph ends with U+2029 and line breaks with U+2028; both become
        // newlines before the interpreter reads the text.
        text.replace(QChar(0x2029), QLatin1Char('\n'));
        text.replace(QChar(0x2028), QLatin1Char('\n'));
        // The target has to be set before Evaluate, or the output would go to the window chosen
        // earlier.
        if (gTextBuffer)
            gTextBuffer->setWriteToWindow(this);
        gMacro->Evaluate(text);
    }

    // Only a changed count rebuilds the menu: going from 3 programs to 4 does, ending with 3 again
    // does not.
    if (gMacro && gProgramManager && gMacro->programs.size() != programsBefore)
        gProgramManager->rebuildProgramMenu();
}
