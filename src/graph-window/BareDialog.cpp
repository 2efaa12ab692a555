/*
 * Builds a modal dialog without a designer form: create gives an empty dialog, and addOkAndCancel
 * gives it a button box whose signals already accept or reject it. The box is a child of the
 * dialog but in no layout, so the caller has to place it.
 */
#include "graph-window/BareDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace BareDialog {

QDialog* create(QWidget* parent, const QString& objectName, const QString& caption)
{
    // CustomizeWindowHint turns off the default title bar hints and none is added back, so the
    // caption is not drawn.
    auto* dialog = new QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(caption);
    dialog->setModal(true);
    return dialog;
}

QDialogButtonBox* addOkAndCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(QDialog::tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    QPushButton* ok = buttons->addButton(QDialog::tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace BareDialog
