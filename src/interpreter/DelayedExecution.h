#pragma once
// Delayed execution: a program text that runs later from the event loop, for
// the built-ins "ExecuteAfterDelay" and "ExecuteAtTime".

#include <QObject>
#include <QString>
#include <QTimer>

class Macro;

// Runs its text once through the interpreter's ExecuteString when its timer
// fires, then deletes itself. The interpreter owns it, so a text still
// waiting when the interpreter goes away never runs.
class DelayedProgramExecutor : public QObject
{
    Q_OBJECT

public:
    DelayedProgramExecutor(QString &text, Macro *interpreter);

    // Starts the single-shot wait.
    void start(int milliseconds);
    int delayMilliseconds() const { return timer.interval(); }
    const QString &programText() const { return text; }

    // A delay in seconds as the timer takes it: rounded to whole milliseconds,
    // 0 for a time already past, at most 2147483647.
    static int toMilliseconds(double seconds);

public slots:
    void ExecuteProgramString();

private:
    QString text; // the program text to run
    QTimer timer; // single shot
    Macro *interpreter = nullptr; // the parent, which runs the text
    bool ran = false; // the text has run
};
