/*
 * Checks the file choosing functions from the inside out. Filter parsing and path splitting come
 * first; then a FakeFilePanel, while it is in scope, takes the place of the panel, records the
 * requests and plays back scripted answers. Tests without it open the real Qt dialog, which a
 * ModalAnswerer closes; its answers must be queued before the call that opens the dialog, since
 * that call blocks. The last two tests check the answerer itself.
 */
#include "framework/VesFileDialog.h"
#include "support/FakeFilePanel.h"
#include "support/ModalAnswerer.h"

#include <QtTest>
#include <QAbstractItemModel>
#include <QFileSystemModel>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(FilePanelRequest::Kind)

namespace {

// Gives the four functions one signature so that a test can run over every kind. Note the argument
// order: the call for several files takes the filter before the start folder, and the folder call
// takes no filter at all.
QString runKind(FilePanelRequest::Kind kind, const QString& start, const QString& filter, const QString& caption,
                bool resolveSymlinks)
{
    switch (kind) {
    case FilePanelRequest::ExistingFile:
        return VesFileDialog::getOpenFileName(start, filter, nullptr, nullptr, caption, nullptr, resolveSymlinks);
    case FilePanelRequest::ExistingFiles:
        // The list is joined into one string; a cancelled panel gives an empty list and so an
        // empty string, like the other kinds.
        return VesFileDialog::getOpenFileNames(filter, start, nullptr, nullptr, caption, nullptr, resolveSymlinks)
            .join('|');
    case FilePanelRequest::AcceptSave:
        return VesFileDialog::getSaveFileName(start, filter, nullptr, nullptr, caption, nullptr, resolveSymlinks);
    case FilePanelRequest::Directory:
        return VesFileDialog::getExistingDirectory(start, nullptr, nullptr, caption, true, resolveSymlinks);
    }
    return QString();
}

// The row names are also used as text: defaultRunnerShowsRequestAndCancels() builds its caption
// from them.
void addKindRows()
{
    QTest::addColumn<FilePanelRequest::Kind>("kind");
    QTest::newRow("open") << FilePanelRequest::ExistingFile;
    QTest::newRow("open several") << FilePanelRequest::ExistingFiles;
    QTest::newRow("save") << FilePanelRequest::AcceptSave;
    QTest::newRow("folder") << FilePanelRequest::Directory;
}

} // namespace

class TestFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void extractsExtensions_data();
    void extractsExtensions();
    void saveSplitsStartAtLastSlash_data();
    void saveSplitsStartAtLastSlash();
    void cancelGivesEmpty_data();
    void cancelGivesEmpty();
    void requestCarriesKindCaptionAndLinkFlag_data();
    void requestCarriesKindCaptionAndLinkFlag();
    void filterReachesOnlyMultiFilePanel();
    void confirmedPanelsReturnTheirPaths();
    void overwriteConfirmationCanBeSwitchedOff();
    void defaultRunnerShowsRequestAndCancels_data();
    void defaultRunnerShowsRequestAndCancels();
    void defaultRunnerReturnsChosenPaths();
    void panelListsFolderWithoutOpeningFiles();
    void answererClicksNamedButtonsAndPressesReturn();
    void answererWithoutModalReportsNotAnswered();
};

// An extension is the run of lower-case letters right after "*.", and anything else ends it. So
// "*.da?" gives "da", "*.h5" gives "h", and "*.ABF" has no such letter and gives nothing. Order
// and repeats are kept.
void TestFileDialog::extractsExtensions_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("extensions");

    QTest::newRow("two patterns") << "Igor Binary Wave (*.ibw *.bwav)" << QStringList{"ibw", "bwav"};
    QTest::newRow("question mark ends one") << "pClamp ABF (*.da? *.abf)" << QStringList{"da", "abf"};
    QTest::newRow("no pattern") << "All Files (*)" << QStringList{};
    QTest::newRow("pattern at the start") << "*.txt" << QStringList{"txt"};
    QTest::newRow("upper case gives nothing") << "*.ABF" << QStringList{};
    QTest::newRow("digit cuts short") << "*.h5" << QStringList{"h"};
    QTest::newRow("repeats kept") << "A (*.txt);;B (*.txt *.atf)" << QStringList{"txt", "txt", "atf"};
    QTest::newRow("star dot at the end") << "odd *." << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestFileDialog::extractsExtensions()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, extensions);
    QCOMPARE(extractExtensions(filter), extensions);
}

