/*
 * Keeps a text field and the graph's location cursor at the same X, with the field as the
 * go-between. Values from the view arrive in data units, are scaled and rounded into the field,
 * and the text change sends the value read back from it to the view; typing takes the same way
 * out. initialize has to run before the dialog is of use, since it makes the connections and sets
 * the scale and precision.
 */
#include "analysis/LocationDialog.h"

#include "analysis/RangeDialog.h"
#include "data/NumberHelpers.h"
#include "graph-view/GraphView.h"

#include "ui_LocationDialog.h"

#include <QEvent>

LocationDialog::LocationDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::LocationDialog>())
{
    ui->setupUi(this);
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    messageLabel = ui->messageLabel;
    locationLineEdit = ui->locationLineEdit;
    unitsLabel = ui->unitsLabel;
    allGroupsCheckBox = ui->allGroupsCheckBox;
    ok = ui->ok;
    cancel = ui->cancel;
    languageChange();

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(locationLineEdit, &QLineEdit::textChanged, this, &LocationDialog::locationLineEditChanged);
}

LocationDialog::~LocationDialog() = default;

void LocationDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void LocationDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("LocationDialog"));
    ui->messageLabel->setText(tr("Measure"));
    ui->messageLabel->setToolTip(
        tr("To set range, type, or move min and max cursor, or drag out a range in x-axis"));
    ui->unitsLabel->setText(tr("ms"));
    ui->allGroupsCheckBox->setText(tr("Apply to all groups"));
    ui->cancel->setText(tr("Cancel"));
    ui->ok->setText(tr("OK"));
}

void LocationDialog::initialize(GraphView* view, QPoint position, double x)
{
    placeLiveDialog(this, view, position);
    connect(view, &GraphView::locationChanged, this, &LocationDialog::updateLocationDialog);
    connect(view, &GraphView::locationDialogDone, this, &QDialog::accept);
    connect(this, &LocationDialog::locationChangedByDialog, view, &GraphView::updateLocationFeedback);
    xDisplayFactor = view->xDisplayScale;
    // One digit more than the function gives for the two ends of the displayed range.
    digits = calculateSignificantFigures(view->xDisplayMin * xDisplayFactor, view->xDisplayMax * xDisplayFactor) + 1;
    unitsLabel->setText(view->xDisplayUnits.convertToString(false));
    // Comes last: the text change runs locationLineEditChanged at once, which needs xDisplayFactor
    // and the connection to the view.
    locationLineEdit->setText(QString::number(x * xDisplayFactor, 'g', digits));
}

void LocationDialog::updateLocationDialog(double x)
{
    // Rounds to digits: with 5 and a factor of 1, 12.34567 becomes 12.346, and that is what the
    // cursor gets.
    locationLineEdit->setText(QString::number(x * xDisplayFactor, 'g', digits));
    locationLineEdit->setFocus();
}

void LocationDialog::locationLineEditChanged(const QString& text)
{
    emit locationChangedByDialog(readDisplayedValue(text, xDisplayFactor));
}
