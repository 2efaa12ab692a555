/*
 * Takes an editor text window through saving, restoring and its dialogs, and checks the files, the
 * settings store and the window's fields against each other. init() gives each test a fresh
 * temporary folder as the current folder and starts the separate-window mode. File panels are
 * answered by FakeFilePanel and modal boxes by ModalAnswerer; both get their answers before the
 * call that opens the dialog, because that call returns only after the dialog has closed. Tests
 * reach the settings through store(), either to read what a save wrote or to plant values for
 * readTextEditSettings().
 */
#include "EditorTestLayer.h"

#include "framework/Settings.h"
#include "framework/TextFormatDialog.h"
#include "framework/WindowManager.h"

#include "support/CurrentFolderGuard.h"
#include "support/FakeFilePanel.h"
#include "support/FileSizeLimit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QValidator>

using namespace editorlayer;

namespace {

// A file that can't be opened gives the same empty result as an empty file, so a test that expects
// no file has to check for existence itself.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check returns from this helper only; it marks the test as failed, but the caller
// carries on. The file is closed on return, so the bytes are written before the caller uses the
// path.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Uses the same domain and product as the editor's settings are expected under, and opens them
// anew on each call, so a test reads stored values rather than a copy it kept.
Settings store()
{
    return Settings(gDomainName, QString::fromLatin1(kVespolarProduct));
}

} // namespace

