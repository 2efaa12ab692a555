#include "analysis/NewGraphDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

void setUp(QDialog* dialog, const char* name, bool modal, const QString& title)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setModal(modal);
    dialog->setWindowTitle(title);
}

// Cancel and OK at the foot of the layout.
void addButtons(QDialog* dialog, QBoxLayout* layout)
{
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QDialog::tr("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* ok = new QPushButton(QDialog::tr("OK"), dialog);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

QCheckBox* checkBox(QWidget* parent, QLayout* layout, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    layout->addWidget(box);
    return box;
}

QRadioButton* radio(QWidget* parent, QLayout* layout, const char* name, const QString& text)
{
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
}

} // namespace

HistogramDialog::HistogramDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setUp(this, name, modal, tr("Convert Trace to Histogram"));
    auto* layout = new QVBoxLayout(this);
    radio(this, layout, "simpleHistogram", tr("Simple histogram"));
    radio(this, layout, "probabilityDensityFunction", tr("Probability density function"));
    auto* row = new QHBoxLayout;
    auto* width = new QLineEdit(this);
    width->setObjectName(QStringLiteral("binWidth"));
    auto* units = new QLabel(this);
    units->setObjectName(QStringLiteral("binWidthUnits"));
    row->addWidget(new QLabel(tr("Bin width"), this));
    row->addWidget(width);
    row->addWidget(units);
    layout->addLayout(row);
    auto* bins = new QGroupBox(this);
    auto* binLayout = new QVBoxLayout(bins);
    radio(bins, binLayout, "zeroCenteredBins", tr("Zero-centred bins"));
    radio(bins, binLayout, "zeroAlignedBins", tr("Zero-aligned bins"));
    layout->addWidget(bins);
    checkBox(this, layout, "errorBars", tr("Include error bars (\u00b11 SD)"));
    checkBox(this, layout, "confidenceIntervals", tr("Include 95% confidence interval"));
    auto* resampled = checkBox(this, layout, "resampledHistograms", tr("Include resampled histograms"));
    resampleNTimes = new QLineEdit(this);
    resampleNTimes->setObjectName(QStringLiteral("resampleNTimes"));
    layout->addWidget(resampleNTimes);
    addButtons(this, layout);
    connect(resampled, &QCheckBox::toggled, this, &HistogramDialog::resmapleHistogramsClicked);
    resmapleHistogramsClicked(false);
}

void HistogramDialog::resmapleHistogramsClicked(bool on)
{
    resampleNTimes->setEnabled(on);
}
