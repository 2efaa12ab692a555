/*
 * Ties an editor to a file and carries the document through loading, saving, printing and closing.
 * readFromFile() decides whether the text is rich, and writeToFile() later saves by that flag.
 * save() and saveAs() both end in writeToFile(), and closeEvent() calls save() when changes are to
 * be kept. Where these methods set the modified flag, they emit fileMenuChanged() afterwards so
 * that the File menu can follow. In the workspace the window sits inside a frame, so showing and
 * closing go through WindowManager::frameOf(), which gives the window itself when it stands alone.
 */
#include "framework/TextWindow.h"

#include "framework/FileMenu.h"
#include "framework/FileOpenFailure.h"
#include "framework/HelpMenu.h"
#include "framework/MainWindow.h"
#include "framework/MessageBox.h"
#include "framework/PrintDialogs.h"
#include "framework/TextFile.h"
#include "framework/VesEditorEdit.h"
#include "framework/VesFileDialog.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"
#include "framework/ModalStep.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QSaveFile>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// How long a passing status message stays. Progress messages during printing are shown without a
// limit and stay until the next one.
constexpr int kStatusMs = 4000;
// In the printer's device pixels, so its width on paper depends on the resolution.
constexpr int kPrintMargin = 10;

// The editor's plain text as it is saved. Unlike toPlainText(), no-break
// spaces stay what they are.
QString plainTextOf(const QTextDocument* document)
{
    QString text = document->toRawText();
    for (QChar& c : text) {
        switch (c.unicode()) {
        case 0xFDD0:  // frame boundaries
        case 0xFDD1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = QLatin1Char('\n');
            break;
        default:
            break;
        }
    }
    return text;
}

} // namespace

TextWindow::TextWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);

    editor = new VesEditorEdit(this, name);
    editor->setFocus();
    // Pasted text loses its formatting until readFromFile() loads a rich document and switches
    // this on.
    editor->setAcceptRichText(false);
    // A selection stays highlighted while the window is inactive.
    QPalette palette = editor->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colorRole = QPalette::ColorRole(role);
        palette.setBrush(QPalette::Inactive, colorRole, palette.brush(QPalette::Active, colorRole));
    }
    editor->setPalette(palette);
    setCentralWidget(editor);
    statusBar()->showMessage(tr("Ready"), 4000);

    // Inside the workspace the window gets its frame before it is placed.
    if (auto* workspace = qobject_cast<QMdiArea*>(parent))
        workspace->addSubWindow(this);
    // The subclass part does not exist yet: a virtual method called on this window from here runs
    // TextWindow's version.
    if (gWindowManager)
        gWindowManager->newWindowToManage(this, true);
}

TextWindow::~TextWindow()
{
    // For a window that was closed, closeEvent() has already made this call; a window deleted
    // directly is reported only here. The window manager therefore has to accept a window it no
    // longer lists.
    if (gWindowManager)
        gWindowManager->windowClosing(this);
    // Closed or deleted on its own, the window would leave an empty frame in
    // the workspace. (A frame that is itself being destroyed no longer casts.)
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->deleteLater();
    delete fileMenu;
    fileMenu = nullptr;
    delete helpMenu;
    helpMenu = nullptr;
    delete printer;
    printer = nullptr;
}

void TextWindow::createMenus()
{
    FileMenu* menu = nullptr;
    // A window without a frame is its own frame, so a difference means that it sits in the
    // workspace.
    const bool inWorkspace = WindowManager::frameOf(this) != this;
    if (inWorkspace && gMainWindow && gMainWindow->fileMenu) {
        // The main window's File menu serves a window in its workspace.
        menu = gMainWindow->fileMenu;
        menu->updateFileMenu();
    } else {
        // A repeated call must not leave a second set of menus in the bar.
        if (fileMenu)
            clearMenus();
        fileMenu = new FileMenu(this, QStringLiteral("fileMenu"));
        fileMenu->initialize();
        if (gWindowManager)
            gWindowManager->addWindowMenu(this);
        helpMenu = new HelpMenu(this, QStringLiteral("helpMenu"));
        WindowManagerApplication* app = wmApp();
        helpMenu->initialize(app ? app->layerApplicationName() : QString());
        // Needed after clearMenus(), which hides the bar.
        menuBar()->show();
        menu = fileMenu;
    }
    // The main window's menu stays the same object from call to call; without the unique flag,
    // each further createMenus() would add one more update per signal.
    connect(this, &TextWindow::fileMenuChanged, menu, &FileMenu::updateFileMenu, Qt::UniqueConnection);
    connect(editor, &QTextEdit::textChanged, menu, &FileMenu::updateFileMenu, Qt::UniqueConnection);
}

void TextWindow::clearMenus()
{
    menuBar()->clear();
    menuBar()->hide();
    // Deleting the menu also ends its connections to this window and the editor, so createMenus()
    // can connect a new one.
    delete fileMenu;
    fileMenu = nullptr;
    delete helpMenu;
    helpMenu = nullptr;
}

