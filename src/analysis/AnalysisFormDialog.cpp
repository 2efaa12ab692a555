#include "analysis/AnalysisFormDialog.h"

#include <QAbstractButton>
#include <QEvent>

AnalysisFormDialog::AnalysisFormDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
}

void AnalysisFormDialog::finishForm(const char* name, bool modal, QAbstractButton* ok, QAbstractButton* cancel)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    languageChange();
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

void AnalysisFormDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
