/*
 * Holds the caller in a nested event loop until the dialog finishes or either widget dies, then
 * hands back one result code.
 */
#include "analysis/LiveDialog.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>

int waitForLiveDialog(QDialog* dialog, QWidget* view)
{
    if (!dialog || !view)
        return QDialog::Rejected;
    QPointer<QDialog> guard(dialog);
    QEventLoop loop;
    int result = QDialog::Rejected;
    QObject::connect(dialog, &QDialog::finished, &loop, [&](int code) {
        result = code;
        loop.quit();
    });
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(view, &QObject::destroyed, &loop, &QEventLoop::quit);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    loop.exec();
    // The guard turns null when the dialog is deleted, overriding any code stored earlier.
    return guard ? result : int(QDialog::Rejected);
}