void TextWindow::initializeTextEditSettings()
{
    editor->setCursorPosition(0, 0);
    editor->ensureCursorVisible();
}

void TextWindow::readTextEditSettings()
{
    initializeTextEditSettings();
}

bool TextWindow::writeToFile(QFile& file)
{
    // Only the name is taken from the given file, which need not be open; the data goes through a
    // QSaveFile of its own.
    const QByteArray bytes = TextFile::encode(richText ? editor->toHtml() : plainTextOf(editor->document()));
    // The old file stays as it was unless the whole text reached the disk.
    // Unbuffered: a buffered flush that writes only part of the data (file
    // too large, disk full) is not reported, and commit() would succeed.
    QSaveFile out(file.fileName());
    bool written = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && out.write(bytes) == bytes.size();
    if (written)
        written = out.commit();
    else
        out.cancelWriting();
    if (!written) {
        statusBar()->showMessage(tr("Could not write to '%1': %2").arg(path, cannotWriteCause(path, out.errorString())),
                                 kStatusMs);
        return false;
    }
    // The flag changes before the signal, so a slot that reads it sees the saved state.
    editor->document()->setModified(false);
    emit fileMenuChanged();
    statusBar()->showMessage(tr("Document %1 saved").arg(name), kStatusMs);
    return true;
}

bool TextWindow::revertFileExists() const
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

void TextWindow::showMaximized()
{
    // Handlers that run while events are processed could delete this window, so the guarded
    // pointer is tested before the window is used again.
    QPointer<TextWindow> self(this);
    QWidget* frame = WindowManager::frameOf(this);
    if (frame == this)
        QMainWindow::showMaximized();
    else
        frame->showMaximized();
    if (WindowManagerApplication* app = wmApp())
        app->processUpdateEvents(1000);
    if (self && gWindowManager)
        gWindowManager->forceOnscreen(this);
}

void TextWindow::showNormal()
{
    QPointer<TextWindow> self(this);
    // In the workspace it is the frame that has to change state; the window inside only fills it.
    QWidget* frame = WindowManager::frameOf(this);
    if (frame == this)
        QMainWindow::showNormal();
    else
        frame->showNormal();
    if (WindowManagerApplication* app = wmApp())
        app->processUpdateEvents(1000);
    if (self && gWindowManager)
        gWindowManager->forceOnscreen(this);
}

bool TextWindow::save()
{
    // An untitled window, or one whose file has since disappeared, has nothing to write over and
    // asks for a name.
    if (!revertFileExists())
        return saveAs(true);
    QFile file(path);
    const bool written = writeToFile(file);
    file.close();
    if (written) {
        // writeToFile() is virtual, so the flag is settled here too, whatever an override does.
        editor->document()->setModified(false);
        emit fileMenuChanged();
    }
    return written;
}

bool TextWindow::saveAs()
{
    return saveAs(true);
}

bool TextWindow::saveAs(bool askForName)
{
    // With askForName this is only the dialog's starting point; without it, the text is written to
    // this path and no question is asked.
    QString chosen = pathInCurrentFolder(fileName);
    if (askForName) {
        if (gWindowManager)
            gWindowManager->setFrontWindow(this);
        const QString start = chosen;
        chosen = runModal([&] {
            return VesFileDialog::getSaveFileName(start, QString(), this, nullptr, QString(), nullptr, true);
        });
        if (chosen.isEmpty()) {
            statusBar()->showMessage(tr("Save Cancelled"), kStatusMs);
            return false;
        }
    }

    // The window keeps this binding even when the write fails.
    const QFileInfo info(chosen);
    path = info.absoluteFilePath();
    fileName = info.fileName();
    // Only the last extension goes: "notes.v2.txt" gives "notes.v2".
    name = info.completeBaseName();

    QFile file(path);
    const bool written = writeToFile(file);
    file.close();
    if (written) {
        // Unlike the binding above, the title, the Window menu and the current folder change only
        // after a successful write.
        setObjectName(name);
        setWindowTitle(name);
        if (gWindowManager)
            gWindowManager->rebuildWindowMenu();
        QDir::setCurrent(info.absolutePath());
        editor->document()->setModified(false);
        emit fileMenuChanged();
    }
    return written;
}

void TextWindow::readFromFile(QFile& file)
{
    const QString text = TextFile::decode(TextFile::readAll(file));
    // Judged by content, not by extension: plain text that looks like markup is loaded as HTML,
    // and saved as HTML later.
    richText = Qt::mightBeRichText(text);
    editor->setAcceptRichText(richText);
    if (richText)
        editor->setHtml(text);
    else
        editor->setPlainText(text);
    // Loading does not count as a change, so closing right afterwards asks nothing.
    editor->document()->setModified(false);
    emit fileMenuChanged();
}

