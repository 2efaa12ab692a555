/*
 * Exercises the application object that main() makes once and the test functions share: stored
 * defaults, window making, file opening, the About box, preferences and translated texts. A test
 * that needs windows calls start() with the window mode first, while the others work on app()
 * directly. State lives in the application's default fields, the settings store and the window
 * globals, so tearDown() has to run between tests. Message boxes and dialogs block their caller,
 * which is why a ModalAnswerer is armed before the call that opens one and waited for afterwards.
 */
#include "EditorTestLayer.h"

#include "framework/Settings.h"

#include <QLibraryInfo>
#include <QMdiArea>
#include <QTemporaryDir>

#include "support/CurrentFolderGuard.h"

using namespace editorlayer;

// The editor layer's application object: its defaults and their keys, its
// factories, opening files, the About box, preferences and translators.
class TestEditorApplication : public QObject
{
    Q_OBJECT

private:
    // The bytes go out unchanged, as the file is not opened in text mode, and the file is closed
    // on return, so it can be opened straight away. A failing QVERIFY here leaves only this
    // helper; the calling test runs on.
    static void writeText(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Writes to the same domain and product that the round-trip test reads back, and takes any
    // string, so a test can plant values that saving a valid default would not produce. The
    // application sees them only after the next loadSettings().
    static void writeSetting(const QString& key, const QString& value)
    {
        Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
        settings.write(key, value);
    }

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one, so
    // windows and settings do not leak into the next.
    void cleanup() { tearDown(); }

    void freshStoreGivesNewWindowsTheDefaults()
    {
        start(false);
        VesEditorTextWindow* window = newWindow();
        QVERIFY(window);
        QCOMPARE(window->name, QStringLiteral("VesEditor - 1"));
        QCOMPARE(window->windowTitle(), QStringLiteral("VesEditor - 1"));
        QCOMPARE(window->textFont.family(), QStringLiteral("Arial"));
        QCOMPARE(window->textFont.pointSize(), 14);
        QCOMPARE(window->fontColor, QColor(QStringLiteral("#000000")));
        QCOMPARE(window->paperColor, QColor(QStringLiteral("#FFFFFF")));
        QCOMPARE(window->tabWidth, 4);
        // The tab width of 4 reaches the editor as a stop distance of 28, that is 7 for each unit.
        QCOMPARE(window->editor->tabStopDistance(), 28.0);
        QCOMPARE(window->editor->lineWrapMode(), QTextEdit::NoWrap);
        QVERIFY(window->autoIndent);
        QCOMPARE(window->editor->font().family(), QStringLiteral("Arial"));
        // The style is checked beside the colour, because a brush without a solid pattern would
        // not paint the paper even if its colour were right.
        const QBrush paper = window->editor->palette().brush(QPalette::Base);
        QCOMPARE(paper.style(), Qt::SolidPattern);
        QCOMPARE(paper.color(), QColor(Qt::white));
        QCOMPARE(window->editor->palette().color(QPalette::Text), QColor(Qt::black));
    }

    void allEightKeysRoundTrip()
    {
        // No window is needed here: the defaults are plain fields of the application, saved and
        // loaded as a set.
        EditorTestApplication* application = app();
        QFont font(QStringLiteral("Courier"), 11);
        font.setItalic(true);
        application->defaultFont = font;
        application->defaultFontColor = QColor(10, 20, 30);
        application->defaultPaperColor = QColor(200, 210, 220);
        application->defaultTabWidth = 7;
        application->defaultTextWidth = 9;
        application->defaultShowInvisibles = true;
        application->defaultLineWrap = true;
        application->defaultAutoIndent = false;
        application->saveSettings();

        // Font and tab width are overwritten after saving, so for these two a match below can come
        // only from the store.
        application->defaultFont = QFont();
        application->defaultTabWidth = 0;
        application->loadSettings();
        QCOMPARE(application->defaultFont, font);
        QCOMPARE(application->defaultFontColor, QColor(10, 20, 30));
        QCOMPARE(application->defaultPaperColor, QColor(200, 210, 220));
        QCOMPARE(application->defaultTabWidth, 7);
        QCOMPARE(application->defaultTextWidth, 9);
        QCOMPARE(application->defaultShowInvisibles, true);
        QCOMPARE(application->defaultLineWrap, true);
        QCOMPARE(application->defaultAutoIndent, false);

        // Reads the raw entry to pin the stored form: a colour is kept as a lower-case hex name,
        // so 10, 20, 30 becomes 0a, 14, 1e.
        Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
        QCOMPARE(settings.readString(QStringLiteral("/fontColor"), QString()), QStringLiteral("#0a141e"));
    }

    void damagedSettingsGiveTheirDefault_data()
    {
        // Each row damages one key and leaves the others unset, and the test then checks all the
        // values, so one bad entry may not disturb its neighbours.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("colour name") << "/fontColor" << "not a colour";
        // A hex colour name needs at least three digits, so two make it invalid.
        QTest::newRow("paper colour") << "/PaperColor" << "#12";
        QTest::newRow("font") << "/font" << "";
        QTest::newRow("tab width 0") << "/tabWidth" << "0";
        QTest::newRow("tab width 150") << "/tabWidth" << "150";
        QTest::newRow("tab width text") << "/tabWidth" << "wide";
    }

    void damagedSettingsGiveTheirDefault()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        writeSetting(key, stored);
        EditorTestApplication* application = app();
        if (key == QLatin1String("/font"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QFont::fromString")));
        // The expected warning has to be registered before this call. It also becomes a
        // requirement: the font row fails if QFont::fromString stays silent.
        application->loadSettings();
        QCOMPARE(application->defaultFontColor, QColor(Qt::black));
        QCOMPARE(application->defaultPaperColor, QColor(Qt::white));
        QCOMPARE(application->defaultFont.family(), QStringLiteral("Arial"));
        // A number out of range is pulled to the nearer limit, 0 to 2 and 150 to 100, while a text
        // that is no number gives the default 4. The colour and font rows store no tab width and
        // so expect 4 too.
        const int expectedTab = stored == QLatin1String("0") ? 2 : stored == QLatin1String("150") ? 100 : 4;
        QCOMPARE(application->defaultTabWidth, expectedTab);
    }

    void factoriesMakeTheEditorsWindows()
    {
        start(false);
        auto* main = qobject_cast<VesEditorMainWindow*>(gMainWindow);
        QVERIFY(main);
        // Two globals refer to the one main window, the general one and the editor layer's own,
        // and they have to agree.
        QCOMPARE(gVesEditorMainWindow, main);
        QCOMPARE(main->objectName(), QStringLiteral("VesEditorMainWindow"));
        QCOMPARE(main->windowTitle(), QStringLiteral("VesEditor"));
        QVERIFY(main->testAttribute(Qt::WA_DeleteOnClose));
        // With separate windows the main window exists but stays hidden; in the single-window mode
        // further down it is visible at once.
        QVERIFY(main->isHidden());
        app()->createMainWindow();
        QCOMPARE(gMainWindow, main);  // nothing new

        VesEditorTextWindow* separate = newWindow();
        QVERIFY(separate && separate->isWindow());
        // The first main window has to go before the other mode is tried, since createMainWindow()
        // makes nothing while one exists. Both main and separate are dangling pointers from here
        // on.
        tearDown();

        start(true);
        QVERIFY(gMainWindow->isVisible());
        VesEditorTextWindow* inside = newWindow();
        QVERIFY(inside);
        // QMdiArea puts its subwindows on its viewport, so the workspace is two parents above the
        // frame, not one.
        QCOMPARE(WindowManager::frameOf(inside)->parentWidget()->parentWidget(), gMainWindow->workspace);
        QCOMPARE(inside->name, QStringLiteral("VesEditor - 1"));
    }

    void closedMainWindowIsMadeAgain()
    {
        start(true);
        // The QPointer turns null when the window is really deleted, which tells closing and
        // deleting apart.
        QPointer<MainWindow> first = gMainWindow;
        QVERIFY(first->close());
        // The global is cleared by the close itself, while the old object still waits for its
        // deferred delete. A new main window can therefore be made before the old one is gone.
        QVERIFY(!gMainWindow);
        app()->createMainWindow();
        QVERIFY(gMainWindow && gMainWindow != first.data());
        QCOMPARE(gVesEditorMainWindow, gMainWindow);
        flushDeferredDeletes();
        QVERIFY(!first);
    }

    void openingNamesTheWindowAndRefusesASecondOpen()
    {
        // Opening a file moves the process's current folder to the file's folder, as checked
        // below, and that would outlast the test.
        CurrentFolderGuard folderGuard;
        start(false);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.rtf"));
        writeText(path, "first line\n");

        QVERIFY(app()->openTextFile(path));
        VesEditorTextWindow* window = newestWindow();
        QVERIFY(window);
        // The name, object name and title drop the extension, while fileName keeps it and path is
        // absolute.
        QCOMPARE(window->name, QStringLiteral("notes"));
        QCOMPARE(window->objectName(), QStringLiteral("notes"));
        QCOMPARE(window->windowTitle(), QStringLiteral("notes"));
        QCOMPARE(window->fileName, QStringLiteral("notes.rtf"));
        QCOMPARE(window->path, QFileInfo(path).absoluteFilePath());
        QVERIFY(!window->editor->document()->isModified());
        QCOMPARE(QDir::currentPath(), QFileInfo(path).absolutePath());

        QString seen;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), recordBox(&seen));
        // The refused open returns false and adds no window, so the count stays at 1.
        QVERIFY(!app()->openTextFile(path));
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(seen, QStringLiteral("Warning|The file 'notes' is already open."));
        QCOMPARE(gWindowManager->numberOfWindows(), 1);
    }

