#include "graph-window/CleanUpDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace CleanUpDialog {

Factory& factory()
{
    static Factory current = makeBareDialog;
    return current;
}

QDialog* makeBareDialog(QWidget* parent)
{
    auto* dialog = new QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint);
    dialog->setObjectName(QStringLiteral("cleanUpDialog"));
    dialog->setWindowTitle(QDialog::tr("Clean Up"));
    dialog->setModal(true);

    auto* group = new QGroupBox(QDialog::tr("Delete from selected text"), dialog);
    auto* boxes = new QVBoxLayout(group);
    const struct {
        const char* name;
        const char* text;
    } options[] = {{"blankLines", QT_TR_NOOP("Blank lines")},
                   {"plainTextLines", QT_TR_NOOP("Plain-text lines")},
                   {"columnTitles", QT_TR_NOOP("Column title lines")},
                   {"mixedNumericText", QT_TR_NOOP("Mixed numeric and text lines")}};
    for (const auto& option : options) {
        auto* box = new QCheckBox(QDialog::tr(option.text), group);
        box->setObjectName(QLatin1String(option.name));
        boxes->addWidget(box);
    }

    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(QDialog::tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    QPushButton* ok = buttons->addButton(QDialog::tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(group);
    layout->addWidget(buttons);
    dialog->setMinimumSize(240, 180);
    return dialog;
}

} // namespace CleanUpDialog
