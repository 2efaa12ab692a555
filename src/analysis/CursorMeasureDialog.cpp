#include "analysis/CursorMeasureDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CursorMeasureDialog::CursorMeasureDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(tr("Cursor Measurement"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(tr("Measure between two cursors"), this);
    group->setObjectName(QStringLiteral("buttonGroup1"));
    auto* boxes = new QVBoxLayout(group);
    const QList<QPair<const char*, QString>> statistics = {
        {"amplitude", tr("Average amplitude")}, {"SD", tr("Standard Deviation")},
        {"SEM", tr("Standard Error of Mean")},  {"variance", tr("Variance")},
        {"area", tr("Area")},                   {"numberOfPoints", tr("Number of points")},
        {"minimum", tr("Minimum")},             {"maximum", tr("Maximum")},
    };
    for (const auto& [objectName, text] : statistics) {
        auto* box = new QCheckBox(text, group);
        box->setObjectName(QString::fromLatin1(objectName));
        boxes->addWidget(box);
    }
    layout->addWidget(group);
    auto* bypass = new QCheckBox(tr("'Cursor Measure' toolbar button\nbypasses this dialog"), this);
    bypass->setObjectName(QStringLiteral("bypass"));
    layout->addWidget(bypass);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