    void missingFileWarnsWithItsWholeName()
    {
        start(false);
        QTemporaryDir dir;
        QString seen;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), recordBox(&seen));
        QVERIFY(!app()->openTextFile(dir.filePath(QStringLiteral("gone.txt"))));
        QVERIFY(answerer.waitUntilDone());
        // Here the extension is part of the message, unlike in the warning for a file already
        // open, which uses the window's name.
        QCOMPARE(seen, QStringLiteral("Warning|The file 'gone.txt' does not exist."));
        QCOMPARE(gWindowManager->numberOfWindows(), 0);
    }

    void openedFilesStartWithTheApplicationDefaults()
    {
        CurrentFolderGuard folderGuard;
        start(false);
        QTemporaryDir dir;
        // A per-file group of the same name is not read when opening.
        writeSetting(QStringLiteral("/notes/FileName"), QStringLiteral("notes"));
        // Both planted values differ from the defaults of 4 and no wrapping, so reading them by
        // mistake would show.
        writeSetting(QStringLiteral("/notes/tabWidth"), QStringLiteral("9"));
        writeSetting(QStringLiteral("/notes/lineWrap"), QStringLiteral("true"));
        writeText(dir.filePath(QStringLiteral("notes.txt")), "a\tb\n");
        QVERIFY(app()->openTextFile(dir.filePath(QStringLiteral("notes.txt"))));
        VesEditorTextWindow* plain = newestWindow();
        QCOMPARE(plain->tabWidth, 4);
        QCOMPARE(plain->editor->lineWrapMode(), QTextEdit::NoWrap);
        QVERIFY(!plain->richText);

        writeText(dir.filePath(QStringLiteral("page.html")), "<html><body><p><b>Bold</b> text</p></body></html>");
        QVERIFY(app()->openTextFile(dir.filePath(QStringLiteral("page.html"))));
        VesEditorTextWindow* rich = newestWindow();
        QCOMPARE(rich->name, QStringLiteral("page"));
        QVERIFY(rich->richText);
        // A page opened as rich text wraps at the width of the window, although the default for
        // plain text is not to wrap.
        QCOMPARE(rich->editor->lineWrapMode(), QTextEdit::WidgetWidth);
        QCOMPARE(rich->editor->toPlainText(), QStringLiteral("Bold text"));
    }

    void aboutBoxTakesTheTopLayersName()
    {
        app()->topName = QStringLiteral("Top Layer");
        QString seen;
        bool showing = false;
        ModalAnswerer answerer;
        // The probe runs while the box is still open, the one moment at which dialogShowing can be
        // seen set; after about() returns it has to be false again.
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            recordBox(&seen)(modal);
            showing = app()->dialogShowing;
        });
        app()->about();
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(seen, QStringLiteral("Top Layer|A simple text editor.\n\nBasic functions including find / replace \n"
                                      "and auto-indent are supported. \nTab-width and line-wrap settings are "
                                      "available."));
        QVERIFY(showing);
        QVERIFY(!app()->dialogShowing);
    }

    void preferencesNeedAnEditorWindowInFront()
    {
        start(false);
        {
            // Nothing in front: no dialog.
            ModalAnswerer answerer(300);
            answerer.pressEscape();
            app()->preferences();
            QCOMPARE(answerer.answeredCount(), 0);
        }

        VesEditorTextWindow* window = newWindow();
        QString dialogName;
        ModalAnswerer answerer;
        // Escape cancels the dialog, so the document must still count as unmodified afterwards.
        answerer.pressEscape([&](QWidget* modal) { dialogName = modal->objectName(); });
        app()->preferences();
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(dialogName, QStringLiteral("textFormat"));
        QVERIFY(!window->editor->document()->isModified());

        // A text window of another kind in front: nothing.
        auto* other = new TextWindow(nullptr, QStringLiteral("other"));
        // Making the window is enough to bring it to the front. This is checked first, as
        // otherwise the missing dialog below would prove nothing about its kind.
        QCOMPARE(gWindowManager->getFrontWindow(), other);
        ModalAnswerer none(300);
        none.pressEscape();
        app()->preferences();
        QCOMPARE(none.answeredCount(), 0);
        delete other;
    }

    void translatorsComeFromTheResourcesFolder()
    {
        QCOMPARE(app()->translationFolder(), QCoreApplication::applicationDirPath() + QStringLiteral("/resources"));
        // Setting the same translator twice must do no harm: the lookups below still give the
        // English texts.
        app()->setTranslator(QStringLiteral("vespolar"));
        app()->setTranslator(QStringLiteral("vespolar"));
        QCOMPARE(QCoreApplication::translate("VesEditorApplication", "Warning"), QStringLiteral("Warning"));
        QCOMPARE(QCoreApplication::translate("EditMenu", "&Undo"), QStringLiteral("&Undo"));
    }
};

// Expands to main(). The test object is declared after the application and so is destroyed before
// it.
VESPOLAR_EDITOR_TEST_MAIN(TestEditorApplication)
#include "tst_editorapplication.moc"
