/*
 * Puts a Qt progress dialog behind the ProgressReport interface: the factory hands out the report,
 * and its owner pushes values in and polls for cancellation.
 */
#include "framework/ProgressDialog.h"

#include <QApplication>
#include <QProgressDialog>
#include <QString>

namespace {

class ProgressDialog : public ProgressReport
{
public:
    ProgressDialog(const QString &label, int total, bool cancellable)
        : m_dialog(label, cancellable ? QProgressDialog::tr("Cancel") : QString(), 0, total, nullptr)
    {
        m_dialog.setObjectName(QStringLiteral("progress"));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(2000);
        // Reaching the total neither hides nor resets the dialog; it closes when the report is
        // destroyed.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
    }

    // Once the modal dialog is shown, setValue also processes pending events, so a Cancel click
    // registers inside the caller's loop.
    void setValue(int value) override { m_dialog.setValue(value); }
    bool wasCanceled() const override { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
};

} // namespace

std::unique_ptr<ProgressReport> startProgressDialog(const QString &label, int total, bool cancellable)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    return std::make_unique<ProgressDialog>(label, total, cancellable);
}
