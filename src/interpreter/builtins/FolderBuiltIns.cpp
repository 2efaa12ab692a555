// Folder and file built-ins: the current folder, listings, tests of files
// and windows, and deleting, locking, launching and naming files. Every
// relative name resolves against the process's current folder.

#include "interpreter/Macro.h"

#include "framework/AppleDouble.h"
#include "framework/ModalStep.h"
#include "framework/PlatformUtilities.h"
#include "framework/VesFileDialog.h"
#include "interpreter/MacroFiles.h"
#include "interpreter/ValueKinds.h"
#include "interpreter/builtins/BuiltInSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using valueKinds::makeBool;
using builtIns::makeString;

namespace {

// "( string )": the text, or false after an error.
bool readName(Macro &m, QString &name)
{
    // Reads the whole argument list before testing for an abort once; callers must use the text
    // only when this returns true.
    m.GetLeftParen();
    m.GetString(name);
    m.GetRightParen();
    return m.currentCode != Token::Aborted;
}

// Does nothing after an abort, so callers may parse and call it without a check of their own and
// the first error is not followed by a second. An empty path is reported as not found.
void enterOrReport(Macro &m, const QString &folder)
{
    if (m.currentCode != Token::Aborted && (folder.isEmpty() || !QDir::setCurrent(folder)))
        m.MacroError(m.message(Msg::FolderNotFound), false);
}

// Only the part after the last dot counts, and case matters: "a.tar.c" passes, "A.TXT" does not. A
// name without a dot counts as text, while one ending in a dot does not.
bool hasTextExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return true;
    static const QStringList extensions = { QStringLiteral("txt"), QStringLiteral("html"),
        QStringLiteral("rtf"), QStringLiteral("c"), QStringLiteral("cpp"), QStringLiteral("h"),
        QStringLiteral("hpp") };
    return extensions.contains(name.mid(dot + 1));
}

} // namespace

// Callers can use the result without a null test, since MacroFiles::none() stands in when nothing
// was set.
MacroFiles &Macro::files() const { return filesHook ? *filesHook : MacroFiles::none(); }

void Macro::setFiles(MacroFiles *files) { filesHook = files; }

// ---- shared routines ----

void Macro::GetOptionalFileName(QString &name)
{
    // Accepts a bare string literal, a parenthesised string expression, empty parentheses or
    // nothing. An empty name with no abort means that none was given.
    name.clear();
    if (currentCode == Token::Aborted)
        return;
    GetToken();
    if (currentCode == Token::StringLiteral) {
        name = currentStringLiteral;
        return;
    }
    if (currentCode != Token::LeftParen) {
        // The token belongs to whatever follows the command, so it is returned for the next
        // reader.
        PutTokenBack();
        return;
    }
    GetToken();
    if (currentCode == Token::RightParen)
        return;
    // GetString must see the expression from its first token, which was read here only to detect
    // empty parentheses.
    PutTokenBack();
    GetString(name);
    GetRightParen();
    // A name read before a missing closing parenthesis must not reach the caller.
    if (currentCode == Token::Aborted)
        name.clear();
}

QString Macro::OpenExistingFolder()
{
    QString chosen;
    // Without a GUI application no panel can show: as cancelled.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QString start = QDir::current().canonicalPath();
        chosen = runModal([&start] {
            return VesFileDialog::getExistingDirectory(
                start, nullptr, "get existing directory", QString(), true, true);
        });
    }
    // A cancelled panel ends the macro without an error message, and so does running without a GUI
    // application.
    if (chosen.isEmpty()) {
        currentCode = Token::Aborted;
        return QString();
    }
    QDir::setCurrent(chosen);
    return chosen;
}

// An open window is matched by the bare name, a file on disk by the name with its extension.
bool Macro::fileAlreadyExists(const QString &name, const QString &extension)
{
    if (files().windowNumberFromTitle(name) > 0)
        return true;
    return QFileInfo::exists(name + extension);
}

