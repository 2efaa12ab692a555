#include "analysis/PeakDialog.h"

#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void enableAll(const QList<QWidget*>& widgets, bool enabled)
{
    for (QWidget* widget : widgets)
        widget->setEnabled(enabled);
}

} // namespace

PeakDialog::PeakDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(tr("Find and Measure Peaks and Shapes"));
    auto* layout = new QVBoxLayout(this);

    auto* typeGroup = named(new QGroupBox(tr("Detect Peak"), this), "buttonGroup1");
    auto* typeRow = new QHBoxLayout(typeGroup);
    maximum = named(new QRadioButton(tr("Maximum"), typeGroup), "maximum");
    first = named(new QRadioButton(tr("First"), typeGroup), "first");
    all = named(new QRadioButton(tr("All"), typeGroup), "all");
    for (QRadioButton* button : {maximum, first, all})
        typeRow->addWidget(button);
    auto* directionGroup = named(new QGroupBox(tr("Peak Direction"), this), "buttonGroup1_2");
    auto* directionRow = new QHBoxLayout(directionGroup);
    positive = named(new QRadioButton(tr("Positive"), directionGroup), "positive");
    negative = named(new QRadioButton(tr("Negative"), directionGroup), "negative");
    automatic = named(new QRadioButton(tr("Automatic"), directionGroup), "automatic");
    for (QRadioButton* button : {positive, negative, automatic})
        directionRow->addWidget(button);
    auto* topRow = new QHBoxLayout;
    topRow->addWidget(typeGroup);
    topRow->addWidget(directionGroup);
    layout->addLayout(topRow);

    detectionCriteriaGroup = named(new QGroupBox(tr("Detection Criteria"), this), "detectionCriteriaGroup");
    auto* criteria = new QGridLayout(detectionCriteriaGroup);
    auto* thresholdGroup = named(new QGroupBox(tr("Threshold"), detectionCriteriaGroup), "thresholdGroup");
    auto* modeRow = new QHBoxLayout(thresholdGroup);
    percentageThreshold = named(new QRadioButton(tr("Percentage"), thresholdGroup), "percentageThreshold");
    absoluteThreshold = named(new QRadioButton(tr("Absolute amplitude"), thresholdGroup), "absoluteThreshold");
    modeRow->addWidget(percentageThreshold);
    modeRow->addWidget(absoluteThreshold);
    criteria->addWidget(thresholdGroup, 0, 0, 1, 3);
    criteria->addWidget(named(new QLabel(tr("Detect all peaks greater than"), detectionCriteriaGroup),
                              "peakThresholdLabel"), 1, 0);
    peakThreshold = named(new QLineEdit(detectionCriteriaGroup), "peakThreshold");
    peakUnits = named(new QLabel(tr("% of maximum peak"), detectionCriteriaGroup), "peakUnits");
    criteria->addWidget(peakThreshold, 1, 1);
    criteria->addWidget(peakUnits, 1, 2);
    criteria->addWidget(named(new QLabel(tr("Separating valley is less than"), detectionCriteriaGroup),
                              "valleyThresholdLabel"), 2, 0);
    valleyThreshold = named(new QLineEdit(detectionCriteriaGroup), "valleyThreshold");
    valleyUnits = named(new QLabel(tr("% of adjacent peaks"), detectionCriteriaGroup), "valleyUnits");
    criteria->addWidget(valleyThreshold, 2, 1);
    criteria->addWidget(valleyUnits, 2, 2);
    baseline = named(new QCheckBox(tr("Apply detection criteria relative to baseline"), detectionCriteriaGroup),
                     "baseline");
    criteria->addWidget(baseline, 3, 0, 1, 3);
    peakThreshold->setFixedWidth(60);
    valleyThreshold->setFixedWidth(60);
    layout->addWidget(detectionCriteriaGroup);

    auto* shapeGroup = named(new QGroupBox(tr("Shape Parameters"), this), "shapeGroup");
    auto* shapes = new QGridLayout(shapeGroup);
    // One row of the grid: its check box, then a field for each cell without text and a
    // label for each cell with text.
    auto shapeRow = [&](int row, QCheckBox*& box, const char* boxName, const QString& boxText,
                        const QList<QPair<const char*, QString>>& cells) {
        box = named(new QCheckBox(boxText, shapeGroup), boxName);
        shapes->addWidget(box, row, 0);
        QList<QWidget*> widgets;
        for (const auto& [cellName, text] : cells) {
            QWidget* widget = nullptr;
            if (text.isNull()) {
                widget = named(new QLineEdit(shapeGroup), cellName);
                widget->setFixedWidth(60);
            } else {
                widget = named(new QLabel(text, shapeGroup), cellName);
            }
            shapes->addWidget(widget, row, int(widgets.size()) + 1);
            widgets << widget;
        }
        return widgets;
    };
    const QString ofPeak = tr("% of peak");
    riseRow = shapeRow(0, rise, "rise", tr("Rise from"),
                       {{"measureRiseFrom", {}}, {"riseFromPercent", tr("%")}, {"riseTo", tr("to")},
                        {"measureRiseTo", {}}, {"riseToPercent", ofPeak}});
    widthRow = shapeRow(1, widthCheck, "width", tr("Width at"), {{"measureWidthAt", {}}, {"widthPercent", ofPeak}});
    decayRow = shapeRow(2, decay, "decay", tr("Decay from"),
                        {{"measureDecayFrom", {}}, {"decayFromPercent", tr("%")}, {"decayTo", tr("to")},
                         {"measureDecayTo", {}}, {"decayToPercent", ofPeak}});
    onsetRow = shapeRow(3, onset, "onset", tr("Onset at"), {{"measureOnsetAt", {}}, {"onsetPercent", ofPeak}});
    measureRiseFrom = static_cast<QLineEdit*>(riseRow.at(0));
    measureRiseTo = static_cast<QLineEdit*>(riseRow.at(3));
    measureWidthAt = static_cast<QLineEdit*>(widthRow.at(0));
    measureDecayFrom = static_cast<QLineEdit*>(decayRow.at(0));
    measureDecayTo = static_cast<QLineEdit*>(decayRow.at(3));
    measureOnsetAt = static_cast<QLineEdit*>(onsetRow.at(0));
    layout->addWidget(shapeGroup);

    auto* measureGroup = named(new QGroupBox(tr("Measure"), this), "measureGroup");
    auto* measureRow = new QHBoxLayout(measureGroup);
    amplitude = named(new QCheckBox(tr("Peak amplitude"), measureGroup), "amplitude");
    position = named(new QCheckBox(tr("Position of peak"), measureGroup), "position");
    measureRow->addWidget(amplitude);
    measureRow->addWidget(position);
    layout->addWidget(measureGroup);

    averageGroup = named(new QGroupBox(tr("Reduce Noise"), this), "averageGroup");
    auto* average = new QGridLayout(averageGroup);
    meanAmplitude = named(new QCheckBox(tr("Calculate mean amplitude"), averageGroup), "meanAmplitude");
    average->addWidget(meanAmplitude, 0, 0, 1, 4);
    auto* fromLabel = named(new QLabel(tr("from"), averageGroup), "fromLabel");
    averagePeakFrom = named(new QLineEdit(averageGroup), "averagePeakFrom");
    fromUnits = named(new QLabel(averageGroup), "fromUnits");
    auto* beforeLabel = named(new QLabel(tr("before peak"), averageGroup), "beforeLabel");
    auto* toLabel = named(new QLabel(tr("to"), averageGroup), "toLabel");
    averagePeakTo = named(new QLineEdit(averageGroup), "averagePeakTo");
    toUnits = named(new QLabel(averageGroup), "toUnits");
    auto* afterLabel = named(new QLabel(tr("after peak"), averageGroup), "afterLabel");
    averagePeakFrom->setFixedWidth(60);
    averagePeakTo->setFixedWidth(60);
    const QList<QWidget*> fromRow{fromLabel, averagePeakFrom, fromUnits, beforeLabel};
    const QList<QWidget*> toRow{toLabel, averagePeakTo, toUnits, afterLabel};
    for (int k = 0; k < 4; ++k) {
        average->addWidget(fromRow.at(k), 1, k);
        average->addWidget(toRow.at(k), 2, k);
    }
    averageRow = fromRow + toRow;
    layout->addWidget(averageGroup);

    auto* multiEpisodeGroup = named(new QGroupBox(this), "multiEpisodeGroup");
    auto* multi = new QVBoxLayout(multiEpisodeGroup);
    multi->addWidget(named(new QLabel(tr("When detecting all peaks in a multi-episode graph..."), multiEpisodeGroup),
                           "textLabel1_3"));
    startNewTable = named(new QCheckBox(tr("Start a new table of measurements for each episode"), multiEpisodeGroup),
                          "startNewTable");
    addEpisodeColumn = named(
        new QCheckBox(tr("Include the episode number of each peak in the table"), multiEpisodeGroup),
        "addEpisodeColumn");
    multi->addWidget(startNewTable);
    multi->addWidget(addEpisodeColumn);
    layout->addWidget(multiEpisodeGroup);

    restrictRange = named(new QCheckBox(tr("Specify x-axis range for peak detection"), this), "restrictRange");
    bypass = named(new QCheckBox(tr("'Peak Measure' toolbar button bypasses this dialog"), this), "bypass");
    layout->addWidget(restrictRange);
    layout->addWidget(bypass);

    auto* buttons = new QHBoxLayout;
    auto* cancel = named(new QPushButton(tr("Cancel"), this), "cancel");
    auto* ok = named(new QPushButton(tr("OK"), this), "OK");
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(amplitude, &QCheckBox::clicked, this, &PeakDialog::amplitudeClicked);
    connect(meanAmplitude, &QCheckBox::clicked, this, &PeakDialog::meanAmplitudeClicked);
    connect(maximum, &QRadioButton::clicked, this, &PeakDialog::maximumClicked);
    connect(first, &QRadioButton::clicked, this, &PeakDialog::firstClicked);
    connect(all, &QRadioButton::clicked, this, &PeakDialog::allClicked);
    connect(absoluteThreshold, &QRadioButton::clicked, this, &PeakDialog::absoluteThresholdClicked);
    connect(percentageThreshold, &QRadioButton::clicked, this, &PeakDialog::percentageThresholdClicked);
    connect(automatic, &QRadioButton::clicked, this, &PeakDialog::automaticClicked);
    connect(positive, &QRadioButton::clicked, this, &PeakDialog::positiveClicked);
    connect(negative, &QRadioButton::clicked, this, &PeakDialog::negativeClicked);
    connect(rise, &QCheckBox::clicked, this, &PeakDialog::riseClicked);
    connect(widthCheck, &QCheckBox::clicked, this, &PeakDialog::widthClicked);
    connect(onset, &QCheckBox::clicked, this, &PeakDialog::onsetClicked);
    connect(decay, &QCheckBox::clicked, this, &PeakDialog::decayClicked);
    connect(peakThreshold, &QLineEdit::textChanged, this, &PeakDialog::peakThresholdChanged);
}

