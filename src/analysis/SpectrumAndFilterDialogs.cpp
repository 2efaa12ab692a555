/*
 * Runs two option forms whose number fields are corrected while the user types. In the spectrum
 * form typing and the x2 and ÷2 buttons both end in textChanged, so pointsPerSegmentChanged is the
 * one place that rounds the count. In the filter form the cut-off and the width drive each other
 * through follow(), sharing one depth counter that ends the exchange. Both constructors call
 * setupUi before anything else, because the widgets do not exist until then.
 */
#include "analysis/SpectrumAndFilterDialogs.h"

#include "analysis/GaussianKernel.h"
#include "framework/NumberFields.h"

#include "ui_FilterDialog.h"
#include "ui_PowerSpectrumDialog.h"


#include <algorithm>
#include <climits>

namespace {

// 2^30 is the largest power of two a 32-bit int can hold, so the result of powerOfTwoAtMost can be
// narrowed without loss.
constexpr qint64 kLargestPowerOfTwo = qint64(1) << 30;

// Writes the constant divided by the number in text into target, unless target has the
// focus, the text is not a finite number or target already shows that. Each rewrite answers
// the one before and rounding settles within a few; depth cuts off a longer chain.
void follow(const QString& text, QLineEdit* target, int digits, int& depth)
{
    // The focus test protects the field being typed in: a new cut-off rewrites the width, the
    // width's textChanged calls back towards the cut-off, and the chain stops here.
    if (target->hasFocus() || depth > 8)
        return;
    bool ok = false;
    const double value = NumberFields::readNumber(text, &ok);
    if (!ok)
        return;
    // The two values are inversely proportional with the same constant, so this one division
    // serves both directions.
    const QString written = NumberFields::format(kFilterWidthConstant / value, digits);
    if (written == target->text())
        return;
    // setText emits textChanged before it returns, so the answering rewrite runs inside this call
    // and sees the raised depth. The counter belongs to the dialog and must be lowered again, or
    // later edits would be cut off.
    ++depth;
    target->setText(written);
    --depth;
}

} // namespace

int powerOfTwoAtMost(qint64 count)
{
    // Starting at 1 gives zero and negative counts a usable result. For 1000 the power climbs to
    // 512 and stops, since 1024 is too large.
    qint64 power = 1;
    while (power * 2 <= count && power < kLargestPowerOfTwo)
        power *= 2;
    return int(power);
}

// ---- Power spectrum ----

PowerSpectrumDialog::PowerSpectrumDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AnalysisFormDialog(parent, flags)
    , ui(std::make_unique<Ui::PowerSpectrumDialog>())
{
    ui->setupUi(this);
    finishForm(name, modal, ui->OK, ui->cancel);
    connect(ui->processInSegments, &QCheckBox::toggled, this, &PowerSpectrumDialog::processInSegmentsChanged);
    connect(ui->powerOfTwo, &QCheckBox::toggled, this, &PowerSpectrumDialog::powerOfTwoChanged);
    connect(ui->pointsInEachSegment, &QLineEdit::textChanged, this, &PowerSpectrumDialog::pointsPerSegmentChanged);
    connect(ui->multiplyByTwo, &QToolButton::clicked, this, &PowerSpectrumDialog::multiplyByTwoClicked);
    connect(ui->divideByTwo, &QToolButton::clicked, this, &PowerSpectrumDialog::divideByTwoClicked);
}

PowerSpectrumDialog::~PowerSpectrumDialog() = default;

void PowerSpectrumDialog::processInSegmentsChanged(bool on)
{
    ui->sectionLengthGroup->setEnabled(on);
}

void PowerSpectrumDialog::powerOfTwoChanged(bool on)
{
    // Locking the field does not stop the x2 and ÷2 buttons, which write to it from code. Ticking
    // the box emits no textChanged, so the present text is handed to the rounding slot directly.
    ui->pointsInEachSegment->setEnabled(!on);
    if (on)
        pointsPerSegmentChanged(ui->pointsInEachSegment->text());
}

