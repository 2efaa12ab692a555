/*
 * Runs the dialog that edits the peak search settings and previews the threshold as a line in the
 * graph. The threshold value, its mode (percentage or absolute) and the peak direction are kept
 * here as copies taken from the view by initialize, which has to run before the slots have a view
 * to draw in. A change of the threshold text, typed or written by the code, goes through
 * peakThresholdChanged, which corrects it, stores it and redraws the line. A mode change converts
 * the number and writes the field, so it takes the same path; a direction change has the view
 * recompute its reference maximum first. The remaining slots mostly enable the inputs that belong
 * to a box.
 */
#include "analysis/PeakDialog.h"

#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include "ui_PeakDialog.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace {

// One precision for fieldText and writeField, so that the same number reads the same whichever of
// them produced the text.
constexpr int kFieldDigits = 4;

// The reference maximum of the threshold conversions; never 0.
double referenceMaximum(const GraphView* view)
{
    // The view's maximum is already multiplied by the front group's display scale, so it is in the
    // units in which an absolute threshold is typed. With the fallback of 100 a percentage and its
    // absolute value are the same number.
    const double reference = view ? view->absoluteYMax : 100.0;
    return reference != 0.0 && std::isfinite(reference) ? reference : 100.0;
}

// The lists must hold no null pointers, so they are filled only after setupUi has created the
// widgets.
void enableAll(const QList<QWidget*>& widgets, bool enabled)
{
    for (QWidget* widget : widgets)
        widget->setEnabled(enabled);
}

} // namespace

