// Text windows from programs: creating, opening, closing and saving them,
// the front window, counts and titles, and window sizes and places.

#include "interpreter/Macro.h"

#include "framework/ModalStep.h"
#include "framework/TextWindow.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"
#include "interpreter/BusyState.h"
#include "interpreter/MacroFiles.h"
#include "interpreter/ValueKinds.h"
#include "interpreter/builtins/BuiltInSupport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QTextDocument>

#include <algorithm>

using valueKinds::makeBool;
using valueKinds::makeDouble;
using valueKinds::makeInt;

namespace {

const QString kTextExtension = QStringLiteral(".vptx");

// The openers below return this count as the number of the window they have just opened, which
// relies on a new window taking the highest number.
int windowCount() { return gWindowManager ? gWindowManager->numberOfWindows() : 0; }

// The cast gives null both for no window and for a window of another class, so callers need a
// single null check before they use the result.
TextWindow *textWindowOf(Macro &m, int number) { return qobject_cast<TextWindow *>(m.GetTextWindow(number)); }

// "( window )": the text window; null after the report.
TextWindow *textWindowArgument(Macro &m)
{
    const int number = builtIns::readIntArgument(m);
    return m.currentCode == Token::Aborted ? nullptr : textWindowOf(m, number);
}

// An optional "( number )" after the name; 0 without one.
double readOptionalTime(Macro &m)
{
    // GetNextToken only looks ahead. Without a parenthesis nothing is consumed, and the token
    // stays for whatever reads the program next.
    double time = 0.0;
    if (m.currentCode == Token::Aborted || m.GetNextToken() != Token::LeftParen)
        return time;
    m.GetLeftParen();
    m.GetNumber(time);
    m.GetRightParen();
    return time;
}

// A time argument in seconds since 1970; negative times count as 0.
qint64 secondsOf(double time) { return std::max<qint64>(0, builtIns::roundToInt64(time)); }

bool newerReadableText(Macro &m, QFileInfo &entry, qint64 time)
{
    // The comparison is strict and in whole seconds: with time 100, a file changed at second 100
    // is left out and one changed at 101 passes. The isTextFile test runs only for readable
    // regular files.
    return entry.isFile() && entry.isReadable() && m.files().isTextFile(entry)
        && entry.lastModified().toSecsSinceEpoch() > time;
}

// Opens a file in a text window inside the dialog protocol.
bool openInWindow(const QString &path)
{
    // The result is false both without an application object and when opening fails. DoOpenText
    // and DoIndexOpenText turn either into -2.
    WindowManagerApplication *app = wmApp();
    return app && runModal([&] { return app->openTextFile(path); });
}

// "( v1, v2 )" or "( window, v1, v2 )": two numeric variables.
bool readTwoVariables(Macro &m, int *window, StackLocation &first, StackLocation &second)
{
    // A null window pointer selects the form with two variables only. The locations may be used
    // only when the result is true.
    m.GetLeftParen();
    if (window) {
        m.GetInt(*window);
        m.GetComma();
    }
    m.GetNumericVariable(first);
    m.GetComma();
    m.GetNumericVariable(second);
    m.GetRightParen();
    return m.currentCode != Token::Aborted;
}

// "( window, a, b )": two integers after the window; the window found, or
// null after the report.
QWidget *readWindowAndPair(Macro &m, int &a, int &b)
{
    int number = 0;
    m.GetLeftParen();
    m.GetInt(number);
    m.GetComma();
    m.GetInt(a);
    m.GetComma();
    m.GetInt(b);
    m.GetRightParen();
    return m.currentCode == Token::Aborted ? nullptr : m.GetWindow(number);
}

void storePair(Macro &m, const StackLocation &first, const StackLocation &second, int a, int b)
{
    m.SetStackIntValue(first, a);
    m.SetStackIntValue(second, b);
}

// Without a window manager this is Qt's default rectangle, whose width and height are 0, and
// DoGetUsableScreenSize then stores those zeros.
QRect usableRect() { return gWindowManager ? gWindowManager->maxUsableRect() : QRect(); }

} // namespace

