/*
 * Builds the baseline form and supplies its texts. The choices are neither checked nor stored
 * here: GraphView::subtractBaseline() sets and reads the controls through their object names, so
 * renaming one in the form breaks that link without a compile error.
 */
#include "analysis/BaselineDialog.h"

#include "ui_BaselineDialog.h"

BaselineDialog::BaselineDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AnalysisFormDialog(parent, flags), ui(std::make_unique<Ui::BaselineDialog>())
{
    ui->setupUi(this);
    // Has to follow setupUi(), which creates the two buttons passed here.
    finishForm(name, modal, ui->ok, ui->cancel);
}

// Defined here because the unique_ptr needs the complete Ui::BaselineDialog to delete it, and the
// header only declares that class.
BaselineDialog::~BaselineDialog() = default;

void BaselineDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Subtract Baseline"));
    ui->buttonGroup1->setTitle(tr("Type of baseline"));
    ui->flat->setText(tr("Flat"));
    ui->flat->setToolTip(tr("Subtract from each trace the mean amplitude calculated over the baseline region"));
    ui->sloping->setText(tr("Sloping (extrapolate)"));
    ui->sloping->setToolTip(tr("Subtract from each trace the regression line fit to the baseline region "));
    ui->twoRegion->setText(tr("Sloping (two region)"));
    ui->twoRegion->setToolTip(tr("Subtract from each trace the line interpolated between two separate baseline "
                                 "regions (typically before and after the signal)"));
    ui->bypass->setText(tr("'Baseline' toolbar button\nbypasses this dialog"));
    ui->bypass->setToolTip(tr("To simplify routine analysis, clicking the 'Baseline' button in the analysis toolbar "
                              "will bypass this dialog"));
    ui->cancel->setText(tr("Cancel"));
    ui->ok->setText(tr("OK"));
}
