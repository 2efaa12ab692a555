// Graph windows on disk: file names, Save, Save As, Revert, what a close writes or asks, and
// the classic export form that the ABF question of Save As poses.

#include "FileBytes.h"
#include "GraphFixtures.h"
#include "GraphTestApplication.h"
#include "application/VespolarApplication.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-window/ClassicExportDialog.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/VespolarWindowManager.h"
#include "interpreter/Macro.h"

#include "support/CurrentFolderGuard.h"
#include "support/FakeFilePanel.h"
#include "support/FileSizeLimit.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

VespolarApplication* app()
{
    return vespolarApp();
}

// The manager's list holds weak pointers to plain widgets. The cast gives null for a dead entry
// and for any widget that is not a GraphWindow, so both drop out. The result is a separate list,
// which lets cleanup close windows while it loops over it.
QList<GraphWindow*> graphWindows()
{
    QList<GraphWindow*> result;
    for (const QPointer<QWidget>& window : gVespolarWindowManager->graphWindows()) {
        if (auto* graph = qobject_cast<GraphWindow*>(window.data()))
            result << graph;
    }
    return result;
}

QByteArray hashOf(const QString& path)
{
    return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256);
}

// A native graph of three episodes in one group, saved at path without a view state.
bool writeNativeGraph(const QString& path, bool withTraces = true)
{
    GraphDocumentAnalyzer document(fourCharCode("vplx"));
    document.appendXColumn(new XColumn(0.0, 1.0, 16));
    // Sample i of episode c is c * 100 + i, so sample 5 of the last episode is 205. With the X
    // column in front, the document has four columns, the number that saveWritesTheChangedFileBack
    // expects after reopening.
    for (int c = 0; c < 3; ++c) {
        auto* values = new Variable(VariableType(VariableType::DoubleArray), 16u);
        for (int i = 0; i < 16; ++i)
            values->set(i, double(c * 100 + i));
        document.appendColumn(new Column(values));
    }
    // The version 5 row of the revert test passes false here and gets a file with columns but no
    // default traces or groups.
    if (withTraces) {
        document.createDefaultTraces();
        document.createDefaultGroups();
    }
    // This text marks the state on disk. The revert test overwrites it in memory and expects to
    // read it again from the reopened file.
    document.comment = QStringLiteral("as saved");
    return document.save(path) == 0;
}

// Opens the file and returns its new window.
GraphWindow* openWindow(const QString& path)
{
    // Success means exactly one more window than before. If the call reports failure, or reports
    // success without adding a window, the caller gets null and its QVERIFY stops the test. Taking
    // the last entry relies on new windows being listed at the end.
    const qsizetype before = graphWindows().size();
    if (!app()->openGraphFile(path) || graphWindows().size() != before + 1)
        return nullptr;
    return graphWindows().last();
}

// A window holding a document of the kind, bound to the file at path.
GraphWindow* boundWindow(GraphDocumentAnalyzer* document, const QString& path)
{
    // The document goes in before the window is initialized with its file. The file need not
    // exist: several tests pass a path that they have not written. Tests that depend on a
    // particular change count set it themselves afterwards.
    GraphWindow* window = app()->createGraphWindow(QStringLiteral("bound"));
    window->setDocument(document);
    window->initializeGraphWindow(QFileInfo(path));
    return window;
}

// Builds one X column and one data column of four points, with default traces and groups, for
// whatever kind code the test needs. The raw pointer is handed on to boundWindow by the tests
// here.
GraphDocumentAnalyzer* smallDocument(quint32 kind)
{
    auto* document = new GraphDocumentAnalyzer(kind);
    document->appendXColumn(new XColumn(0.0, 1.0, 4));
    document->appendColumn(new Column(new Variable(VariableType(VariableType::DoubleArray), 4u)));
    document->createDefaultTraces();
    document->createDefaultGroups();
    return document;
}

// A writer that fails after writing part of the file.
class FailingDocument : public GraphDocumentAnalyzer
{
public:
    using GraphDocumentAnalyzer::GraphDocumentAnalyzer;
    // Twelve bytes are written before the non-zero return signals the failure. A save that wrote
    // straight over the target would therefore already have damaged it, which is what
    // failingWriterKeepsThePreviousFile looks for.
    int writeData(QFileDevice& file) override
    {
        file.write("partial data");
        return 5;
    }
};

QString statusOf(GraphWindow* window)
{
    return window->statusBar()->currentMessage();
}

// Title and text are joined by a bar so that one comparison covers both, as in "Warning|The file
// 'held' is already open.". A modal that is not a message box yields an empty string, which makes
// the comparison in the test fail.
QString boxText(QWidget* modal)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    return box ? box->windowTitle() + QLatin1Char('|') + box->text() : QString();
}

} // namespace

