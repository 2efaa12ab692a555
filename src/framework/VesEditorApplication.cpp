/*
 * Builds the editor application: it loads the stored preferences, installs translations, makes the
 * search engine and the main window, and opens files in text windows. openTextFile() is the full
 * path: it rejects a file that is open already or unreadable, has newTextWindow() make and bind a
 * window, fills it and only then shows it. Preferences live in the default members between
 * loadSettings() in the constructor and saveSettings() in the destructor.
 */
#include "framework/VesEditorApplication.h"

#include "framework/FileOpenFailure.h"
#include "framework/Settings.h"
#include "framework/TextSearch.h"
#include "framework/VesEditorEdit.h"
#include "framework/VesEditorMainWindow.h"
#include "framework/VesEditorTextWindow.h"
#include "framework/WindowManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMessageBox>
#include <QTextDocument>
#include <QTranslator>

#include <algorithm>

namespace {

// Used for both loading and saving. Changing a key makes the value stored under the old one
// invisible, and the built-in default returns.
const QString kFontKey = QStringLiteral("/font");
const QString kFontColorKey = QStringLiteral("/fontColor");
const QString kPaperColorKey = QStringLiteral("/PaperColor");
const QString kTabWidthKey = QStringLiteral("/tabWidth");
const QString kTextWidthKey = QStringLiteral("/textWidth");
const QString kShowInvisiblesKey = QStringLiteral("/showInvisibles");
const QString kLineWrapKey = QStringLiteral("/lineWrap");
const QString kAutoIndentKey = QStringLiteral("/autoIndent");

Settings openSettings()
{
    return Settings(gDomainName, QString::fromLatin1(kVespolarProduct));
}

} // namespace

VesEditorApplication* editorApp()
{
    // Null when there is no application object yet or it is of another class.
    return qobject_cast<VesEditorApplication*>(QCoreApplication::instance());
}

VesEditorApplication::VesEditorApplication(const QString& identifier, int& argc, char** argv)
    : WindowManagerApplication(identifier, argc, argv)
{
    windowNamePrefix = QStringLiteral("VesEditor - ");
    loadSettings();
}

VesEditorApplication::~VesEditorApplication()
{
    // The engine deletes its dialog and menu, which are widgets, so it has to go while the
    // application object still exists.
    delete gTextSearch;
    gTextSearch = nullptr;
    saveSettings();
}

QString VesEditorApplication::translationFolder() const
{
    return applicationDirPath() + QStringLiteral("/resources");
}