PeakDialog::PeakDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::PeakDialog>())
{
    ui->setupUi(this);
    // Set after setupUi, which can give the dialog the name stored in the form; the caller's name
    // then replaces it.
    setObjectName(QString::fromLatin1(name));
    setModal(modal);

    // These members are plain pointers to widgets that the dialog's widget tree owns, so nothing
    // here deletes them. The form's width box is held as widthCheck, because a member called width
    // would hide QWidget::width().
    tabWidget3 = ui->tabWidget3;
    maximum = ui->maximum;
    first = ui->first;
    all = ui->all;
    positive = ui->positive;
    negative = ui->negative;
    automatic = ui->automatic;
    detectionCriteriaGroup = ui->detectionCriteriaGroup;
    percentageThreshold = ui->percentageThreshold;
    absoluteThreshold = ui->absoluteThreshold;
    peakThreshold = ui->peakThreshold;
    peakUnits = ui->peakUnits;
    valleyThreshold = ui->valleyThreshold;
    valleyUnits = ui->valleyUnits;
    baseline = ui->baseline;
    rise = ui->rise;
    measureRiseFrom = ui->measureRiseFrom;
    measureRiseTo = ui->measureRiseTo;
    widthCheck = ui->width;
    measureWidthAt = ui->measureWidthAt;
    decay = ui->decay;
    measureDecayFrom = ui->measureDecayFrom;
    measureDecayTo = ui->measureDecayTo;
    onset = ui->onset;
    measureOnsetAt = ui->measureOnsetAt;
    amplitude = ui->amplitude;
    position = ui->position;
    averageGroup = ui->averageGroup;
    meanAmplitude = ui->meanAmplitude;
    averagePeakFrom = ui->averagePeakFrom;
    averagePeakTo = ui->averagePeakTo;
    fromUnits = ui->fromUnits;
    toUnits = ui->toUnits;
    startNewTable = ui->startNewTable;
    addEpisodeColumn = ui->addEpisodeColumn;
    restrictRange = ui->restrictRange;
    bypass = ui->bypass;

    // Each row holds the inputs of one box with their captions. The box itself stays out of its
    // row: unchecking it would otherwise disable it, and it could not be checked again.
    riseRow = {ui->measureRiseFrom, ui->riseFromPercent, ui->riseTo, ui->measureRiseTo, ui->riseToPercent};
    widthRow = {ui->measureWidthAt, ui->widthPercent};
    decayRow = {ui->measureDecayFrom, ui->decayFromPercent, ui->decayTo, ui->measureDecayTo, ui->decayToPercent};
    onsetRow = {ui->measureOnsetAt, ui->onsetPercent};
    averageRow = {ui->fromLabel,  ui->toLabel,  ui->averagePeakFrom, ui->averagePeakTo,
                  ui->fromUnits,  ui->toUnits,  ui->beforeLabel,     ui->afterLabel};

    // Must follow the assignments above, since languageChange reads percentageThreshold to decide
    // on the unit text.
    languageChange();

    const QList<QWidget*> focusOrder{
        ui->tabWidget3,     ui->amplitude,           ui->position,       ui->meanAmplitude,   ui->averagePeakFrom,
        ui->averagePeakTo,  ui->rise,                ui->measureRiseFrom, ui->measureRiseTo,  ui->width,
        ui->measureWidthAt, ui->onset,               ui->measureOnsetAt, ui->bypass,          ui->cancel,
        ui->OK,             ui->maximum,             ui->automatic,      ui->positive,        ui->negative,
        ui->peakThreshold,  ui->valleyThreshold,     ui->percentageThreshold, ui->baseline,   ui->startNewTable,
        ui->addEpisodeColumn};
    // Links neighbours in list order: A, B, C gives the pairs A-B and B-C. The calls have to run
    // from front to back, as each one places its second widget after its first.
    for (qsizetype i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder.at(i - 1), focusOrder.at(i));

    connect(ui->OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The boxes' toggles, which their clicks raise too, keep the rows enabled with them
    // whoever checks them.
    connect(amplitude, &QCheckBox::toggled, this, &PeakDialog::amplitudeClicked);
    // On toggled, so the group also follows a change made by code. The slots connected to clicked
    // below add the drawing and erasing of the line.
    connect(maximum, &QRadioButton::toggled, detectionCriteriaGroup,
            [this](bool on) { detectionCriteriaGroup->setEnabled(!on); });
    // The radio buttons use clicked, which setChecked does not raise. With toggled, a change of
    // choice would also call the slot of the button being unchecked, and filling in the dialog
    // would draw the line.
    connect(maximum, &QRadioButton::clicked, this, &PeakDialog::maximumClicked);
    connect(first, &QRadioButton::clicked, this, &PeakDialog::firstClicked);
    connect(all, &QRadioButton::clicked, this, &PeakDialog::allClicked);
    connect(absoluteThreshold, &QRadioButton::clicked, this, &PeakDialog::absoluteThresholdClicked);
    connect(percentageThreshold, &QRadioButton::clicked, this, &PeakDialog::percentageThresholdClicked);
    connect(automatic, &QRadioButton::clicked, this, &PeakDialog::automaticClicked);
    connect(positive, &QRadioButton::clicked, this, &PeakDialog::positiveClicked);
    connect(negative, &QRadioButton::clicked, this, &PeakDialog::negativeClicked);
    connect(meanAmplitude, &QCheckBox::toggled, this, &PeakDialog::meanAmplitudeClicked);
    connect(rise, &QCheckBox::toggled, this, &PeakDialog::riseClicked);
    connect(widthCheck, &QCheckBox::toggled, this, &PeakDialog::widthClicked);
    connect(onset, &QCheckBox::toggled, this, &PeakDialog::onsetClicked);
    connect(decay, &QCheckBox::toggled, this, &PeakDialog::decayClicked);
    // textChanged, unlike textEdited, is also raised by setText. The values that writeField puts
    // in the field depend on this to reach thresholdValue and the line.
    connect(peakThreshold, &QLineEdit::textChanged, this, &PeakDialog::peakThresholdChanged);
}

// Defined here because destroying the unique_ptr needs the complete Ui::PeakDialog, which
// ui_PeakDialog.h provides.
PeakDialog::~PeakDialog() = default;

// Qt sends LanguageChange when a translator is installed or removed, so an open dialog changes its
// texts at once. The base class still gets every event.
void PeakDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

// Called by the constructor and again for each language change, so it may set only texts and must
// leave the user's choices and numbers alone. The form's own retranslation runs first, and the
// texts set after it win.
void PeakDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Find and Measure Peaks and Shapes"));
    // Tabs are looked up by their page, so the titles stay right if the pages are reordered in the
    // form.
    ui->tabWidget3->setTabText(ui->tabWidget3->indexOf(ui->tab), tr("Find"));
    ui->tabWidget3->setTabText(ui->tabWidget3->indexOf(ui->tab_2), tr("Measure"));
    ui->tabWidget3->setTabText(ui->tabWidget3->indexOf(ui->TabPage), tr("Results"));

    ui->buttonGroup1->setTitle(tr("Detect Peak"));
    ui->maximum->setText(tr("Maximum"));
    ui->maximum->setToolTip(tr("Measure only the largest peak"));
    ui->first->setText(tr("First"));
    ui->first->setToolTip(tr("Measure only the first peak that satisfies the detection criteria"));
    ui->all->setText(tr("All"));
    ui->all->setToolTip(tr("Measure all peaks that satisfy the detection criteria"));
    ui->buttonGroup1_2->setTitle(tr("Peak Direction"));
    ui->positive->setText(tr("Positive"));
    ui->positive->setToolTip(tr("Measure positive-going peaks"));
    ui->negative->setText(tr("Negative"));
    ui->negative->setToolTip(tr("Measure negative-going peaks"));
    ui->automatic->setText(tr("Automatic"));
    ui->automatic->setToolTip(tr("Measure peaks with the largest absolute amplitude"));
    ui->detectionCriteriaGroup->setTitle(tr("Detection Criteria"));
    ui->thresholdGroup->setTitle(tr("Threshold"));
    ui->percentageThreshold->setText(tr("Percentage"));
    ui->percentageThreshold->setToolTip(
        tr("Specify peak threshold as a percentage of the maximum amplitude in each episode"));
    ui->absoluteThreshold->setText(tr("Absolute amplitude"));
    ui->absoluteThreshold->setToolTip(tr("Specify peak threshold as absolute amplitude (after optional baseline "
                                         "compensation for drift or offset)"));
    ui->peakThresholdLabel->setText(tr("Detect all peaks greater than"));
    ui->peakThresholdLabel->setToolTip(tr("To be detected, a peak must rise above a threshold level"));
    // peakUnits follows the threshold mode and is written by the command and the mode slots.
    if (ui->peakUnits->text().isEmpty() || percentageThreshold->isChecked())
        ui->peakUnits->setText(tr("% of maximum peak"));
    ui->valleyThresholdLabel->setText(tr("Separating valley is less than"));
    ui->valleyThresholdLabel->setToolTip(tr("To be detected, a peak must be separated from adjacent peaks by an "
                                            "valley that drops below a threshold level"));
    ui->valleyUnits->setText(tr("% of adjacent peaks"));
    ui->baseline->setText(tr("Apply detection criteria relative to baseline"));
    ui->baseline->setToolTip(tr("Before applying detection criteria, subtract baseline (average amplitude of the "
                                "first few points). This compensates for episode-to-episode drift. Shape parameters "
                                "are measured relative to baseline."));

    ui->shapeGroup->setTitle(tr("Shape Parameters"));
    ui->rise->setText(tr("Rise from"));
    ui->rise->setToolTip(tr("To measure rise, track backwards from peak until amplitude drops to minimum level, "
                            "then track forward until it rises to maximum level"));
    ui->riseFromPercent->setText(tr("%"));
    ui->riseTo->setText(tr("to"));
    ui->riseToPercent->setText(tr("% of peak"));
    ui->width->setText(tr("Width at"));
    ui->width->setToolTip(
        tr("To measure width, track forward and backward from peak until amplitude drops to specified level"));
    ui->widthPercent->setText(tr("% of peak"));
    ui->decay->setText(tr("Decay from"));
    ui->decay->setToolTip(tr("To measure decay, track forwards from peak until amplitude drops to minimum level, "
                             "then track backward until it rises to maximum level"));
    ui->decayFromPercent->setText(tr("%"));
    ui->decayTo->setText(tr("to"));
    ui->decayToPercent->setText(tr("% of peak"));
    ui->onset->setText(tr("Onset at"));
    ui->onset->setToolTip(
        tr("To measure onset, track backwards from peak until amplitude drops to specified level"));
    ui->onsetPercent->setText(tr("% of peak"));

    ui->measureGroup->setTitle(tr("Measure"));
    ui->amplitude->setText(tr("Peak amplitude"));
    ui->amplitude->setToolTip(tr("Amplitude may be measured exactly at the detected peak, or by averaging over a "
                                 "small region around the peak"));
    ui->position->setText(tr("Position of peak"));
    ui->position->setToolTip(tr("x-axis location of the peak (typically time of occurrence)"));
    ui->averageGroup->setTitle(tr("Reduce Noise"));
    ui->meanAmplitude->setText(tr("Calculate mean amplitude"));
    ui->meanAmplitude->setToolTip(
        tr("Reduce noise on peak amplitude measurement by calculating the mean over a range around the maximum"));
    ui->fromLabel->setText(tr("from"));
    ui->beforeLabel->setText(tr("before peak"));
    ui->toLabel->setText(tr("to"));
    ui->afterLabel->setText(tr("after peak"));

    ui->textLabel1_3->setText(tr("When detecting all peaks in a multi-episode graph..."));
    ui->startNewTable->setText(tr("Start a new table of measurements for each episode"));
    ui->startNewTable->setToolTip(tr("Insert a line-break and episode number between each table of results"));
    ui->addEpisodeColumn->setText(tr("Include the episode number of each peak in the table"));
    ui->addEpisodeColumn->setToolTip(tr("Include episode number as a separate column in the results table"));

    ui->restrictRange->setText(tr("Specify x-axis range for peak detection"));
    ui->restrictRange->setToolTip(tr("Use an x-axis range dialog to limit the peak detection range. If not "
                                     "checked, detection is limited to the visible range."));
    ui->bypass->setText(tr("'Peak Measure' toolbar button bypasses this dialog"));
    ui->bypass->setToolTip(tr("To simplify routine analysis, clicking the 'Peak Measure' button in the analysis "
                              "toolbar will bypass this dialog"));
    ui->cancel->setText(tr("Cancel"));
    ui->OK->setText(tr("OK"));
}

