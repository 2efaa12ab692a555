#include "graph-window/CopyGraphDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

template<typename Widget>
Widget* addNamed(QLayout* layout, QWidget* parent, const char* name, const QString& text)
{
    auto* widget = new Widget(text, parent);
    widget->setObjectName(QLatin1String(name));
    layout->addWidget(widget);
    return widget;
}

} // namespace

CopyGraphDialog::CopyGraphDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CopyGraphDialog"));
    setWindowTitle(tr("Copy"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* drawing = addNamed<QRadioButton>(layout, this, "drawing", tr("Drawing"));
    addNamed<QRadioButton>(layout, this, "snapshot", tr("Snapshot"));
    auto* tabText = addNamed<QRadioButton>(layout, this, "tabText", tr("Tab-delimited text"));

    auto* textGroup = new QGroupBox(tr("Tab-delimited text"), this);
    textGroup->setObjectName(QStringLiteral("tabTextGroup"));
    auto* textLayout = new QVBoxLayout(textGroup);
    addNamed<QCheckBox>(textLayout, textGroup, "includeColumnTitles", tr("Include column titles"));
    auto* digits = new QLineEdit(textGroup);
    digits->setObjectName(QStringLiteral("significantFigures"));
    textLayout->addWidget(digits);
    layout->addWidget(textGroup);

    auto* vectorGroup = new QGroupBox(tr("Line drawing"), this);
    vectorGroup->setObjectName(QStringLiteral("vectorExportGroup"));
    auto* vectorLayout = new QVBoxLayout(vectorGroup);
    addNamed<QRadioButton>(vectorLayout, vectorGroup, "optimizedLineDrawing", tr("Optimized line drawing"));
    addNamed<QRadioButton>(vectorLayout, vectorGroup, "drawEveryDataPoint", tr("Draw every data point"));
    layout->addWidget(vectorGroup);

    auto* buttons = new QHBoxLayout;
    auto* cancel = addNamed<QPushButton>(buttons, this, "cancel", tr("Cancel"));
    auto* ok = addNamed<QPushButton>(buttons, this, "ok", tr("OK"));
    ok->setDefault(true);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(drawing, &QRadioButton::toggled, this, &CopyGraphDialog::drawingToggled);
    connect(tabText, &QRadioButton::toggled, this, &CopyGraphDialog::tabTextToggled);
}

CopyGraphDialog::Factory& CopyGraphDialog::factory()
{
    static Factory make = [](QWidget* parent) { return new CopyGraphDialog(parent); };
    return make;
}

// The designed form shows and hides its groups here; the bare one keeps what the command set.
void CopyGraphDialog::drawingToggled(bool) {}
void CopyGraphDialog::tabTextToggled(bool) {}