// ---- creating and opening ----

Variable Macro::DoNewText()
{
    // The name stays empty both without parentheses and with an empty pair, so the check for an
    // existing file applies only to a name the program gave.
    QString name;
    if (GetNextToken() == Token::LeftParen) {
        GetLeftParen();
        if (GetNextToken() == Token::RightParen)
            GetToken();
        else {
            GetString(name);
            GetRightParen();
        }
    }
    if (currentCode == Token::Aborted)
        return makeDouble(0.0);
    // Checked before any window is made, so a clash reports the error and leaves the windows as
    // they were.
    if (!name.isEmpty() && fileAlreadyExists(name, kTextExtension)) {
        MacroError(message(Msg::FileAlreadyExists), false);
        return makeDouble(0.0);
    }
    if (WindowManagerApplication *app = wmApp())
        app->createTextWindow(name);
    return makeInt(windowCount());
}

Variable Macro::DoOpenText()
{
    // The result is a positive window number, 0 after an abort, a cancelled choice or a window
    // that is no text window, -1 when no file is found and -2 when opening fails. On success
    // readFromWindow is set to the same number.
    QString name;
    GetOptionalFileName(name);
    if (currentCode == Token::Aborted)
        return makeDouble(0.0);
    WindowManagerApplication *app = wmApp();
    if (name.isEmpty()) {
        if (!app || !app->choose())
            return makeDouble(0.0);
        readFromWindow = windowCount();
        return makeInt(readFromWindow);
    }
    // A file that already has a window is not opened again; its window comes to the front and its
    // existing number is returned.
    if (const int number = files().windowNumberFromTitle(name); number > 0) {
        TextWindow *window = textWindowOf(*this, number);
        if (!window)
            return makeDouble(0.0);
        gWindowManager->setFrontWindow(window);
        readFromWindow = number;
        return makeInt(number);
    }
    // The name is tried as given first, then with the extension: "data" falls back to "data.vptx",
    // while a name that already ends in ".vptx" is not extended again.
    QFileInfo file(name);
    if (!file.exists() && !name.endsWith(kTextExtension))
        file = QFileInfo(name + kTextExtension);
    if (!file.exists())
        return makeInt(-1);
    if (!openInWindow(file.absoluteFilePath()))
        return makeInt(-2);
    readFromWindow = windowCount();
    return makeInt(readFromWindow);
}

Variable Macro::DoIndexOpenText()
{
    // The negative results tell the program why nothing opened: -1 for an index without an entry,
    // -2 for an entry that cannot be read or opened as text, -3 for one that is not newer than the
    // given time.
    int index = 0;
    double time = 0.0;
    if (!builtIns::readIndexAndTime(*this, index, time))
        return makeDouble(0.0);
    QFileInfo entry;
    if (!builtIns::listedEntry(*this, builtIns::Listing::Files, index, entry))
        return makeInt(-1);
    // newerReadableText repeats these conditions. Testing them here first means that its refusal
    // below comes down to the time, which keeps -2 and -3 apart.
    if (!entry.isFile() || !entry.isReadable() || !files().isTextFile(entry))
        return makeInt(-2);
    if (!newerReadableText(*this, entry, secondsOf(time)))
        return makeInt(-3);
    if (!openInWindow(entry.fileName()))
        return makeInt(-2);
    readFromWindow = windowCount();
    return makeInt(readFromWindow);
}

void Macro::DoOpenAllText()
{
    // Without an argument the time is 0, which admits text files changed after the start of 1970.
    // A file that fails to open does not stop the loop, and readFromWindow is not changed here.
    const qint64 time = secondsOf(readOptionalTime(*this));
    if (currentCode == Token::Aborted)
        return;
    for (QFileInfo &entry : builtIns::listFolder(builtIns::Listing::Files)) {
        if (newerReadableText(*this, entry, time))
            openInWindow(entry.fileName());
    }
}