void PowerSpectrumDialog::pointsPerSegmentChanged(const QString& text)
{
    if (!ui->powerOfTwo->isChecked())
        return;
    const QString rounded = QString::number(powerOfTwoAtMost(NumberFields::readInteger(text)));
    // Writing the rounded text enters this slot a second time, and the comparison ends it there:
    // 1000 becomes 512, and 512 rounds to itself.
    if (rounded != text)
        ui->pointsInEachSegment->setText(rounded);
    ui->pointsInEachSegment->repaint();
}

void PowerSpectrumDialog::multiplyByTwoClicked()
{
    // Doubled in 64 bits and kept within the field's integers.
    writeCount(std::min<qint64>(qint64(NumberFields::readInteger(ui->pointsInEachSegment->text())) * 2, INT_MAX));
}

void PowerSpectrumDialog::divideByTwoClicked()
{
    // Integer division drops the remainder, so 5 becomes 2. With the power-of-two option on, 1
    // becomes 0 and the rounding slot brings it back to 1.
    writeCount(NumberFields::readInteger(ui->pointsInEachSegment->text()) / 2);
}

// Goes through setText so that textChanged applies the power-of-two rule to button presses too:
// with it on, doubling 2^30 is cut to INT_MAX and then rounded back to 2^30.
void PowerSpectrumDialog::writeCount(qint64 count)
{
    ui->pointsInEachSegment->setText(QString::number(count));
}

void PowerSpectrumDialog::languageChange()
{
    // Comes first because it resets the widgets to the form's own texts; the lines below then
    // replace them.
    ui->retranslateUi(this);
    setWindowTitle(tr("Power Spectrum"));
    ui->buttonGroup1->setTitle(QString());
    ui->textLabel1_3->setText(
        tr("Performance can be poor when calculating the Power Spectrum of a \nlarge number of data points. \n\nFor "
           "faster performance, each trace can be divided into segments, \nand the average power spectrum "
           "calculated.\n\nFor optimal performance, each segment should contain a number of \npoints that is a "
           "power of 2 (for example, 512, 1024, 2048, etc.). \n\nProcessing in segments sacrifices information at "
           "low frequencies, \nbut produces a cleaner power spectrum at other frequencies."));
    ui->processInSegments->setText(tr("Process trace in segments"));
    ui->sectionLengthGroup->setTitle(QString());
    ui->powerOfTwo->setText(tr("Number of points in each segment is a power of 2"));
    ui->textLabel1->setText(tr("Points in each segment"));
    ui->multiplyByTwo->setText(tr("x2"));
    ui->divideByTwo->setText(QStringLiteral("\u00F72"));
    ui->cancel->setText(tr("Cancel"));
    ui->OK->setText(tr("OK"));
}

// ---- Filter ----

FilterDialog::FilterDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AnalysisFormDialog(parent, flags)
    , ui(std::make_unique<Ui::FilterDialog>())
{
    ui->setupUi(this);
    finishForm(name, modal, ui->OK, ui->cancel);
    ui->filterCutoffUnits->setText(QStringLiteral("Hz"));
    ui->filterWidthUnits->setText(QStringLiteral("ms"));
    ui->allGroups->setChecked(true);
    connect(ui->filterCutoff, &QLineEdit::textChanged, this, &FilterDialog::frequencyChanged);
    connect(ui->filterWidth, &QLineEdit::textChanged, this, &FilterDialog::widthChanged);
}

FilterDialog::~FilterDialog() = default;

void FilterDialog::frequencyChanged(const QString& text)
{
    follow(text, ui->filterWidth, significantDigits, rewriting);
}

void FilterDialog::widthChanged(const QString& text)
{
    // Passes the same counter as frequencyChanged, so a chain bouncing between the two fields is
    // counted as one.
    follow(text, ui->filterCutoff, significantDigits, rewriting);
}

void FilterDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Low-Pass Gaussian Filter"));
    ui->textLabel1->setText(tr("Filter Cutoff"));
    ui->textLabel1->setToolTip(tr("Filter out frequencies above the cutoff"));
    ui->textLabel1_2->setText(tr("Filter Width"));
    ui->textLabel1_2->setToolTip(tr("Width of the shortest event after filter is applied"));
    ui->allGroups->setText(tr("Filter All Groups"));
    ui->cancel->setText(tr("Cancel"));
    ui->OK->setText(tr("OK"));
}