// The editor text window: names and saving, per-file format settings, tab
// stops, the "Text Appearance" dialog and the default format.
class TestEditorTextWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Created before the current folder changes, so that it can bring back the folder the run
        // began in.
        m_folderGuard = std::make_unique<CurrentFolderGuard>();
        m_temporary = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temporary->isValid());
        m_dir.setPath(m_temporary->path());
        // Saving without a panel writes into the current folder, so this keeps such files inside
        // the temporary one.
        QDir::setCurrent(m_dir.path());
        start(false);
    }
    // The order matters: the windows go first, then the process leaves the temporary folder, and
    // only then is the folder removed. Some platforms refuse to delete a folder that is still
    // current.
    void cleanup()
    {
        tearDown();
        m_folderGuard.reset();
        m_temporary.reset();
    }

    void strippingTheTextExtension_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("vptx") << "notes.vptx" << "notes";
        QTest::newRow("html") << "notes.html" << "notes";
        QTest::newRow("txt") << "notes.txt" << "notes";
        QTest::newRow("rtf") << "notes.rtf" << "notes";
        // The match is case-sensitive, so an upper-case extension counts as part of the name.
        QTest::newRow("upper case") << "notes.TXT" << "notes.TXT";
        QTest::newRow("other") << "archive.tar" << "archive.tar";
        // One extension is removed at most: "a.txt.vptx" gives "a.txt", not "a".
        QTest::newRow("last only") << "a.txt.vptx" << "a.txt";
        QTest::newRow("bare") << ".txt" << "";
    }

    void strippingTheTextExtension()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, stripped);
        QCOMPARE(VesEditorTextWindow::stripTextFileNameExtension(fileName), stripped);
    }

    void saveAsAddsTheProgramExtension_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("writtenName");
        QTest::addColumn<QString>("windowName");
        QTest::newRow("plain name") << "report" << "report.vptx" << "report";
        // The program extension is appended rather than swapped in, which gives "report.txt.vptx".
        // Stripping one extension for the window name then yields "report.txt".
        QTest::newRow("txt name") << "report.txt" << "report.txt.vptx" << "report.txt";
        QTest::newRow("already vptx") << "report.vptx" << "report.vptx" << "report";
    }

    void saveAsAddsTheProgramExtension()
    {
        QFETCH(QString, answer);
        QFETCH(QString, writtenName);
        QFETCH(QString, windowName);
        VesEditorTextWindow* window = newWindow();
        window->editor->setPlainText(QStringLiteral("line one\nline two"));
        FakeFilePanel panel;
        panel.answer(m_dir.filePath(answer));

        QVERIFY(window->saveAs(true));
        const QString written = m_dir.filePath(writtenName);
        QCOMPARE(readAll(written), QByteArray("line one\nline two"));
        QCOMPARE(window->path, written);
        QCOMPARE(window->fileName, writtenName);
        QCOMPARE(window->name, windowName);
        QCOMPARE(window->windowTitle(), windowName);
        QCOMPARE(window->objectName(), windowName);
        QVERIFY(!window->editor->document()->isModified());
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Document %1 saved").arg(windowName));

        QCOMPARE(panel.requests().size(), 1);
        const FilePanelRequest& request = panel.requests().first();
        // The panel is told not to ask about overwriting, because the window asks by itself once
        // the extension has been added.
        QVERIFY(!request.confirmOverwrite);
        // The two parts are joined without a separator, so the directory must end in a slash. The
        // canonical path is compared because a temporary folder may be reached through a symbolic
        // link.
        QCOMPARE(request.directory + request.proposedName,
                 QDir::current().canonicalPath() + QStringLiteral("/VesEditor - 1"));
    }

    void existingTargetAsksBeforeReplacing()
    {
        VesEditorTextWindow* window = newWindow();
        window->editor->setPlainText(QStringLiteral("new text"));
        const QString target = m_dir.filePath(QStringLiteral("report.vptx"));
        // The existing file carries the extension while the answers below don't, so the clash only
        // shows after the name has been completed.
        writeAll(target, "old text");

        FakeFilePanel panel;
        // Two answers are needed, since Cancel in the question reopens the panel within the same
        // saveAs() call.
        panel.answer(m_dir.filePath(QStringLiteral("report")));
        panel.answer(m_dir.filePath(QStringLiteral("report")));
        QString firstBox;
        QString secondBox;
        ModalAnswerer answerer;
        // The answers are used in order: the first question is cancelled and the second is
        // accepted. Each box is recorded as its title and text joined by a bar.
        answerer.clickButton(QStringLiteral("Cancel"), recordBox(&firstBox))
            .clickButton(QStringLiteral("Replace"), recordBox(&secondBox));

        QVERIFY(window->saveAs(true));
        QVERIFY(answerer.waitUntilDone());
        const QString question = QStringLiteral("File Exists|A file named 'report'\nalready exists. Replace it?");
        QCOMPARE(firstBox, question);
        QCOMPARE(secondBox, question);
        // Cancel brought the panel back, starting at the name just chosen.
        QCOMPARE(panel.requests().size(), 2);
        // The second panel proposes the completed name with its extension, not the text that was
        // answered.
        QCOMPARE(panel.requests().at(1).directory + panel.requests().at(1).proposedName, target);
        QCOMPARE(readAll(target), QByteArray("new text"));
    }

    void cancelledPanelSavesNothing()
    {
        VesEditorTextWindow* window = newWindow();
        // Inserting text marks the document as modified, which the last check needs in order to
        // show that a cancelled save leaves the mark alone.
        window->editor->insertPlainText(QStringLiteral("text"));
        FakeFilePanel panel;
        panel.cancel();
        QVERIFY(!window->saveAs(true));
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Save Cancelled"));
        QVERIFY(window->path.isEmpty());
        QVERIFY(window->editor->document()->isModified());
    }

    void saveAsWithoutAskingUsesTheCurrentFolder()
    {
        VesEditorTextWindow* window = newWindow();
        window->editor->setPlainText(QStringLiteral("quiet"));
        // The panel has no answers and serves only to prove that it was never asked.
        FakeFilePanel panel;
        QVERIFY(window->saveAs(false));
        QCOMPARE(panel.requests().size(), 0);
        QCOMPARE(readAll(QDir::current().filePath(QStringLiteral("VesEditor - 1.vptx"))), QByteArray("quiet"));
    }

    void saveRewritesTheBoundFileAndItsFormat()
    {
        VesEditorTextWindow* window = newWindow();
        window->editor->setPlainText(QStringLiteral("v1"));
        FakeFilePanel panel;
        panel.answer(m_dir.filePath(QStringLiteral("doc")));
        QVERIFY(window->saveAs(true));
        window->editor->setPlainText(QStringLiteral("v2"));
        // The field is changed without applying it, to show that a plain save also stores the
        // format, under a group named after the window without the extension.
        window->tabWidth = 6;
        QVERIFY(window->save());
        // Still one request, so the second save went straight to the bound file.
        QCOMPARE(panel.requests().size(), 1);
        QCOMPARE(readAll(m_dir.filePath(QStringLiteral("doc.vptx"))), QByteArray("v2"));
        QCOMPARE(store().readInt(QStringLiteral("/doc/tabWidth"), 0), 6);

        // A bound file that vanished asks again.
        QFile::remove(window->path);
        panel.answer(m_dir.filePath(QStringLiteral("doc2")));
        QVERIFY(window->save());
        // The second request shows that the missing file sent save() back to the panel, after
        // which the window takes the new name.
        QCOMPARE(panel.requests().size(), 2);
        QCOMPARE(window->name, QStringLiteral("doc2"));
    }

    void failedWriteWarnsAndKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("sizeLimit");
        QTest::addColumn<bool>("checkDuration");
        // Only this row checks how long the message stays, because that costs a wait of more than
        // four seconds.
        QTest::newRow("missing folder") << false << true;
        QTest::newRow("file-size limit") << true << false;
    }

    void failedWriteWarnsAndKeepsTheOldFile()
    {
        QFETCH(bool, sizeLimit);
        QFETCH(bool, checkDuration);
        VesEditorTextWindow* window = newWindow();
        const QString caption = window->windowTitle();
        // The 20000 characters are far above the 1024-byte limit of the second row, so the write
        // can't complete there. Inserting them also sets the modified mark that must survive the
        // failure.
        window->editor->insertPlainText(QString(20000, QLatin1Char('x')));

        QString target = m_dir.filePath(QStringLiteral("missing/out.vptx"));
        // This row starts with an old file at the target so that its survival can be checked. That
        // file also brings up the Replace question before the warning.
        if (sizeLimit) {
            target = m_dir.filePath(QStringLiteral("out.vptx"));
            writeAll(target, "old content");
        }
        FakeFilePanel panel;
        panel.answer(target);
        QString statusAtWarning;
        QString box;
        ModalAnswerer answerer;
        if (sizeLimit)
            answerer.clickButton(QStringLiteral("Replace"));
        // The status message is read while the warning is open, which proves that it was set
        // before the box appeared.
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            statusAtWarning = window->statusBar()->currentMessage();
            recordBox(&box)(modal);
        });

        bool saved = true;
        {
            // The limit lives only in this block, so it covers the save and is lifted before the
            // checks run.
            std::unique_ptr<FileSizeLimit> limit;
            if (sizeLimit)
                limit = std::make_unique<FileSizeLimit>(1024);
            saved = window->saveAs(true);
        }
        QVERIFY(answerer.waitUntilDone());
        QVERIFY(!saved);
        QCOMPARE(statusAtWarning, QStringLiteral("Could not write to '%1'").arg(target));
        // The warning names the file and says why it could not be written.
        QVERIFY2(box.startsWith(QStringLiteral("Warning|Could not save the document to '%1':\n").arg(target)),
                 qPrintable(box));
        if (!sizeLimit)
            QVERIFY2(box.endsWith(QStringLiteral("the folder '%1' does not exist.").arg(m_dir.filePath("missing"))),
                     qPrintable(box));
        // After a failed write the window already has the chosen path and name, but the title and
        // the modified mark still show the unsaved state, and no settings group is created for the
        // file.
        QCOMPARE(window->path, target);
        QCOMPARE(window->name, QStringLiteral("out"));
        QCOMPARE(window->windowTitle(), caption);
        QVERIFY(window->editor->document()->isModified());
        QVERIFY(!store().settingsExist(QStringLiteral("/out/FileName")));
        if (sizeLimit)
            QCOMPARE(readAll(target), QByteArray("old content"));
        else
            QVERIFY(!QFileInfo::exists(target));

        if (checkDuration) {
            // Longer than the usual 4000 ms.
            QTest::qWait(4300);
            QCOMPARE(window->statusBar()->currentMessage(), statusAtWarning);
        }
    }

    void successfulSaveWritesThePerFileKeys()
    {
        VesEditorTextWindow* window = newWindow();
        window->editor->setPlainText(QStringLiteral("alpha\nbeta\ngamma"));
        // Paragraphs and indexes count from zero, so the selection runs from after the "b" of
        // "beta" to after the "gam" of "gamma".
        window->editor->setSelection(1, 1, 2, 3);
        FakeFilePanel panel;
        panel.answer(m_dir.filePath(QStringLiteral("keys")));
        QVERIFY(window->saveAs(true));

        Settings settings = store();
        settings.beginGroup(QStringLiteral("keys"));
        QStringList keys = settings.childKeys();
        // Both lists are sorted because the store's key order doesn't matter. The comparison is
        // exact, so a key added to or dropped from the saved settings has to be changed here as
        // well.
        keys.sort();
        QStringList expected = {"FileName", "Font", "FontColor", "PaperColor", "tabWidth", "textWidth",
                                "showInvisibles", "lineWrap", "autoIndent", "startSelectionPara",
                                "startSelectionIndex", "endSelectionPara", "endSelectionIndex", "cursorPara",
                                "cursorIndex", "windowLeft", "windowTop", "windowWidth", "windowHeight"};
        expected.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(settings.readString(QStringLiteral("FileName"), QString()), QStringLiteral("keys"));
        QCOMPARE(settings.readInt(QStringLiteral("endSelectionIndex"), -1), 3);
    }

    void perFileSettingsAreRestored()
    {
        VesEditorTextWindow* window = newWindow();
        window->show();
        window->editor->setPlainText(QStringLiteral("alpha\nbeta\ngamma\ndelta"));
        QFont font(QStringLiteral("Courier"), 11);
        font.setBold(true);
        // The values differ from the defaults, such as 6 against a tab width of 4, so a restored
        // value can't be mistaken for an untouched one.
        window->textFont = font;
        window->fontColor = QColor(0, 0, 128);
        window->paperColor = QColor(255, 255, 200);
        window->tabWidth = 6;
        window->textWidth = 8;
        window->showInvisibles = true;
        window->lineWrap = true;
        window->autoIndent = false;
        window->move(140, 160);
        window->resize(500, 400);
        window->editor->setSelection(1, 1, 2, 3);
        FakeFilePanel panel;
        panel.answer(m_dir.filePath(QStringLiteral("kept")));
        QVERIFY(window->saveAs(true));
        // Read back from the window instead of reusing 140 and 160, since the window system may
        // place it elsewhere.
        const QPoint position = window->pos();
        window->close();
        // The first window must be gone before the second opens under the same name, so that the
        // values can only come from the store.
        flushDeferredDeletes();

        QString name = QStringLiteral("kept");
        auto* again = qobject_cast<VesEditorTextWindow*>(app()->newTextWindow(name));
        again->show();
        // The text has to be there before the settings are read, because stored positions are
        // clamped to the existing text.
        again->editor->setPlainText(QStringLiteral("alpha\nbeta\ngamma\ndelta"));
        // Opening a window by name doesn't load its stored format; only the call that follows
        // does.
        QCOMPARE(again->tabWidth, 4);
        again->readTextEditSettings();
        QCOMPARE(again->textFont, font);
        QCOMPARE(again->editor->font(), font);
        QCOMPARE(again->fontColor, QColor(0, 0, 128));
        QCOMPARE(again->paperColor, QColor(255, 255, 200));
        QCOMPARE(again->editor->palette().color(QPalette::Base), QColor(255, 255, 200));
        QCOMPARE(again->tabWidth, 6);
        // Integer division comes first: 11 / 2 is 5, and 5 * 6 gives 30 pixels, not 33.
        QCOMPARE(again->editor->tabStopDistance(), (11 / 2) * 6);
        QCOMPARE(again->textWidth, 8);
        QVERIFY(again->showInvisibles);
        QCOMPARE(again->editor->lineWrapMode(), QTextEdit::WidgetWidth);
        QVERIFY(!again->autoIndent);
        int from = 0, fromIndex = 0, to = 0, toIndex = 0;
        QVERIFY(again->editor->getSelection(&from, &fromIndex, &to, &toIndex));
        QCOMPARE(QList<int>({from, fromIndex, to, toIndex}), QList<int>({1, 1, 2, 3}));
        int cursorPara = 0, cursorIndex = 0;
        again->editor->getCursorPosition(&cursorPara, &cursorIndex);
        // The cursor belongs at the end of the restored selection, so restoring the cursor must
        // not collapse or reverse the selection.
        QCOMPARE(QList<int>({cursorPara, cursorIndex}), QList<int>({2, 3}));
        QCOMPARE(again->pos(), position);
        QCOMPARE(again->size(), QSize(500, 400));
    }

    void storedSelectionScrollsForContext_data()
    {
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<bool>("scrolled");
        // Equal sums of paragraph and index: no context scrolling.
        QTest::newRow("equal sums") << QList<int>({1, 2, 2, 1}) << false;
        // Here the sums are 1 + 0 = 1 and 2 + 0 = 2, so they differ. In the row above both are 3,
        // although the two positions are different.
        QTest::newRow("different sums") << QList<int>({1, 0, 2, 0}) << true;
    }

    void storedSelectionScrollsForContext()
    {
        QFETCH(QList<int>, selection);
        QFETCH(bool, scrolled);
        Settings settings = store();
        const QStringList keys = {"startSelectionPara", "startSelectionIndex", "endSelectionPara",
                                  "endSelectionIndex"};
        settings.write(QStringLiteral("/long/FileName"), QStringLiteral("long"));
        // The keys and the selection list use the same order, so index i pairs each key with its
        // value.
        for (int i = 0; i < 4; ++i)
            settings.write(QStringLiteral("/long/") + keys.at(i), selection.at(i));
        // The stored height keeps the window small after the restore, so 100 lines overflow it and
        // the scroll bar has a range to move in.
        settings.write(QStringLiteral("/long/windowHeight"), 150);
        // Makes the planted values reach the store before the window reads them through a settings
        // object of its own.
        settings.sync();

        QString name = QStringLiteral("long");
        auto* window = qobject_cast<VesEditorTextWindow*>(app()->newTextWindow(name));
        window->resize(460, 150);
        window->show();
        // Scroll positions depend on a real layout, so the window has to be on screen before the
        // text is restored and measured.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QStringList lines;
        for (int i = 0; i < 100; ++i)
            lines.append(QStringLiteral("line %1").arg(i));
        window->editor->setPlainText(lines.join(QLatin1Char('\n')));
        window->readTextEditSettings();
        QApplication::processEvents();

        int from = 0, fromIndex = 0, to = 0, toIndex = 0;
        QVERIFY(window->editor->getSelection(&from, &fromIndex, &to, &toIndex));
        QCOMPARE(QList<int>({from, fromIndex, to, toIndex}), selection);
        // Both selections lie in paragraphs 1 and 2 of 100, close to the top. A value above zero
        // therefore comes from the context scrolling, not from a selection far down.
        QCOMPARE(window->editor->verticalScrollBar()->value() > 0, scrolled);
    }

    void perFileSettingsWithoutAGroupOrStale()
    {
        VesEditorTextWindow* window = newWindow();
        window->editor->setPlainText(QStringLiteral("a\nbb\nccc"));
        // Differs from the default of 4, so the read must actively reset it when the store has
        // nothing for this name.
        window->tabWidth = 9;
        window->readTextEditSettings();  // no group: the defaults
        QCOMPARE(window->tabWidth, 4);

        Settings settings = store();
        const QString prefix = QLatin1Char('/') + window->name + QLatin1Char('/');
        settings.write(prefix + QStringLiteral("FileName"), window->name);
        // The text has paragraphs 0 to 2, so 50 and 80 both become 2. Index 3 fits "ccc" and 99 is
        // cut to 3, so start and end meet at (2, 3) and nothing is selected.
        settings.write(prefix + QStringLiteral("startSelectionPara"), 50);
        settings.write(prefix + QStringLiteral("startSelectionIndex"), 3);
        settings.write(prefix + QStringLiteral("endSelectionPara"), 80);
        settings.write(prefix + QStringLiteral("endSelectionIndex"), 99);
        // A negative paragraph must not pull the cursor away; it is still expected at (2, 3).
        settings.write(prefix + QStringLiteral("cursorPara"), -4);
        // Zero is below the smallest tab width and is expected to become 2, not the default of 4.
        settings.write(prefix + QStringLiteral("tabWidth"), 0);
        settings.write(prefix + QStringLiteral("FontColor"), QStringLiteral("garbage"));
        // Both values lie far outside a usual screen. The check asks only that the top left corner
        // of the frame ends up inside the usable area.
        settings.write(prefix + QStringLiteral("windowLeft"), -5000);
        settings.write(prefix + QStringLiteral("windowWidth"), 90000);
        settings.sync();
        window->readTextEditSettings();
        // Stale paragraphs are clamped into the text: both ends meet at its end.
        QVERIFY(!window->editor->getSelection(nullptr, nullptr, nullptr, nullptr));
        int paragraph = 0, index = 0;
        window->editor->getCursorPosition(&paragraph, &index);
        QCOMPARE(QList<int>({paragraph, index}), QList<int>({2, 3}));
        QCOMPARE(window->tabWidth, 2);
        QCOMPARE(window->fontColor, QColor(Qt::black));
        QVERIFY(gWindowManager->maxUsableRect().contains(window->frameGeometry().topLeft()));
    }

    void tabStopsFollowPointSizeAndWidth_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<int>("tabWidth");
        QTest::addColumn<int>("pixels");
        QTest::newRow("14 x 4") << 14 << 4 << 28;
        QTest::newRow("14 x 8") << 14 << 8 << 56;
        // The odd size shows the rounding: 13 / 2 is cut to 6, and 6 * 8 gives 48 pixels, where
        // 6.5 * 8 would give 52.
        QTest::newRow("13 x 8") << 13 << 8 << 48;
    }

    void tabStopsFollowPointSizeAndWidth()
    {
        QFETCH(int, pointSize);
        QFETCH(int, tabWidth);
        QFETCH(int, pixels);
        VesEditorTextWindow* window = newWindow();
        window->textFont.setPointSize(pointSize);
        window->tabWidth = tabWidth;
        // Setting the fields changes nothing in the editor until this call carries them over.
        window->applyTextEditSettings();
        QCOMPARE(window->editor->tabStopDistance(), qreal(pixels));
    }

    void appearanceDialogAppliesItsValues()
    {
        VesEditorTextWindow* window = newWindow();
        QString tabText;
        bool showing = false;
        bool refusesHundred = false;
        bool refusesLetters = false;
        ModalAnswerer answerer;
        // The handler runs while the dialog is open. A failed check inside it leaves only the
        // handler, so the findings are copied out and checked after the dialog has closed.
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            auto* dialog = qobject_cast<TextFormatDialog*>(modal);
            QVERIFY(dialog);
            showing = app()->dialogShowing;
            tabText = dialog->tabWidth->text();
            int position = 0;
            QString hundred = QStringLiteral("100");
            QString letters = QStringLiteral("ab");
            // The result must be Invalid rather than Intermediate, since a line edit still accepts
            // intermediate text while the user types.
            refusesHundred = dialog->tabWidth->validator()->validate(hundred, position) == QValidator::Invalid;
            refusesLetters = dialog->tabWidth->validator()->validate(letters, position) == QValidator::Invalid;
            dialog->tabWidth->clear();
            // Real key clicks are needed, because setText() would put the text in without the
            // validator refusing it. The "x" is dropped, "12" is accepted, and the "3" would make
            // three digits.
            QTest::keyClicks(dialog->tabWidth, QStringLiteral("1x23"));
            dialog->lineWrap->setChecked(true);
            dialog->autoIndent->setChecked(false);
        });
        window->textAppearancePreferences(false);
        QVERIFY(answerer.waitUntilDone());
        QVERIFY(showing);
        // The application's flag is set only while the dialog is open and must be cleared again
        // afterwards.
        QVERIFY(!app()->dialogShowing);
        QCOMPARE(tabText, QStringLiteral("4"));
        QVERIFY(refusesHundred);
        QVERIFY(refusesLetters);
        QCOMPARE(window->tabWidth, 12);  // no letter, no third digit
        // The default font contributes 7 pixels per column, so a width of 12 gives 84.
        QCOMPARE(window->editor->tabStopDistance(), 7.0 * 12);
        QVERIFY(window->lineWrap);
        QCOMPARE(window->editor->lineWrapMode(), QTextEdit::WidgetWidth);
        QVERIFY(!window->autoIndent);
        QVERIFY(window->editor->document()->isModified());
    }

    void appearanceDialogOutOfRangeGivesTwo_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
        QTest::newRow("one") << "1";
    }

    void appearanceDialogOutOfRangeGivesTwo()
    {
        QFETCH(QString, typed);
        VesEditorTextWindow* window = newWindow();
        QString box;
        ModalAnswerer answerer;
        answerer
            .clickButton(QStringLiteral("OK"),
                         [&](QWidget* modal) {
                             auto* dialog = qobject_cast<TextFormatDialog*>(modal);
                             QVERIFY(dialog);
                             // Sets the text directly, so the dialog can be accepted with a value
                             // that typing might not allow. Accepting it raises the warning, which
                             // takes the second queued OK.
                             dialog->tabWidth->setText(typed);
                         })
            .clickButton(QStringLiteral("OK"), recordBox(&box));
        window->textAppearancePreferences(true);
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(box, QStringLiteral("Warning|Value entered for tab width is out of range ( 2 - 100 ).\n"
                                     "The nearest valid setting will be used instead."));
        // All three inputs, including the empty one, end at 2, the lower end of the range that the
        // warning names.
        QCOMPARE(window->tabWidth, 2);
    }

    void appearanceDialogDefaults_data()
    {
        QTest::addColumn<bool>("allowDefault");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("defaultsChange");
        QTest::newRow("not allowed") << false << true << false;
        QTest::newRow("allowed") << true << false << true;
    }

    void appearanceDialogDefaults()
    {
        QFETCH(bool, allowDefault);
        QFETCH(bool, hidden);
        QFETCH(bool, defaultsChange);
        VesEditorTextWindow* window = newWindow();
        bool wasHidden = false;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            auto* dialog = qobject_cast<TextFormatDialog*>(modal);
            QVERIFY(dialog);
            // isHidden() reports the widget's own state, while isVisible() would also depend on
            // its parents. The handler doesn't touch the control, so in the allowed row the
            // defaults change from its initial state.
            wasHidden = dialog->defaultSettings->isHidden();
            dialog->tabWidth->setText(QStringLiteral("9"));
            dialog->lineWrap->setChecked(true);
            dialog->autoIndent->setChecked(false);
        });
        window->textAppearancePreferences(allowDefault);
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(wasHidden, hidden);
        QCOMPARE(window->tabWidth, 9);
        QCOMPARE(app()->defaultTabWidth, defaultsChange ? 9 : 4);
        QCOMPARE(app()->defaultLineWrap, defaultsChange);
        // Inverted because the default is on and the dialog turns it off: it is false only when
        // the defaults were taken over.
        QCOMPARE(app()->defaultAutoIndent, !defaultsChange);
    }

    void appearanceDialogCancelChangesNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }

    void appearanceDialogCancelChangesNothing()
    {
        QFETCH(bool, escape);
        VesEditorTextWindow* window = newWindow();
        ModalAnswerer answerer;
        // Both ways of cancelling make the same edits first, so there is something to discard in
        // each row.
        auto edit = [](QWidget* modal) {
            auto* dialog = qobject_cast<TextFormatDialog*>(modal);
            QVERIFY(dialog);
            dialog->tabWidth->setText(QStringLiteral("9"));
            dialog->lineWrap->setChecked(true);
        };
        if (escape)
            answerer.pressEscape(edit);
        else
            answerer.clickButton(QStringLiteral("Cancel"), edit);
        window->textAppearancePreferences(true);
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(window->tabWidth, 4);
        QVERIFY(!window->lineWrap);
        // A cancelled dialog must not mark the document as modified, whereas an accepted one does.
        QVERIFY(!window->editor->document()->isModified());
        QCOMPARE(app()->defaultTabWidth, 4);
    }

    void appearanceDialogReturnAccepts()
    {
        VesEditorTextWindow* window = newWindow();
        ModalAnswerer answerer;
        // Only the Return key is used, so the test fails if the dialog has no default action that
        // accepts the typed value.
        answerer.pressReturn([](QWidget* modal) {
            auto* dialog = qobject_cast<TextFormatDialog*>(modal);
            QVERIFY(dialog);
            dialog->tabWidth->setText(QStringLiteral("5"));
        });
        window->textAppearancePreferences(true);
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(window->tabWidth, 5);
    }

    void makeDefaultFormat_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("OK") << "OK";
        QTest::newRow("Cancel") << "Cancel";
    }

    void makeDefaultFormat()
    {
        QFETCH(QString, button);
        const bool ok = button == QLatin1String("OK");
        VesEditorTextWindow* window = newWindow();
        window->show();
        const QFont font(QStringLiteral("Courier"), 12);
        // Every value set here has to differ from the application's default. Otherwise the Cancel
        // row, which expects the comparisons below to be false, would fail.
        window->textFont = font;
        window->fontColor = QColor(1, 2, 3);
        window->paperColor = QColor(4, 5, 6);
        window->lineWrap = true;
        window->autoIndent = false;
        window->tabWidth = 3;
        window->textWidth = 77;
        window->showInvisibles = true;
        window->resize(321, 234);
        QString box;
        bool showing = false;
        ModalAnswerer answerer;
        answerer.clickButton(button, [&](QWidget* modal) {
            recordBox(&box)(modal);
            showing = app()->dialogShowing;
            auto* messageBox = qobject_cast<QMessageBox*>(modal);
            QCOMPARE(messageBox->icon(), QMessageBox::Information);
        });
        window->makeDefaultFormat();
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(box, QStringLiteral("Save As Default Text Format|Remember the font, paper color, tab width, \n"
                                     "and line wrap settings of the front window.\n\nUse these settings when "
                                     "opening a text file \nfor the first time, or creating a new text window."));
        QVERIFY(showing);
        // The window size is expected in both rows, so it is remembered even when the question is
        // cancelled.
        QCOMPARE(gWindowManager->textWindowSize, QSize(321, 234));

        EditorTestApplication* application = app();
        // Each comparison must equal the answer: true after OK, and false after Cancel because the
        // old default is still there.
        QCOMPARE(application->defaultFont == font, ok);
        QCOMPARE(application->defaultFontColor == QColor(1, 2, 3), ok);
        QCOMPARE(application->defaultPaperColor == QColor(4, 5, 6), ok);
        QCOMPARE(application->defaultLineWrap, ok);
        QCOMPARE(application->defaultAutoIndent, !ok);
        QCOMPARE(application->defaultTabWidth, ok ? 3 : 4);
        // The text width of 77 and the visible invisibles are not taken over, even after OK.
        QCOMPARE(application->defaultTextWidth, 5);
        QVERIFY(!application->defaultShowInvisibles);
    }

private:
    // Members are destroyed in reverse order, so the folder guard, declared later, goes before the
    // temporary folder, just as in cleanup().
    std::unique_ptr<QTemporaryDir> m_temporary;         // files of the test
    QDir m_dir;                                         // the folder that holds them
    std::unique_ptr<CurrentFolderGuard> m_folderGuard;  // restores the current folder
};

VESPOLAR_EDITOR_TEST_MAIN(TestEditorTextWindow)
#include "tst_editortextwindow.moc"
