/*
 * Wires the clean-up form's buttons to accept and reject, and keeps the replaceable function that
 * builds the form.
 */
#include "graph-window/CleanUpDialog.h"

CleanText::CleanText(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags)
    : FormDialog(parent, flags)
{
    setupUi(this);
    finishForm(name, modal);
    connect(OK, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

void CleanText::languageChange()
{
    retranslateUi(this);
}

namespace CleanUpDialog {

Factory& factory()
{
    // Shared by all callers and returned by reference, so assigning to the result changes what
    // later calls build.
    static Factory current = makeForm;
    return current;
}

QDialog* makeForm(QWidget* parent)
{
    return new CleanText(parent, QStringLiteral("cleanUpDialog"));
}

} // namespace CleanUpDialog
