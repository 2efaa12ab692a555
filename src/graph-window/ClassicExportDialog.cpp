/*
 * Wires the classic export form's buttons and ties its two check boxes together through the free
 * saveExportedChanged, which the slot of the same name forwards to.
 */
#include "graph-window/ClassicExportDialog.h"

#include <QAbstractButton>

void saveExportedChanged(QAbstractButton* showExportedGraph, int state)
{
    if (!showExportedGraph)
        return;
    // Unchecked (0) forces the other box on and locks it; a later 2 unlocks it but leaves it
    // checked.
    if (state != Qt::Unchecked) {
        showExportedGraph->setEnabled(true);
    } else {
        showExportedGraph->setChecked(true);
        showExportedGraph->setEnabled(false);
    }
}

ClassicExportDialog::ClassicExportDialog(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags)
    : FormDialog(parent, flags)
{
    setupUi(this);
    // Needs the widgets from setupUi, because it sets their texts through languageChange.
    finishForm(name, modal);
    connect(OK, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(saveExportedGraph, &QCheckBox::stateChanged, this, &ClassicExportDialog::saveExportedChanged);
}

void ClassicExportDialog::saveExportedChanged(int state)
{
    ::saveExportedChanged(showExportedGraph, state);
}

void ClassicExportDialog::languageChange()
{
    retranslateUi(this);
}