// The start path is cut after its last slash, which stays with the folder: "/a/b/c.txt" gives
// "/a/b/" and "c.txt". Without a slash the folder is empty and the whole text is the proposed
// name.
void TestFileDialog::saveSplitsStartAtLastSlash_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("proposed");

    QTest::newRow("full path") << "/a/b/c.txt" << "/a/b/" << "c.txt";
    QTest::newRow("name only") << "c.txt" << "" << "c.txt";
    QTest::newRow("folder only") << "/a/b/" << "/a/b/" << "";
    QTest::newRow("under root") << "/c.txt" << "/" << "c.txt";
    QTest::newRow("empty") << "" << "" << "";
}

void TestFileDialog::saveSplitsStartAtLastSlash()
{
    QFETCH(QString, start);
    QFETCH(QString, directory);
    QFETCH(QString, proposed);

    FakeFilePanel panel;
    panel.answer("/chosen/name.txt");
    QCOMPARE(VesFileDialog::getSaveFileName(start), QString("/chosen/name.txt"));
    QCOMPARE(panel.requests().size(), 1);
    QCOMPARE(panel.requests()[0].directory, directory);
    QCOMPARE(panel.requests()[0].proposedName, proposed);
}

void TestFileDialog::cancelGivesEmpty_data()
{
    addKindRows();
}

void TestFileDialog::cancelGivesEmpty()
{
    QFETCH(FilePanelRequest::Kind, kind);
    FakeFilePanel panel;
    // Scripts one cancel for two calls. Both come back empty, but only the second, for which
    // nothing was scripted, counts as unanswered.
    panel.cancel();
    QVERIFY(runKind(kind, "/a/b/c.txt", "Text (*.txt)", "Caption", true).isEmpty());
    // A panel with no scripted answer cancels too.
    QVERIFY(runKind(kind, "/a/b/c.txt", "Text (*.txt)", "Caption", true).isEmpty());
    QCOMPARE(panel.requests().size(), 2);
    QCOMPARE(panel.unanswered(), 1);
}

void TestFileDialog::requestCarriesKindCaptionAndLinkFlag_data()
{
    addKindRows();
}

void TestFileDialog::requestCarriesKindCaptionAndLinkFlag()
{
    QFETCH(FilePanelRequest::Kind, kind);
    FakeFilePanel panel;
    // Two calls with opposite link flags, so a flag fixed at either value would fail. Requests are
    // recorded in call order.
    runKind(kind, "/start", QString(), "Pick one", true);
    runKind(kind, "/start", QString(), QString(), false);
    QCOMPARE(panel.requests().size(), 2);
    QCOMPARE(panel.requests()[0].kind, kind);
    QCOMPARE(panel.requests()[0].caption, QString("Pick one"));
    QVERIFY(panel.requests()[0].resolveSymlinks);
    QVERIFY(!panel.requests()[1].resolveSymlinks);
    QCOMPARE(panel.requests()[1].caption, QString());
    // A save call splits "/start" into "/" and "start", so its folder differs and is left out
    // here.
    if (kind != FilePanelRequest::AcceptSave)
        QCOMPARE(panel.requests()[0].directory, QString("/start"));
}

