// A graph window's document on disk: file names, Save, Save As, Revert, and what a close
// writes or asks.

#include "graph-window/GraphWindow.h"

#include "calculator/VesCalcApplication.h"
#include "data/CheckedSaveFile.h"
#include "framework/DialogButtonSwapper.h"
#include "framework/FileOpenFailure.h"
#include "framework/FourCharCode.h"
#include "framework/MessageBox.h"
#include "framework/ModalStep.h"
#include "framework/VesFileDialog.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-window/ClassicExportDialog.h"
#include "graph-window/GraphFileNames.h"
#include "graph-window/GraphWindowServices.h"
#include "graph-window/VespolarPreferences.h"
#include "graph-window/VespolarWindowManager.h"
#include "interpreter/Macro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStatusBar>

namespace {

// Passed to QStatusBar::showMessage, which takes milliseconds: a message stays for 4 seconds
// unless a later one replaces it.
constexpr int kStatusMilliseconds = 4000;
// A write result of -1 still counts as a failure for the callers, but no message or warning is
// shown for it here.
constexpr int kQuietFailure = -1;

} // namespace

// Static, so the filter picked in one window's classic Save As dialog is preselected the next
// time, whichever window opens it.
QString GraphWindow::selectedSaveFilter;

QString GraphWindow::stripGraphFileNameExtension(const QString& name)
{
    // The leading :: is needed: inside the class the member hides the free function of the same
    // name, and an unqualified call would recurse without end.
    return ::stripGraphFileNameExtension(name);
}

void GraphWindow::checkVespolarFileNameExtension(QString& name)
{
    // The test is case sensitive and appends rather than replaces: "run" becomes "run.vplx",
    // "run.vplx" stays. Without a document, or with one of another kind, the name is left alone.
    if (document && document->isVespolarType() && !name.endsWith(QLatin1String(".vplx")))
        name += QLatin1String(".vplx");
}

void GraphWindow::checkFileNameExtension(QString& name, quint32 kind, bool* refused)
{
    ::checkFileNameExtension(name, kind, refused);
}

bool GraphWindow::revertFileExists() const
{
    return !fullPath.isEmpty() && QFileInfo::exists(fullPath);
}

void GraphWindow::fileFormatChanged(int index)
{
    // An index outside the list, such as the -1 Qt uses for no selection, leaves the stored
    // preference as it was.
    if (index >= 0 && index < exportFormatList.size())
        vespolarPreferences().gSelectedFileExportFilter = exportFormatList.at(index);
}

bool GraphWindow::fileOpenInAnotherWindow(const QString& path) const
{
    if (!gVespolarWindowManager)
        return false;
    // Made absolute because saveAs stores fullPath in absolute form; a relative name would not
    // match as text.
    const QString target = QFileInfo(path).absoluteFilePath();
    // A QPointer entry turns null when its widget is destroyed, and qobject_cast passes null
    // through, so the window test below covers dead entries and other widget types alike. An empty
    // fullPath means the window holds no file.
    for (const QPointer<QWidget>& entry : gVespolarWindowManager->graphWindows()) {
        const auto* window = qobject_cast<const GraphWindow*>(entry.data());
        if (window && window != this && !window->fullPath.isEmpty() && window->fullPath == target)
            return true;
    }
    return false;
}

// ---- writing ----