QString PeakDialog::fieldText(double value)
{
    return NumberFields::format(value, kFieldDigits);
}

// Binds the number to the field as well as showing it, so that fieldValue can go back to the
// number behind the rounded text. A null field is ignored.
void PeakDialog::writeField(QLineEdit* field, double value)
{
    if (!field)
        return;
    // The pair is set before the text, so that a slot the text reaches reads the value.
    const QString text = boundFields[field].write(value, kFieldDigits);
    field->setText(text);
}

double PeakDialog::fieldValue(const QLineEdit* field) const
{
    return field ? boundValue(field, field->text()) : 0.0;
}

// A field that writeField never filled has no bound number and is parsed from its text. For the
// others the modified flag goes along with the text: typing sets it and setText clears it, which
// tells a user's entry from a written one.
double PeakDialog::boundValue(const QLineEdit* field, const QString& text) const
{
    const auto bound = boundFields.find(field);
    if (bound == boundFields.end())
        return NumberFields::readNumber(text);
    return bound->second.read(text, field->isModified());
}

// Copies the settings without touching the widgets; the mode copied here has to agree with the
// checked mode button, as the mode slots return early on it. The line flag is cleared without
// erasing, so a line still shown in an earlier view has to be erased before this call. A null view
// leaves the earlier threshold, mode and direction in place.
void PeakDialog::initialize(GraphView* view)
{
    graphView = view;
    thresholdLineDrawn = false;
    if (!view)
        return;
    thresholdValue = view->peakThreshold;
    thresholdIsPercentage = view->percentageThreshold;
    peakDirection = view->peakDirection;
}

