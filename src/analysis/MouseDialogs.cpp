#include "analysis/MouseDialogs.h"

#include "analysis/RangeDialog.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QLabel* namedLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* namedButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QRadioButton* namedRadio(const QString& text, const char* name, const QString& tip, QWidget* parent,
                         QLayout* layout)
{
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::fromLatin1(name));
    radio->setToolTip(tip);
    layout->addWidget(radio);
    return radio;
}

} // namespace

LiveReadoutDialog::LiveReadoutDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    messageLabel = namedLabel(QString(), "messageLabel", this);
    XPosition = namedLabel(QStringLiteral("0"), "XPosition", this);
    XUnitsLabel = namedLabel(QString(), "XUnitsLabel", this);
    YPosition = namedLabel(QStringLiteral("0"), "YPosition", this);
    YUnitsLabel = namedLabel(QString(), "YUnitsLabel", this);
    ok = nullptr;

    auto* layout = new QGridLayout(this);
    layout->addWidget(messageLabel, 0, 0, 1, 4);
    layout->addWidget(namedLabel(QStringLiteral("X"), "XLabel", this), 1, 0);
    layout->addWidget(XPosition, 1, 1);
    layout->addWidget(XUnitsLabel, 1, 2);
    layout->addWidget(namedLabel(QStringLiteral("Y"), "YLabel", this), 2, 0);
    layout->addWidget(YPosition, 2, 1);
    layout->addWidget(YUnitsLabel, 2, 2);
    for (QLabel* value : {XPosition, YPosition})
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-0.000e-000")));
}

void LiveReadoutDialog::addButtons(QPushButton* cancelButton)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    if (cancelButton) {
        row->addWidget(cancelButton);
        connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    }
    row->addWidget(ok);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    static_cast<QGridLayout*>(layout())->addLayout(row, 3, 0, 1, 4);
}

void LiveReadoutDialog::updateMousePosition(double x, double y, QString& units)
{
    XPosition->setText(QString::number(x, 'g', 3));
    YPosition->setText(QString::number(y, 'g', 3));
    YUnitsLabel->setText(units);
}

void LiveReadoutDialog::placeBeside(GraphView* view)
{
    const GraphPreferences& prefs = graphPreferences();
    placeLiveDialog(this, view, QPoint(prefs.rangeDialogLocationX, prefs.rangeDialogLocationY));
    XUnitsLabel->setText(view->xDisplayUnits.convertToString(false));
    YUnitsLabel->setText(view->frontGroupView->yDisplayUnits.convertToString(false));
}

PointDialog::PointDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : LiveReadoutDialog(parent, name, modal, flags)
{
    setWindowTitle(tr("Point"));
    ok = namedButton(tr("OK"), "ok", this);
    cancel = namedButton(tr("Cancel"), "cancel", this);
    addButtons(cancel);
}

MouseDialog::MouseDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : LiveReadoutDialog(parent, name, modal, flags)
{
    setWindowTitle(tr("Mouse Measurement"));
    ok = namedButton(tr("Done"), "ok", this);
    addButtons(nullptr);
}

MouseMeasureDialog::MouseMeasureDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(tr("Mouse Measurement"));
    auto* layout = new QVBoxLayout(this);
    auto* modes = new QGroupBox(tr("Measure"), this);
    modes->setObjectName(QStringLiteral("buttonGroup1"));
    auto* modeColumn = new QVBoxLayout(modes);
    namedRadio(tr("Location of mouse click"), "position", tr("Measure x and y location of mouse click"), modes,
               modeColumn);
    namedRadio(tr("Distance between two clicks"), "distance",
               tr("Measure delta-x and delta-y distances between two mouse clicks"), modes, modeColumn);
    namedRadio(tr("Amplitude difference between clicks"), "amplitudeDifference",
               tr("Measure the amplitude difference between two mouse clicks for every displayed trace in a group"),
               modes, modeColumn);
    namedRadio(tr("Amplitude at mouse click"), "amplitude",
               tr("Measure the amplitude at the mouse click for every displayed trace in a group"), modes,
               modeColumn);
    auto* axes = new QGroupBox(modes);
    axes->setObjectName(QStringLiteral("buttonGroup3"));
    auto* axisRow = new QHBoxLayout(axes);
    namedRadio(tr("X Only"), "X_only", QString(), axes, axisRow);
    namedRadio(tr("Y Only"), "Y_only", QString(), axes, axisRow);
    namedRadio(tr("X and Y"), "both", QString(), axes, axisRow);
    modeColumn->addWidget(axes);
    layout->addWidget(modes);

    auto* bypass = new QCheckBox(tr("'Mouse Measure' toolbar button\nbypasses this dialog"), this);
    bypass->setObjectName(QStringLiteral("bypass"));
    bypass->setToolTip(tr("To simplify routine analysis, clicking the 'Mouse Measure' button in the analysis "
                          "toolbar will bypass this dialog"));
    QFont small = bypass->font();
    small.setPointSize(9);
    bypass->setFont(small);
    layout->addWidget(bypass);

    auto* buttons = new QHBoxLayout;
    QPushButton* cancel = namedButton(tr("Cancel"), "cancel", this);
    QPushButton* ok = namedButton(tr("OK"), "ok", this);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