int GraphWindow::writeDocumentTo(QFile& file)
{
    // Save and Save As both write through here. The result is 0 on success and an error code
    // otherwise; just the path is taken from the file argument, which is not opened here. On
    // success the change count drops to 0, so a later close does not ask.
    GraphDocumentAnalyzer* doc = document;
    const QString path = file.fileName();
    // This result stands when there is no document or its kind has no writer, so both cases end as
    // failures without touching the disk.
    int result = GraphDocumentImport::kNoWriterForKind;
    if (doc && GraphDocumentImport::canWrite(doc->typeCode)) {
        if (doc->isVespolarType()) {
            result = doc->save(path);
            if (result == 0)
                doc->fileVersion = GraphDocument::kCurrentFileVersion;
        } else {
            // The writer gets a temporary file that replaces the old one only when complete.
            const QString previousPath = doc->filePath;
            CheckedSaveFile out(path);
            if (!out.open(QIODevice::WriteOnly)) {
                result = QFileDevice::OpenError;
            } else {
                result = doc->writeData(out);
                // A writer that reports 0 is not enough: the old file is replaced at the commit,
                // so a failed commit has to turn the result into a write error.
                if (result == 0 && !out.commitChecked())
                    result = QFileDevice::WriteError;
                else if (result != 0)
                    out.cancelWriting();
            }
            // A failed write must leave the document tied to its earlier file, since
            // saveDisplaySettings compares filePath with the window's path before it writes.
            if (result != 0)
                doc->filePath = previousPath;
        }
    }
    if (result != 0) {
        if (result != kQuietFailure)
            statusBar()->showMessage(tr("Could not write to '%1'").arg(fullPath), kStatusMilliseconds);
        return result;
    }
    doc->setChangeCount(0);
    statusBar()->showMessage(tr("Document %1 saved").arg(name), kStatusMilliseconds);
    return 0;
}

bool GraphWindow::writeToFile(QFile& file)
{
    return writeDocumentTo(file) == 0;
}

void GraphWindow::writeDisplaySettingsToFile(QFile& file)
{
    GraphDocumentAnalyzer* doc = document;
    if (!doc)
        return;
    const QString path = file.fileName();
    // Old versions are written again whole, in the current format.
    if (doc->fileVersion <= 5) {
        // The version is raised only after a successful save. If a version 5 file fails here, it
        // still counts as old and the next attempt writes it whole again; a version 6 file goes
        // straight to rewriteViewState.
        if (doc->save(path) == 0)
            doc->fileVersion = GraphDocument::kCurrentFileVersion;
    } else {
        doc->rewriteViewState(path);
    }
}

void GraphWindow::saveDisplaySettings()
{
    GraphDocumentAnalyzer* doc = document;
    // Called by mayClose for an unchanged document, so it must not prompt: where the file is
    // missing or not the document's own, it returns silently.
    if (fullPath.isEmpty() || !doc || doc->convertedCopy || !doc->isVespolarType())
        return;
    QString path = fullPath;
    checkVespolarFileNameExtension(path);
    // Only the very file the document came from or went to: a name the check changed
    // ("X.VPLX" to "X.VPLX.vplx") belongs to another file.
    if (path != fullPath || QFileInfo(path).absoluteFilePath() != doc->filePath || !QFileInfo::exists(path))
        return;
    QFile file(path);
    writeDisplaySettingsToFile(file);
}

// ---- Save and Save As ----

bool GraphWindow::save()
{
    GraphDocumentAnalyzer* doc = document;
    if (!doc)
        return false;
    // A document without a file, or one flagged as a converted copy, has no file of its own to
    // overwrite, so the user picks a name.
    if (fullPath.isEmpty() || doc->convertedCopy)
        return saveAs(true);
    QString path = fullPath;
    checkVespolarFileNameExtension(path);
    // A changed name is another file, and a kind without a writer cannot be saved in place:
    // the user chooses.
    if (path != fullPath || !QFileInfo::exists(path) || !GraphDocumentImport::canWrite(doc->typeCode))
        return saveAs(true);

    QFile file(path);
    const int result = writeDocumentTo(file);
    if (result == 0) {
        // Replaces the message writeDocumentTo has just put in the status bar.
        statusBar()->showMessage(tr("Document '%1' saved").arg(name), kStatusMilliseconds);
        return true;
    }
    if (result != kQuietFailure)
        statusBar()->showMessage(tr("Could not save '%1'").arg(name), kStatusMilliseconds);
    return false;
}

bool GraphWindow::saveAs()
{
    return saveAs(true);
}