// ---- closing and saving ----

void Macro::DoClose(bool askToSave)
{
    // Reading the argument is kept apart from closeTextWindow, which takes a plain number and
    // touches no program text.
    const int number = builtIns::readIntArgument(*this);
    if (currentCode == Token::Aborted)
        return;
    closeTextWindow(number, askToSave);
}

void Macro::closeTextWindow(int number, bool askToSave)
{
    TextWindow *window = textWindowOf(*this, number);
    if (!window)
        return;
    // A window refuses to close during a run while the abort key is ignored;
    // a program's own request is let through.
    const bool ignoreEscape = busy().ignoreEscapeKey();
    // The old setting is put back on the last line. A return added in between would leave the flag
    // cleared for the rest of the run.
    busy().setIgnoreEscapeKey(false);
    // An unmodified document has no changes to ask about, so the flag must be cleared before
    // closeWindow runs.
    if (!askToSave && window->editor)
        window->editor->document()->setModified(false);
    // Closing may delete the window. The QPointer turns null when that happens, so after
    // closeWindow only this guard may be used, not the raw pointer.
    QPointer<TextWindow> open(window);
    window->closeWindow();
    // Events run before the outcome is read, so that work queued by the close can take effect
    // first.
    if (WindowManagerApplication *app = wmApp())
        app->processUpdateEvents(1000);
    // Closed means that the object is gone, or that it still exists but the manager no longer
    // gives it a number. A window that refused to close keeps its number and fails this test.
    const bool closed = !open || !gWindowManager || gWindowManager->getWindowNumberFromWindow(open) <= 0;
    // Reading moves to the front window only if the closed number was the one being read from.
    // When no window is left, readFromWindow keeps its old value.
    if (closed && number == readFromWindow && gWindowManager && gWindowManager->getFrontWindowNumber() > 0)
        readFromWindow = gWindowManager->getFrontWindowNumber();
    busy().setIgnoreEscapeKey(ignoreEscape);
}

void Macro::DoSave(bool viaDialog)
{
    if (TextWindow *window = textWindowArgument(*this))
        viaDialog ? window->saveAs(true) : window->save();
}

void Macro::DoSaveViaDialog() { DoSave(true); }

void Macro::DoSaveAs()
{
    int number = 0;
    QString name;
    GetLeftParen();
    GetInt(number);
    GetComma();
    GetStringExpression(name);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    saveTextWindowAs(number, name);
}

void Macro::saveTextWindowAs(int number, const QString &name)
{
    if (TextWindow *window = textWindowOf(*this, number)) {
        // Plain text windows save under their file name, editor windows under their name.
        window->name = name;
        window->fileName = name;
        window->saveAs(false);
    }
}

// ---- the front window, counts and titles ----

void Macro::DoGetFrontTextWindow()
{
    // The variable is written only once a front window is known. On the error path this method
    // leaves it untouched.
    StackLocation location;
    GetLeftParen();
    GetNumericVariable(location);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    const int front = gWindowManager ? gWindowManager->getFrontWindowNumber() : 0;
    if (front < 1) {
        MacroError(message(Msg::WindowNotFound), false);
        return;
    }
    SetStackIntValue(location, front);
}

void Macro::DoSetFrontTextWindow()
{
    if (TextWindow *window = textWindowArgument(*this))
        gWindowManager->setFrontWindow(window);
}

Variable Macro::DoIsATextWindow()
{
    // A number out of range answers false without reporting an error here, so a program can probe
    // for windows. Without a manager the count is 0 and every positive number is refused, which
    // keeps gWindowManager from being used while null.
    const int number = builtIns::readIntArgument(*this);
    if (currentCode == Token::Aborted || number <= 0 || number > windowCount())
        return makeBool(false);
    QWidget *window = gWindowManager->getNthWindow(number);
    return makeBool(window && gWindowManager->isATextWindow(window) && qobject_cast<TextWindow *>(window));
}

Variable Macro::DoNWindows()
{
    NoParameters();
    return makeInt(windowCount());
}