// Passes the same filter to the three file functions and expects it in the request for several
// files alone, split at ";;". The others ask without a restriction.
void TestFileDialog::filterReachesOnlyMultiFilePanel()
{
    const QString filter = "Igor Binary Wave (*.ibw *.bwav);;Text Edit (*.txt *.vptx);;All Files (*)";
    FakeFilePanel panel;
    // Handed to three calls that all end cancelled, since no answer is scripted; none of them may
    // write to it.
    QString selected = "untouched";
    VesFileDialog::getOpenFileName("/s", filter, nullptr, nullptr, QString(), &selected);
    VesFileDialog::getOpenFileNames(filter, "/s", nullptr, nullptr, QString(), &selected);
    VesFileDialog::getSaveFileName("/s/x", filter, nullptr, nullptr, QString(), &selected);
    VesFileDialog::getExistingDirectory("/s");
    VesFileDialog::getOpenFileNames("All Files (*)", "/s");

    QCOMPARE(panel.requests().size(), 5);
    QCOMPARE(panel.requests()[0].nameFilters, QStringList());
    QCOMPARE(panel.requests()[1].nameFilters,
             QStringList({"Igor Binary Wave (*.ibw *.bwav)", "Text Edit (*.txt *.vptx)", "All Files (*)"}));
    QCOMPARE(panel.requests()[2].nameFilters, QStringList());
    QCOMPARE(panel.requests()[3].nameFilters, QStringList());
    // No extension in the filter: no restriction at all.
    QCOMPARE(panel.requests()[4].nameFilters, QStringList());
    QCOMPARE(selected, QString("untouched"));
}

void TestFileDialog::confirmedPanelsReturnTheirPaths()
{
    FakeFilePanel panel;
    // One path too many for a single-file call, which must return the first. Answers are used up
    // in the order they were added.
    panel.answer(QStringList{"/d/one.txt", "/d/two.txt"});
    // Deliberately not in alphabetical order: the panel's order has to be kept.
    panel.answer(QStringList{"/d/b.txt", "/d/a.txt"});
    panel.answer("/d");
    QCOMPARE(VesFileDialog::getOpenFileName("/d"), QString("/d/one.txt"));
    QCOMPARE(VesFileDialog::getOpenFileNames(QString(), "/d"), QStringList({"/d/b.txt", "/d/a.txt"}));
    QCOMPARE(VesFileDialog::getExistingDirectory("/"), QString("/d"));
}

void TestFileDialog::overwriteConfirmationCanBeSwitchedOff()
{
    FakeFilePanel panel;
    VesFileDialog::getSaveFileName("/d/x.vptx");
    // The last argument switches the question off. The call before it leaves the argument out and
    // shows that asking is the default.
    VesFileDialog::getSaveFileName("/d/x.vptx", QString(), nullptr, nullptr, QString(), nullptr, true, false);
    QVERIFY(panel.requests()[0].confirmOverwrite);
    QVERIFY(!panel.requests()[1].confirmOverwrite);
}

void TestFileDialog::defaultRunnerShowsRequestAndCancels_data()
{
    addKindRows();
}

