/*
 * Treats text windows as documents on disk: raw bytes are written to a file, opened, edited,
 * saved, reverted or printed, and then the file, the window's fields and its status messages are
 * compared. Each test has its own temporary folder and a newly started layer. Calls that show a
 * dialog block until it is answered, so the answers are set up beforehand: ModalAnswerer for
 * message boxes, FakeFilePanel for the save panel and PdfPrinting for the print dialog. Closed
 * windows are deleted later, so tests call flushDeferredDeletes before they check that a window is
 * gone.
 */
#include "TestLayer.h"

#include "framework/PrintDialogs.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowMenu.h"

#include "support/CurrentFolderGuard.h"
#include "support/FakeFilePanel.h"
#include "support/FileSizeLimit.h"
#include "support/ModalAnswerer.h"
#include "support/StatusRecorder.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>
#include <QMessageBox>
#include <QPrinter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Opened without QIODevice::Text, so line ends reach the disk exactly as given on each platform. A
// short write counts as failure.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The marker text keeps a missing file apart from an empty one, which gives an empty array.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Reads paragraph by paragraph rather than through toPlainText, which turns no-break spaces into
// ordinary ones and would hide what encodingsRoundTrip looks for.
QStringList paragraphsOf(const VesEditorEdit* editor)
{
    QStringList texts;
    for (int p = 0; p < editor->paragraphs(); ++p)
        texts.append(editor->text(p));
    return texts;
}

// Prints to a PDF file instead of asking, for its lifetime.
class PdfPrinting
{
public:
    // The runner captures this object and records into it, so the object has to live until
    // printing is over. Passing false for accept plays a cancelled dialog, though the printer has
    // been set to the PDF file by then.
    explicit PdfPrinting(const QString& pdfPath, bool accept = true)
    {
        m_previous = PrintDialogs::setPrintDialogRunner([this, pdfPath, accept](QPrinter& printer, QWidget*) {
            printers.append(&printer);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfPath);
            return accept;
        });
    }
    ~PdfPrinting() { PrintDialogs::setPrintDialogRunner(std::move(m_previous)); }
    // A copy would put the previous runner back a second time, and the installed runner would
    // still point to the first object.
    PdfPrinting(const PdfPrinting&) = delete;
    PdfPrinting& operator=(const PdfPrinting&) = delete;

    // Not owned here; the addresses serve to check that a window uses the same printer again.
    QList<QPrinter*> printers;  // the printer of each dialog shown

private:
    PrintDialogs::Runner m_previous;
};

} // namespace

// Text windows as documents: reading and writing files, Save, Save As, the
// save prompt on close, Revert, printing and the clipboard.
class TestTextWindow : public QObject
{
    Q_OBJECT

private:
    static TopApplication* app() { return TopApplication::instance(); }

    // Opens a file as the File menu does; the new window, or none.
    static TextWindow* open(const QString& path)
    {
        // Success needs both a true result and exactly one more window. Windows are numbered from
        // 1, so the new one has the number before + 1.
        const int before = gWindowManager->numberOfWindows();
        if (!app()->openTextFile(path) || gWindowManager->numberOfWindows() != before + 1)
            return nullptr;
        return qobject_cast<TextWindow*>(gWindowManager->getNthWindow(before + 1));
    }

    // The newest window has the highest number, which equals the count of windows.
    static TextWindow* untitled()
    {
        app()->createTextWindow();
        return qobject_cast<TextWindow*>(gWindowManager->getNthWindow(gWindowManager->numberOfWindows()));
    }

    static bool isModified(TextWindow* window) { return window->editor->document()->isModified(); }

    std::unique_ptr<QTemporaryDir> m_dir;  // fresh for every test