QString PeakDialog::fieldText(double value)
{
    return QString::number(value, 'g', 4);
}

double PeakDialog::fieldValue(const QLineEdit* field)
{
    bool ok = false;
    const double value = field ? field->text().trimmed().toDouble(&ok) : 0.0;
    return ok && std::isfinite(value) ? value : 0.0;
}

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

void PeakDialog::drawThresholdLine()
{
    if (thresholdLineDrawn || !graphView)
        return;
    graphView->drawPeakThreshold(thresholdValue, thresholdIsPercentage, peakDirection);
    thresholdLineDrawn = true;
}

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
    if (maximum->isChecked())
        return;
    eraseThresholdLine();
    drawThresholdLine();
}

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

void PeakDialog::firstClicked()
{
    detectionCriteriaGroup->setEnabled(!maximum->isChecked());
    drawThresholdLine();
}

void PeakDialog::allClicked()
{
    firstClicked();
}

QString PeakDialog::frontUnits() const
{
    if (!graphView || !graphView->frontGroupView)
        return QString();
    return graphView->frontGroupView->yDisplayUnits.convertToString(false);
}

void PeakDialog::absoluteThresholdClicked()
{
    if (!thresholdIsPercentage)
        return;
    thresholdIsPercentage = false;
    const double reference = graphView ? graphView->absoluteYMax : 100.0;
    peakThreshold->setText(fieldText(thresholdValue * reference / 100.0));
    peakUnits->setText(frontUnits());
}

void PeakDialog::percentageThresholdClicked()
{
    if (thresholdIsPercentage)
        return;
    thresholdIsPercentage = true;
    const double reference = graphView ? graphView->absoluteYMax : 100.0;
    const double percentage = reference != 0.0 ? thresholdValue / (reference / 100.0) : 0.0;
    peakThreshold->setText(fieldText(std::min(percentage, 100.0)));
    peakUnits->setText(tr("% of maximum peak"));
}

void PeakDialog::peakThresholdChanged(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    thresholdValue = ok && std::isfinite(value) ? value : 0.0;
    // Writing the field back comes here again, with the corrected value.
    if (thresholdValue < 0.0)
        peakThreshold->setText(fieldText(-thresholdValue));
    else if (thresholdIsPercentage && thresholdValue > 100.0)
        peakThreshold->setText(fieldText(50.0));
    else
        updateThresholdLine();
}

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

void PeakDialog::onsetClicked()
{
    enableAll(onsetRow, onset->isChecked());
}
