#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

// Answers the non-modal dialogs that the code under test shows and waits for (such as the
// range dialog, which leaves the graph its mouse input, so ModalAnswerer never sees it).
// A zero-delay timer looks for a visible widget with the answer's object name, runs the
// probe on it, types into the named line edits and clicks the named button. When no such
// widget appears within the timeout the answer fails and the rest are dropped, so a test
// never hangs.
class LiveDialogAnswerer : public QObject
{
    Q_OBJECT
public:
    using Probe = std::function<void(QWidget* dialog)>;
    using Typing = QList<QPair<QString, QString>>; // line edit object name, text

    explicit LiveDialogAnswerer(int timeoutMs = 5000);
    ~LiveDialogAnswerer() override;

    // The widget and the button are found by object name; the fields are typed in order.
    LiveDialogAnswerer& answer(const QString& widgetName, const Typing& typing, const QString& buttonName,
                               Probe probe = {});

    bool allAnswered() const { return m_pending.isEmpty() && m_failure.isEmpty(); }
    // What went wrong, empty when nothing did.
    QString failure() const { return m_failure; }

private:
    struct Answer
    {
        QString widgetName;  // object name of the dialog
        Typing typing;       // fields and their new text
        QString buttonName;  // object name of the button clicked last
        Probe probe;         // run on the dialog first
    };

    void poll();
    void give(const Answer& answer, QWidget* dialog);
    void fail(const QString& message);

    QList<Answer> m_pending;  // answers not yet given
    QTimer m_timer;           // polls for the next dialog
    QElapsedTimer m_waiting;  // time spent waiting for the current answer
    int m_timeoutMs;          // give up on an answer after this long
    QString m_failure;        // first failure
};
