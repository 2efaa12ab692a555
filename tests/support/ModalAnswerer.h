#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

// Answers the modal dialogs that the code under test opens, in the order the
// answers were queued. A zero-delay timer polls QApplication::activeModalWidget(),
// runs the answer's probe on the widget, then clicks the named button or sends
// Escape or Return. When no modal widget appears within the timeout the answer
// is recorded as not given and the rest are dropped, so a test never hangs.
class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    using Probe = std::function<void(QWidget* modal)>;

    explicit ModalAnswerer(int timeoutMs = 5000);
    ~ModalAnswerer() override;

    // The button is found by its text with "&" removed.
    ModalAnswerer& clickButton(const QString& text, Probe probe = {});
    ModalAnswerer& pressEscape(Probe probe = {});
    ModalAnswerer& pressReturn(Probe probe = {});

    bool allAnswered() const { return m_pending.isEmpty() && m_failure.isEmpty(); }
    int answeredCount() const { return m_answered; }
    // What went wrong, empty when nothing did.
    QString failure() const { return m_failure; }
    // Processes events until every answer is given or has failed.
    bool waitUntilDone(int timeoutMs = 10000);

private:
    enum class Action { Click, Escape, Return };
    struct Answer
    {
        Action action;       // what to do with the modal widget
        QString buttonText;  // for Action::Click
        Probe probe;         // run on the widget before acting
    };

    ModalAnswerer& queue(Answer answer);
    void poll();
    void give(const Answer& answer, QWidget* modal);
    void fail(const QString& message);

    QList<Answer> m_pending;  // answers not yet given
    QTimer m_timer;           // polls for the next modal widget
    QElapsedTimer m_waiting;  // time spent waiting for the current answer
    int m_timeoutMs;          // give up on an answer after this long
    int m_answered = 0;       // answers given
    QString m_failure;        // first failure
};
