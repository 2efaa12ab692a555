/*
 * Sets up the notes form from its generated Ui class, connects OK and Cancel to the standard
 * dialog results and fills in the translated texts, which languageChange puts in again when Qt
 * reports a new language.
 */
#include "dialogs/appearance/NotesDialog.h"

#include "ui_NotesDialog.h"

#include <QEvent>

NotesDialog::NotesDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::NotesDialog>())
{
    ui->setupUi(this);
    setObjectName(QString::fromLatin1(name ? name : "NotesDialog"));
    setModal(modal);
    // Only the text colour is altered, on a copy of the label's palette, so its other colours stay
    // as they were.
    QPalette explanation = ui->textLabel1_2->palette();
    explanation.setColor(QPalette::WindowText, QColor(0, 0, 128));
    ui->textLabel1_2->setPalette(explanation);
    QFont font = ui->notes->font();
    font.setPointSize(9);
    ui->notes->setFont(font);
    languageChange();
    ui->notes->setPlainText(tr("A Note"));
    connect(ui->ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancel, &QPushButton::clicked, this, &QDialog::reject);
}

NotesDialog::~NotesDialog() = default;

void NotesDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void NotesDialog::languageChange()
{
    // Runs first, so the texts set below win over those it restores.
    ui->retranslateUi(this);
    setWindowTitle(tr("Notes"));
    ui->textLabel1_2->setText(tr("Notes are stored in the graph file, and may be overlaid on the graph.\n"
                                 "Drag top-left corner of notes to reposition on the graph."));
    ui->showNotesCheckBox->setText(tr("Show Notes"));
    ui->cancel->setText(tr("Cancel"));
    ui->ok->setText(tr("OK"));
}