// ---- folders ----

void Macro::DoSetFolder()
{
    QString folder;
    if (readName(*this, folder))
        enterOrReport(*this, folder);
}

void Macro::DoChangeFolder()
{
    QString name;
    GetOptionalFileName(name);
    if (currentCode == Token::Aborted)
        return;
    // A named folder that cannot be entered is passed over silently here, while DoSetFolder
    // reports it.
    if (name.isEmpty())
        OpenExistingFolder();
    else
        QDir::setCurrent(name);
}

void Macro::DoGetFolder()
{
    GetLeftParen();
    GetStringVariable();
    // The location is copied at once because parsing goes on with the closing parenthesis.
    const StackLocation location = currentLocation;
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    StackRecord *record = nullptr;
    GetStackRecord(location, &record);
    // The text is replaced inside the variable's existing string. canonicalPath resolves symbolic
    // links, and gives an empty string if the folder no longer exists.
    if (record && record->variable.type.code == VariableType::String && record->variable.value.string)
        *record->variable.value.string = QDir::current().canonicalPath();
}

void Macro::DoSetHomeFolder()
{
    NoParameters();
    enterOrReport(*this, QDir::homePath());
}

void Macro::DoSetApplicationFolder()
{
    NoParameters();
    // The executable's folder: there is no bundle to climb out of.
    enterOrReport(*this,
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}

void Macro::DoSetPreferencesFolder()
{
    NoParameters();
    if (currentCode != Token::Aborted && !files().setPreferencesFolder())
        MacroError(message(Msg::FolderNotFound), false);
}

void Macro::DoCreateFolder()
{
    QString name;
    // mkdir creates a single level, so a missing parent fails, as does a folder that already
    // exists; both give the same message. After an abort the first test stops the line, so no
    // second error appears.
    if (readName(*this, name) && (name.isEmpty() || !QDir().mkdir(name)))
        MacroError(message(Msg::FolderNotFound), false);
}

Variable Macro::DoIndexChangeFolder()
{
    const int index = builtIns::readIntArgument(*this);
    QFileInfo folder;
    // The order matters: after an abort the index is not meaningful, so the listing is not
    // consulted.
    if (currentCode == Token::Aborted || !builtIns::listedEntry(*this, builtIns::Listing::Folders, index, folder))
        return makeString(*this, QString());
    const QString path = folder.absoluteFilePath();
    // The path is returned only if the folder was entered, so an empty string tells the macro that
    // nothing changed.
    return makeString(*this, QDir::setCurrent(path) ? path : QString());
}

Variable Macro::DoFolderExists()
{
    QString name;
    if (!readName(*this, name))
        return makeBool(false);
    return makeBool(!name.isEmpty() && QFileInfo(name).isDir());
}

// ---- files ----

Variable Macro::DoFileExists()
{
    QString name;
    if (!readName(*this, name))
        return makeBool(false);
    return makeBool(files().fileExists(name));
}

Variable Macro::DoIsATextFile()
{
    QString name;
    if (!readName(*this, name))
        return makeBool(false);
    // An open window with this title takes precedence over a file of the same name, and then no
    // file needs to exist.
    if (const int window = files().windowNumberFromTitle(name))
        return makeBool(files().isTextWindow(window));
    QFileInfo file(name);
    if (name.isEmpty() || !file.exists()) {
        MacroError(message(Msg::FileNotFound), false);
        return makeBool(false);
    }
    return makeBool(files().isTextFile(file));
}

void Macro::DoDeleteFile()
{
    QString name;
    if (!readName(*this, name) || name.isEmpty())
        return;
    // Tries the name as given first, then with each extension, and stops at the first that exists.
    // If "run" and "run.vptx" both exist, only "run" is deleted, and a failed removal does not
    // move on to the next candidate.
    for (const char *extension : { "", ".vptx", ".vplx", ".vpld", ".vplt" }) {
        const QString path = name + QLatin1String(extension);
        if (!QFileInfo::exists(path))
            continue;
        if (QFile::remove(path)) {
            // The Finder information goes with its file.
            const QString sidecar = AppleDouble::sidecarPath(QFileInfo(path).absoluteFilePath());
            // Reached only after the file itself was removed, so a file that could not be deleted
            // keeps its sidecar.
            if (!sidecar.isEmpty() && QFileInfo::exists(sidecar))
                QFile::remove(sidecar);
        }
        return;
    }
}

namespace {

// Changes only the write bits the lock is about: the file's other permissions stay as they were.
void changeWriteBits(Macro &m, mode_t cleared, mode_t set)
{
    QString name;
    if (!readName(m, name) || name.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(name);
    // The mode is read first so the new one can be built from it. The 07777 mask drops the file
    // type bits and keeps the permission and special bits; locking turns 0644 into 0444. A file
    // that cannot be examined is left alone without an error.
    struct stat status {};
    if (::stat(path.constData(), &status) != 0)
        return;
    ::chmod(path.constData(), ((status.st_mode & 07777) & ~cleared) | set);
}

} // namespace

// Clears the write bit of owner, group and others.
void Macro::DoLock() { changeWriteBits(*this, 0222, 0); }

// Gives write permission back to the owner only, so locking and unlocking a 0664 file leaves it at
// 0644.
void Macro::DoUnlock() { changeWriteBits(*this, 0, 0200); }

Variable Macro::DoLaunchFile()
{
    QString name;
    if (!readName(*this, name) || name.isEmpty() || !QFileInfo::exists(name))
        return makeBool(false);
    return makeBool(
        launch_url(QStringLiteral("file://") + QFileInfo(name).absoluteFilePath()) == 0);
}

Variable Macro::DoNewFileName()
{
    QString name;
    if (!readName(*this, name))
        return makeString(*this, QString());
    return makeString(*this, files().newFileName(name));
}

// ---- listings ----

void Macro::DoFiles()
{
    short mode = 2;
    QByteArray option;
    const builtIns::Switch given = builtIns::readSwitch(*this, option);
    if (given == builtIns::Switch::Aborted)
        return;
    // The letter is lowered first, so "-T" works like "-t"; any other letter is an error and
    // nothing is listed.
    if (given == builtIns::Switch::Name) {
        option = option.toLower();
        if (option == "t") {
            mode = 1;
        } else if (option == "f") {
            mode = 0;
        } else {
            MacroError(tr("\"-t\" or \"-f\" expected"), false);
            return;
        }
    }
    listFiles(mode);
}

void Macro::listFiles(short option)
{
    const QFileInfoList entries = builtIns::listFolder(builtIns::Listing::Entries);
    for (const QFileInfo &entry : entries) {
        // Folders are left out in every mode; the extension test applies only to option 1.
        if (entry.isDir())
            continue;
        QString name = entry.fileName();
        if (option == 1 && !hasTextExtension(name))
            continue;
        builtIns::writeOutput(*this, name, 1);
    }
}

void Macro::DoFilesToStringArray()
{
    Variable *array = nullptr;
    GetLeftParen();
    GetArrayPointer(array);
    GetRightParen();
    if (currentCode == Token::Aborted || !array)
        return;
    // The type is checked before the resize, so an array of another kind is refused with its
    // contents intact.
    if (array->type.code != VariableType::StringArray) {
        MacroError(message(Msg::StringArrayVariableExpected), true);
        return;
    }
    const QFileInfoList entries = builtIns::listFolder(builtIns::Listing::FileNames);
    // The array takes exactly the length of the listing, so an empty folder leaves it with no
    // elements. The names stored are bare, without their folder.
    if (!builtIns::resizeKeeping(*array, entries.size())) {
        MacroError(message(Msg::NotEnoughMemory), true);
        return;
    }
    for (qsizetype i = 0; i < entries.size(); ++i)
        array->setString(unsigned(i), entries.at(i).fileName());
}
