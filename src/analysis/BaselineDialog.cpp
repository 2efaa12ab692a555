#include "analysis/BaselineDialog.h"

#include "ui_BaselineDialog.h"

#include <QEvent>

BaselineDialog::BaselineDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::BaselineDialog>())
{
    ui->setupUi(this);
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    languageChange();
    connect(ui->ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancel, &QPushButton::clicked, this, &QDialog::reject);
}

BaselineDialog::~BaselineDialog() = default;

void BaselineDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void BaselineDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Subtract Baseline"));
    ui->buttonGroup1->setTitle(tr("Type of baseline"));
    ui->flat->setText(tr("Flat"));
    ui->flat->setToolTip(tr("Subtract from each trace the mean amplitude calculated over the baseline region"));
    ui->sloping->setText(tr("Sloping (extrapolate)"));
    ui->sloping->setToolTip(tr("Subtract from each trace the regression line fit to the baseline region "));
    ui->twoRegion->setText(tr("Sloping (two region)"));
    ui->twoRegion->setToolTip(tr("Subtract from each trace the line interpolated between two separate baseline "
                                 "regions (typically before and after the signal)"));
    ui->bypass->setText(tr("'Baseline' toolbar button\nbypasses this dialog"));
    ui->bypass->setToolTip(tr("To simplify routine analysis, clicking the 'Baseline' button in the analysis toolbar "
                              "will bypass this dialog"));
    ui->cancel->setText(tr("Cancel"));
    ui->ok->setText(tr("OK"));
}
