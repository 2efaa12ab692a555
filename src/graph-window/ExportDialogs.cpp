#include "graph-window/ExportDialogs.h"

#include "graph-window/BareDialog.h"
#include "graph-window/ClassicExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QGroupBox *addGroup(QDialog *dialog, QVBoxLayout *layout, const char *name, const QString &title)
{
    auto *group = new QGroupBox(title, dialog);
    group->setObjectName(QLatin1String(name));
    group->setLayout(new QVBoxLayout);
    layout->addWidget(group);
    return group;
}

template<typename Widget>
Widget *addChoice(QGroupBox *group, const char *name, const QString &text)
{
    auto *widget = new Widget(text, group);
    widget->setObjectName(QLatin1String(name));
    group->layout()->addWidget(widget);
    return widget;
}

} // namespace

BareExportDialog::BareExportDialog(QWidget *parent, const QString &objectName)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint)
{
    setObjectName(objectName);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    if (objectName != QLatin1String("ExportVectorImageDialog")) {
        setWindowTitle(tr("Export"));
        auto *combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("exportFormatCombo"));
        layout->addWidget(combo);
        QGroupBox *abf = addGroup(this, layout, "ABFFormatGroup", tr("ABF format"));
        addChoice<QRadioButton>(abf, "ABFFloat", tr("Floating point"));
        addChoice<QRadioButton>(abf, "ABFInteger", tr("Integer"));
        QGroupBox *range = addGroup(this, layout, "exportGroup", tr("Export"));
        addChoice<QRadioButton>(range, "allGraphData", tr("All graph data"));
        addChoice<QRadioButton>(range, "onlyDisplayedData", tr("Only displayed data"));
        QGroupBox *options = addGroup(this, layout, "exportOptionsGroup", tr("Options"));
        addChoice<QCheckBox>(options, "showExportedGraph", tr("Open in a new window"));
        auto *save = addChoice<QCheckBox>(options, "saveExportedGraph", tr("Write to disk"));
        connect(save, &QCheckBox::stateChanged, this, &BareExportDialog::saveExportedChanged);
        connect(combo, qOverload<int>(&QComboBox::activated), this,
            &BareExportDialog::fileFormatChanged);
    } else {
        setWindowTitle(tr("Export Vector Image"));
    }
    QGroupBox *lines = addGroup(this, layout, "SVGFormatGroup", tr("Line drawing"));
    addChoice<QRadioButton>(lines, "optimizedLineDrawing", tr("Optimized line drawing"));
    addChoice<QRadioButton>(lines, "drawEveryDataPoint", tr("Draw every data point"));
    layout->addWidget(BareDialog::addOkAndCancel(this));
}

BareExportDialog::Factory &BareExportDialog::factory()
{
    static Factory make = [](QWidget *parent, const QString &objectName) {
        return new BareExportDialog(parent, objectName);
    };
    return make;
}

void BareExportDialog::fileFormatChanged(int /*index*/) { }

void BareExportDialog::saveExportedChanged(int state)
{
    ::saveExportedChanged(findChild<QAbstractButton *>(QStringLiteral("showExportedGraph")), state);
}