Variable Macro::DoWindowTitle()
{
    // The result is a string on every path; it is empty after an abort or when there is no such
    // window.
    const int number = builtIns::readIntArgument(*this);
    QWidget *window = currentCode == Token::Aborted ? nullptr : GetWindow(number);
    return builtIns::makeString(*this, window ? window->windowTitle() : QString());
}

// ---- geometry ----
// A place is the frame's position in the usable rectangle, a size the
// client area's; in the workspace the frame is the workspace's.

void Macro::DoGetScreenSize()
{
    StackLocation width, height;
    if (!readTwoVariables(*this, nullptr, width, height))
        return;
    const QRect screen = gWindowManager ? gWindowManager->maxScreen() : QRect();
    storePair(*this, width, height, screen.width(), screen.height());
}

void Macro::DoGetUsableScreenSize()
{
    StackLocation width, height;
    if (!readTwoVariables(*this, nullptr, width, height))
        return;
    const QRect usable = usableRect();
    storePair(*this, width, height, usable.width(), usable.height());
}

void Macro::DoGetWindowSize()
{
    int number = 0;
    StackLocation width, height;
    if (!readTwoVariables(*this, &number, width, height))
        return;
    // Without a window neither variable is written.
    if (QWidget *window = GetWindow(number)) {
        const QSize size = WindowManager::clientSizeOf(window);
        storePair(*this, width, height, size.width(), size.height());
    }
}

void Macro::DoGetWindowLocation()
{
    int number = 0;
    StackLocation x, y;
    if (!readTwoVariables(*this, &number, x, y))
        return;
    if (QWidget *window = GetWindow(number)) {
        // Places are relative to the usable rectangle: with its corner at (0, 25), a frame at (10,
        // 75) reads as (10, 50). DoSetWindowLocation adds the corner back.
        const QPoint place = WindowManager::frameOf(window)->pos() - usableRect().topLeft();
        storePair(*this, x, y, place.x(), place.y());
    }
}

void Macro::DoSetWindowLocation()
{
    int x = 0;
    int y = 0;
    QWidget *window = readWindowAndPair(*this, x, y);
    if (!window)
        return;
    // The sums are formed in 64 bits because a large argument could overflow int. Clamping keeps
    // the frame's top left corner inside the usable rectangle: with edges 0 and 1279, x = 5000
    // becomes 1279 and x = -20 becomes 0.
    const QRect usable = usableRect();
    const QPoint place(std::clamp(qint64(usable.left()) + x, qint64(usable.left()), qint64(usable.right())),
        std::clamp(qint64(usable.top()) + y, qint64(usable.top()), qint64(usable.bottom())));
    WindowManager::moveFrame(window, place);
}

void Macro::DoSetWindowSize()
{
    constexpr int kSmallest = 50;
    int width = 0;
    int height = 0;
    QWidget *window = readWindowAndPair(*this, width, height);
    if (!window)
        return;
    const QRect usable = usableRect();
    const QWidget *frame = WindowManager::frameOf(window);
    // The frame's border and title bar, so that the frame ends on the usable edges.
    const QSize decoration = frame->frameGeometry().size() - WindowManager::clientSizeOf(window);
    const QPoint place = frame->pos();
    // The lower limit of 50 comes first and the fit to the screen second, so near the right or
    // bottom edge the client area can end up smaller than 50, down to 1.
    width = std::max(width, kSmallest);
    height = std::max(height, kSmallest);
    // QRect::right() is the last pixel inside, hence the + 1. With right edge 1279, frame at 1000
    // and 10 pixels of decoration, at most 1279 - 1000 + 1 - 10 = 270 remain, so a request for 500
    // gives 270.
    width = std::max(1, std::min(width, usable.right() - place.x() + 1 - decoration.width()));
    height = std::max(1, std::min(height, usable.bottom() - place.y() + 1 - decoration.height()));
    WindowManager::resizeClient(window, QSize(width, height));
}
