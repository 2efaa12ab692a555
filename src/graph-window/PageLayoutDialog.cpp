#include "graph-window/PageLayoutDialog.h"

#include "graph-window/BareDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace PageLayoutDialog {

Factory& factory()
{
    static Factory current = makeBareDialog;
    return current;
}

QDialog* makeBareDialog(QWidget* parent)
{
    QDialog* dialog = BareDialog::create(parent, QStringLiteral("LayoutDialog"), QDialog::tr("Page Layout"));

    auto* form = new QFormLayout;
    const struct {
        const char* name;
        const char* text;
    } fields[] = {{"vertical", QT_TR_NOOP("Vertical:")}, {"horizontal", QT_TR_NOOP("Horizontal:")}};
    for (const auto& field : fields) {
        auto* row = new QHBoxLayout;
        auto* edit = new QLineEdit(dialog);
        edit->setObjectName(QLatin1String(field.name));
        row->addWidget(edit);
        row->addWidget(new QLabel(QStringLiteral("%"), dialog));
        form->addRow(QDialog::tr(field.text), row);
    }

    QDialogButtonBox* buttons = BareDialog::addOkAndCancel(dialog);

    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    return dialog;
}

} // namespace PageLayoutDialog
