/*
 * Builds the Page Layout form and closes it through accept or reject when ok or cancel is clicked;
 * factory() returns a reference to one stored function, so assigning to it changes what later
 * calls build.
 */
#include "graph-window/PageLayoutDialog.h"

LayoutDialog::LayoutDialog(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags)
    : FormDialog(parent, flags)
{
    // setupUi() creates the buttons that the connects below need.
    setupUi(this);
    finishForm(name, modal);
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

void LayoutDialog::languageChange()
{
    retranslateUi(this);
}

namespace PageLayoutDialog {

Factory& factory()
{
    static Factory current = makeForm;
    return current;
}

QDialog* makeForm(QWidget* parent)
{
    return new LayoutDialog(parent);
}

} // namespace PageLayoutDialog
