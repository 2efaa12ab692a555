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
    // A form's own size is a floor: it never shrinks below what its rows need in this font.
    setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
    resize(size().expandedTo(minimumSize()));
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

void AnalysisFormDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
