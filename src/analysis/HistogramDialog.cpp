/*
 * Builds the form for turning a trace into a histogram, supplies its translated texts, and lets
 * one checkbox control whether the resample count can be edited. No histogram is computed here;
 * the choices stay in the widgets.
 */
#include "analysis/HistogramDialog.h"

#include "ui_HistogramDialog.h"

HistogramDialog::HistogramDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AnalysisFormDialog(parent, flags), ui(std::make_unique<Ui::HistogramDialog>())
{
    // Creates the widgets, so it must precede every other use of ui's members.
    ui->setupUi(this);
    finishForm(name, modal, ui->ok, ui->cancel);
    ui->simpleHistogram->setChecked(true);
    connect(ui->resampledHistograms, &QCheckBox::toggled, this, &HistogramDialog::resampleHistogramsClicked);
    // toggled fires only on a change, so the initial disabled state has to be set by hand.
    resampleHistogramsClicked(false);
}

// Defaulted here because unique_ptr needs the complete Ui type to delete it, and the header only
// forward-declares it.
HistogramDialog::~HistogramDialog() = default;

void HistogramDialog::languageChange()
{
    // Runs first, since it rewrites the form's own texts and would otherwise overwrite those set
    // below.
    ui->retranslateUi(this);
    setWindowTitle(tr("Convert Trace to Histogram"));
    ui->buttonGroup1->setTitle(tr("Style"));
    ui->simpleHistogram->setText(tr("Simple histogram"));
    ui->simpleHistogram->setToolTip(tr("Group the data values into bins and display each bin count as a solid bar "
                                       "(traditional histogram plot)"));
    ui->probabilityDensityFunction->setText(tr("Probability density function"));
    ui->probabilityDensityFunction->setToolTip(
        tr("Normalize bin counts so that total area = 1, and present as a line plot"));
    ui->textLabel1->setText(tr("Bin width"));
    ui->zeroCenteredBins->setText(tr("Zero centered bins"));
    ui->zeroCenteredBins->setToolTip(tr("For a bin width of 1, the 'zero' bin will span the range -0.5 to 0.5"));
    ui->zeroAlignedBins->setText(tr("Zero aligned bins"));
    ui->zeroAlignedBins->setToolTip(tr("For a bin width of 1, the 'zero' bin will span the range from 0 to 1"));
    ui->buttonGroup1_2->setTitle(tr("Confidence"));
    ui->errorBars->setText(tr("Include error bars (\u00b11 SD)"));
    ui->confidenceIntervals->setText(tr("Include 95% confidence interval"));
    ui->resampledHistograms->setText(tr("Include resampled histograms"));
    ui->resampleLabel->setText(tr("Resample"));
    ui->timesLabel->setText(tr("times"));
    ui->cancel->setText(tr("Cancel"));
    ui->ok->setText(tr("OK"));
}

// Only the enabled state changes: a count already entered survives unticking, so its presence
// doesn't mean resampling is on.
void HistogramDialog::resampleHistogramsClicked(bool on)
{
    ui->resampleLabel->setEnabled(on);
    ui->resampleNTimes->setEnabled(on);
    ui->timesLabel->setEnabled(on);
}
