// Folder and file built-ins run as programs in a temporary folder: listings
// and their order, moving between folders, deleting, locking and launching.

#include "FilesFixture.h"

#include "support/FakeFilePanel.h"

#include <QDesktopServices>
#include <QUrl>

#include <sys/stat.h>

namespace {

// README, notes.txt, data.abf, B and a, a hidden file, and the folders Zeta and alpha.
void fillFolder(FilesFixture &f)
{
    // Only the names matter to the tests, so the files get no particular content here. The dot
    // file is in no expected listing, which is how the tests check that hidden files are left out.
    for (const char *name : { "README", "notes.txt", "data.abf", "B", "a", ".hidden" })
        f.write(QString::fromLatin1(name));
    // The two folders sort differently by the rule used. By character code Zeta comes first, as Z
    // is 90 and a is 97, while with case ignored alpha comes first. The IndexChangeFolder tests
    // depend on that difference.
    f.folder(QStringLiteral("Zeta"));
    f.folder(QStringLiteral("alpha"));
}

} // namespace

// Each test builds its own FilesFixture and takes the process's current folder to be f.path() when
// it starts. Relative names in the programs, and calls such as chmod("data"), therefore reach
// files of that folder.
class TestFolders : public QObject
{
    Q_OBJECT

public slots:
    // Called by name through the meta-object system, so the name and the single QUrl parameter
    // have to match the setUrlHandler call in launchFile. toLocalFile decodes the URL, which lets
    // the test compare plain paths.
    void receiveUrl(const QUrl &url) { launched.append(url.toLocalFile()); }

private:
    // One object serves all the tests, so this list outlives a single test and launchFile clears
    // it before use.
    QStringList launched;

private slots:
    void listings_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expected");
        const int c = Flavour::C;
        const int pascal = Flavour::Pascal;
        // Order is by character code: B (66) and R (82) come before a (97), so README stands ahead
        // of a. Neither the folders nor .hidden appear.
        QTest::newRow("ls: every file, case-sensitive") << c << "ls;\n" << "B\nREADME\na\ndata.abf\nnotes.txt\n";
        QTest::newRow("dir -f") << c << "dir -f;\n" << "B\nREADME\na\ndata.abf\nnotes.txt\n";
        // Of the five files only data.abf is dropped. B, README and a have no ending and still
        // count as text.
        QTest::newRow("ls -t: text names") << c << "ls -t;\n" << "B\nREADME\na\nnotes.txt\n";
        QTest::newRow("Files /t") << pascal << "Files /t;\n" << "B\nREADME\na\nnotes.txt\n";
        // The t after the minus sign is an option even when a variable t exists. Read as an
        // expression, -t would be -1, and the listing would then be the full one, as for ls -3.
        QTest::newRow("ls -t with a global t") << c << "t = 1;\nls -t;\n" << "B\nREADME\na\nnotes.txt\n";
        QTest::newRow("ls -3: all files") << c << "ls -3;\n" << "B\nREADME\na\ndata.abf\nnotes.txt\n";
        // In the error rows the expected text is the message that the program ends with.
        QTest::newRow("ls -x") << c << "ls -x;\n" << "\"-t\" or \"-f\" expected";
        QTest::newRow("FilesToStringArray of a real") << c << "x = 1;\nFilesToStringArray(x);\n"
                                                       << "Array variable expected";
        // Here d is an array, so it passes the check that fails for x in the row above and is
        // refused for its element kind, with a different message.
        QTest::newRow("FilesToStringArray of a double array") << c
            << "double d[2];\nFilesToStringArray(d);\n" << "String array variable expected";
    }
    void listings()
    {
        QFETCH(int, flavour);
        QFETCH(QString, program);
        QFETCH(QString, expected);
        FilesFixture f;
        fillFolder(f);
        QCOMPARE(f.runner.resultFor(flavour, program, expected), expected);
    }

    void filesToStringArrayListsFilesInOrder()
    {
        FilesFixture f;
        fillFolder(f);
        QCOMPARE(f.runner.run(QStringLiteral("string s[1];\nFilesToStringArray(s);\n")), QString());
        // The array was declared with one element and comes back with five, so the built-in sets
        // the size itself. The bar separates elements.
        QCOMPARE(f.runner.textOf("s"), QStringLiteral("B|README|a|data.abf|notes.txt"));
    }

    // Sub-folders are counted with case ignored, by the flavour's index base.
    void indexChangeFolder_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QString>("program");
        // Both rows name the first folder: 1 in Pascal and 0 in C lead to alpha, and the returned
        // text is its full path.
        QTest::newRow("Pascal 1") << int(Flavour::Pascal) << "s := IndexChangeFolder(1);\n";
        QTest::newRow("C 0") << int(Flavour::C) << "s = IndexChangeFolder(0);\n";
        // IndexChangeFolder has already moved into alpha when SetFolder runs. The step works
        // because the argument is a full path; a bare alpha would be looked for inside alpha.
        QTest::newRow("as SetFolder's argument") << int(Flavour::C)
                                                  << "SetFolder(IndexChangeFolder(0));\ns = \"\";\nGetFolder(s);\n";
    }
    void indexChangeFolder()
    {
        QFETCH(int, flavour);
        QFETCH(QString, program);
        FilesFixture f;
        fillFolder(f);
        f.runner.macro.defaultFlavour = qint16(flavour);
        QCOMPARE(f.runner.run(program), QString());
        const QString alpha = f.path() + QStringLiteral("/alpha");
        // The current folder is read with links resolved, so f.path() must be a resolved path as
        // well for this to match.
        QCOMPARE(QDir::current().canonicalPath(), alpha);
        QCOMPARE(f.runner.textOf("s"), alpha);
    }

    void indexChangeFolderPastTheEnd()
    {
        FilesFixture f;
        fillFolder(f);
        // With two folders counted from 0, index 2 is the first one past the end and -1 lies
        // before the start. Both give an empty string without an error, and the folder stays as it
        // was.
        QCOMPARE(f.runner.run(QStringLiteral("s = IndexChangeFolder(2);\nt = IndexChangeFolder(-1);\n")),
            QString());
        QCOMPARE(f.runner.textOf("s"), QString());
        QCOMPARE(f.runner.textOf("t"), QString());
        QCOMPARE(QDir::current().canonicalPath(), f.path());
    }

    void movingBetweenFolders_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("folder"); // relative to the temporary folder
        // cd to a missing folder lets the program go on, whereas SetFolder with the same name ends
        // in a message. In both cases the current folder is unchanged.
        QTest::newRow("cd to a missing folder") << "cd \"missing\";\n" << "went on" << "";
        QTest::newRow("cd into a folder") << "cd(\"alpha\");\n" << "went on" << "alpha";
        QTest::newRow("SetFolder to a missing folder") << "SetFolder(\"missing\");\n"
                                                        << "Folder not found" << "";
        QTest::newRow("SetDir") << "SetDir(\"Zeta\");\n" << "went on" << "Zeta";
        QTest::newRow("CreateFolder by relative name") << "CreateFolder(\"new\");\nSetFolder(\"new\");\n"
                                                        << "went on" << "new";
        // Creating a folder that is already there is an error too, and it is reported with the
        // same text as a missing folder.
        QTest::newRow("CreateFolder of an existing folder") << "CreateFolder(\"alpha\");\n"
                                                             << "Folder not found" << "";
        // Folders on the way are not made: with no folder called missing, missing/new cannot be
        // created.
        QTest::newRow("CreateFolder in a missing folder") << "CreateDir(\"missing/new\");\n"
                                                           << "Folder not found" << "";
    }
    void movingBetweenFolders()
    {
        QFETCH(QString, program);
        QFETCH(QString, report);
        QFETCH(QString, folder);
        FilesFixture f;
        fillFolder(f);
        QCOMPARE(f.runner.reportOf(program), report);
        // An empty folder column means the program should not have moved. It is handled apart
        // because f.path() with a slash added would not equal the canonical path.
        const QString expected = folder.isEmpty() ? f.path() : f.path() + QLatin1Char('/') + folder;
        QCOMPARE(QDir::current().canonicalPath(), expected);
    }

    void createFolderByAbsoluteNameKeepsTheFolder()
    {
        FilesFixture f;
        const QString target = f.path() + QStringLiteral("/made");
        // The relative name made is found only if the current folder is still f.path(), so the
        // printed true already shows that CreateFolder did not move into the new folder.
        QCOMPARE(f.runner.run(QStringLiteral("CreateFolder(\"%1\");\nprintf(FolderExists(\"made\"));\n")
                                 .arg(target)),
            QStringLiteral("true \n"));
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(QDir::current().canonicalPath(), f.path());
    }

    void namedFoldersBecomeCurrent_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("folder");
        QTest::newRow("SetHomeFolder") << "SetHomeFolder;\n" << QDir(QDir::homePath()).canonicalPath();
        QTest::newRow("SetHomeDir()") << "SetHomeDir();\n" << QDir(QDir::homePath()).canonicalPath();
        QTest::newRow("SetApplicationFolder")
            << "SetApplicationFolder;\n" << QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    }
    void namedFoldersBecomeCurrent()
    {
        QFETCH(QString, program);
        QFETCH(QString, folder);
        FilesFixture f;
        // The folder is checked twice, as the process sees it and as GetDir reports it to the
        // program.
        QCOMPARE(f.runner.run(program + QStringLiteral("s = \"\";\nGetDir(s);\n")), QString());
        QCOMPARE(QDir::current().canonicalPath(), folder);
        QCOMPARE(f.runner.textOf("s"), folder);
    }

    // The folder chooser: a chosen folder becomes current, cancelling ends
    // the run without a message.
    void folderChooser()
    {
        FilesFixture f;
        fillFolder(f);
        FakeFilePanel panel;
        // The answers are queued in the order of use: the first goes to cd in the first run, the
        // cancel to ChangeFolder in the second.
        panel.answer(f.path() + QStringLiteral("/Zeta"));
        panel.cancel();
        QCOMPARE(f.runner.run(QStringLiteral("cd;\nprintf(\"after\");\n")), QStringLiteral("after\n"));
        QCOMPARE(QDir::current().canonicalPath(), f.path() + QStringLiteral("/Zeta"));
        QCOMPARE(panel.requests().size(), 1);
        QCOMPARE(panel.requests().first().kind, FilePanelRequest::Directory);
        QCOMPARE(panel.requests().first().directory, f.path());
        // Cancelling stops the program before printf, so the output is empty, and Zeta from the
        // first run remains current.
        QCOMPARE(f.runner.run(QStringLiteral("ChangeFolder();\nprintf(\"after\");\n")), QString());
        QCOMPARE(QDir::current().canonicalPath(), f.path() + QStringLiteral("/Zeta"));
    }

    void deleteFile_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("left");
        // The file named ._notes.vplx goes together with notes.vplx, so nothing is left.
        QTest::newRow("only notes.vplx") << QStringList { "notes.vplx", "._notes.vplx" } << QStringList {};
        // One call removes one match. The candidates are tried in the order notes, notes.vptx,
        // notes.vplx.
        QTest::newRow("notes.vptx before notes.vplx")
            << QStringList { "notes.vptx", "notes.vplx" } << QStringList { "notes.vplx" };
        QTest::newRow("the name itself first")
            << QStringList { "notes", "notes.vptx" } << QStringList { "notes.vptx" };
        QTest::newRow("none") << QStringList { "other" } << QStringList { "other" };
    }
    void deleteFile()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, left);
        FilesFixture f;
        for (const QString &name : present)
            f.write(name);
        QCOMPARE(f.runner.reportOf(QStringLiteral("DeleteFile(\"notes\");\n")), QStringLiteral("went on"));
        // Hidden files have to be asked for, or a leftover ._notes.vplx would go unseen.
        QStringList remaining = QDir::current().entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(remaining, left);
    }

    void lockAndUnlock_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("locked");
        QTest::addColumn<int>("unlocked");
        // Only write bits change: a private file stays private, and nobody but the owner gains write.
        QTest::newRow("private 0600") << 0600 << 0400 << 0600;
        // Locking clears every write bit, 0664 to 0444. Unlocking gives back the owner's alone, so
        // the result is 0644 and not the initial 0664.
        QTest::newRow("shared 0664") << 0664 << 0444 << 0644;
        QTest::newRow("executable 0755") << 0755 << 0555 << 0755;
    }
    void lockAndUnlock()
    {
        QFETCH(int, initial);
        QFETCH(int, locked);
        QFETCH(int, unlocked);
        FilesFixture f;
        f.write(QStringLiteral("data"));
        // The mode is set explicitly because the mode of a newly made file depends on the
        // process's umask.
        QCOMPARE(::chmod("data", mode_t(initial)), 0);
        struct stat status {};
        QCOMPARE(f.runner.reportOf(QStringLiteral("Lock(\"data\");\nLock(\"missing\");\n")),
            QStringLiteral("went on"));
        QCOMPARE(::stat("data", &status), 0);
        // The mask drops the file type bits that st_mode also carries.
        QCOMPARE(status.st_mode & 07777, mode_t(locked));
        QCOMPARE(f.runner.reportOf(QStringLiteral("Unlock(\"data\");\n")), QStringLiteral("went on"));
        QCOMPARE(::stat("data", &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(unlocked));
    }

    void launchFile()
    {
        FilesFixture f;
        // An unencoded # would begin a URL fragment and cut the path short, so getting the full
        // name back shows that it was encoded.
        f.write(QStringLiteral("a #1.txt"));
        launched.clear();
        // While this handler is set, file URLs come to receiveUrl instead of opening a desktop
        // program.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "receiveUrl");
        QCOMPARE(f.runner.run(QStringLiteral("printf(LaunchFile(\"a #1.txt\"), LaunchFile(\"missing\"));\n")),
            QStringLiteral("true false \n"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(launched, QStringList { f.path() + QStringLiteral("/a #1.txt") });
    }

    void fileAndFolderTests()
    {
        FilesFixture f;
        fillFolder(f);
        f.write(QStringLiteral("notes.vptx"));
        // No file is called just notes, so the first true comes from trying endings. DirExists is
        // false for data.abf because it is a file.
        QCOMPARE(f.runner.run(QStringLiteral(
                     "printf(FileExists(\"notes\"), FileExists(\"data.abf\"), FileExists(\"none\"), "
                     "FolderExists(\"alpha\"), DirExists(\"data.abf\"), FolderExists(\"none\"));\n")),
            QStringLiteral("true true false true false false \n"));
    }
};

QTEST_MAIN(TestFolders)
#include "tst_folders.moc"
