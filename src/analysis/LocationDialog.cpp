#include "analysis/LocationDialog.h"

#include "analysis/RangeDialog.h"
#include "data/NumberHelpers.h"
#include "graph-view/GraphView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

template <class Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

LocationDialog::LocationDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(tr("Location"));
    messageLabel = named(new QLabel(tr("Location"), this), "messageLabel");
    locationLineEdit = named(new QLineEdit(this), "locationLineEdit");
    unitsLabel = named(new QLabel(QStringLiteral("ms"), this), "unitsLabel");
    allGroupsCheckBox = named(new QCheckBox(tr("Apply to all groups"), this), "allGroupsCheckBox");
    cancel = named(new QPushButton(tr("Cancel"), this), "cancel");
    ok = named(new QPushButton(tr("OK"), this), "ok");
    ok->setDefault(true);

    auto* row = new QHBoxLayout(this);
    for (QWidget* widget : {static_cast<QWidget*>(messageLabel), static_cast<QWidget*>(locationLineEdit),
                            static_cast<QWidget*>(unitsLabel), static_cast<QWidget*>(allGroupsCheckBox),
                            static_cast<QWidget*>(cancel), static_cast<QWidget*>(ok)})
        row->addWidget(widget);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(locationLineEdit, &QLineEdit::textChanged, this, &LocationDialog::locationLineEditChanged);
}

void LocationDialog::initialize(GraphView* view, QPoint position, double x)
{
    placeLiveDialog(this, view, position);
    connect(view, &GraphView::locationChanged, this, &LocationDialog::updateLocationDialog);
    connect(view, &GraphView::locationDialogDone, this, &QDialog::accept);
    connect(this, &LocationDialog::locationChangedByDialog, view, &GraphView::updateLocationFeedback);
    xDisplayFactor = view->xDisplayScale;
    digits = calculateSignificantFigures(view->xDisplayMin * xDisplayFactor, view->xDisplayMax * xDisplayFactor) + 1;
    unitsLabel->setText(view->xDisplayUnits.convertToString(false));
    locationLineEdit->setText(QString::number(x * xDisplayFactor, 'g', digits));
}

void LocationDialog::updateLocationDialog(double x)
{
    locationLineEdit->setText(QString::number(x * xDisplayFactor, 'g', digits));
    locationLineEdit->setFocus();
}

void LocationDialog::locationLineEditChanged(const QString& text)
{
    bool number = false;
    const double shown = text.trimmed().toDouble(&number);
    emit locationChangedByDialog(number && xDisplayFactor != 0.0 ? shown / xDisplayFactor : 0.0);
}