// Qt Test runs init before and cleanup after each test function, and for data-driven functions
// around each row. The tests share one application, one temporary folder and the beep counter, so
// init puts the settings back to known values and cleanup removes windows and files. A test that
// changes other global state has to restore it itself.
class GraphWindowFilesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;
    // Raised by the beeper installed in initTestCase and set back to zero before each test, so a
    // test can compare it with the beeps it expects.
    int beeps = 0;

    QString path(const QString& name) const { return folder.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        // Beep requests are counted through this callback. It captures the test object, so it may
        // be called only while that object exists.
        app()->beeper = [this] { ++beeps; };
    }

    void init()
    {
        beeps = 0;
        // Tests below change these three settings. Without the reset, the abfQuestion row that
        // stores integer would leave false behind, and the next row would find Integer preselected
        // where it expects Floating point.
        app()->fClassicFileDialogs = false;
        app()->exportABFInFloatFormat = true;
        GraphWindow::selectedSaveFilter.clear();
    }

    void cleanup()
    {
        for (GraphWindow* window : graphWindows()) {
            // A zero change count keeps the close from asking about unsaved changes. No answer is
            // queued at this point, so a question would leave the run waiting in a modal loop.
            if (window->document)
                window->document->setChangeCount(0);
            // Some tests leave a window bound to a file that it could still write on closing.
            // Without a path the window has no file of its own to write to.
            window->fullPath.clear();
            window->close();
        }
        // No event loop runs between tests, so windows scheduled for deletion by their close would
        // linger. Delivering the deferred deletions here empties the window list before it is
        // checked, and the next test starts with none.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(graphWindows().isEmpty());
        // Later tests reuse the folder, and some check its complete listing or expect a name to be
        // free. Leftover files would change their results.
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(path(name));
    }

    // ---- names ----

    void vespolarExtension_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("native gains it") << "vplx" << "run" << "run.vplx";
        // The comparison is case sensitive: an upper case extension does not count as the native
        // one, so a second extension is appended.
        QTest::newRow("native upper case") << "vplx" << "run.VPLX" << "run.VPLX.vplx";
        QTest::newRow("native has it") << "vplx" << "run.vplx" << "run.vplx";
        QTest::newRow("ATF unchanged") << "ATF " << "run" << "run";
    }

    void vespolarExtension()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        GraphWindow* window = boundWindow(smallDocument(fourCharCodeFromString(kind)), path("x"));
        // The method edits the string in place and takes the kind from the window's document,
        // which is why a window is built just to test a name.
        window->checkVespolarFileNameExtension(name);
        QCOMPARE(name, expected);
    }

    // ---- Save ----

    void saveWritesTheChangedFileBack()
    {
        const QString file = path("run.vplx");
        QVERIFY(writeNativeGraph(file));
        GraphWindow* window = openWindow(file);
        QVERIFY(window);
        window->document->comment = QStringLiteral("changed");
        // Toggling, not setting a fixed value, guarantees a difference from what the file gave on
        // opening. The value is copied to a local because the window is closed before the
        // comparison.
        window->graphView->axesCrossAtZero = !window->graphView->axesCrossAtZero;
        const bool crossing = window->graphView->axesCrossAtZero;
        window->document->incrementChangeCount();
        QVERIFY(window->save());
        QCOMPARE(statusOf(window), QStringLiteral("Document 'run' saved"));
        QCOMPARE(window->document->changeCount(), 0);
        window->close();
        // The closed window has to be gone before the file is opened again, so that what is read
        // comes from disk and not from a window still bound to the file.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        GraphWindow* reopened = openWindow(file);
        QVERIFY(reopened);
        QCOMPARE(reopened->document->comment, QStringLiteral("changed"));
        QCOMPARE(reopened->document->columns.size(), 4);
        QCOMPARE(reopened->graphView->axesCrossAtZero, crossing);
    }

    void saveOfANewWindowPosesSaveAs()
    {
        CurrentFolderGuard guard;
        // A file with the new window's own name plus extension now lies in the current folder.
        // Save has to go through the panel and leave that file alone, even though the default name
        // would lead straight to it.
        QDir::setCurrent(folder.path());
        GraphWindow* window = app()->newGraphWindow();
        QVERIFY(window);
        const QString existing = path(window->name + QStringLiteral(".vplx"));
        QVERIFY(writeBytes(existing, "someone else's graph"));
        const QByteArray before = hashOf(existing);
        FakeFilePanel panel;
        // Panel answers are queued before the call, because save does not return until the panel
        // has been dealt with.
        panel.cancel();
        QVERIFY(!window->save());
        QCOMPARE(panel.requests().size(), 1);
        QCOMPARE(hashOf(existing), before);
        QCOMPARE(statusOf(window), QStringLiteral("Save was cancelled"));
    }

    void kindsWithoutWriterPoseSaveAs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("numeric text") << "txt " << "numbers.txt";
        QTest::newRow("Igor binary wave") << "BWAV" << "wave.ibw";
        QTest::newRow("TLC") << "TLC " << "cell.tlc";
    }

    void kindsWithoutWriterPoseSaveAs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        // The content is arbitrary and the same for each row. It is not parsed, because the window
        // gets a document built in memory and is merely bound to this path.
        QVERIFY(writeBytes(path(file), "1\t2\n3\t4\n"));
        const QByteArray before = hashOf(path(file));
        GraphWindow* window = boundWindow(smallDocument(fourCharCodeFromString(kind)), path(file));
        window->document->setChangeCount(2);
        FakeFilePanel panel;
        panel.cancel();
        QVERIFY(!window->save());
        QCOMPARE(panel.requests().size(), 1);
        QCOMPARE(hashOf(path(file)), before);
        // A cancelled panel must undo nothing and convert nothing: the two pending changes stay
        // counted, and the kind is not switched to one that has a writer.
        QCOMPARE(window->document->changeCount(), 2);
        QCOMPARE(window->document->typeCode, fourCharCodeFromString(kind));
    }

    void failingWriterKeepsThePreviousFile()
    {
        const QString file = path("trace.atf");
        QVERIFY(writeBytes(file, "ATF\t1.0\nprevious contents\n"));
        const QByteArray before = hashOf(file);
        auto* document = new FailingDocument(fourCharCode("ATF "));
        document->appendXColumn(new XColumn(0.0, 1.0, 4));
        GraphWindow* window = boundWindow(document, file);
        document->setChangeCount(1);
        QVERIFY(!window->save());
        QCOMPARE(statusOf(window), QStringLiteral("Could not save 'trace'"));
        QCOMPARE(hashOf(file), before);
        QCOMPARE(document->changeCount(), 1);
        // The full listing shows more than the unchanged hash does: the failed save has left no
        // temporary or partial file beside the original.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("trace.atf")});
    }

    void writeCutShortAtTheEndKeepsThePreviousFile()
    {
        const QString file = path("limited.vplx");
        QVERIFY(writeNativeGraph(file));
        GraphWindow* window = openWindow(file);
        QVERIFY(window);
        const QByteArray before = hashOf(file);
        // A fresh save of the changed document tells how long the new file would be.
        window->document->comment = QStringLiteral("a longer comment than the one saved before");
        // Saving the document under another name can move its filePath. The old value is put back
        // so that the save under test still belongs to limited.vplx and not to the measuring file.
        const QString keep = window->document->filePath;
        QVERIFY(window->document->save(path("measure.vplx")) == 0);
        window->document->filePath = keep;
        const qint64 full = QFileInfo(path("measure.vplx")).size();
        QFile::remove(path("measure.vplx"));
        window->document->incrementChangeCount();

        bool saved = true;
        {
            // The limit lies three bytes short of the full length: for a file of 1000 bytes, 997
            // would fit. Nearly the whole write succeeds and the failure comes at the very end,
            // where it is easily missed if the final flush is not checked. The inner block ends
            // the guard's life before the checks that follow.
            FileSizeLimit limit(rlim_t(full - 3));
            QVERIFY(limit.active());
            saved = window->save();
        }

        QVERIFY(!saved);
        QCOMPARE(hashOf(file), before);
        QCOMPARE(window->document->changeCount(), 1);
        QCOMPARE(statusOf(window), QStringLiteral("Could not save 'limited'"));
    }

    // ---- Save As ----

    void saveAsAsksBeforeReplacing()
    {
        // Save As makes the chosen folder the current one, as checked further down. The guard
        // keeps that change from reaching later tests.
        CurrentFolderGuard guard;
        const QString other = path("other.vplx");
        QVERIFY(writeBytes(other, "old"));
        GraphWindow* window = boundWindow(smallDocument(fourCharCode("ATF ")), path("first.atf"));
        window->document->incrementChangeCount();
        FakeFilePanel panel;
        // Two identical answers are needed because refusing the replacement brings the panel back.
        // The first round ends in Cancel, the second in Replace.
        panel.answer(path("other"));
        panel.answer(path("other"));
        QStringList questions;
        // The answers are set up before saveAs is called, since that call blocks while a box is
        // open. The callback reads the box while it still exists, and the button is then clicked
        // in the order queued.
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) { questions << boxText(modal); })
            .clickButton(QStringLiteral("Replace"), [&](QWidget* modal) { questions << boxText(modal); });
        QVERIFY(window->saveAs());
        QVERIFY(answers.allAnswered());
        QCOMPARE(panel.requests().size(), 2);
        // The panel is told not to confirm by itself. It returns "other" without an extension,
        // while the file at risk is other.vplx, so the window asks once the final name is known.
        QVERIFY(!panel.requests().first().confirmOverwrite);
        const QString question = QStringLiteral("File Exists|A file named 'other' already exists. Replace it?");
        QCOMPARE(questions, (QStringList{question, question}));

        // The native panel path turned an ATF document into a native one. The path, window name,
        // title and name field must follow the new file together, and the count drops to zero.
        QCOMPARE(window->document->typeCode, fourCharCode("vplx"));
        QCOMPARE(window->fullPath, other);
        QCOMPARE(window->name, QStringLiteral("other"));
        QCOMPARE(window->windowTitle(), QStringLiteral("other"));
        QCOMPARE(window->fileName->text(), QStringLiteral("other"));
        QCOMPARE(QDir::currentPath(), QDir(folder.path()).absolutePath());
        QCOMPARE(window->document->changeCount(), 0);
        QCOMPARE(statusOf(window), QStringLiteral("Document other saved as"));
        QCOMPARE(readAll(other).left(4), QByteArray("vplx"));
    }

    void classicSaveAsWritesTheChosenKind()
    {
        app()->fClassicFileDialogs = true;
        GraphWindow* window = boundWindow(smallDocument(fourCharCode("vplx")), path("first.vplx"));
        FakeFilePanel panel;
        // In the classic dialog the chosen filter decides the kind. The answer "table" has no
        // extension, and the tab text filter leads to kind vplt and the file table.vplt.
        panel.answer(QStringList{path("table")}, QStringLiteral("Tab-Delimited Text ()"));
        QVERIFY(window->saveAs());
        QCOMPARE(panel.requests().size(), 1);
        const FilePanelRequest& request = panel.requests().first();
        QVERIFY(request.classic);
        QCOMPARE(request.nameFilters, app()->saveFilterList);
        // The remembered filter was cleared in init, so the first entry of the list is offered.
        // After the save the static member holds the filter that was picked.
        QCOMPARE(request.selectedFilter, app()->saveFilterList.first());
        QCOMPARE(GraphWindow::selectedSaveFilter, QStringLiteral("Tab-Delimited Text ()"));
        QCOMPARE(window->document->typeCode, fourCharCode("vplt"));
        QCOMPARE(window->fullPath, path("table.vplt"));

        QFile expected(path("expected.txt"));
        QVERIFY(expected.open(QIODevice::WriteOnly));
        // The reference comes from calling the document's tab text writer directly, so the test
        // pins the choice of writer and not the text format. The file is closed before reading so
        // that buffered output has reached it.
        QCOMPARE(window->document->writeVespolarTabText(expected), 0);
        expected.close();
        QCOMPARE(readAll(path("table.vplt")), readAll(path("expected.txt")));
    }

    void cancelledSaveAsLeavesTheDocument_data()
    {
        QTest::addColumn<bool>("classic");
        QTest::newRow("native panel") << false;
        QTest::newRow("classic dialog") << true;
    }

    void cancelledSaveAsLeavesTheDocument()
    {
        QFETCH(bool, classic);
        app()->fClassicFileDialogs = classic;
        QVERIFY(writeBytes(path("kept.atf"), "ATF"));
        GraphWindow* window = boundWindow(smallDocument(fourCharCode("ATF ")), path("kept.atf"));
        window->document->setChangeCount(3);
        FakeFilePanel panel;
        // An empty file list stands for a cancelled dialog, yet it arrives with a changed filter.
        // The filter must not take effect: the document stays ATF although ABF was selected.
        panel.answer(QStringList(), QStringLiteral("pClamp ABF ()"));
        QVERIFY(!window->saveAs());
        QCOMPARE(window->document->typeCode, fourCharCode("ATF "));
        QCOMPARE(window->fullPath, path("kept.atf"));
        QCOMPARE(window->document->changeCount(), 3);
        QCOMPARE(statusOf(window), QStringLiteral("Save was cancelled"));
    }

    void saveAsIntoAMissingFolderFails()
    {
        GraphWindow* window = boundWindow(smallDocument(fourCharCode("vplx")), path("first.vplx"));
        FakeFilePanel panel;
        panel.answer(path("missing/x"));
        QString warning;
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("OK"), [&](QWidget* modal) { warning = boxText(modal); });
        QVERIFY(!window->saveAs());
        QVERIFY(answers.allAnswered());
        // The warning gives the full path with the extension already added, whereas the status
        // line uses the bare name.
        QCOMPARE(warning, QStringLiteral("Warning|Could not save the document to '%1':\nthe folder '%2' does not exist.")
                              .arg(path("missing/x.vplx"), path("missing")));
        QCOMPARE(statusOf(window), QStringLiteral("Could not write to 'x'"));
        // A failed Save As must not reset the count. The test does not set it, so 1 is what
        // binding the window and the failed attempt leave together.
        QCOMPARE(window->document->changeCount(), 1);
        QVERIFY(!QFileInfo::exists(path("missing")));
    }

    void saveAsOntoAnotherOpenWindowIsRefused()
    {
        const QString held = path("held.vplx");
        QVERIFY(writeNativeGraph(held));
        QVERIFY(openWindow(held));
        const QByteArray before = hashOf(held);
        GraphWindow* window = boundWindow(smallDocument(fourCharCode("vplx")), path("mine.vplx"));
        FakeFilePanel panel;
        panel.answer(path("held"));
        // The refusal returns to the panel instead of ending the command, so a second answer is
        // needed to get out. That makes two requests in total.
        panel.cancel();
        QString warning;
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("OK"), [&](QWidget* modal) { warning = boxText(modal); });
        QVERIFY(!window->saveAs());
        QVERIFY(answers.allAnswered());
        QCOMPARE(warning, QStringLiteral("Warning|The file 'held' is already open."));
        QCOMPARE(panel.requests().size(), 2);
        QCOMPARE(hashOf(held), before);
        QCOMPARE(window->fullPath, path("mine.vplx"));

        // The second half reaches the same refusal without a panel answer. With false passed, the
        // target follows from the window's name and the current folder, which together give
        // held.vplx again.
        window->name = QStringLiteral("held");
        CurrentFolderGuard guard;
        QDir::setCurrent(folder.path());
        ModalAnswerer again;
        again.clickButton(QStringLiteral("OK"));
        QVERIFY(!window->saveAs(false));
        QVERIFY(again.allAnswered());
        QCOMPARE(hashOf(held), before);
    }

    void abfQuestion_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("chooseInteger");
        QTest::addColumn<bool>("stored");
        QTest::newRow("OK stores integer") << "Export" << true << false;
        // Both rows pick Integer in the dialog. Export stores that choice as false for float,
        // while Cancel discards it and the setting stays true.
        QTest::newRow("Cancel keeps float") << "Cancel" << true << true;
    }

    void abfQuestion()
    {
        QFETCH(QString, button);
        QFETCH(bool, chooseInteger);
        QFETCH(bool, stored);
        app()->fClassicFileDialogs = true;
        GraphWindow* window = boundWindow(smallDocument(fourCharCode("vplx")), path("first.vplx"));
        FakeFilePanel panel;
        panel.answer(QStringList{path("cell")}, QStringLiteral("pClamp ABF ()"));
        // Both flags start as false, so the checks after the save also fail when the dialog did
        // not come up. A QVERIFY inside the callback leaves only the callback and not the test, so
        // results are carried out in these variables.
        bool showing = false;
        bool onlyFormat = false;
        ModalAnswerer answers;
        answers.clickButton(button, [&](QWidget* modal) {
            auto* dialog = qobject_cast<ClassicExportDialog*>(modal);
            QVERIFY(dialog);
            showing = app()->dialogShowing;
            // The dialog serves here as a bare format question under another object name: export
            // range and options are hidden, and the float button mirrors the stored setting.
            // isHidden asks about each group's own hidden state and not about whether it is on
            // screen.
            onlyFormat = dialog->objectName() == QLatin1String("ExportDialog") && dialog->exportGroup->isHidden()
                         && dialog->exportOptionsGroup->isHidden() && !dialog->ABFFormatGroup->isHidden()
                         && dialog->ABFFloat->isChecked();
            if (chooseInteger)
                dialog->ABFInteger->setChecked(true);
            // The picture goes beside the executable, outside the temporary folder, so it outlives
            // the test. This local name hides the member folder inside the callback.
            const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
            QDir().mkpath(folder);
            dialog->grab().save(folder + QStringLiteral("/abf-question.png"));
        });
        const bool saved = window->saveAs();
        QVERIFY(answers.allAnswered());
        QVERIFY(showing);
        QVERIFY(onlyFormat);
        QCOMPARE(app()->exportABFInFloatFormat, stored);
        QCOMPARE(window->fullPath, path("cell.abf"));
        // The save goes on either way.
        QVERIFY(saved);
        QVERIFY(QFileInfo(path("cell.abf")).size() > 0);
    }

    // ---- Revert ----

    void revertOpensTheFileAsSaved_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("version 6") << 6;
        QTest::newRow("version 5") << 5;
    }

    void revertOpensTheFileAsSaved()
    {
        QFETCH(int, version);
        const QString file = path("reverted.vplx");
        QVERIFY(writeNativeGraph(file, version == 6));
        if (version != 6) {
            QByteArray bytes = readAll(file);
            // The byte at offset 7 carries the format version. Overwriting it with 5 makes the
            // opened document report fileVersion 5, so an older file can be tested without an
            // older writer.
            bytes[7] = char(version);
            QVERIFY(writeBytes(file, bytes));
        }
        const QByteArray before = hashOf(file);
        GraphWindow* window = openWindow(file);
        QVERIFY(window);
        QCOMPARE(window->document->fileVersion, version);
        window->document->comment = QStringLiteral("discarded");
        window->document->incrementChangeCount();
        // The weak pointer becomes null when the old window is destroyed. Revert replaces the
        // window instead of reloading into it, so after the deferred deletions exactly one other
        // window must remain.
        QPointer<GraphWindow> old(window);
        window->revert();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);
        // Reverting closes a document with a pending change. An equal hash shows that the
        // discarded comment was not written on the way.
        QCOMPARE(hashOf(file), before);
        QCOMPARE(graphWindows().size(), 1);
        GraphWindow* reverted = graphWindows().first();
        QCOMPARE(reverted->name, QStringLiteral("reverted"));
        QCOMPARE(reverted->document->comment, QStringLiteral("as saved"));
    }

    // The Group box names the panel in front once the file is shown, and again after Revert.
    void groupBoxNamesTheFrontPanel()
    {
        const QString file = path("groups.vplx");
        {
            // The document is owned by this block and gone before the file is opened, so the
            // window works purely from disk. Three entries in the group list give three items in
            // the box.
            const std::unique_ptr<GraphDocumentAnalyzer> document(documentWithGroups({1, 2, 1}));
            QCOMPARE(document->save(file), 0);
        }
        const auto frontText = [](const GraphWindow* window) {
            const GroupView* front = window->graphView->frontGroupView;
            return front && front->group ? QStringLiteral("Group #%1").arg(front->group->groupNumber) : QString();
        };

        GraphWindow* window = openWindow(file);
        QVERIFY(window);
        QCOMPARE(window->groupComboBox->count(), 3);
        // The helper returns an empty string when there is no front panel. Without this check, an
        // empty box and a missing panel would compare as equal.
        QVERIFY(!frontText(window).isEmpty());
        QCOMPARE(window->groupComboBox->currentText(), frontText(window));

        // The index counts from zero and the label from one, so index 1 shows as Group #2.
        window->graphView->setFrontGroup(1);
        QCOMPARE(window->groupComboBox->currentText(), QStringLiteral("Group #2"));
        window->document->incrementChangeCount();
        window->revert();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(graphWindows().size(), 1);
        GraphWindow* reverted = graphWindows().first();
        QVERIFY(!frontText(reverted).isEmpty());
        QCOMPARE(reverted->groupComboBox->currentText(), frontText(reverted));
    }

    void revertWhilePickingChangesNothing()
    {
        const QString file = path("picking.vplx");
        QVERIFY(writeNativeGraph(file));
        GraphWindow* window = openWindow(file);
        QVERIFY(window);
        window->document->setChangeCount(4);
        // While a point is being measured, revert has to return without effect. The flag is
        // cleared right after the call, before any check can leave the function, so cleanup meets
        // an ordinary window.
        window->graphView->pointMeasureActive = true;
        window->revert();
        window->graphView->pointMeasureActive = false;
        // A window that revert had scheduled for deletion would still be listed until this point.
        // Delivering the deletions first makes the next comparison meaningful.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(graphWindows(), QList<GraphWindow*>{window});
        QCOMPARE(window->document->changeCount(), 4);
        QCOMPARE(window->fullPath, file);
    }

    void removedFileRevertsAndRewritesNothing()
    {
        const QString file = path("removed.vplx");
        QVERIFY(writeNativeGraph(file));
        GraphWindow* window = openWindow(file);
        QVERIFY(window);
        QVERIFY(QFile::remove(file));
        QVERIFY(!window->revertFileExists());
        window->revert();
        QCOMPARE(graphWindows(), QList<GraphWindow*>{window});
        // Closing a native graph can rewrite the view state in its file. With the file gone, that
        // step must not create it again. The document has no changes, so no question comes up.
        QVERIFY(window->close());
        QVERIFY(!QFileInfo::exists(file));
    }

    // ---- Close ----

    void closeOfAnUnchangedBrowsedGraphRewritesOnlyTheViewState()
    {
        const QString file = path("browsed.vplx");
        QVERIFY(writeNativeGraph(file));
        GraphWindow* window = openWindow(file);
        QVERIFY(window);
        GraphDocument* document = window->document;
        // This offset divides the file: the document records lie before it and the view state
        // follows. The test compares the first part byte for byte and the second by its length.
        const qint64 end = document->endOfDocumentRecords;
        QVERIFY(end > 0);
        const QByteArray records = readAll(file).left(end);
        // Stepping through episodes changes the view but not the data, so the close has a new view
        // state to write without asking anything.
        window->graphView->nextEpisode();
        window->graphView->nextEpisode();
        const QString keep = document->filePath;
        // A full save in the same state gives the expected total length. An equal size after the
        // close shows that the new view state replaced the old tail instead of being appended or
        // leaving remains behind it.
        QCOMPARE(document->save(path("fresh.vplx")), 0);
        document->filePath = keep;
        QVERIFY(window->close());
        const QByteArray after = readAll(file);
        QCOMPARE(after.left(end), records);
        QCOMPARE(after.size(), QFileInfo(path("fresh.vplx")).size());
        QVERIFY(after.size() > end);
    }

    void closeOfAnUnchangedAtfFileWritesNothing()
    {
        const QString file = path("small-step.atf");
        // The test works on a copy, so a faulty close could not alter the fixture in the source
        // tree.
        QVERIFY(QFile::copy(QStringLiteral(VESPOLAR_SOURCE_DIR "/tests/application/fixtures/small-step.atf"), file));
        const QByteArray before = hashOf(file);
        GraphWindow* window = openWindow(file);
        QVERIFY(window);
        QVERIFY(window->close());
        QCOMPARE(hashOf(file), before);
    }

    void closeLeavesAFileOfTheExtendedNameAlone()
    {
        const QString file = path("X.VPLX");
        QVERIFY(writeNativeGraph(file));
        // By the rule tested in vespolarExtension, X.VPLX would be extended to X.VPLX.vplx. A
        // close that applied that rule would hit this unrelated file, so both files are compared.
        QVERIFY(writeBytes(path("X.VPLX.vplx"), "an unrelated file"));
        const QByteArray before = hashOf(path("X.VPLX.vplx"));
        const QByteArray own = hashOf(file);
        GraphWindow* window = openWindow(file);
        QVERIFY(window);
        QVERIFY(window->close());
        QCOMPARE(hashOf(path("X.VPLX.vplx")), before);
        QCOMPARE(hashOf(file), own);
    }

    void closeQuestion_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("withPath");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::newRow("Cancel") << "Cancel" << true << false << false;
        QTest::newRow("Don't Save") << "Don't Save" << true << true << false;
        QTest::newRow("OK") << "OK" << true << true << true;
        // Without a path, OK leads to Save As. Cancelling there cancels the close too, and the
        // changes stay in the open window.
        QTest::newRow("OK, Save As cancelled") << "OK" << false << false << false;
    }

    void closeQuestion()
    {
        QFETCH(QString, button);
        QFETCH(bool, withPath);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        const QString file = path("asked.vplx");
        QVERIFY(writeNativeGraph(file));
        const QByteArray before = hashOf(file);
        GraphWindow* window = openWindow(file);
        QVERIFY(window);
        if (!withPath)
            window->fullPath.clear();
        window->document->comment = QStringLiteral("changed");
        window->document->incrementChangeCount();
        FakeFilePanel panel;
        // The cancel is queued for each row, but the panel is needed just in the row without a
        // path.
        panel.cancel();
        QString question;
        ModalAnswerer answers;
        answers.clickButton(button, [&](QWidget* modal) {
            question = boxText(modal);
            QVERIFY(!modal->parentWidget());
            QCOMPARE(qobject_cast<QMessageBox*>(modal)->icon(), QMessageBox::Information);
            if (button == QLatin1String("Cancel")) {
                const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
                QDir().mkpath(folder);
                QPixmap picture = window->grab();
                QPainter painter(&picture);
                const QPixmap box = modal->grab();
                // The box is drawn centred across the window and a third of the way down the free
                // height. For a window of 900 by 600 and a box of 300 by 150 it lands at 300, 150.
                painter.drawPixmap((picture.width() - box.width()) / 2, (picture.height() - box.height()) / 3, box);
                painter.end();
                picture.save(folder + QStringLiteral("/close-question.png"));
            }
        });
        // After a successful close the raw pointer may dangle. The last check tests this weak
        // pointer first, and the short circuit keeps isVisible from being called on a deleted
        // window.
        QPointer<GraphWindow> guard(window);
        QCOMPARE(window->close(), closes);
        QVERIFY(answers.allAnswered());
        QCOMPARE(question, QStringLiteral("asked|Do you want to save the changes to the document?"));
        QCOMPARE(hashOf(file) != before, written);
        QCOMPARE(guard && window->isVisible(), !closes);
    }

    void acquisitionRunRefusesClose()
    {
        GraphWindow* window = boundWindow(smallDocument(fourCharCode("vplx")), path("running.vplx"));
        // With no unsaved changes the save question is out of the way, so a refusal can come only
        // from the simulated run.
        window->document->setChangeCount(0);
        gMacro->runNesting = 1;
        app()->ignoreEscapeKey = true;
        QString warning;
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("OK"), [&](QWidget* modal) { warning = boxText(modal); });
        const bool closed = window->close();
        // The globals are restored before the first check. QVERIFY returns on failure, and a run
        // still marked as active would make the closes in cleanup be refused as well.
        gMacro->runNesting = 0;
        app()->ignoreEscapeKey = false;
        QVERIFY(!closed);
        QVERIFY(answers.allAnswered());
        QCOMPARE(warning, QStringLiteral("Warning|Can't close window while \ndata acquisition is running."));
        QCOMPARE(beeps, 1);
        QCOMPARE(graphWindows(), QList<GraphWindow*>{window});
    }

    void busyDocumentRefusesClose()
    {
        GraphWindow* window = boundWindow(smallDocument(fourCharCode("vplx")), path("busy.vplx"));
        window->document->setChangeCount(0);
        // A busy document refuses the close without a message box, so no answer is queued. As
        // above, the flag is cleared before the checks so that cleanup can close the window.
        window->document->busy = true;
        const bool closed = window->close();
        window->document->busy = false;
        QVERIFY(!closed);
        QCOMPARE(graphWindows(), QList<GraphWindow*>{window});
    }

    void fileFormatChangedRemembersTheEntry()
    {
        GraphWindow* window = boundWindow(smallDocument(fourCharCode("vplx")), path("x.vplx"));
        window->exportFormatList = {QStringLiteral("Vespolar ()"), QStringLiteral("pClamp ABF ()")};
        window->fileFormatChanged(1);
        QCOMPARE(app()->gSelectedFileExportFilter, QStringLiteral("pClamp ABF ()"));
        // The list has two entries, so index 7 lies outside it. It must be ignored, leaving the
        // filter from index 1 in place.
        window->fileFormatChanged(7);
        QCOMPARE(app()->gSelectedFileExportFilter, QStringLiteral("pClamp ABF ()"));
    }

    // ---- the classic export form ----

    void exportFormControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<bool>("checked");
        // For group boxes the text column is compared with the title, and the checked column is
        // not looked at. It holds false there just to fill the row.
        QTest::newRow("ABFFormatGroup") << "ABFFormatGroup" << "QGroupBox" << "pClamp (ABF) format" << "" << false;
        QTest::newRow("ABFFloat") << "ABFFloat" << "QRadioButton" << "Floating point"
                                  << "More accurate, but some 3rd party programs can't import this format." << true;
        QTest::newRow("ABFInteger") << "ABFInteger" << "QRadioButton" << "Integer"
                                    << "Less accurate - potential small loss of information." << false;
        QTest::newRow("exportGroup") << "exportGroup" << "QGroupBox" << "Export" << "" << false;
        QTest::newRow("allGraphData") << "allGraphData" << "QRadioButton" << "All graph data" << "" << false;
        QTest::newRow("onlyDisplayedData")
            << "onlyDisplayedData" << "QRadioButton" << "Only displayed data"
            << "Do not export data that is beyond the visible x-axis range. Data beyond the visible y-axis range is "
               "still exported. "
            << true;
        QTest::newRow("exportOptionsGroup") << "exportOptionsGroup" << "QGroupBox" << "" << "" << false;
        QTest::newRow("showExportedGraph") << "showExportedGraph" << "QCheckBox" << "Open in a new window"
                                           << "Display the exported data in a new graph window" << true;
        QTest::newRow("saveExportedGraph") << "saveExportedGraph" << "QCheckBox" << "Write to disk"
                                           << "To generate a temporary work window, turn this option off." << true;
        QTest::newRow("cancel") << "cancel" << "QPushButton" << "Cancel" << "" << false;
        QTest::newRow("OK") << "OK" << "QPushButton" << "Export" << "" << false;
    }

    void exportFormControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(bool, checked);
        ClassicExportDialog dialog;
        QWidget* widget = dialog.findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        // The kind is checked by class name through the meta object, so a subclass of the expected
        // widget also passes.
        QVERIFY2(widget->inherits(kind.toLatin1().constData()), widget->metaObject()->className());
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            QCOMPARE(group->title(), text);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QCOMPARE(button->text(), text);
            QCOMPARE(button->isChecked(), checked);
        }
        QCOMPARE(widget->toolTip(), toolTip);
    }

    void exportFormSettings()
    {
        QWidget parent;
        ClassicExportDialog dialog(&parent);
        // The object name defaults to the class name. The ABF question passes its own name as
        // second argument, which is checked further down on a temporary dialog.
        QCOMPARE(dialog.objectName(), QStringLiteral("ClassicExportDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Export"));
        QVERIFY(dialog.minimumWidth() >= 230 && dialog.minimumHeight() >= 316);
        QVERIFY(dialog.isModal());
        QVERIFY(dialog.OK->isDefault());
        QVERIFY(!dialog.cancel->isDefault());
        QVERIFY(dialog.windowFlags() & Qt::CustomizeWindowHint);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowTitleHint));
        QCOMPARE(ClassicExportDialog(&parent, QStringLiteral("ExportDialog")).objectName(),
                 QStringLiteral("ExportDialog"));

        dialog.show();
        // The Return key goes to the dialog and not to a button, so acceptance shows that OK
        // really acts as the default button. The same dialog is then shown again, and Cancel must
        // replace the earlier result.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        dialog.show();
        dialog.cancel->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void writeToDiskGovernsOpenInANewWindow()
    {
        ClassicExportDialog dialog;
        dialog.showExportedGraph->setChecked(false);
        // An export that is neither shown nor written would have no outcome. Turning off writing
        // therefore forces the window option on and locks it, even though it had just been turned
        // off.
        dialog.saveExportedGraph->setChecked(false);
        QVERIFY(dialog.showExportedGraph->isChecked());
        QVERIFY(!dialog.showExportedGraph->isEnabled());
        dialog.saveExportedGraph->setChecked(true);
        QVERIFY(dialog.showExportedGraph->isEnabled());
        // Writing to disk unlocks the option again but does not bring back the earlier unchecked
        // state.
        QVERIFY(dialog.showExportedGraph->isChecked());
    }
};

int main(int argc, char** argv)
{
    // A custom main is used because the tests need this application class and its setup before any
    // widget exists. The test object is created after the application and so is destroyed before
    // it.
    VespolarApplication application(QStringLiteral("Vespolar"), argc, argv);
    setUpGraphTestApplication(application);
    GraphWindowFilesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphwindowfiles.moc"