bool GraphWindow::saveAs(bool askForName)
{
    if (!document)
        return false;
    WindowManagerApplication* app = wmApp();
    GraphWindowServices* services = graphWindowServices();
    // The dialogs below run their own event loops, in which this window can be destroyed. After
    // each one self is tested before a member is used again.
    QPointer<GraphWindow> self(this);
    const auto startName = [this] { return pathInCurrentFolder(name); };
    // Returns true when the path must not be used, having warned the user. Two windows on one file
    // would overwrite each other's work.
    const auto refuseOpenElsewhere = [this, app](const QString& path) {
        if (!fileOpenInAnotherWindow(path))
            return false;
        const QString shown = stripGraphFileNameExtension(QFileInfo(path).fileName());
        if (app)
            app->warning(this, tr("Warning"), tr("The file '%1' is already open.").arg(shown));
        return true;
    };

    // Without asking, this name in the current folder is used as it is, apart from the extension
    // check, and an existing file is replaced without a question.
    QString chosen = startName();
    // The kind changes only once a name is chosen: a cancelled Save As leaves the document
    // as it was.
    quint32 kind = document->typeCode;
    // Each pass asks for a name. A file open elsewhere or a declined replacement leads back to the
    // dialog; an empty name ends the save before the document has been altered.
    if (askForName) {
        for (;;) {
            if (gWindowManager)
                gWindowManager->setFrontWindow(this);
            const QString start = startName();
            if (vespolarPreferences().fClassicFileDialogs) {
                const QStringList filters = services ? services->saveFilterTexts() : QStringList();
                // The first filter is the default. With an empty list, value(0) yields an empty
                // string instead of failing.
                if (selectedSaveFilter.isEmpty())
                    selectedSaveFilter = filters.value(0);
                chosen = runModal([&] {
                    return VesFileDialog::getClassicSaveFileName(start, filters.join(QLatin1String(";;")), QString(),
                                                                 &selectedSaveFilter);
                });
                kind = services ? services->saveFilterFileType(selectedSaveFilter) : fourCharCode("????");
            } else {
                // The overwrite question comes below, once the extension is known.
                chosen = runModal([&] {
                    return VesFileDialog::getSaveFileName(start, QString(), this, "save dialog", QString(), nullptr,
                                                          true, false);
                });
                kind = fourCharCode("vplx");
            }
            if (!self)
                return false;
            if (chosen.isEmpty()) {
                statusBar()->showMessage(tr("Save was cancelled"), kStatusMilliseconds);
                return false;
            }
            // The extension has to be settled before the checks below, because they must look at
            // the name that will really be written.
            checkFileNameExtension(chosen, kind);
            if (refuseOpenElsewhere(chosen)) {
                if (!self)
                    return false;
                continue;
            }
            if (!QFileInfo::exists(chosen) || !app)
                break;
            const QString shown = stripGraphFileNameExtension(QFileInfo(chosen).fileName());
            // The answer is the button's index: Cancel is 0 and also the Escape choice, Replace is
            // 1 and the default. Anything but 1 goes round to the file dialog again.
            const int answer = app->warning(this, tr("File Exists"),
                                            tr("A file named '%1' already exists. Replace it?").arg(shown),
                                            tr("&Cancel"), tr("&Replace"), QString(), 1, 0);
            if (!self)
                return false;
            if (answer == 1)
                break;
        }
    } else {
        checkFileNameExtension(chosen, kind);
        if (refuseOpenElsewhere(chosen))
            return false;
    }

    // Set before writing, because writeDocumentTo asks canWrite about this type code.
    document->typeCode = kind;
    getSaveAsParameters(kind);
    if (!self || !document)
        return false;

    // The window takes the new name even when the writing fails.
    const QFileInfo info(chosen);
    fullPath = info.absoluteFilePath();
    graphFileName = info.fileName();
    name = stripGraphFileNameExtension(graphFileName);

    QFile file(fullPath);
    const int result = writeDocumentTo(file);
    if (result == 0) {
        // Title, object name and window menu change only after a successful write, unlike the path
        // and name fields above.
        setObjectName(name);
        setWindowTitle(name);
        fileName->setText(name);
        associateWithFile(info);
        if (gWindowManager)
            gWindowManager->rebuildWindowMenu();
        // Changes the working directory of the whole process, not just of this window.
        QDir::setCurrent(info.absolutePath());
        document->setChangeCount(0);
        statusBar()->showMessage(tr("Document %1 saved as").arg(name), kStatusMilliseconds);
        return true;
    }
    if (result != kQuietFailure) {
        if (app)
            app->warning(this, tr("Warning"),
                         tr("Could not save the document to '%1':\n%2.").arg(fullPath, cannotWriteCause(fullPath)));
        if (!self || !document)
            return false;
        statusBar()->showMessage(tr("Could not write to '%1'").arg(name), kStatusMilliseconds);
    }
    // A nonzero count makes mayClose ask about saving, even if the document had no changes before
    // this attempt.
    document->setChangeCount(1);
    return false;
}

