/*
 * Gives a text window its menus, its stored format, its saving and its format dialog. A window in
 * the workspace borrows the main window's menus, while a free-standing one builds its own. The
 * format lives in fields such as textFont and tabWidth: they are filled from the application's
 * defaults or from the settings stored under the window's name, then pushed into the editor by
 * applyTextEditSettings(). A successful save writes the document first and then stores the format,
 * selection and window geometry, so the next readTextEditSettings() can restore them. That call
 * needs the text to be loaded already, because positions are clamped to the document.
 */
#include "framework/VesEditorTextWindow.h"

#include "framework/DialogButtonSwapper.h"
#include "framework/EditMenu.h"
#include "framework/FileMenu.h"
#include "framework/FileOpenFailure.h"
#include "framework/HelpMenu.h"
#include "framework/MessageBox.h"
#include "framework/SearchMenu.h"
#include "framework/Settings.h"
#include "framework/TextFormatDialog.h"
#include "framework/TextFormatMenu.h"
#include "framework/TextSearch.h"
#include "framework/VesEditorApplication.h"
#include "framework/VesEditorEdit.h"
#include "framework/VesEditorMainWindow.h"
#include "framework/VesFileDialog.h"
#include "framework/WindowManager.h"
#include "framework/ModalStep.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr int kStatusMs = 4000;
constexpr int kWriteFailureMs = 5000;
// These limits hold for stored values as well as for the dialog's, so a hand-edited settings entry
// cannot bring in a width outside them.
constexpr int kMinTabWidth = 2;
constexpr int kMaxTabWidth = 100;
const QString kExtension = QStringLiteral(".vptx");

Settings openSettings()
{
    // Reading and writing both come through here, so they use the same domain and product and find
    // each other's entries.
    return Settings(gDomainName, QString::fromLatin1(kVespolarProduct));
}

// A stored colour or font that does not parse keeps the current one.
QColor colorOr(const QString& text, const QColor& current)
{
    const QColor color(text);
    return color.isValid() ? color : current;
}

} // namespace

VesEditorTextWindow::VesEditorTextWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : TextWindow(parent, name, flags)
{
    // The base constructor has already run, so the editor exists by now.
    connect(editor, &VesEditorEdit::doubleClicked, this, &VesEditorTextWindow::checkDoubleClick);
    // The toolkit's main window does not filter its central widget's events.
    editor->installEventFilter(this);
}

VesEditorTextWindow::~VesEditorTextWindow()
{
    // The find engine has to let go before the editor is destroyed, or it would keep a dangling
    // pointer.
    if (gTextSearch)
        gTextSearch->setTextEditor(nullptr);
    // The editor outlives this destructor's body. Without the removal, its remaining events would
    // go to a window that is already partly destroyed.
    editor->removeEventFilter(this);
    delete editMenu;
    editMenu = nullptr;
    delete formatMenu;
    formatMenu = nullptr;
}

