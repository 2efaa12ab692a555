/*
 * Builds the cursor measurement form and sets its visible texts, while the check states are loaded
 * and read back from outside through the widgets' object names.
 */
#include "analysis/CursorMeasureDialog.h"

#include "ui_CursorMeasureDialog.h"

CursorMeasureDialog::CursorMeasureDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AnalysisFormDialog(parent, flags), ui(std::make_unique<Ui::CursorMeasureDialog>())
{
    // Creates the widgets, so it must run before finishForm is given the two buttons.
    ui->setupUi(this);
    finishForm(name, modal, ui->ok, ui->cancel);
}

// Defined here, where the Ui class is complete, as the unique_ptr needs to delete it.
CursorMeasureDialog::~CursorMeasureDialog() = default;

void CursorMeasureDialog::languageChange()
{
    // Runs first, so the texts set below replace those of the form.
    ui->retranslateUi(this);
    setWindowTitle(tr("Cursor Measurement"));
    ui->buttonGroup1->setTitle(tr("Measure between two cursors"));
    ui->amplitude->setText(tr("Average amplitude"));
    ui->SD->setText(tr("Standard Deviation"));
    ui->SEM->setText(tr("Standard Error of Mean"));
    ui->variance->setText(tr("Variance"));
    ui->area->setText(tr("Area"));
    ui->numberOfPoints->setText(tr("Number of points"));
    ui->minimum->setText(tr("Minimum"));
    ui->maximum->setText(tr("Maximum"));
    ui->bypass->setText(tr("'Cursor Measure' toolbar button\nbypasses this dialog"));
    ui->bypass->setToolTip(tr("To simplify routine analysis, clicking the 'Cursor Measure' button in the analysis "
                              "toolbar will bypass this dialog"));
    ui->cancel->setText(tr("Cancel"));
    ui->ok->setText(tr("OK"));
}
