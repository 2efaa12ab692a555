/*
 * Builds the preferences form from its designer layout and hands out its widgets by pointer. The
 * caller fills in and reads the settings directly on those widgets; no value is stored or checked
 * here.
 */
#include "calculator/ProgrammingPreferencesDialog.h"

#include "ui_ProgrammingPreferencesDialog.h"

#include <QButtonGroup>
#include <QEvent>

ProgrammingPreferencesDialog::ProgrammingPreferencesDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ProgrammingPreferencesDialog>())
{
    ui->setupUi(this);
    // The four flavour buttons sit in a grid, so they need a group of their own.
    auto* flavours = new QButtonGroup(this);
    // A button group is exclusive by default, so checking one flavour unchecks the other three.
    for (QRadioButton* button : flavourButtons())
        flavours->addButton(button);
}

// Defaulted here rather than in the header, because unique_ptr needs the complete Ui type to
// delete it.
ProgrammingPreferencesDialog::~ProgrammingPreferencesDialog() = default;

QList<QRadioButton*> ProgrammingPreferencesDialog::flavourButtons() const
{
    return {ui->pascalButton, ui->fortranButton, ui->basicButton, ui->cButton};
}

QCheckBox* ProgrammingPreferencesDialog::declarationRequired() const
{
    return ui->declarationRequired;
}

QRadioButton* ProgrammingPreferencesDialog::degreesButton() const
{
    return ui->degreesButton;
}

QRadioButton* ProgrammingPreferencesDialog::radiansButton() const
{
    return ui->radiansButton;
}

QLineEdit* ProgrammingPreferencesDialog::sigFigsText() const
{
    return ui->sigFigsText;
}

void ProgrammingPreferencesDialog::changeEvent(QEvent* event)
{
    // Texts are set again in place; the widgets and what the user entered stay.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void ProgrammingPreferencesDialog::languageChange()
{
    ui->retranslateUi(this);
}