void TestFileDialog::defaultRunnerShowsRequestAndCancels()
{
    QFETCH(FilePanelRequest::Kind, kind);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The temporary path may contain symbolic links; the canonical form can be compared with what
    // the dialog reports.
    const QString dir = QFileInfo(folder.path()).canonicalFilePath();

    FilePanelRequest request;
    request.kind = kind;
    request.directory = dir;
    request.caption = "Caption " + QString(QTest::currentDataTag());
    // Varies with the kind, so both values of the flag reach a real dialog.
    request.resolveSymlinks = kind != FilePanelRequest::Directory;
    if (kind == FilePanelRequest::AcceptSave)
        request.proposedName = "proposed name.txt";
    if (kind == FilePanelRequest::ExistingFiles)
        request.nameFilters = QStringList{"Igor (*.ibw)", "Text (*.txt)"};

    // A failed check inside the callback leaves only the callback, not this function. This flag
    // proves that the callback ran and that the modal window was a file dialog.
    bool probed = false;
    ModalAnswerer answerer;
    answerer.pressEscape([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        probed = true;
        QCOMPARE(dialog->windowTitle(), request.caption);
        QCOMPARE(dialog->directory().absolutePath(), dir);
        // Indexed by the request kind's numeric value, so the order here must follow that of the
        // enumeration; inserting a kind shifts the entries.
        const QFileDialog::FileMode modes[] = {QFileDialog::ExistingFile, QFileDialog::ExistingFiles,
                                               QFileDialog::AnyFile, QFileDialog::Directory};
        QCOMPARE(dialog->fileMode(), modes[kind]);
        QCOMPARE(dialog->acceptMode(),
                 kind == FilePanelRequest::AcceptSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QCOMPARE(dialog->testOption(QFileDialog::ShowDirsOnly), kind == FilePanelRequest::Directory);
        QCOMPARE(dialog->testOption(QFileDialog::DontResolveSymlinks), !request.resolveSymlinks);
        QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
        // A request without filters shows up in the dialog as the single filter for all files.
        QCOMPARE(dialog->nameFilters(), request.nameFilters.isEmpty() ? QStringList{"All Files (*)"}
                                                                       : request.nameFilters);
        if (kind == FilePanelRequest::ExistingFiles)
            QCOMPARE(dialog->selectedNameFilter(), QString("Igor (*.ibw)"));
        if (kind == FilePanelRequest::AcceptSave) {
            // This is the object name Qt's own dialog gives its name field, so it is found only in
            // the non-native dialog.
            auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(nameEdit);
            QCOMPARE(nameEdit->text(), QString("proposed name.txt"));
        }
    });
    QCOMPARE(VesFileDialog::runFileDialog(request), QStringList());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
    QVERIFY(probed);
}

void TestFileDialog::defaultRunnerReturnsChosenPaths()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString dir = QFileInfo(folder.path()).canonicalFilePath();
    // A dialog for existing files accepts only a file that is really there.
    QFile existing(dir + "/existing.txt");
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    ModalAnswerer answerer;
    answerer.clickButton("Open", [&](QWidget* modal) {
        // The file is selected before the answerer clicks "Open"; without a selection there would
        // be nothing to confirm.
        qobject_cast<QFileDialog*>(modal)->selectFile(dir + "/existing.txt");
    });
    QCOMPARE(VesFileDialog::getOpenFileName(dir), dir + "/existing.txt");
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));

    // No callback is needed: the proposed name already fills the field. The file doesn't exist
    // yet, so no overwrite question gets in the way.
    answerer.clickButton("Save");
    QCOMPARE(VesFileDialog::getSaveFileName(dir + "/new.txt"), dir + "/new.txt");
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
    QCOMPARE(answerer.answeredCount(), 2);
}

