#include "graph-window/CleanUpDialog.h"

#include "graph-window/BareDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace CleanUpDialog {

Factory& factory()
{
    static Factory current = makeBareDialog;
    return current;
}

QDialog* makeBareDialog(QWidget* parent)
{
    QDialog* dialog = BareDialog::create(parent, QStringLiteral("cleanUpDialog"), QDialog::tr("Clean Up"));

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

    QDialogButtonBox* buttons = BareDialog::addOkAndCancel(dialog);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(group);
    layout->addWidget(buttons);
    dialog->setMinimumSize(240, 180);
    return dialog;
}

} // namespace CleanUpDialog
