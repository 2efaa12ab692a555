/*
 * Builds the designer form and exposes its widgets as plain pointers, which stay null until
 * setupUi has created them. The dialog owns the widgets, so the pointers must not be used after it
 * is gone.
 */
#include "framework/TextFormatDialog.h"

#include "ui_TextFormatDialog.h"

#include <QEvent>

TextFormatDialog::TextFormatDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , ui(std::make_unique<Ui::TextFormatDialog>())
{
    ui->setupUi(this);
    setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("TextFormatDialog"));
    setModal(modal);

    buttonGroup2 = ui->buttonGroup2;
    textLabel1 = ui->textLabel1;
    tabWidth = ui->tabWidth;
    textLabel1_2 = ui->textLabel1_2;
    buttonGroup4 = ui->buttonGroup4;
    lineWrap = ui->lineWrap;
    autoIndent = ui->autoIndent;
    defaultSettings = ui->defaultSettings;
    cancel = ui->cancel;
    ok = ui->ok;

    languageChange();
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
TextFormatDialog::~TextFormatDialog() = default;

void TextFormatDialog::changeEvent(QEvent* event)
{
    // Qt sends this event when a translator is installed or removed, so an open dialog changes its
    // texts at once.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void TextFormatDialog::languageChange()
{
    ui->retranslateUi(this);
}
