#include "analysis/CursorMeasureDialog.h"

#include "ui_CursorMeasureDialog.h"

#include <QEvent>

CursorMeasureDialog::CursorMeasureDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::CursorMeasureDialog>())
{
    ui->setupUi(this);
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    languageChange();
    connect(ui->ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CursorMeasureDialog::~CursorMeasureDialog() = default;

void CursorMeasureDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void CursorMeasureDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Cursor Measurement"));
    ui->buttonGroup1->setTitle(tr("Measure between two cursors"));
    ui->amplitude->setText(tr("Average amplitude"));
    ui->SD->setText(tr("Standard Deviation"));
    ui->SEM->setText(tr("Standard Error of Mean"));
    ui->variance->setText(tr("Variance"));
    ui->area->setText(tr("Area"));
    ui->numberOfPoints->setText(tr("Number of points"));
    ui->minimum->setText(tr("Minimum"));
    ui->maximum->setText(tr("Maximum"));
    ui->bypass->setText(tr("'Cursor Measure' toolbar button\nbypasses this dialog"));
    ui->bypass->setToolTip(tr("To simplify routine analysis, clicking the 'Cursor Measure' button in the analysis "
                              "toolbar will bypass this dialog"));
    ui->cancel->setText(tr("Cancel"));
    ui->ok->setText(tr("OK"));
}
