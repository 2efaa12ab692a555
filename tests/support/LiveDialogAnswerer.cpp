/*
 * Works through a queue of answers from a timer, so it needs a running event loop. Each poll looks
 * for the widget of the first answer and, once it is visible, takes the answer off the queue and
 * gives it. The first failure is kept and empties the queue.
 */
#include "support/LiveDialogAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>

LiveDialogAnswerer::LiveDialogAnswerer(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &LiveDialogAnswerer::poll);
}

LiveDialogAnswerer::~LiveDialogAnswerer() = default;

LiveDialogAnswerer& LiveDialogAnswerer::answer(const QString& widgetName, const Typing& typing,
                                               const QString& buttonName, Probe probe)
{
    // Starts the clock only for the first answer in the queue; adding more must not extend the
    // wait for it.
    if (m_pending.isEmpty())
        m_waiting.start();
    m_pending.append({widgetName, typing, buttonName, std::move(probe)});
    m_timer.start();
    return *this;
}

void LiveDialogAnswerer::poll()
{
    if (m_pending.isEmpty()) {
        m_timer.stop();
        return;
    }
    QWidget* found = nullptr;
    const QList<QWidget*> widgets = QApplication::allWidgets();
    // When several visible widgets share the name, the last one wins.
    for (QWidget* widget : widgets)
        if (widget->isVisible() && widget->objectName() == m_pending.first().widgetName)
            found = widget;
    if (!found) {
        if (m_waiting.elapsed() > m_timeoutMs)
            fail(QStringLiteral("not answered: no visible \"%1\" within %2 ms")
                     .arg(m_pending.first().widgetName)
                     .arg(m_timeoutMs));
        return;
    }
    // Taken off before it is given, because a probe or click may run a nested event loop that
    // polls again.
    const Answer answer = m_pending.takeFirst();
    // The next answer gets its full timeout from here.
    m_waiting.start();
    if (m_pending.isEmpty())
        m_timer.stop();
    give(answer, found);
}

void LiveDialogAnswerer::give(const Answer& answer, QWidget* dialog)
{
    QPointer<QWidget> guard(dialog);
    if (answer.probe)
        answer.probe(dialog);
    // The probe may close what holds the dialog; nothing is left to answer then.
    if (!guard)
        return;
    for (const auto& [fieldName, text] : answer.typing) {
        auto* field = dialog->findChild<QLineEdit*>(fieldName);
        if (!field) {
            fail(QStringLiteral("no line edit \"%1\" in \"%2\"").arg(fieldName, answer.widgetName));
            break;
        }
        field->clear();
        QTest::keyClicks(field, text);
    }
    auto* button = dialog->findChild<QAbstractButton*>(answer.buttonName);
    // A missing field has set m_failure by now, so the button is not clicked with half the input
    // typed and the dialog is closed instead.
    if (button && button->isEnabled() && m_failure.isEmpty()) {
        button->click();
        return;
    }
    if (m_failure.isEmpty())
        fail(QStringLiteral("no enabled button \"%1\" in \"%2\"").arg(answer.buttonName, answer.widgetName));
    // Close the dialog anyway so the test goes on.
    if (auto* box = qobject_cast<QDialog*>(dialog))
        box->reject();
    else
        dialog->close();
}

void LiveDialogAnswerer::fail(const QString& message)
{
    if (m_failure.isEmpty())
        m_failure = message;
    // Without the rest of the queue gone, later answers could act on dialogs they were not meant
    // for.
    m_pending.clear();
    m_timer.stop();
}
