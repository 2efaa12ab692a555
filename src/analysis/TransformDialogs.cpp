/*
 * Sets up two option forms and keeps their visible texts in languageChange, which can be run again
 * at any time. The scale form derives from QDialog directly and so handles its own name, modality,
 * buttons and language events, while the normalise form passes its name, modality and buttons to
 * finishForm. setAxis stores the axis and units and then reruns languageChange, so the title and
 * labels follow from those two members.
 */
#include "analysis/TransformDialogs.h"

#include "ui_NormalizeDialog.h"
#include "ui_ScaleAndOffsetDialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// ---- Scale and offset ----

ScaleAndOffsetDialog::ScaleAndOffsetDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::ScaleAndOffsetDialog>())
{
    ui->setupUi(this);
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    // Runs before setAxis can have been called, so the form starts out worded for X data with the
    // placeholder units.
    languageChange();
    // Factor 1 and offset 0 are the neutral values: X = X x 1 + 0 leaves the data unchanged if the
    // form is accepted as it opens.
    ui->scaleLineEdit->setText(QStringLiteral("1"));
    ui->offsetLineEdit->setText(QStringLiteral("0"));
    connect(ui->OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancel, &QPushButton::clicked, this, &QDialog::reject);
}

ScaleAndOffsetDialog::~ScaleAndOffsetDialog() = default;

void ScaleAndOffsetDialog::setAxis(bool forY, const QString& dataUnits)
{
    yData = forY;
    // A null string is turned into an empty one that is not null. Data without units then shows
    // nothing after the offset instead of the placeholder, which is kept for a form whose axis was
    // not set.
    units = dataUnits.isNull() ? QStringLiteral("") : dataUnits;
    languageChange();
}

void ScaleAndOffsetDialog::changeEvent(QEvent* event)
{
    // Qt sends this event when the application's translators change. The texts set from code must
    // then be rebuilt, and the event still goes on to QDialog.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void ScaleAndOffsetDialog::languageChange()
{
    // Must precede the axis-dependent texts, which it would otherwise overwrite with the form's
    // fixed ones.
    ui->retranslateUi(this);
    setWindowTitle(yData ? tr("Scale and Offset Y Data") : tr("Scale and Offset X Data"));
    ui->textLabel1->setText(yData ? tr("Y = Y") : tr("X = X"));
    ui->multiplyBy->setText(tr("x"));
    ui->divideBy->setText(QStringLiteral("\u00F7"));
    ui->textLabel2->setText(tr("+"));
    // Tests for null, not for empty, to tell units never given from units given as blank.
    ui->unitsLabel->setText(units.isNull() ? tr("nA") : units);
    ui->adjustAxis->setText(tr("Adjust Axis"));
    ui->cancel->setText(tr("Cancel"));
    ui->OK->setText(tr("OK"));
}

// ---- Normalisation ----

NormalizeDialog::NormalizeDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AnalysisFormDialog(parent, flags), ui(std::make_unique<Ui::NormalizeDialog>())
{
    ui->setupUi(this);
    finishForm(name, modal, ui->OK, ui->cancel);
    // clicked is not emitted by setChecked(), so code that presets one of these buttons must also
    // call the matching slot to bring the peak detection group into step.
    connect(ui->peakAmplitude, &QRadioButton::clicked, this, &NormalizeDialog::peakAmplitudeClicked);
    connect(ui->averageAmplitude, &QRadioButton::clicked, this, &NormalizeDialog::averageAmplitudeClicked);
}

NormalizeDialog::~NormalizeDialog() = default;

void NormalizeDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Normalize"));
    ui->normalizeGroup->setTitle(tr("Scale amplitude to = 1"));
    ui->peakAmplitude->setText(tr("Peak amplitude in selected range"));
    ui->peakAmplitude->setToolTip(
        tr("For each episode in front group, scale the episode so that its peak amplitude =1"));
    ui->averageAmplitude->setText(tr("Average amplitude over selected range"));
    ui->averageAmplitude->setToolTip(tr("For each episode in front group, scale the episode so that its average "
                                        "amplitude in the selected x-axis range = 1"));
    ui->adjustAxes->setText(tr("Adjust axes"));
    ui->peakDetectionGroup->setTitle(tr("Peak detection"));
    ui->automatic->setText(tr("Automatic"));
    ui->positive->setText(tr("Positive"));
    ui->negative->setText(tr("Negative"));
    ui->bypass->setText(tr("'Normalize' toolbar button bypasses this dialog"));
    ui->bypass->setToolTip(tr("To simplify routine analysis, clicking the 'Normalize' button in the analysis "
                              "toolbar will bypass this dialog."));
    ui->cancel->setText(tr("Cancel"));
    ui->OK->setText(tr("OK"));
}

void NormalizeDialog::peakAmplitudeClicked()
{
    ui->peakDetectionGroup->setEnabled(true);
}

void NormalizeDialog::averageAmplitudeClicked()
{
    // An average has no peak to look for. Disabling the group keeps the choices in it, so they are
    // back as they were when peak amplitude is clicked again.
    ui->peakDetectionGroup->setEnabled(false);
}
