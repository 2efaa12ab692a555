/*
 * Finishes a built form and sets its texts again at each language change.
 */
#include "graph-window/FormDialog.h"

#include <QEvent>

void FormDialog::finishForm(const QString& name, bool modal)
{
    if (!name.isEmpty())
        setObjectName(name);
    setModal(modal);
    // Before adjustSize, because the texts' lengths affect the size.
    languageChange();
    adjustSize();
}

void FormDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}