// Draws at most once until the next erase, so callers need not know whether a line is shown. A
// changed value or direction therefore needs an erase first, as in updateThresholdLine.
void PeakDialog::drawThresholdLine()
{
    if (thresholdLineDrawn || !graphView)
        return;
    graphView->drawPeakThreshold(thresholdValue, thresholdIsPercentage, peakDirection);
    thresholdLineDrawn = true;
}

// The flag is cleared even when the view is gone, so that a later view can get a line again.
void PeakDialog::eraseThresholdLine()
{
    if (!thresholdLineDrawn)
        return;
    if (graphView)
        graphView->erasePeakThreshold();
    thresholdLineDrawn = false;
}

void PeakDialog::updateThresholdLine()
{
    // The maximum search uses no threshold and shows no line. While loading() holds, the stored
    // values still change but the line is left as it is.
    if (maximum->isChecked() || loading())
        return;
    eraseThresholdLine();
    drawThresholdLine();
}

// Disabling a group box disables what it contains. Enabling it again does not revive widgets
// disabled on their own, so the choice made by meanAmplitudeClicked survives.
void PeakDialog::amplitudeClicked()
{
    averageGroup->setEnabled(amplitude->isChecked());
}

void PeakDialog::meanAmplitudeClicked()
{
    enableAll(averageRow, meanAmplitude->isChecked());
}