// The names of the files opened in a folder since the last call (the folder itself not counted).
static QStringList openedFiles(int watch)
{
    QStringList names;
    // The events are read in place through a cast pointer, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[4096];
    ssize_t size;
    // The descriptor is non-blocking: once the queue is empty, read() returns -1 and the loop ends
    // instead of waiting.
    while ((size = ::read(watch, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events about the watched folder itself carry no name, and opened subfolders are
            // marked as directories; both are left out.
            if (event->len > 0 && !(event->mask & IN_ISDIR))
                names.append(QString::fromLocal8Bit(event->name));
            // Events vary in length: the fixed header is followed by len bytes of padded name. A
            // 16-byte header with a len of 16 moves on by 32.
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    return names;
}

// Listing must not read a file: the read of a FIFO, /proc/kmsg or a device blocks.
void TestFileDialog::panelListsFolderWithoutOpeningFiles()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString dir = QFileInfo(folder.path()).canonicalFilePath();
    // A pipe without a writer would block a reader that opens it, so a dialog that looked inside
    // its files would hang here.
    QCOMPARE(mkfifo(QFile::encodeName(dir + "/pipe").constData(), 0600), 0);
    // The contents look like a PDF, and "plain" has no suffix to go by. Anything that tries to
    // determine the type from the content would have to open these files.
    for (const char* name : {"plain", "notes.txt"}) {
        QFile file(dir + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
    // The watch starts after the files are written, so the test's own opening of them is not
    // counted.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(dir).constData(), IN_OPEN) >= 0);

    for (const bool save : {false, true}) {
        FilePanelRequest request;
        request.kind = save ? FilePanelRequest::AcceptSave : FilePanelRequest::ExistingFile;
        request.directory = dir;
        QStringList listed;
        ModalAnswerer answerer;
        answerer.pressEscape([&](QWidget* modal) {
            auto* model = modal->findChild<QFileSystemModel*>();
            QVERIFY(model);
            const QModelIndex root = model->index(dir);
            // The model fills in from a background thread, so the row count is retried. It is 2
            // because the pipe is not listed.
            QTRY_COMPARE(model->rowCount(root), 2);
            for (int row = 0; row < 2; ++row) {
                // Asks for text and icon in every column, since type names and icons are where a
                // file might get opened.
                for (int column = 0; column < model->columnCount(root); ++column) {
                    model->data(model->index(row, column, root), Qt::DisplayRole);
                    model->data(model->index(row, column, root), Qt::DecorationRole);
                }
                listed.append(model->index(row, 0, root).data().toString());
            }
            if (save)  // the name field completes from the folder as a name is typed
                QTest::keyClicks(modal->findChild<QLineEdit*>("fileNameEdit"), "p");
            // Painting and a short wait let delayed work happen while the dialog is still open,
            // before the events are counted.
            modal->repaint();
            QTest::qWait(100);
        });
        VesFileDialog::runFileDialog(request);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        listed.sort();
        QCOMPARE(listed, (QStringList{"notes.txt", "plain"}));
        // Reading also empties the queue, so the second pass starts with none left from the first.
        QCOMPARE(openedFiles(watch), QStringList());
    }
    ::close(watch);
}

void TestFileDialog::answererClicksNamedButtonsAndPressesReturn()
{
    // Runs a fresh box with a default button and gives the clicked button's text.
    const auto ask = [] {
        QMessageBox box(QMessageBox::Warning, "File Exists", "Replace it?");
        // The ampersand marks a shortcut key. The answerer is asked for "Don't Save" without it,
        // while the returned text still contains it.
        box.setDefaultButton(box.addButton("&Save", QMessageBox::AcceptRole));
        box.addButton("&Don't Save", QMessageBox::DestructiveRole);
        box.addButton("Cancel", QMessageBox::RejectRole);
        box.exec();
        return box.clickedButton() ? box.clickedButton()->text() : QString();
    };

    ModalAnswerer answerer;
    QString probedText;
    // Answers are queued together and used one per modal window in this order, so the three ask()
    // calls below meet them in turn.
    answerer.clickButton("Don't Save", [&](QWidget* modal) {
        probedText = qobject_cast<QMessageBox*>(modal)->text();
    });
    answerer.pressReturn();
    answerer.clickButton("Replace");  // no such button: fails and closes the box
    QCOMPARE(ask(), QString("&Don't Save"));
    QCOMPARE(probedText, QString("Replace it?"));
    QCOMPARE(ask(), QString("&Save"));
    QCOMPARE(answerer.answeredCount(), 2);
    QVERIFY(answerer.failure().isEmpty());
    // The third box has no matching button. The answerer must still close it, or exec() would
    // never return; the count stays at 2 and the failure text names the missing button.
    ask();
    QCOMPARE(answerer.answeredCount(), 2);
    QVERIFY(!answerer.allAnswered());
    QVERIFY2(answerer.failure().contains("\"Replace\""), qPrintable(answerer.failure()));
}

void TestFileDialog::answererWithoutModalReportsNotAnswered()
{
    // No modal window ever appears. The answerer has to give up by itself, well within the longer
    // wait below, and report the request as not answered instead of hanging.
    ModalAnswerer answerer(200);
    answerer.pressEscape();
    QVERIFY(!answerer.waitUntilDone(5000));
    QVERIFY2(answerer.failure().contains("not answered"), qPrintable(answerer.failure()));
    QCOMPARE(answerer.answeredCount(), 0);
}

QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