void VesEditorApplication::setTranslator(QString baseName)
{
    const QString folder = translationFolder();
    const QString locale = QLocale::system().name();

    // A second call replaces the translators of the first.
    for (QTranslator** translator : {&qtTranslator, &programTranslator}) {
        if (*translator) {
            // Taken out of use before it is deleted.
            removeTranslator(*translator);
            delete *translator;
            *translator = nullptr;
        }
    }

    // A missing file leaves its translator empty, and nothing is said.
    qtTranslator = new QTranslator(this);
    // For the locale "de_DE" this is "qt_de_DE"; load() also tries shorter names such as "qt_de".
    // The program's own folder comes before the Qt installation's.
    const QString qtFile = QStringLiteral("qt_") + locale;
    if (qtTranslator->load(qtFile, folder)
        || qtTranslator->load(qtFile, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTranslator);

    // Installed after Qt's translator and therefore asked first, so the program's wording wins
    // where both have a text.
    programTranslator = new QTranslator(this);
    if (programTranslator->load(baseName + QLatin1Char('_') + locale, folder))
        installTranslator(programTranslator);
}

void VesEditorApplication::createTextSearch()
{
    // A second call keeps the engine and its state; a new one would also need its menu added to
    // every menu bar again.
    if (gTextSearch)
        return;
    gTextSearch = new TextSearch;
    gTextSearch->createSearchMenu();
}

void VesEditorApplication::loadSettings()
{
    // The built-in values come first because the reads below pass them on as fallbacks.
    defaultFont = QFont(QStringLiteral("Arial"), 14);
    defaultFontColor = QColor(QStringLiteral("#000000"));
    defaultPaperColor = QColor(QStringLiteral("#FFFFFF"));

    const Settings settings = openSettings();
    // A value that does not parse counts as absent: an invalid colour would
    // paint text and paper black.
    QFont font;
    if (font.fromString(settings.readString(kFontKey, defaultFont.toString())))
        defaultFont = font;
    const QColor fontColor(settings.readString(kFontColorKey, defaultFontColor.name()));
    if (fontColor.isValid())
        defaultFontColor = fontColor;
    const QColor paperColor(settings.readString(kPaperColorKey, defaultPaperColor.name()));
    if (paperColor.isValid())
        defaultPaperColor = paperColor;
    // Stored widths are forced into 2 to 100: a stored 0 becomes 2 and 500 becomes 100.
    defaultTabWidth = std::clamp(settings.readInt(kTabWidthKey, 4), 2, 100);
    defaultTextWidth = settings.readInt(kTextWidthKey, 5);
    defaultShowInvisibles = settings.readBool(kShowInvisiblesKey, false);
    defaultLineWrap = settings.readBool(kLineWrapKey, false);
    defaultAutoIndent = settings.readBool(kAutoIndentKey, true);
}

void VesEditorApplication::saveSettings()
{
    Settings settings = openSettings();
    // The font and the colours are written as the text that loadSettings() parses. name() gives
    // the form #rrggbb, so transparency is not kept.
    settings.write(kFontKey, defaultFont.toString());
    settings.write(kFontColorKey, defaultFontColor.name());
    settings.write(kPaperColorKey, defaultPaperColor.name());
    settings.write(kTabWidthKey, defaultTabWidth);
    settings.write(kTextWidthKey, defaultTextWidth);
    settings.write(kShowInvisiblesKey, defaultShowInvisibles);
    settings.write(kLineWrapKey, defaultLineWrap);
    settings.write(kAutoIndentKey, defaultAutoIndent);
}

void VesEditorApplication::createMainWindow()
{
    // A main window closed outside a quit has already left gMainWindow.
    if (!gVesEditorMainWindow || !gMainWindow) {
        auto* window = new VesEditorMainWindow(nullptr, QStringLiteral("VesEditorMainWindow"));
        gVesEditorMainWindow = window;
        installMainWindow(window);
    }
    // Runs on each call, so calling again with a window in place just shows it.
    showMainWindowForMode();
}

TextWindow* VesEditorApplication::newTextWindow(QString& name)
{
    QWidget* parent = nullptr;
    // Given the workspace as parent, the TextWindow constructor puts the window into a frame
    // there; without a parent it stands alone.
    if (gWindowManager && gWindowManager->singleMainWindow && gMainWindow)
        parent = gMainWindow->workspace;
    auto* window = new VesEditorTextWindow(parent, name);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->name = name;
    window->initializeTextEditSettings();
    // Comes after construction because createMenus() looks at the frame to choose between the main
    // window's File menu and menus of its own. The window is not shown yet.
    window->createMenus();
    return window;
}

TextWindow* VesEditorApplication::newTextWindow(QFileInfo& file)
{
    QString name = VesEditorTextWindow::stripTextFileNameExtension(file.fileName());
    TextWindow* window = newTextWindow(name);
    if (!window)
        return nullptr;
    // Binds the window without reading anything; the caller loads the text.
    window->fileName = file.fileName();
    window->path = file.absoluteFilePath();
    return window;
}

bool VesEditorApplication::openTextFile(const QString& path)
{
    QFileInfo info(path);
    const QString displayName = VesEditorTextWindow::stripTextFileNameExtension(info.fileName());

    // Keeps a file from being edited in two windows, where the later save would overwrite the
    // earlier one. revert() empties its window's path to get past this test.
    if (textFileAlreadyOpen(path)) {
        warning(nullptr, tr("Warning"), tr("The file '%1' is already open.").arg(displayName), QString(),
                QString(), QString(), 0, -1);
        return false;
    }

    QFile file(path);
    // Opened before any window is made, so a failure leaves no empty window behind.
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        warning(nullptr, tr("Warning"),
                cannotOpenText(info, tr("Could not open the selected file, '%1'.\nEnsure that you have 'read' "
                                        "permission for this file.")),
                QString(), QString(), QString(), 0, -1);
        return false;
    }

    TextWindow* window = newTextWindow(info);
    if (!window)
        return false;
    window->readFromFile(file);
    // Again, so that the wrap mode follows the rich-text flag just read.
    window->initializeTextEditSettings();
    // Whatever the settings step did to the flag, a newly opened file counts as unchanged.
    window->editor->document()->setModified(false);
    window->setWindowTitle(window->name);
    if (auto* editorWindow = qobject_cast<VesEditorTextWindow*>(window))
        editorWindow->associateWithFile(file);
    // Shown last, with text, settings and title in place.
    showWindow(window);
    file.close();
    // Relative paths resolve against this folder from now on; the window's own path is absolute
    // and not affected.
    QDir::setCurrent(info.absolutePath());
    return true;
}

QString VesEditorApplication::layerApplicationName() const
{
    return QStringLiteral("VesEditor");
}

void VesEditorApplication::about()
{
    const QString text = tr("A simple text editor.\n\nBasic functions including find / replace \nand auto-indent "
                            "are supported. \nTab-width and line-wrap settings are available.");
    dialogShowing = true;
    QMessageBox::about(nullptr, layerApplicationName(), text);
    // dialogShowing stays set until these events are done, so handlers that run here still see it.
    processUpdateEvents(1000);
    dialogShowing = false;
}

void VesEditorApplication::preferences()
{
    if (!gWindowManager)
        return;
    QWidget* front = gWindowManager->getFrontWindow();
    // Without a text window in front there is nothing to apply preferences to, and the command
    // does nothing.
    if (!front || !gWindowManager->isATextWindow(front))
        return;
    if (auto* window = qobject_cast<VesEditorTextWindow*>(front))
        window->textAppearancePreferences(true);
}