void GraphWindow::getSaveAsParameters(quint32 kind)
{
    // Other kinds have no options to ask for, so they pass without a dialog.
    if (kind != fourCharCode("ABF "))
        return;
    VespolarPreferences& preferences = vespolarPreferences();
    ClassicExportDialog dialog(this, QStringLiteral("ExportDialog"), true);
    DialogButtonSwapper().swapButtonsInDialog(&dialog);
    dialog.exportGroup->hide();
    dialog.exportOptionsGroup->hide();
    dialog.ABFFloat->setChecked(preferences.exportABFInFloatFormat);
    dialog.ABFInteger->setChecked(!preferences.exportABFInFloatFormat);
    const bool accepted = runModal([&dialog] {
        dialog.adjustSize();
        return dialog.exec() == QDialog::Accepted;
    });
    // Cancel keeps the format; the save goes on either way.
    if (accepted)
        preferences.exportABFInFloatFormat = dialog.ABFFloat->isChecked();
}

// ---- Revert and Close ----

void GraphWindow::revert()
{
    if (!document || !revertFileExists())
        return;
    // Kept so that a refused close can put the count back; otherwise the user's edits would pass
    // for saved.
    const int changes = document->changeCount();
    // A reverting window closes without asking and without writing.
    document->setChangeCount(0);
    // Lets mayClose agree before it reaches the display settings or the question. A busy document
    // or a running acquisition is tested earlier and can still refuse.
    reverting = true;
    if (!close()) {
        reverting = false;
        if (document)
            document->setChangeCount(changes);
        return;
    }
    // The closing window no longer holds the file.
    const QString path = fullPath;
    // The path is copied first, then cleared: fileOpenInAnotherWindow skips windows with an empty
    // path, so this one no longer counts as holding the file when it is reopened.
    fullPath.clear();
    if (GraphWindowServices* services = graphWindowServices())
        services->reopenGraphFile(path);
}

bool GraphWindow::mayClose()
{
    // Reading or writing under a progress dialog: the document must stay.
    if (document && document->busy)
        return false;
    VesCalcApplication* calc = calcApp();
    // Both signs are needed: a macro being run and the Escape key being ignored. A macro running
    // without the second does not block closing.
    if (gMacro && gMacro->runNesting > 0 && calc && calc->ignoreEscapeKey) {
        calc->beep();
        calc->warning(nullptr, tr("Warning"), tr("Can't close window while \ndata acquisition is running."));
        return false;
    }
    if (reverting || !document)
        return true;
    // Nothing to ask about, but the view may have changed, so the display settings are written on
    // the way out.
    if (document->changeCount() == 0) {
        saveDisplaySettings();
        return true;
    }

    if (gWindowManager)
        gWindowManager->setFrontWindow(this);
    QPointer<GraphWindow> self(this);
    const QString caption = windowTitle();
    // Button indices again: 0 is Cancel and the Escape choice, 1 is Don't Save, 2 is OK and the
    // default.
    const int answer = runModal([&caption] {
        return showMessageBox(QMessageBox::Information, nullptr, caption,
                              tr("Do you want to save the changes to the document?"), tr("&Cancel"),
                              tr("&Don't Save"), tr("&OK"), 2, 0);
    });
    if (!self)
        return false;
    if (answer == 1)
        return true;
    // Cancel keeps the window open, and so does a save that fails or whose Save As dialog is
    // cancelled, so the changes are not lost.
    return answer == 2 && save();
}