void PeakDialog::maximumClicked()
{
    detectionCriteriaGroup->setEnabled(false);
    eraseThresholdLine();
}

// By the time clicked arrives the exclusive buttons have changed over, so maximum already reads
// unchecked. Going from first to all keeps the line that is there, because a second draw does
// nothing.
void PeakDialog::firstClicked()
{
    detectionCriteriaGroup->setEnabled(!maximum->isChecked());
    drawThresholdLine();
}

void PeakDialog::allClicked()
{
    firstClicked();
}

// An absolute threshold is typed in the front group's display units, and measurePeaksInTrace
// divides it by that group's scale: with a scale of 1000, 20 becomes 0.02 in the data. Without a
// front group the text is empty.
QString PeakDialog::frontUnits() const
{
    if (!graphView || !graphView->frontGroupView)
        return QString();
    return graphView->frontGroupView->yDisplayUnits.convertToString(false);
}

void PeakDialog::absoluteThresholdClicked()
{
    // A click on the button that is already checked arrives here too. Converting again would scale
    // the number twice: with a maximum of 400, 50 % becomes 200, and then 800.
    if (!thresholdIsPercentage)
        return;
    // The mode changes before the field is written, because the write runs peakThresholdChanged.
    // Still in percentage mode, that slot would take a converted 200 for more than 100 % and put
    // 50 in its place.
    thresholdIsPercentage = false;
    writeField(peakThreshold, thresholdValue * referenceMaximum(graphView) / 100.0);
    peakUnits->setText(frontUnits());
}

void PeakDialog::percentageThresholdClicked()
{
    if (thresholdIsPercentage)
        return;
    thresholdIsPercentage = true;
    const double percentage = thresholdValue / (referenceMaximum(graphView) / 100.0);
    // The cap keeps a threshold above the maximum at 100 %. With a maximum of 400, 600 gives 150,
    // which peakThresholdChanged would otherwise replace by 50.
    writeField(peakThreshold, std::min(percentage, 100.0));
    peakUnits->setText(tr("% of maximum peak"));
}

// A negative entry loses its sign and a percentage above 100 becomes 50. Only an accepted value
// redraws the line, so -150 in percentage mode passes through 150 and 50 and draws once, for 50.
void PeakDialog::peakThresholdChanged(const QString& text)
{
    thresholdValue = boundValue(peakThreshold, text);
    // Writing the field back comes here again, with the corrected value.
    if (thresholdValue < 0.0)
        writeField(peakThreshold, -thresholdValue);
    else if (thresholdIsPercentage && thresholdValue > 100.0)
        writeField(peakThreshold, 50.0);
    else
        updateThresholdLine();
}

// Takes 1 for positive, -1 for negative and 0 for whichever side reaches further from zero. The
// maximum is recomputed before the redraw because the line refers to it, and later mode
// conversions use it too; the threshold number itself stays as typed.
void PeakDialog::directionClicked(int direction)
{
    peakDirection = direction;
    if (graphView)
        graphView->calculateAbsoluteYMax(direction);
    updateThresholdLine();
}

void PeakDialog::automaticClicked()
{
    directionClicked(0);
}

void PeakDialog::positiveClicked()
{
    directionClicked(1);
}

void PeakDialog::negativeClicked()
{
    directionClicked(-1);
}

// Reads the box instead of taking the signal's argument, so it can also be called directly, for
// instance after setting a box to the state it already has, which raises no toggled.
void PeakDialog::riseClicked()
{
    enableAll(riseRow, rise->isChecked());
}

void PeakDialog::decayClicked()
{
    enableAll(decayRow, decay->isChecked());
}

void PeakDialog::widthClicked()
{
    enableAll(widthRow, widthCheck->isChecked());
}

// As with the other rows, disabling leaves the typed level in its field, and checking the box
// again makes it available unchanged.
void PeakDialog::onsetClicked()
{
    enableAll(onsetRow, onset->isChecked());
}