    QString pathIn(const QString& name) const { return m_dir->filePath(name); }

private slots:
    // The folder has to exist before a test writes into it; a failure here keeps the test function
    // from running.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        testlayer::startLayer();
    }

    // The layer goes first, so no window is still bound to a file when the folder is deleted.
    void cleanup()
    {
        testlayer::tearDownLayer();
        m_dir.reset();
    }

    void lineEndsOpenAsOneLinePerLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("LF") << QByteArray("a\nb\nc");
        QTest::newRow("CR") << QByteArray("a\rb\rc");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\nc");
        // CR LF has to count as one line end. Taken as two, it would put an empty paragraph
        // between "a" and "b".
        QTest::newRow("mixed") << QByteArray("a\r\nb\rc");
    }

    void lineEndsOpenAsOneLinePerLine()
    {
        QFETCH(QByteArray, bytes);
        const QString path = pathIn(QStringLiteral("lines.txt"));
        QVERIFY(writeBytes(path, bytes));
        TextWindow* window = open(path);
        QVERIFY(window);
        QCOMPARE(paragraphsOf(window->editor), QStringList({"a", "b", "c"}));
        QVERIFY(!window->richText);
        QVERIFY(!isModified(window));

        // Saves although nothing was edited. Whatever line ends the file came with, it is written
        // back with LF.
        QVERIFY(window->save());
        QCOMPARE(readBytes(path), QByteArray("a\nb\nc"));
    }

    void encodingsRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9\n") << QStringLiteral(u"café\n")
                               << QByteArray("caf\xC3\xA9\n");
        // The lone byte 8E is not valid UTF-8, so the file is read as Mac OS Roman, where it is an
        // accented e. Saving writes UTF-8, so that letter takes two bytes afterwards.
        QTest::newRow("Mac OS Roman") << QByteArray("caf\x8E") << QStringLiteral(u"café")
                                      << QByteArray("caf\xC3\xA9");
        // The literals are split because a hex escape takes in every hex digit that follows:
        // "\xCA2" would be read as one character. Byte CA is the no-break space in Mac OS Roman
        // and becomes C2 A0 in UTF-8.
        QTest::newRow("no-break space stays") << QByteArray("1\xCA" "2") << QStringLiteral(u"1\u00A02")
                                              << QByteArray("1\xC2\xA0" "2");
        // The two trailing line ends open as two empty paragraphs, so joining the paragraphs with
        // LF gives back the whole text.
        QTest::newRow("tabs and trailing line end") << QByteArray("a\tb\n\n") << QStringLiteral("a\tb\n\n")
                                                    << QByteArray("a\tb\n\n");
    }

    void encodingsRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QByteArray, saved);
        const QString path = pathIn(QStringLiteral("encoding.txt"));
        QVERIFY(writeBytes(path, bytes));
        TextWindow* window = open(path);
        QVERIFY(window);
        QCOMPARE(paragraphsOf(window->editor).join(QLatin1Char('\n')), text);
        QVERIFY(window->save());
        QCOMPARE(readBytes(path), saved);
    }

    void contentDecidesPlainOrRichText()
    {
        const QString html = pathIn(QStringLiteral("page.html"));
        QVERIFY(writeBytes(html, "<html><body><p>Hello <b>world</b></p></body></html>"));
        TextWindow* rich = open(html);
        QVERIFY(rich);
        QVERIFY(rich->richText);
        QVERIFY(rich->editor->acceptRichText());
        QCOMPARE(rich->editor->toPlainText(), QStringLiteral("Hello world"));
        // Taken before saving, because the file should hold the editor's own HTML and not the
        // markup it was opened from.
        const QString expected = rich->editor->toHtml();
        QVERIFY(rich->save());
        QCOMPARE(QString::fromUtf8(readBytes(html)), expected);

        // Holds angle brackets, even "<2>", yet has to open as plain text and come back byte for
        // byte.
        const QByteArray program("x = 1\nif (a < b) y = <2>\n");
        const QString text = pathIn(QStringLiteral("program.vptx"));
        QVERIFY(writeBytes(text, program));
        TextWindow* plain = open(text);
        QVERIFY(plain);
        QVERIFY(!plain->richText);
        QVERIFY(!plain->editor->acceptRichText());
        QVERIFY(plain->save());
        QCOMPARE(readBytes(text), program);

        // With no content to judge by, an empty file opens as plain text.
        const QString empty = pathIn(QStringLiteral("empty.txt"));
        QVERIFY(writeBytes(empty, QByteArray()));
        TextWindow* nothing = open(empty);
        QVERIFY(nothing);
        QVERIFY(!nothing->richText);
        QVERIFY(!isModified(nothing));
        QCOMPARE(nothing->editor->toPlainText(), QString());
    }

    void savedWindowReportsAndIsUnmodified()
    {
        const QString path = pathIn(QStringLiteral("notes.txt"));
        QVERIFY(writeBytes(path, "one"));
        TextWindow* window = open(path);
        QVERIFY(window);
        // Connected after opening, so the signals counted come from the edit and the save.
        QSignalSpy changed(window, &TextWindow::fileMenuChanged);
        StatusRecorder status(window);
        window->editor->moveCursor(QTextCursor::End);
        window->editor->insertPlainText(QStringLiteral("\ntwo"));
        QVERIFY(isModified(window));

        QVERIFY(window->save());
        QVERIFY(!isModified(window));
        QVERIFY(changed.count() > 0);
        // The message names the document without its suffix, "notes" for notes.txt, and it is the
        // only one shown.
        QCOMPARE(status.messages, QStringList({"Document notes saved"}));
        QCOMPARE(readBytes(path), QByteArray("one\ntwo"));
    }

    void unwritableTargetKeepsTheWindowModified_data()
    {
        QTest::addColumn<QString>("target");
        // The save can't create the file because its parent folder doesn't exist, whereas in the
        // next row the target name is already taken by a folder.
        QTest::newRow("inside a missing folder") << QStringLiteral("missing/new.txt");
        QTest::newRow("a folder") << QStringLiteral("folder");
    }

    void unwritableTargetKeepsTheWindowModified()
    {
        QFETCH(QString, target);
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
        const QString path = pathIn(target);
        TextWindow* window = untitled();
        // Kept from before the save, to show below that a failed save leaves the caption alone.
        const QString caption = window->windowTitle();
        window->editor->insertPlainText(QStringLiteral("keep me"));
        StatusRecorder status(window);
        FakeFilePanel panel;
        // An untitled window has no file, so save asks for one and gets this path.
        panel.answer(path);

        QVERIFY(!window->save());
        QCOMPARE(status.messages.size(), 1);
        // Only the beginning is compared; what follows the colon is the reason for the failure,
        // whose wording can differ between systems.
        QVERIFY2(status.messages[0].startsWith(QStringLiteral("Could not write to '%1': ").arg(path)),
                 qPrintable(status.messages[0]));
        QVERIFY(isModified(window));
        // Bound to the new file, but still under the old name.
        QCOMPARE(window->path, path);
        QCOMPARE(window->fileName, QFileInfo(path).fileName());
        QCOMPARE(window->windowTitle(), caption);
        QCOMPARE(window->objectName(), caption);
        // The failed save has neither replaced the folder nor created the missing one.
        QVERIFY(QFileInfo(pathIn(QStringLiteral("folder"))).isDir());
        QVERIFY(!QFileInfo::exists(pathIn(QStringLiteral("missing"))));

        // Save now writes to the bound folder again and fails the same way.
        if (QFileInfo(path).isDir()) {
            // Cleared so that the message read below must come from the second save. Only the
            // folder row gets here: its path exists, so save doesn't ask for a name again, as it
            // does for a file that is gone.
            window->statusBar()->clearMessage();
            QVERIFY(!window->save());
            QVERIFY(window->statusBar()->currentMessage().startsWith(QStringLiteral("Could not write to '%1': ").arg(path)));
            QVERIFY(isModified(window));
        }
    }

    void failedRewriteKeepsTheOldFile()
    {
        const QString path = pathIn(QStringLiteral("old.txt"));
        const QByteArray old("old content\n");
        QVERIFY(writeBytes(path, old));
        TextWindow* window = open(path);
        QVERIFY(window);
        window->editor->selectAll();
        // Typed over the selected text, so the document is now 4096 letters, far more than the
        // limit of 64 set below.
        window->editor->insertPlainText(QString(4096, QChar(u'x')));
        QVERIFY(isModified(window));
        StatusRecorder status(window);

        bool saved = true;
        {
            // Confined to its own block, so the limit covers the save and nothing after it. The
            // result is carried out in a variable and checked once the limit is gone.
            FileSizeLimit limit(64);
            saved = window->save();
        }
        QVERIFY(!saved);
        QCOMPARE(status.messages.size(), 1);
        QVERIFY2(status.messages[0].startsWith(QStringLiteral("Could not write to '%1': ").arg(path)),
                 qPrintable(status.messages[0]));
        QVERIFY(isModified(window));
        QCOMPARE(readBytes(path), old);
        // The folder holds the old file and nothing else, so a partly written temporary file left
        // behind would fail the test.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({"old.txt"}));
    }

    void saveAsksForANameWhenThereIsNoFile_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("untitled") << false;
        QTest::newRow("file deleted") << true;
    }

    void saveAsksForANameWhenThereIsNoFile()
    {
        QFETCH(bool, deleted);
        CurrentFolderGuard folder;
        // The save panel is expected to open in the current folder, so that is moved to the test's
        // own folder. The guard is created first because it has to see the folder that was current
        // before.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        TextWindow* window = nullptr;
        if (deleted) {
            const QString gone = pathIn(QStringLiteral("gone.txt"));
            QVERIFY(writeBytes(gone, "text"));
            window = open(gone);
            QVERIFY(window);
            // The window stays bound to the path, but save finds no file there and asks for a name
            // as for an untitled window.
            QVERIFY(QFile::remove(gone));
        } else {
            window = untitled();
        }
        window->editor->insertPlainText(QStringLiteral("new "));
        const QString chosen = pathIn(QStringLiteral("chosen.txt"));
        FakeFilePanel panel;
        // Runs while the panel is up, the only time dialogShowing can be seen as true; after the
        // save it has to be false again.
        panel.probe = [](const FilePanelRequest&) { QVERIFY(app()->dialogShowing); };
        panel.answer(chosen);

        QVERIFY(window->save());
        QCOMPARE(panel.requests().size(), 1);
        QCOMPARE(panel.requests().first().kind, FilePanelRequest::AcceptSave);
        // Canonical, because a temporary folder may be reached through a symbolic link and the two
        // spellings would then differ.
        QCOMPARE(panel.requests().first().directory, QDir::current().canonicalPath() + QLatin1Char('/'));
        QCOMPARE(panel.requests().first().proposedName, deleted ? QStringLiteral("gone.txt") : QString());
        QVERIFY(!app()->dialogShowing);
        QCOMPARE(window->path, chosen);
        QVERIFY(!isModified(window));
        // A freshly opened file has its caret at the start, so the typed "new " comes before
        // "text".
        QCOMPARE(readBytes(chosen), deleted ? QByteArray("new text") : QByteArray("new "));
    }

    void cancelledSavePanelKeepsTheBinding()
    {
        const QString path = pathIn(QStringLiteral("kept.txt"));
        QVERIFY(writeBytes(path, "kept"));
        TextWindow* window = open(path);
        QVERIFY(window);
        window->editor->insertPlainText(QStringLiteral("more "));
        StatusRecorder status(window);
        FakeFilePanel panel;
        panel.cancel();

        QVERIFY(!window->saveAs());
        QCOMPARE(status.messages, QStringList({"Save Cancelled"}));
        // Cancelling must change nothing: path, both names, the modified flag and the file on disk
        // are compared one after the other.
        QCOMPARE(window->path, path);
        QCOMPARE(window->fileName, QStringLiteral("kept.txt"));
        QCOMPARE(window->name, QStringLiteral("kept"));
        QVERIFY(isModified(window));
        QCOMPARE(readBytes(path), QByteArray("kept"));
    }

    void saveAsRenamesTheWindow()
    {
        CurrentFolderGuard folder;
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("reports")));
        TextWindow* window = untitled();
        // A second window, so the menu check below also sees an entry that the renaming must leave
        // alone.
        untitled();
        window->editor->insertPlainText(QStringLiteral("results"));
        // With two dots in the name, only the last suffix is dropped: report.final.txt gives the
        // window name "report.final".
        const QString chosen = pathIn(QStringLiteral("reports/report.final.txt"));
        FakeFilePanel panel;
        panel.answer(chosen);

        QVERIFY(window->saveAs());
        QCOMPARE(window->name, QStringLiteral("report.final"));
        QCOMPARE(window->fileName, QStringLiteral("report.final.txt"));
        QCOMPARE(window->path, chosen);
        QCOMPARE(window->objectName(), QStringLiteral("report.final"));
        QCOMPARE(window->windowTitle(), QStringLiteral("report.final"));
        // Saving makes the chosen file's folder the current one, which is why the test holds a
        // CurrentFolderGuard.
        QCOMPARE(QDir::current().canonicalPath(), QDir(pathIn(QStringLiteral("reports"))).canonicalPath());
        QVERIFY(!isModified(window));

        WindowMenu* menu = gWindowManager->getWindowMenu();
        QStringList items;
        // Window entries run from firstWindowItemIndex to the end of the menu; the items before
        // them are skipped.
        for (qsizetype i = menu->firstWindowItemIndex; i < menu->actions().size(); ++i)
            items.append(menu->actions().at(i)->text());
        QCOMPARE(items, QStringList({"1: report.final", "2: Text Window - 2"}));
    }

    void closePromptAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Cancel") << QStringLiteral("Cancel") << false << false;
        // An empty answer stands for pressing Escape, which has to act like Cancel.
        QTest::newRow("Escape") << QString() << false << false;
        QTest::newRow("Don't Save") << QStringLiteral("Don't Save") << false << true;
        QTest::newRow("OK, saved") << QStringLiteral("OK") << false << true;
        // The save goes to a folder that doesn't exist. A failed save has to keep the window open,
        // or the text would be lost.
        QTest::newRow("OK, save fails") << QStringLiteral("OK") << true << false;
    }

    void closePromptAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, saveFails);
        QFETCH(bool, closes);
        const QString path = pathIn(saveFails ? QStringLiteral("missing/doc.txt") : QStringLiteral("doc.txt"));
        TextWindow* created = untitled();
        // Becomes null when the window is destroyed, so it can still be asked after close, when a
        // plain pointer might dangle.
        QPointer<TextWindow> window = created;
        window->editor->insertPlainText(QStringLiteral("unsaved"));
        FakeFilePanel panel;
        panel.answer(path);

        QString seenText;
        QStringList seenButtons;
        bool seenDialogShowing = false;
        QString seenCaption;
        QString seenDefault;
        QString seenEscape;
        // Called while the box is open. It copies what it sees, because the box can't be examined
        // once close() has returned.
        auto probe = [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            seenText = box->text();
            seenCaption = box->windowTitle();
            for (QAbstractButton* button : box->buttons())
                seenButtons.append(button->text());
            seenDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
            seenEscape = box->escapeButton() ? box->escapeButton()->text() : QString();
            seenDialogShowing = app()->dialogShowing;
            QCOMPARE(box->icon(), QMessageBox::Information);
        };
        ModalAnswerer answerer;
        if (answer.isEmpty())
            answerer.pressEscape(probe);
        else
            answerer.clickButton(answer, probe);

        // Doesn't return until the prompt is answered, so the answerer had to be armed before this
        // call.
        const bool closed = window->close();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(seenText, QStringLiteral("Do you want to save the changes to the document?"));
        QCOMPARE(seenCaption, QStringLiteral("Text Window - 1"));
        // The order of buttons in a message box depends on the platform, so the captions are
        // sorted first. The "&" marks the shortcut letter and belongs to the button text.
        seenButtons.sort();
        QCOMPARE(seenButtons, QStringList({"&Cancel", "&Don't Save", "&OK"}));
        QCOMPARE(seenDefault, QStringLiteral("&OK"));
        QCOMPARE(seenEscape, QStringLiteral("&Cancel"));
        QVERIFY(seenDialogShowing);
        QVERIFY(!app()->dialogShowing);

        QCOMPARE(closed, closes);
        // The manager drops a closed window at once, but the object itself survives until the
        // deferred deletes are flushed below.
        QCOMPARE(gWindowManager->numberOfWindows(), closes ? 0 : 1);
        flushDeferredDeletes();
        QCOMPARE(window.isNull(), closes);
        if (!closes) {
            QVERIFY(isModified(window));
            QVERIFY(window->isVisible());
        }
        if (answer == QLatin1String("OK") && !saveFails)
            QCOMPARE(readBytes(path), QByteArray("unsaved"));
    }

    void unmodifiedWindowClosesWithoutAPrompt()
    {
        QPointer<TextWindow> window = untitled();
        window->editor->insertPlainText(QStringLiteral("typed"));
        // The text has been changed, but the prompt depends on the document's modified flag, so
        // clearing that flag is enough to close without a question.
        window->editor->document()->setModified(false);
        QVERIFY(window->close());
        QCOMPARE(gWindowManager->numberOfWindows(), 0);
        flushDeferredDeletes();
        QVERIFY(!window);
    }

    void closingTheMainWindowAsksForModifiedText_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Cancel") << QStringLiteral("Cancel") << false;
        QTest::newRow("Don't Save") << QStringLiteral("Don't Save") << true;
    }

    void closingTheMainWindowAsksForModifiedText()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        // init has already started a layer without this setting. It is shut down and started again
        // so that the setting is in place from the start.
        testlayer::tearDownLayer();
        testlayer::writeSetting(QStringLiteral("/fSingleMainWindow"), true);
        testlayer::startLayer();
        QPointer<MainWindow> mainWindow = gMainWindow;
        QPointer<TextWindow> window = untitled();
        // Makes sure the text window sits inside a frame of its own; otherwise closing the main
        // window would not be put to the test here.
        QVERIFY(WindowManager::frameOf(window) != window.data());
        window->editor->insertPlainText(QStringLiteral("unsaved"));

        ModalAnswerer answerer;
        QString seenText;
        answerer.clickButton(answer, [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                seenText = box->text();
        });
        // One refusal by the text window has to stop the main window from closing as well: with
        // Cancel, both stay and the text is still modified.
        QCOMPARE(mainWindow->close(), closes);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(seenText, QStringLiteral("Do you want to save the changes to the document?"));
        flushDeferredDeletes();
        QCOMPARE(mainWindow.isNull(), closes);
        QCOMPARE(window.isNull(), closes);
        QCOMPARE(gWindowManager->numberOfWindows(), closes ? 0 : 1);
        if (!closes) {
            QVERIFY(mainWindow->isVisible());
            QVERIFY(isModified(window));
        }
    }

    void revertOnAnUntitledOrVanishedWindowDoesNothing()
    {
        TextWindow* window = untitled();
        window->editor->insertPlainText(QStringLiteral("draft"));
        // There is no saved file to go back to, so the draft has to survive.
        window->revert();

        const QString path = pathIn(QStringLiteral("vanishing.txt"));
        QVERIFY(writeBytes(path, "saved"));
        TextWindow* bound = open(path);
        QVERIFY(bound);
        bound->editor->insertPlainText(QStringLiteral("edit "));
        QVERIFY(QFile::remove(path));
        bound->revert();

        // Carries out deletions that revert might have scheduled, so a window wrongly given up
        // would be missing from the checks below.
        flushDeferredDeletes();
        QCOMPARE(gWindowManager->numberOfWindows(), 2);
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("draft"));
        QCOMPARE(bound->editor->toPlainText(), QStringLiteral("edit saved"));
        QVERIFY(isModified(bound));
        QCOMPARE(bound->path, path);
    }

    void revertReplacesTheWindowWithTheSavedFile_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("separate windows") << false;
        QTest::newRow("single main window") << true;
    }

    void revertReplacesTheWindowWithTheSavedFile()
    {
        QFETCH(bool, single);
        if (single) {
            testlayer::tearDownLayer();
            testlayer::writeSetting(QStringLiteral("/fSingleMainWindow"), true);
            testlayer::startLayer();
        }
        const QString path = pathIn(QStringLiteral("data.txt"));
        QVERIFY(writeBytes(path, "saved line"));
        QPointer<TextWindow> window = open(path);
        QVERIFY(window);
        window->editor->moveCursor(QTextCursor::End);
        window->editor->insertPlainText(QStringLiteral(" and an edit"));
        StatusRecorder status(window);

        {
            // A prompt would be answered, and the test would see it.
            ModalAnswerer unexpected(300);
            unexpected.pressEscape();
            window->revert();
            // No box was answered, so revert gave up the edit without asking.
            QCOMPARE(unexpected.answeredCount(), 0);
        }
        QCOMPARE(status.messages, QStringList({"Document data revert to saved"}));

        flushDeferredDeletes();
        QVERIFY(!window);
        // The old window is deleted and a new one opened in its place, so the count stays at 1 and
        // the earlier pointer is null.
        QCOMPARE(gWindowManager->numberOfWindows(), 1);
        auto* reverted = qobject_cast<TextWindow*>(gWindowManager->getNthWindow(1));
        QVERIFY(reverted);
        QCOMPARE(reverted->editor->toPlainText(), QStringLiteral("saved line"));
        QCOMPARE(reverted->path, QFileInfo(path).absoluteFilePath());
        QVERIFY(!isModified(reverted));
        // The frame of the old window has to go too; an empty subwindow left in the workspace
        // would make this 2.
        if (single)
            QCOMPARE(gMainWindow->workspace->subWindowList().size(), 1);

        ModalAnswerer warning;
        warning.clickButton(QStringLiteral("OK"));
        // The new window holds the path, so opening the file once more is refused with a warning
        // and adds no window.
        QVERIFY(!app()->openTextFile(path));
        QVERIFY2(warning.allAnswered(), qPrintable(warning.failure()));
        QCOMPARE(gWindowManager->numberOfWindows(), 1);
    }

    void printingShowsPageProgress()
    {
        TextWindow* window = untitled();
        QStringList lines;
        // 200 lines are more than one page holds, which is needed to get a message with a page
        // number.
        for (int i = 1; i <= 200; ++i)
            lines.append(QStringLiteral("line %1\twith a tab").arg(i));
        window->editor->setPlainText(lines.join(QLatin1Char('\n')));
        StatusRecorder status(window);
        const QString pdf = pathIn(QStringLiteral("print.pdf"));
        PdfPrinting printing(pdf);

        window->print();
        QCOMPARE(printing.printers.size(), 1);
        QCOMPARE(printing.printers.first(), window->printer);
        QCOMPARE(status.messages.first(), QStringLiteral("Printing..."));
        // The first page is covered by "Printing...", so numbered messages start with page 2, at
        // index 1 of the list.
        QVERIFY(status.messages.contains(QStringLiteral("Printing ( page # 2 )...")));
        QCOMPARE(status.messages.last(), QStringLiteral("Printing completed"));
        QVERIFY(QFileInfo(pdf).size() > 0);

        // Page numbers count up one at a time after "Printing...".
        for (qsizetype i = 1; i + 1 < status.messages.size(); ++i)
            QCOMPARE(status.messages.at(i), QStringLiteral("Printing ( page # %1 )...").arg(i + 1));

        // The printer is kept for the next print.
        QPrinter* kept = window->printer;
        window->print();
        QCOMPARE(printing.printers.size(), 2);
        QCOMPARE(printing.printers.last(), kept);
        QCOMPARE(window->printer, kept);
        // Compared with a newly made high-resolution printer, since the actual figure depends on
        // the system.
        QCOMPARE(kept->resolution(), QPrinter(QPrinter::HighResolution).resolution());
    }

    void printingThatCannotRunIsAborted_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QStringList>("expected");
        // A cancelled dialog ends the job before "Printing..." appears. In the next row the dialog
        // is accepted, so that message comes first and the job fails when the output is opened.
        QTest::newRow("dialog cancelled") << false << QStringLiteral("cancelled.pdf") << QStringList({"Printing aborted"});
        QTest::newRow("output cannot be opened") << true << QStringLiteral("missing/print.pdf")
                                                 << QStringList({"Printing...", "Printing aborted"});
    }

    void printingThatCannotRunIsAborted()
    {
        QFETCH(bool, accept);
        QFETCH(QString, pdf);
        QFETCH(QStringList, expected);
        TextWindow* window = untitled();
        window->editor->setPlainText(QStringLiteral("text"));
        StatusRecorder status(window);
        PdfPrinting printing(pathIn(pdf), accept);
        window->print();
        QCOMPARE(status.messages, expected);
        QVERIFY(!QFileInfo::exists(pathIn(pdf)));
    }

    void wrappedParagraphsPrintAsOneLineEach()
    {
        TextWindow* window = untitled();
        // Narrow, so that each paragraph of 300 characters wraps into several lines on the screen.
        window->resize(200, 300);
        QStringList paragraphs;
        for (int i = 0; i < 40; ++i)
            paragraphs.append(QStringLiteral("word ").repeated(60));
        window->editor->setPlainText(paragraphs.join(QLatin1Char('\n')));
        // The screen shows many more lines than there are paragraphs.
        QTextDocument* document = window->editor->document();
        int screenLines = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // Called for its side effect: the layout is built lazily, and asking for the rectangle
            // forces this block to be laid out, so that lineCount below is up to date.
            document->documentLayout()->blockBoundingRect(block);
            screenLines += block.layout()->lineCount();
        }
        QVERIFY(screenLines > 200);
        StatusRecorder status(window);
        PdfPrinting printing(pathIn(QStringLiteral("wrapped.pdf")));

        window->print();
        // No page message, so the 40 paragraphs fitted on one page. Printing the more than 200
        // screen lines instead would have run on to further pages.
        QCOMPARE(status.messages, QStringList({"Printing...", "Printing completed"}));
    }

    void pageSetupCreatesAndKeepsThePrinter()
    {
        TextWindow* window = untitled();
        QList<QPrinter*> seen;
        bool dialogShowingDuring = false;
        PrintDialogs::Runner previous = PrintDialogs::setPageSetupRunner([&](QPrinter& printer, QWidget* parent) {
            seen.append(&printer);
            dialogShowingDuring = app()->dialogShowing;
            return parent != nullptr;
        });
        // Called twice: the first call creates the printer and the second has to hand the same one
        // to the dialog.
        window->pageSetup();
        window->pageSetup();
        // Put back before the checks, because a failing QCOMPARE returns at once and would leave a
        // runner installed that refers to local variables.
        PrintDialogs::setPageSetupRunner(std::move(previous));
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.first(), window->printer);
        QCOMPARE(seen.last(), window->printer);
        QVERIFY(dialogShowingDuring);
        QVERIFY(!app()->dialogShowing);
    }

    void copyAndCutUseLineFeeds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("rich");
        QTest::newRow("copy slot") << QStringLiteral("copy") << false;
        QTest::newRow("Ctrl+C") << QStringLiteral("ctrl+c") << false;
        QTest::newRow("copy slot, rich text") << QStringLiteral("copy") << true;
        QTest::newRow("cut slot") << QStringLiteral("cut") << false;
        QTest::newRow("Ctrl+X") << QStringLiteral("ctrl+x") << false;
    }

    void copyAndCutUseLineFeeds()
    {
        QFETCH(QString, how);
        QFETCH(bool, rich);
        TextWindow* window = untitled();
        VesEditorEdit* editor = window->editor;
        if (rich)
            editor->setHtml(QStringLiteral("<p>line1</p><p>line2</p><p>rest</p>"));
        else
            editor->setPlainText(QStringLiteral("line1\nline2\nrest"));
        // From paragraph 0, index 0 to paragraph 1, index 5, which is the end of "line2". The
        // break behind it is not selected.
        editor->setSelection(0, 0, 1, 5);
        // Emptied so that text left over from an earlier row can't make the comparison succeed.
        QGuiApplication::clipboard()->clear();

        if (how == QLatin1String("copy"))
            editor->copy();
        else if (how == QLatin1String("cut"))
            editor->cut();
        else
            QTest::keyClick(editor, how.endsWith(u'c') ? Qt::Key_C : Qt::Key_X, Qt::ControlModifier);

        // Inside the editor a selection separates paragraphs with U+2029; on the clipboard it has
        // to be a line feed, and just one per paragraph for rich text too.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("line1\nline2"));
        // An "x" occurs in "ctrl+x" and in none of the other names, so this is true for the two
        // ways of cutting.
        const bool removed = how.contains(u'x') || how == QLatin1String("cut");
        // Cutting leaves the break after "line2", and with it an empty paragraph before "rest".
        QCOMPARE(paragraphsOf(editor), removed ? QStringList({"", "rest"}) : QStringList({"line1", "line2", "rest"}));
    }

    void pastedLineEndsBecomeParagraphs_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("rich");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::newRow("LF") << "a\nb" << false << QStringList{"a", "b"};
        QTest::newRow("CR") << "a\rb" << false << QStringList{"a", "b"};
        QTest::newRow("CR LF and CR") << "a\r\nb\rc" << false << QStringList{"a", "b", "c"};
        // The first CR is a line end by itself and the CR LF after it is one more, which leaves an
        // empty paragraph between "a" and "b".
        QTest::newRow("CR CR LF") << "a\r\r\nb" << false << QStringList{"a", "", "b"};
        QTest::newRow("rich window, plain text") << "a\r\nb\rc" << true << QStringList{"a", "b", "c"};
    }

    void pastedLineEndsBecomeParagraphs()
    {
        QFETCH(QString, pasted);
        QFETCH(bool, rich);
        QFETCH(QStringList, paragraphs);
        TextWindow* window = untitled();
        // Switches only what the editor accepts; the clipboard holds plain text in each row, so a
        // rich window has to treat the line ends the same way.
        window->editor->setAcceptRichText(rich);
        QGuiApplication::clipboard()->setText(pasted);
        window->editor->paste();
        QCOMPARE(paragraphsOf(window->editor), paragraphs);
        // A carriage return left inside a paragraph would be written to the file on the next save.
        QVERIFY(!window->editor->toPlainText().contains(QLatin1Char('\r')));
    }
};

VESPOLAR_FRAMEWORK_TEST_MAIN(TestTextWindow)
#include "tst_textwindow.moc"
