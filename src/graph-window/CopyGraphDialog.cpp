/*
 * Shows only the option groups that suit the chosen clipboard format, by tying each group's
 * visibility to its radio button.
 */
#include "graph-window/CopyGraphDialog.h"

CopyGraphDialog::CopyGraphDialog(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags)
    : FormDialog(parent, flags)
{
    setupUi(this);
    finishForm(name, modal);
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(drawing, &QRadioButton::toggled, this, &CopyGraphDialog::drawingToggled);
    connect(tabText, &QRadioButton::toggled, this, &CopyGraphDialog::tabTextToggled);
    // The groups of the format checked at first.
    tabTextToggled(tabText->isChecked());
    // Connecting does not emit toggled for the present state, hence the direct calls.
    // usesOptimizedLineDrawing is still false here, so the line drawing group starts hidden; after
    // setting the flag, drawingToggled has to run again to show it.
    drawingToggled(drawing->isChecked());
}

CopyGraphDialog::Factory& CopyGraphDialog::factory()
{
    static Factory make = [](QWidget* parent) { return new CopyGraphDialog(parent); };
    return make;
}

void CopyGraphDialog::drawingToggled(bool on)
{
    vectorExportGroup->setVisible(on && usesOptimizedLineDrawing);
}

void CopyGraphDialog::tabTextToggled(bool on)
{
    tabTextGroup->setVisible(on);
}

void CopyGraphDialog::languageChange()
{
    retranslateUi(this);
}