void TextWindow::print()
{
    // Kept for the life of the window, so choices made in pageSetup() are still there when
    // printing, and the other way round.
    if (!printer)
        printer = new QPrinter(QPrinter::HighResolution);
    const bool accepted = runModal([this] { return PrintDialogs::runPrintDialog(*printer, this); });
    if (!accepted) {
        statusBar()->showMessage(tr("Printing aborted"), kStatusMs);
        return;
    }
    printTo(*printer);
}

void TextWindow::printTo(QPrinter& target)
{
    statusBar()->showMessage(tr("Printing..."));
    QPainter painter;
    if (!painter.begin(&target)) {
        statusBar()->showMessage(tr("Printing aborted"), kStatusMs);
        return;
    }
    // An inactive painter takes no font, so this follows begin(). The line height is measured
    // through the painter and thus fits the printer's resolution, not the screen's.
    painter.setFont(editor->font());
    const int lineHeight = painter.fontMetrics().lineSpacing();
    const int pageWidth = target.width();
    const int pageHeight = target.height();

    int page = 1;
    int y = 0;
    // One line per paragraph: wrapped screen lines would add blank ones.
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        // Tested before a paragraph is drawn, so a new page starts only when there is something to
        // put on it.
        if (y + kPrintMargin > pageHeight - kPrintMargin) {
            ++page;
            statusBar()->showMessage(tr("Printing ( page # %1 )...").arg(page));
            if (!target.newPage()) {
                painter.end();
                statusBar()->showMessage(tr("Printing aborted"), kStatusMs);
                return;
            }
            y = 0;
        }
        painter.drawText(QRect(kPrintMargin, y + kPrintMargin, pageWidth, lineHeight),
                         Qt::AlignLeft | Qt::TextExpandTabs | Qt::TextDontClip, block.text());
        y += lineHeight;
    }
    // Completion is reported only once the painter has ended properly.
    if (!painter.end()) {
        statusBar()->showMessage(tr("Printing aborted"), kStatusMs);
        return;
    }
    statusBar()->showMessage(tr("Printing completed"), kStatusMs);
}

void TextWindow::pageSetup()
{
    if (!printer)
        printer = new QPrinter(QPrinter::HighResolution);
    runModal([this] { return PrintDialogs::runPageSetupDialog(*printer, this); });
}

// Reverts by closing this window and opening the file in a new one. Unsaved changes are dropped
// without a question, because the cleared modified flag keeps closeEvent() from asking.
void TextWindow::revert()
{
    if (!revertFileExists())
        return;
    // An empty path keeps the closing window out of the already-open test.
    const QString savedPath = path;
    const bool wasModified = editor->document()->isModified();
    path.clear();
    editor->document()->setModified(false);
    emit fileMenuChanged();
    statusBar()->showMessage(tr("Document %1 revert to saved").arg(name), kStatusMs);

    // Held in a local, like savedPath, because the window's members must not be used after a
    // successful close.
    WindowManagerApplication* app = wmApp();
    if (!WindowManager::frameOf(this)->close()) {
        // A layer above refused: the window stays as it was, bound to its file.
        path = savedPath;
        editor->document()->setModified(wasModified);
        emit fileMenuChanged();
        return;
    }
    // Nothing touches this window from here on.
    if (app)
        app->openTextFile(savedPath);
}

void TextWindow::closeWindow()
{
    // Closing the frame also closes the window inside it, which can still refuse in closeEvent().
    WindowManager::frameOf(this)->close();
}

void TextWindow::setActiveTextWindowForFileMenu()
{
    // A window served by the main window's File menu has none of its own, and nothing happens.
    if (fileMenu)
        fileMenu->activeTextWindow = this;
}

void TextWindow::closeEvent(QCloseEvent* event)
{
    if (editor->document()->isModified()) {
        if (gWindowManager)
            gWindowManager->setFrontWindow(this);
        const QString caption = windowTitle();
        const int answer = runModal([&] {
            return showMessageBox(QMessageBox::Information, nullptr, caption,
                                  tr("Do you want to save the changes to the document?"), tr("&Cancel"),
                                  tr("&Don't Save"), tr("&OK"), 2, 0);
        });
        // The answer is the button's index: 1 discards the changes, 2 closes only if save()
        // succeeds. A cancelled file dialog or a failed write therefore keeps the window open, as
        // does Cancel.
        const bool close = answer == 1 || (answer == 2 && save());
        if (!close) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // Deletion comes later; the window leaves every list now.
    if (gWindowManager)
        gWindowManager->windowClosing(this);
}

void TextWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Sizes set before the window is shown are not remembered as the size for text windows.
    if (gWindowManager && isVisible())
        gWindowManager->textWindowSize = size();
}

void TextWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The argument is the state before the change: a window that is active now was inactive, so
    // false means that it has just been activated.
    if (event->type() == QEvent::ActivationChange)
        windowActivationChange(!isActiveWindow());
}

void TextWindow::windowActivationChange(bool oldActive)
{
    // Inside the workspace the workspace reports activation instead.
    if (gWindowManager && !oldActive && isWindow())
        gWindowManager->windowActivated(this);
}