void VesEditorTextWindow::createMenus()
{
    FileMenu* file = nullptr;
    EditMenu* edit = nullptr;
    TextFormatMenu* format = nullptr;

    // frameOf() returns the window itself when it stands alone and a different widget when a
    // workspace frame surrounds it.
    const bool inWorkspace = WindowManager::frameOf(this) != this;
    // Without a File menu in the main window there is nothing to borrow, so even a workspace
    // window then builds its own set below.
    if (inWorkspace && gMainWindow && gMainWindow->fileMenu) {
        // The main window's menus serve a window in its workspace.
        file = gMainWindow->fileMenu;
        // The main window may be one without the editor layer. Then edit and format stay null and
        // only its File menu is shared.
        if (gVesEditorMainWindow == gMainWindow) {
            edit = gVesEditorMainWindow->editMenu;
            format = gVesEditorMainWindow->formatMenu;
        }
        // The shared menus may still show the state of another window, so they are refreshed at
        // once instead of at the next signal.
        file->updateFileMenu();
        if (edit)
            edit->updateEditMenu();
        if (format)
            format->updateFormatMenu();
        if (gTextSearch && gTextSearch->searchMenu)
            gTextSearch->searchMenu->updateSearchMenu();
    } else {
        // A repeated call replaces the old menus; otherwise they would stay in the menu bar beside
        // the new ones.
        if (fileMenu || helpMenu || editMenu || formatMenu)
            clearMenus();
        fileMenu = new FileMenu(this, QStringLiteral("fileMenu"));
        fileMenu->initialize();
        editMenu = new EditMenu(this, QStringLiteral("editMenu"));
        editMenu->initialize();
        if (gTextSearch)
            gTextSearch->addSearchMenu(this);
        formatMenu = new TextFormatMenu(this, QStringLiteral("formatMenu"));
        formatMenu->initialize();
        if (gWindowManager)
            gWindowManager->addWindowMenu(this);
        helpMenu = new HelpMenu(this, QStringLiteral("helpMenu"));
        WindowManagerApplication* app = wmApp();
        helpMenu->initialize(app ? app->layerApplicationName() : QString());
        menuBar()->show();
        file = fileMenu;
        edit = editMenu;
        format = formatMenu;
    }

    // file is set in both branches, while edit and format can be null. Unique connections let
    // createMenus() run again for the same menus without doubling the updates.
    connect(this, &TextWindow::fileMenuChanged, file, &FileMenu::updateFileMenu, Qt::UniqueConnection);
    connect(editor, &QTextEdit::textChanged, file, &FileMenu::updateFileMenu, Qt::UniqueConnection);
    if (edit)
        connect(editor, &QTextEdit::selectionChanged, edit, &EditMenu::updateEditMenu, Qt::UniqueConnection);
    // Also for plain windows: the rich-text flag is set only after the menus
    // are made, and a plain window's items stay enabled anyway.
    if (format)
        connect(editor, &QTextEdit::selectionChanged, format, &TextFormatMenu::updateFormatMenu,
                Qt::UniqueConnection);
}

void VesEditorTextWindow::clearMenus()
{
    TextWindow::clearMenus();
    // Menus borrowed from the main window are never stored in these fields, so just the window's
    // own are deleted. Resetting to null lets the destructor or another createMenus() run
    // afterwards.
    delete editMenu;
    editMenu = nullptr;
    delete formatMenu;
    formatMenu = nullptr;
}

void VesEditorTextWindow::initializeTextEditSettings()
{
    // Without an editor application the fields keep the values they already have, and those are
    // applied below.
    if (VesEditorApplication* app = editorApp()) {
        textFont = app->defaultFont;
        fontColor = app->defaultFontColor;
        paperColor = app->defaultPaperColor;
        tabWidth = app->defaultTabWidth;
        textWidth = app->defaultTextWidth;
        showInvisibles = app->defaultShowInvisibles;
        lineWrap = app->defaultLineWrap;
        autoIndent = app->defaultAutoIndent;
    }
    editor->setCursorPosition(0, 0);
    editor->ensureCursorVisible();
    applyTextEditSettings();
}

