// Delayed execution and window lookup: program texts scheduled to run later
// from the event loop, and the window numbers of programs turned into windows.

#include "interpreter/DelayedExecution.h"

#include "framework/TextWindow.h"
#include "framework/WindowManager.h"
#include "interpreter/Macro.h"

#include <cmath>
#include <limits>

// Turns a program text and a delay into a timer object owned by the interpreter, which runs the
// text once and then deletes itself. Both built-ins read their two arguments in the same way, give
// up if the run was aborted meanwhile and go through schedule(); the absolute-time one first
// subtracts the current time. The window lookups map a number to a managed window and report an
// error when there is none.
DelayedProgramExecutor::DelayedProgramExecutor(QString &text, Macro *interpreter)
    : QObject(interpreter)
    , text(text)
    , interpreter(interpreter)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &DelayedProgramExecutor::ExecuteProgramString);
}

void DelayedProgramExecutor::start(int milliseconds) { timer.start(milliseconds); }

int DelayedProgramExecutor::toMilliseconds(double seconds)
{
    // Adding a half before the floor rounds to the nearest: 0.0006 s gives floor(1.1) = 1, 0.0004
    // s gives floor(0.9) = 0. The range tests must precede the cast, which is undefined for a
    // double that no int can hold.
    const double milliseconds = std::floor(1000.0 * seconds + 0.5);
    if (!(milliseconds > 0.0)) // NaN too
        return 0;
    if (milliseconds >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(milliseconds);
}

void DelayedProgramExecutor::ExecuteProgramString()
{
    if (ran)
        return;
    // Set before the text runs, so that a call arriving during the run returns at once.
    ran = true;
    timer.stop();
    if (interpreter)
        interpreter->ExecuteString(text);
    // Deferred, because a slot of this object is still executing.
    deleteLater();
}

namespace {

void schedule(Macro &m, QString &text, double seconds)
{
    auto *executor = new DelayedProgramExecutor(text, &m);
    executor->start(DelayedProgramExecutor::toMilliseconds(seconds));
}

} // namespace

void Macro::DoExecuteAfterDelay()
{
    QString text;
    double seconds = 0.0;
    GetLeftParen();
    GetStringExpression(text);
    GetComma();
    GetNumber(seconds);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    schedule(*this, text, seconds);
}

void Macro::DoExecuteAtTime()
{
    QString text;
    double time = 0.0;
    GetLeftParen();
    GetStringExpression(text);
    GetComma();
    GetNumber(time);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    schedule(*this, text, time - currentTimeInSeconds());
}

QWidget *Macro::GetWindow(int number)
{
    QWidget *window = nullptr;
    if (WindowManager *manager = gWindowManager) {
        if (number == 0)
            window = manager->getFrontWindow();
        else if (number > 0 && number <= manager->numberOfWindows())
            window = manager->getNthWindow(number);
    }
    if (!window) {
        WindowNumberError(number);
        MacroError(message(Msg::WindowNotFound), true);
    }
    return window;
}

QWidget *Macro::GetTextWindow(int number)
{
    QWidget *window = GetWindow(number);
    // Dialogs are managed windows too; only a text window's object is text.
    if (window && gWindowManager && gWindowManager->isATextWindow(window) && qobject_cast<TextWindow *>(window))
        return window;
    MacroError(QStringLiteral("Not a text document"), true);
    return nullptr;
}
