/*
 * Answers modal widgets in queue order from a timer that fires inside their own event loops. Each
 * poll takes one answer for the active modal widget, whatever it is, so the answers must be queued
 * in the order the widgets appear. Probes run first, then the click or key press; a failure drops
 * the remaining answers.
 */
#include "support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>

ModalAnswerer::ModalAnswerer(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
}

ModalAnswerer::~ModalAnswerer() = default;

ModalAnswerer& ModalAnswerer::clickButton(const QString& text, Probe probe)
{
    return queue({Action::Click, text, std::move(probe)});
}

ModalAnswerer& ModalAnswerer::pressEscape(Probe probe)
{
    return queue({Action::Escape, QString(), std::move(probe)});
}

ModalAnswerer& ModalAnswerer::pressReturn(Probe probe)
{
    return queue({Action::Return, QString(), std::move(probe)});
}

bool ModalAnswerer::waitUntilDone(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // qWait processes events, without which the timer could not fire. This timeout only ends the
    // wait: answers still pending stay queued.
    while (!m_pending.isEmpty() && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    return allAnswered();
}

ModalAnswerer& ModalAnswerer::queue(Answer answer)
{
    // The clock runs for the first answer alone, so queueing more does not prolong its timeout.
    if (m_pending.isEmpty())
        m_waiting.start();
    m_pending.append(std::move(answer));
    m_timer.start();
    return *this;
}

void ModalAnswerer::poll()
{
    if (m_pending.isEmpty()) {
        m_timer.stop();
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        if (m_waiting.elapsed() > m_timeoutMs)
            fail(QStringLiteral("not answered: no modal widget appeared within %1 ms").arg(m_timeoutMs));
        return;
    }
    // Removed before it is given: the answer may open another modal widget, whose nested loop then
    // polls for the next one.
    const Answer answer = m_pending.takeFirst();
    m_waiting.start();
    if (m_pending.isEmpty())
        m_timer.stop();
    give(answer, modal);
}

void ModalAnswerer::give(const Answer& answer, QWidget* modal)
{
    // The widget is used again below, so a probe must leave it alive.
    if (answer.probe)
        answer.probe(modal);
    switch (answer.action) {
    case Action::Click: {
        const QList<QAbstractButton*> buttons = modal->findChildren<QAbstractButton*>();
        QStringList seen;
        for (QAbstractButton* button : buttons) {
            QString text = button->text();
            // Drops the mnemonic mark, so "&Save" matches "Save".
            text.remove(QLatin1Char('&'));
            if (!button->isVisible())
                continue;
            // Lists visible buttons, disabled ones too, for the failure message.
            seen.append(text);
            if (text == answer.buttonText && button->isEnabled()) {
                // Counted before the click, which may not return until later modal widgets have
                // been answered.
                ++m_answered;
                button->click();
                return;
            }
        }
        fail(QStringLiteral("no enabled button \"%1\" in %2 (buttons: %3)")
                 .arg(answer.buttonText, QString::fromLatin1(modal->metaObject()->className()),
                      seen.join(QLatin1String(", "))));
        // Close the widget anyway so the test goes on.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    case Action::Escape:
        ++m_answered;
        QTest::keyClick(modal, Qt::Key_Escape);
        return;
    case Action::Return:
        // To the widget itself, so the default button answers whatever holds
        // the focus (offscreen windows keep a stale focus between runs).
        ++m_answered;
        QTest::keyClick(modal, Qt::Key_Return);
        return;
    }
}

void ModalAnswerer::fail(const QString& message)
{
    // Keeps the first message, since later failures may just follow from it.
    if (m_failure.isEmpty())
        m_failure = message;
    m_pending.clear();
    m_timer.stop();
}