void VesEditorTextWindow::applyTextEditSettings()
{
    editor->setFont(textFont);
    // Every colour group alike, so the inactive window looks the same.
    QPalette palette = editor->palette();
    // An invalid colour means none was chosen, and the palette keeps the one it has.
    if (fontColor.isValid())
        palette.setColor(QPalette::Text, fontColor);
    if (paperColor.isValid())
        palette.setBrush(QPalette::Base, QBrush(paperColor, Qt::SolidPattern));
    editor->setPalette(palette);

    // A font whose size was set in pixels reports a point size of -1; QFontInfo then supplies the
    // size of the font really in use.
    int pointSize = textFont.pointSize();
    if (pointSize <= 0)
        pointSize = QFontInfo(textFont).pointSize();
    setTabStops(pointSize);
    // Rich text wraps at the window's width whatever lineWrap says.
    editor->setLineWrapMode(lineWrap || richText ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void VesEditorTextWindow::setTabStops(int pointSize)
{
    // Half the point size serves as the width of one character. The division is between integers:
    // 12 points and a tab width of 4 give 6 * 4 = 24 pixels, and 11 points give 5 * 4 = 20.
    editor->setTabStopDistance((pointSize / 2) * tabWidth);
}

void VesEditorTextWindow::readTextEditSettings()
{
    const Settings settings = openSettings();
    // Entries are grouped by window name, so a window called "notes" reads "/notes/Font",
    // "/notes/tabWidth" and so on.
    const QString prefix = QLatin1Char('/') + name + QLatin1Char('/');
    auto key = [&prefix](const char* field) { return prefix + QLatin1String(field); };

    // saveTextFormat() writes this entry with the others, so its absence means no format was
    // stored under this name and the defaults apply.
    if (!settings.settingsExist(key("FileName"))) {
        initializeTextEditSettings();
        return;
    }

    QFont font;
    // fromString() fails on text it cannot parse, and textFont then keeps its value.
    if (font.fromString(settings.readString(key("Font"), textFont.toString())))
        textFont = font;
    fontColor = colorOr(settings.readString(key("FontColor"), fontColor.name()), fontColor);
    paperColor = colorOr(settings.readString(key("PaperColor"), paperColor.name()), paperColor);
    // A missing entry gives 8 and an extreme one is pulled into range: 0 becomes 2 and 500 becomes
    // 100.
    tabWidth = std::clamp(settings.readInt(key("tabWidth"), 8), kMinTabWidth, kMaxTabWidth);
    textWidth = settings.readInt(key("textWidth"), 5);
    showInvisibles = settings.readBool(key("showInvisibles"), false);
    lineWrap = settings.readBool(key("lineWrap"), false);
    autoIndent = settings.readBool(key("autoIndent"), true);

    const int startPara = settings.readInt(key("startSelectionPara"), 0);
    const int startIndex = settings.readInt(key("startSelectionIndex"), 0);
    const int endPara = settings.readInt(key("endSelectionPara"), 0);
    const int endIndex = settings.readInt(key("endSelectionIndex"), 0);
    const int cursorPara = settings.readInt(key("cursorPara"), 0);
    const int cursorIndex = settings.readInt(key("cursorIndex"), 0);

    if (endIndex + endPara != startPara + startIndex) {
        // Context around the selection: ten lines above, fifteen below.
        for (const int paragraph : {startPara - 10, startPara + 15}) {
            // Targets outside the document are skipped. A selection starting in paragraph 4 gives
            // -6 and 19: the first is dropped, and the second is used only if the text has at
            // least 20 paragraphs.
            if (paragraph >= 0 && paragraph < editor->paragraphs()) {
                editor->setCursorPosition(paragraph, 0);
                editor->ensureCursorVisible();
            }
        }
    }
    editor->setCursorPosition(cursorPara, cursorIndex);
    // This comes last and so decides where the cursor ends up, at the selection's end. If the file
    // has become shorter since the save, the coordinates are clamped to what is left.
    editor->setSelection(startPara, startIndex, endPara, endIndex);

    // The stored size is that of the client area. A workspace frame is made larger by its margins:
    // with 4 at each side, 460 becomes a frame width of 468.
    const QPoint position(settings.readInt(key("windowLeft"), 20), settings.readInt(key("windowTop"), 20));
    const QSize clientSize(settings.readInt(key("windowWidth"), 460), settings.readInt(key("windowHeight"), 530));
    QWidget* frame = WindowManager::frameOf(this);
    frame->move(position);
    if (frame == this)
        resize(clientSize);
    else
        frame->resize(clientSize.grownBy(frame->contentsMargins()));
    // A stored position may come from a larger or since removed screen, so the check follows the
    // move and resize.
    if (gWindowManager)
        gWindowManager->forceOnscreen(this);

    applyTextEditSettings();
}

void VesEditorTextWindow::saveTextFormat()
{
    int startPara = 0;
    int startIndex = 0;
    int endPara = 0;
    int endIndex = 0;
    int cursorPara = 0;
    int cursorIndex = 0;
    editor->getCursorPosition(&cursorPara, &cursorIndex);
    // With nothing selected both ends sit at the cursor, which restoring the
    // selection then puts back.
    if (!editor->getSelection(&startPara, &startIndex, &endPara, &endIndex)) {
        startPara = endPara = cursorPara;
        startIndex = endIndex = cursorIndex;
    }
    const QWidget* frame = WindowManager::frameOf(this);
    const QPoint position = frame->pos();
    // The reverse of the calculation in readTextEditSettings(): the frame's margins are taken off,
    // so that repeated saving and opening does not make the window grow.
    const QSize clientSize = frame == this ? size() : frame->size().shrunkBy(frame->contentsMargins());

    Settings settings = openSettings();
    const QString prefix = QLatin1Char('/') + name + QLatin1Char('/');
    auto key = [&prefix](const char* field) { return prefix + QLatin1String(field); };
    settings.write(key("FileName"), name);
    settings.write(key("Font"), textFont.toString());
    // name() writes a colour in the form "#rrggbb", which colorOr() can parse again.
    settings.write(key("FontColor"), fontColor.name());
    settings.write(key("PaperColor"), paperColor.name());
    settings.write(key("tabWidth"), tabWidth);
    settings.write(key("textWidth"), textWidth);
    settings.write(key("showInvisibles"), showInvisibles);
    settings.write(key("lineWrap"), lineWrap);
    settings.write(key("autoIndent"), autoIndent);
    settings.write(key("startSelectionPara"), startPara);
    settings.write(key("startSelectionIndex"), startIndex);
    settings.write(key("endSelectionPara"), endPara);
    settings.write(key("endSelectionIndex"), endIndex);
    settings.write(key("cursorPara"), cursorPara);
    settings.write(key("cursorIndex"), cursorIndex);
    settings.write(key("windowLeft"), position.x());
    settings.write(key("windowTop"), position.y());
    settings.write(key("windowWidth"), clientSize.width());
    settings.write(key("windowHeight"), clientSize.height());
}

QString VesEditorTextWindow::stripTextFileNameExtension(const QString& fileName)
{
    // Both suffixes are five characters long with the dot, the two below four. One extension is
    // removed at most: "a.txt.vptx" becomes "a.txt".
    if (fileName.endsWith(QLatin1String(".vptx")) || fileName.endsWith(QLatin1String(".html")))
        return fileName.left(fileName.size() - 5);
    if (fileName.endsWith(QLatin1String(".txt")) || fileName.endsWith(QLatin1String(".rtf")))
        return fileName.left(fileName.size() - 4);
    return fileName;
}

void VesEditorTextWindow::checkVesEditorFileNameExtension(QString& fileName)
{
    // The extension is added, not exchanged: "notes" becomes "notes.vptx" and "notes.txt" becomes
    // "notes.txt.vptx".
    if (!fileName.endsWith(kExtension))
        fileName += kExtension;
}

void VesEditorTextWindow::getTheFSRef(QFile& file)
{
    GetFSRefFromFileInfo(QFileInfo(file), fileReference);
}

void VesEditorTextWindow::hideFileNameExtension()
{
    // File browsers here show every extension.
}

void VesEditorTextWindow::associateWithFile(QFile&)
{
    // Title bars here have no proxy icon.
}

bool VesEditorTextWindow::writeToFile(QFile& file)
{
    if (!TextWindow::writeToFile(file)) {
        // The editor layer keeps the failure in view a little longer.
        statusBar()->showMessage(tr("Could not write to '%1'").arg(path), kWriteFailureMs);
        return false;
    }
    // The reference is taken after the write, when the file is sure to exist.
    getTheFSRef(file);
    hideFileNameExtension();
    return true;
}

bool VesEditorTextWindow::save()
{
    // A document never saved, or whose file has disappeared from the disk, has to be given a name
    // again.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return saveAs(true);
    QFile file(path);
    const bool written = writeToFile(file);
    file.close();
    // After a failed write the document stays modified, so the unsaved changes are still known.
    if (written) {
        saveTextFormat();
        editor->document()->setModified(false);
        emit fileMenuChanged();
    }
    return written;
}

bool VesEditorTextWindow::saveAs()
{
    return saveAs(true);
}

// With askForName false the document goes straight to its name in the current folder, without a
// file panel or a question about replacing. Returns true only once the file is written.
bool VesEditorTextWindow::saveAs(bool askForName)
{
    QString chosen = pathInCurrentFolder(name);
    if (askForName) {
        WindowManagerApplication* app = wmApp();
        for (;;) {
            if (gWindowManager)
                gWindowManager->setFrontWindow(this);
            const QString start = chosen;
            // The panel's own overwrite question would come before ".vptx"
            // is added; the window asks below instead.
            chosen = runModal([&] {
                return VesFileDialog::getSaveFileName(start, QString(), this, nullptr, QString(), nullptr, true,
                                                      false);
            });
            // Cancelling leaves before path, fileName and name are touched, so the window stays
            // bound to its old file.
            if (chosen.isEmpty()) {
                statusBar()->showMessage(tr("Save Cancelled"), kStatusMs);
                return false;
            }
            // The extension is added before the existence test, so the question below concerns the
            // file that would really be overwritten.
            checkVesEditorFileNameExtension(chosen);
            if (!QFileInfo::exists(chosen) || !app)
                break;
            const QString shown = stripTextFileNameExtension(QFileInfo(chosen).fileName());
            const int answer = app->warning(this, tr("File Exists"),
                                            tr("A file named '%1'\nalready exists. Replace it?").arg(shown),
                                            tr("&Cancel"), tr("&Replace"), QString(), 1, 0);
            // Button 1 is Replace. Any other answer goes round again, with the refused name as the
            // panel's starting point.
            if (answer == 1)
                break;
        }
    }

    // Needed when no name was asked for; after the loop the extension is already there and this
    // changes nothing.
    checkVesEditorFileNameExtension(chosen);
    const QFileInfo info(chosen);
    // The window keeps this binding even when the write fails.
    path = info.absoluteFilePath();
    // The new name has to be in place before saveTextFormat(), which files the settings under it.
    // For "/docs/a.vptx" the fileName is "a.vptx" and the name "a".
    fileName = info.fileName();
    name = stripTextFileNameExtension(fileName);

    QFile file(path);
    if (!writeToFile(file)) {
        if (WindowManagerApplication* app = wmApp())
            app->warning(this, tr("Warning"),
                         tr("Could not save the document to '%1':\n%2.").arg(path, cannotWriteCause(path)),
                         QString(), QString(), QString(), 0, -1);
        file.close();
        return false;
    }
    saveTextFormat();
    // Object name and title follow only after a successful write, and before the Window menu is
    // rebuilt.
    setObjectName(name);
    setWindowTitle(name);
    associateWithFile(file);
    QDir::setCurrent(info.absolutePath());
    editor->document()->setModified(false);
    emit fileMenuChanged();
    if (gWindowManager)
        gWindowManager->rebuildWindowMenu();
    file.close();
    return true;
}

void VesEditorTextWindow::setActiveTextWindowForEditMenu()
{
    // The field is null in a window that uses the main window's menus; the main window's method of
    // the same name sets the target there.
    if (editMenu)
        editMenu->activeTextWindow = this;
}

void VesEditorTextWindow::setActiveTextWindowForFormatMenu()
{
    if (formatMenu)
        formatMenu->activeTextWindow = this;
}

void VesEditorTextWindow::editUndo()
{
    editor->undo();
}

void VesEditorTextWindow::editRedo()
{
    editor->redo();
}

void VesEditorTextWindow::editCut()
{
    editor->cut();
}

void VesEditorTextWindow::editCopy()
{
    editor->copy();
}

void VesEditorTextWindow::editPaste()
{
    editor->paste();
}

void VesEditorTextWindow::editDelete()
{
    // textCursor() returns a copy. Removing text through it changes the document, but the editor's
    // visible cursor follows only when the copy is set back.
    QTextCursor cursor = editor->textCursor();
    if (!cursor.hasSelection())
        return;
    cursor.removeSelectedText();
    editor->setTextCursor(cursor);
}

void VesEditorTextWindow::editSelectAll()
{
    editor->selectAll();
    if (gWindowManager)
        gWindowManager->setFrontWindow(this);
}

void VesEditorTextWindow::makeDefaultFormat()
{
    const QString text =
        tr("Remember the font, paper color, tab width, \nand line wrap settings of the front window.\n\n"
           "Use these settings when opening a text file \nfor the first time, or creating a new text window.");
    const int answer = runModal([&] {
        return showMessageBox(QMessageBox::Information, this, tr("Save As Default Text Format"), text,
                              tr("&Cancel"), tr("&OK"), QString(), 1, 0);
    });
    // Button 1 is OK, button 0 is Cancel.
    if (answer == 1) {
        if (VesEditorApplication* app = editorApp()) {
            // This changes the application object's fields, which initializeTextEditSettings()
            // copies into new windows; windows already open keep their format.
            app->defaultFont = textFont;
            app->defaultFontColor = fontColor;
            app->defaultPaperColor = paperColor;
            app->defaultLineWrap = lineWrap;
            app->defaultAutoIndent = autoIndent;
            app->defaultTabWidth = tabWidth;
        }
    }
    if (gWindowManager)
        gWindowManager->textWindowSize = size();
}

void VesEditorTextWindow::textAppearancePreferences()
{
    textAppearancePreferences(true);
}

void VesEditorTextWindow::textAppearancePreferences(bool allowDefault)
{
    TextFormatDialog dialog(this, "textFormat", true);
    DialogButtonSwapper swapper;
    swapper.swapButtonsInDialog(&dialog);

    // The validator belongs to the line edit and is deleted with it.
    dialog.tabWidth->setValidator(new QIntValidator(2, 99, dialog.tabWidth));
    dialog.tabWidth->setText(QString::number(tabWidth));
    dialog.lineWrap->setChecked(lineWrap);
    dialog.autoIndent->setChecked(autoIndent);
    if (!allowDefault) {
        // Unchecked as well as hidden, so that a hidden box cannot carry a tick.
        dialog.defaultSettings->setChecked(false);
        dialog.defaultSettings->hide();
    }

    WindowManagerApplication* app = wmApp();
    // The flag covers the whole time the dialog and a possible warning are up, and is cleared
    // below after OK and Cancel alike.
    if (app)
        app->dialogShowing = true;
    dialog.adjustSize();
    const bool accepted = dialog.exec() == QDialog::Accepted;

    if (accepted) {
        bool isNumber = false;
        int width = dialog.tabWidth->text().toInt(&isNumber);
        // The validator lets unfinished input such as an empty field stand, so it can arrive here.
        // It becomes 0, which brings up the warning and ends as the minimum, 2.
        if (!isNumber)
            width = 0;
        lineWrap = dialog.lineWrap->isChecked();
        autoIndent = dialog.autoIndent->isChecked();
        if (width < kMinTabWidth || width > kMaxTabWidth) {
            if (app)
                app->warning(this, tr("Warning"),
                             tr("Value entered for tab width is out of range ( 2 - 100 ).\nThe nearest valid "
                                "setting will be used instead."),
                             QString(), QString(), QString(), 0, -1);
            width = std::clamp(width, kMinTabWidth, kMaxTabWidth);
        }
        tabWidth = width;
        // Only tab stops and wrapping are applied again, as the dialog changes neither font nor
        // colours.
        setTabStops(currentPointSize());
        editor->setLineWrapMode(lineWrap || richText ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        // The format is stored when the document is saved, so a changed format marks the document
        // as modified even though its text is the same.
        editor->document()->setModified(true);
        emit fileMenuChanged();
        if (allowDefault && dialog.defaultSettings->isChecked()) {
            if (VesEditorApplication* editorApplication = editorApp()) {
                editorApplication->defaultTabWidth = tabWidth;
                editorApplication->defaultLineWrap = lineWrap;
                editorApplication->defaultAutoIndent = autoIndent;
            }
        }
    }

    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
}

void VesEditorTextWindow::windowActivationChange(bool oldActive)
{
    TextWindow::windowActivationChange(oldActive);
    // Inside the workspace the main window binds the find engine.
    if (gWindowManager && gTextSearch && !oldActive && isWindow())
        gTextSearch->setTextEditor(this);
}
