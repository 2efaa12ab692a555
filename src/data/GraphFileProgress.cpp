#include "data/GraphFileProgress.h"

#include <QApplication>
#include <QProgressDialog>
#include <QString>

namespace {

class DialogProgress : public GraphFileProgress
{
public:
    DialogProgress(const QString &label, int total)
        : m_dialog(label, QString(), 0, total, nullptr)
    {
        m_dialog.setObjectName(QStringLiteral("progress"));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(2000);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
    }

    void setValue(int value) override { m_dialog.setValue(value); }

private:
    QProgressDialog m_dialog;
};

std::unique_ptr<GraphFileProgress> defaultProgress(const QString &label, int total)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    return std::make_unique<DialogProgress>(label, total);
}

GraphFileProgressFactory gFactory = defaultProgress;

} // namespace

void setGraphFileProgressFactory(GraphFileProgressFactory factory)
{
    gFactory = factory ? factory : defaultProgress;
}

std::unique_ptr<GraphFileProgress> startGraphFileProgress(const QString &label, int total)
{
    return gFactory(label, total);
}
