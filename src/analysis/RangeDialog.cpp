/*
 * Keeps two text fields and a view's two range cursors in step through signals that run both ways.
 * A value from the view is scaled to displayed units and written as text; the field's change
 * signal then reads that text back and sends it on to the view. The loop ends there, because the
 * view's slots move a cursor without emitting again. Scale and digits must be set before the first
 * write. Two free functions parse a displayed value and place a live dialog.
 */
#include "analysis/RangeDialog.h"

#include "data/NumberHelpers.h"
#include "framework/NumberFields.h"
#include "framework/WindowManager.h"
#include "graph-view/GraphView.h"

#include "ui_RangeDialog.h"

#include <QEvent>

RangeDialog::RangeDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::RangeDialog>())
{
    ui->setupUi(this);
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    messageLabel = ui->messageLabel;
    fromLineEdit = ui->fromLineEdit;
    toLineEdit = ui->toLineEdit;
    unitsLabel = ui->unitsLabel;
    allGroupsCheckBox = ui->allGroupsCheckBox;
    ok = ui->ok;
    cancel = ui->cancel;
    languageChange();

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(fromLineEdit, &QLineEdit::textChanged, this, &RangeDialog::fromChanged);
    connect(toLineEdit, &QLineEdit::textChanged, this, &RangeDialog::toChanged);
}

// Defined here because the header only forward-declares Ui::RangeDialog, and unique_ptr needs the
// complete type to delete it.
RangeDialog::~RangeDialog() = default;

void RangeDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void RangeDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("RangeDialog"));
    const QString tip = tr("To set range, type, or move min and max cursor, or drag out a range in x-axis");
    ui->messageLabel->setText(tr("Measure"));
    ui->messageLabel->setToolTip(tip);
    ui->fromLabel->setText(tr("From"));
    ui->fromLabel->setToolTip(tip);
    ui->toLabel->setText(tr("To"));
    ui->unitsLabel->setText(tr("ms"));
    ui->allGroupsCheckBox->setText(tr("Apply to all groups"));
    ui->cancel->setText(tr("Cancel"));
    ui->ok->setText(tr("Done"));
}

void RangeDialog::initialize(GraphView* view, QPoint position, double min, double max)
{
    placeLiveDialog(this, view, position);
    // These connections must precede the writeValue calls, or the view would not hear of the
    // starting range.
    connect(view, &GraphView::rangeMinChanged, this, &RangeDialog::updateRangeMin);
    connect(view, &GraphView::rangeMaxChanged, this, &RangeDialog::updateRangeMax);
    connect(this, &RangeDialog::rangeMinChanged, view, &GraphView::updateRangeMin);
    connect(this, &RangeDialog::rangeMaxChanged, view, &GraphView::updateRangeMax);
    xDisplayFactor = view->xDisplayScale;
    // One digit more than the figure count for the visible range, since the view receives the
    // rounded text and not the exact number.
    digits = calculateSignificantFigures(view->xDisplayMin * xDisplayFactor, view->xDisplayMax * xDisplayFactor) + 1;
    unitsLabel->setText(view->xDisplayUnits.convertToString(false));
    writeValue(fromLineEdit, min);
    writeValue(toLineEdit, max);
}

double RangeDialog::fieldValue(const QLineEdit* field) const
{
    return readDisplayedValue(field->text(), xDisplayFactor);
}

void RangeDialog::updateRangeMin(double x)
{
    writeValue(fromLineEdit, x);
    fromLineEdit->setFocus();
}

void RangeDialog::updateRangeMax(double x)
{
    writeValue(toLineEdit, x);
    toLineEdit->setFocus();
}

void RangeDialog::fromChanged(const QString&)
{
    emit rangeMinChanged(fieldValue(fromLineEdit));
}

void RangeDialog::toChanged(const QString&)
{
    emit rangeMaxChanged(fieldValue(toLineEdit));
}

void RangeDialog::writeValue(QLineEdit* field, double x)
{
    field->setText(QString::number(x * xDisplayFactor, 'g', digits));
}

double readDisplayedValue(const QString& text, double displayFactor)
{
    const double shown = NumberFields::readNumber(text.trimmed());
    // With a factor of 1000, the text 250 gives 0.25 in data units; a zero factor skips the
    // division.
    return displayFactor == 0.0 ? 0.0 : shown / displayFactor;
}

void placeLiveDialog(QDialog* dialog, GraphView* view, QPoint position, LivePlacement beside)
{
    // QPoint(0, 0) is the null point, so a remembered position of 0, 0 also counts as never
    // placed.
    if (position.isNull() && view) {
        const QWidget* origin = beside == LivePlacement::ViewParent && view->parentWidget() ? view->parentWidget()
                                                                                           : view;
        // A window's pos() is already in screen coordinates, while a child's is relative to its
        // parent and has to be mapped.
        const QPoint corner = origin->isWindow() ? origin->pos() : origin->mapToGlobal(QPoint(0, 0));
        position = corner + QPoint(view->plotLeft, 0);
    }
    dialog->move(position);
    if (gWindowManager)
        gWindowManager->forceOnscreen(dialog);
}
