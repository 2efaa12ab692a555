#include "analysis/RangeDialog.h"

#include "data/NumberHelpers.h"
#include "framework/WindowManager.h"
#include "graph-view/GraphView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

RangeDialog::RangeDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(tr("RangeDialog"));
    const QString tip = tr("To set range, type, or move min and max cursor, or drag out a range in x-axis");
    messageLabel = new QLabel(tr("Measure"), this);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setToolTip(tip);
    auto* fromLabel = new QLabel(tr("From"), this);
    fromLabel->setObjectName(QStringLiteral("fromLabel"));
    fromLabel->setToolTip(tip);
    fromLineEdit = new QLineEdit(this);
    fromLineEdit->setObjectName(QStringLiteral("fromLineEdit"));
    auto* toLabel = new QLabel(tr("To"), this);
    toLabel->setObjectName(QStringLiteral("toLabel"));
    toLineEdit = new QLineEdit(this);
    toLineEdit->setObjectName(QStringLiteral("toLineEdit"));
    unitsLabel = new QLabel(QStringLiteral("ms"), this);
    unitsLabel->setObjectName(QStringLiteral("unitsLabel"));
    allGroupsCheckBox = new QCheckBox(tr("Apply to all groups"), this);
    allGroupsCheckBox->setObjectName(QStringLiteral("allGroupsCheckBox"));
    cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    ok = new QPushButton(tr("Done"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);

    auto* row = new QHBoxLayout(this);
    for (QWidget* widget : {static_cast<QWidget*>(messageLabel), static_cast<QWidget*>(fromLabel),
                            static_cast<QWidget*>(fromLineEdit), static_cast<QWidget*>(toLabel),
                            static_cast<QWidget*>(toLineEdit), static_cast<QWidget*>(unitsLabel),
                            static_cast<QWidget*>(allGroupsCheckBox), static_cast<QWidget*>(cancel),
                            static_cast<QWidget*>(ok)})
        row->addWidget(widget);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(fromLineEdit, &QLineEdit::textChanged, this, &RangeDialog::fromChanged);
    connect(toLineEdit, &QLineEdit::textChanged, this, &RangeDialog::toChanged);
}

void RangeDialog::initialize(GraphView* view, QPoint position, double min, double max)
{
    placeLiveDialog(this, view, position);
    connect(view, &GraphView::rangeMinChanged, this, &RangeDialog::updateRangeMin);
    connect(view, &GraphView::rangeMaxChanged, this, &RangeDialog::updateRangeMax);
    connect(this, &RangeDialog::rangeMinChanged, view, &GraphView::updateRangeMin);
    connect(this, &RangeDialog::rangeMaxChanged, view, &GraphView::updateRangeMax);
    xDisplayFactor = view->xDisplayScale;
    digits = calculateSignificantFigures(view->xDisplayMin * xDisplayFactor, view->xDisplayMax * xDisplayFactor) + 1;
    unitsLabel->setText(view->xDisplayUnits.convertToString(false));
    writeValue(fromLineEdit, min);
    writeValue(toLineEdit, max);
}

double RangeDialog::fieldValue(const QLineEdit* field) const
{
    bool number = false;
    const double shown = field->text().trimmed().toDouble(&number);
    if (!number || xDisplayFactor == 0.0)
        return 0.0;
    return shown / xDisplayFactor;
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

void placeLiveDialog(QDialog* dialog, GraphView* view, QPoint position)
{
    if (position.isNull() && view) {
        const QWidget* origin = view->parentWidget() ? view->parentWidget() : view;
        const QPoint corner = origin->isWindow() ? origin->pos() : origin->mapToGlobal(QPoint(0, 0));
        position = corner + QPoint(view->plotLeft, 0);
    }
    dialog->move(position);
    if (gWindowManager)
        gWindowManager->forceOnscreen(dialog);
}
