#include "graph-import/TextReadProgress.h"

#include <QApplication>
#include <QProgressDialog>
#include <QString>

namespace {

class CancellableProgress : public GraphFileProgress {
public:
    CancellableProgress(const QString& label, int total)
        : m_dialog(label, QProgressDialog::tr("Cancel"), 0, total, nullptr)
    {
        m_dialog.setObjectName(QStringLiteral("progress"));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(2000);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
    }

    void setValue(int value) override { m_dialog.setValue(value); }
    bool wasCanceled() const override { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
};

std::unique_ptr<GraphFileProgress> defaultProgress(const QString& label, int total)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    return std::make_unique<CancellableProgress>(label, total);
}

GraphFileProgressFactory gFactory = defaultProgress;

} // namespace

void setTextReadProgressFactory(GraphFileProgressFactory factory)
{
    gFactory = factory ? factory : defaultProgress;
}

std::unique_ptr<GraphFileProgress> startTextReadProgress(const QString& label, int total)
{
    return gFactory(label, total);
}
