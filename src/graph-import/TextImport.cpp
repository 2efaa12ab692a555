/*
 * Carries the delimited-text options into a modal form and back. The asker builds a dialog for
 * each question, fills it from the options, runs it, and writes the controls back only when it was
 * accepted. The slots enable or relabel controls as choices change. One text field serves both the
 * X column number and the sample interval, so the Y-versus-X radio decides its label and how its
 * text is read.
 */
#include "graph-import/TextImport.h"

#include "calculator/VesCalcApplication.h"
#include "framework/DialogButtonSwapper.h"
#include "framework/WindowManagerApplication.h"

#include "ui_TextImport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>

namespace {

constexpr QSize kLeastSize(846, 235);
constexpr int kDefaultSignificantFigures = 6;

// The whole text as a number; 0 when any of it is not part of one.
int wholeInt(const QString& text)
{
    // "12" gives 12, while "12 lines" and "3.5" give 0.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

double wholeDouble(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);  // always the C locale
    return ok ? value : 0.0;
}

} // namespace

TextImport::TextImport(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , ui(std::make_unique<Ui::TextImport>())
{
    ui->setupUi(this);
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);

    delimiterButtons = new QButtonGroup(this);
    delimiterButtons->setExclusive(true);
    // Ids follow the list order, from 1 for tab to 6 for other, and are the delimiter types kept
    // in the options, so reordering the list changes what stored options mean.
    int id = 1;
    for (QAbstractButton* button : {ui->tab, ui->comma, ui->semicolon, ui->space, ui->multiSpace, ui->other})
        delimiterButtons->addButton(button, id++);
    layoutButtons = new QButtonGroup(this);
    layoutButtons->setExclusive(true);
    layoutButtons->addButton(ui->YOnly);
    layoutButtons->addButton(ui->YversusX);

    // Radio buttons have no state signal; toggled carries the same on and off.
    connect(ui->YversusX, &QRadioButton::toggled, this, [this](bool on) { setXColumnActive(on ? 2 : 0); });

    resize(kLeastSize.expandedTo(minimumSizeHint()));
    languageChange();
}

TextImport::~TextImport() = default;

void TextImport::languageChange()
{
    ui->retranslateUi(this);
    // The form's label text is the Y-versus-X one; keep the one the radios ask for.
    setXColumnActive(ui->YversusX->isChecked() ? 2 : 0);
}

void TextImport::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void TextImport::setManualActive(int state)
{
    // The argument is a check state, not a bool: partly checked (1) counts as on, just as 2 does.
    ui->delimiterGroup->setEnabled(state == 0);
    ui->manualGroup->setEnabled(state == 0);
}

void TextImport::setXColumnActive(int state)
{
    ui->xColumnText->setText(state != 0 ? tr("X Column Number") : tr("X Sample Interval"));
}

void TextImport::setReadTitles(int state)
{
    const bool on = state != 0;
    ui->thenSkip->setEnabled(on);
    ui->skipLinesAfterTitle->setEnabled(on);
    ui->additionalLines->setEnabled(on);
    ui->scanForUnits->setEnabled(on);
}

void TextImport::setDelimiterType(int type)
{
    if (QAbstractButton* button = delimiterButtons->button(type)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group never lets its last radio go.
    delimiterButtons->setExclusive(false);
    for (QAbstractButton* button : delimiterButtons->buttons())
        button->setChecked(false);
    // Exclusivity returns at once, so the next radio switched on again switches the others off.
    delimiterButtons->setExclusive(true);
}

int TextImport::delimiterType() const
{
    // checkedId is -1 when no radio is on; that becomes 0, which storing takes as no choice.
    return qMax(delimiterButtons->checkedId(), 0);
}

void loadTextImportDialog(TextImport& dialog, const TextImportOptions& options, int significantFigures)
{
    Ui::TextImport& ui = *dialog.ui;
    ui.Automatic->setChecked(options.automatic);
    ui.skipLines->setText(QString::number(options.skipLines));
    ui.skipLinesAfterTitle->setText(QString::number(options.skipLinesAfterTitle));
    ui.readTitles->setChecked(options.readTitles);
    ui.scanForUnits->setChecked(options.titlesWithUnits);
    dialog.setDelimiterType(options.delimiterType);
    ui.otherDelimiter->setText(options.otherDelimiter);
    if (options.yVersusX) {
        ui.YversusX->setChecked(true);
        // The toggled signal fires only on a change, so the label is also set here for a radio
        // that was already on.
        ui.xColumnText->setText(TextImport::tr("X Column Number"));
        ui.xColumnNumber->setText(QString::number(options.xColumnNumber));
    } else {
        ui.YOnly->setChecked(true);
        ui.xColumnText->setText(TextImport::tr("X Sample Interval"));
        // Storing parses this text again, so with 6 digits 0.123456789 is shown, and read back, as
        // 0.123457.
        ui.xColumnNumber->setText(QString::number(options.xStep, 'g', significantFigures));
    }
}

void storeTextImportDialog(const TextImport& dialog, TextImportOptions& options)
{
    const Ui::TextImport& ui = *dialog.ui;
    options.automatic = ui.Automatic->isChecked();
    options.skipLines = wholeInt(ui.skipLines->text());
    options.skipLinesAfterTitle = wholeInt(ui.skipLinesAfterTitle->text());
    options.readTitles = ui.readTitles->isChecked();
    options.titlesWithUnits = ui.scanForUnits->isChecked();
    if (const int type = dialog.delimiterType())
        options.delimiterType = type;
    options.otherDelimiter = ui.otherDelimiter->text();
    options.yVersusX = ui.YversusX->isChecked();
    // Only the member in use is written and the other keeps its value: the text "2" becomes column
    // 2 or an interval of 2.0.
    if (options.yVersusX)
        options.xColumnNumber = wholeInt(ui.xColumnNumber->text());
    else
        options.xStep = wholeDouble(ui.xColumnNumber->text());
}

bool TextImportDialogAsker::ask(TextImportOptions& options)
{
    // Qt widgets need a QApplication; under a plain QCoreApplication the cast gives null.
    // Returning true lets the caller carry on as if the dialog had been accepted.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;

    TextImport dialog(nullptr, "textImportDialog", true);
    DialogButtonSwapper().swapButtonsInDialog(&dialog);
    const VesCalcApplication* calc = calcApp();
    loadTextImportDialog(dialog, options, calc ? calc->significantFigures : kDefaultSignificantFigures);

    WindowManagerApplication* app = wmApp();
    if (app)
        app->dialogShowing = true;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted)
        storeTextImportDialog(dialog, options);
    // Pending updates are processed while the flag is still up; it is lowered only afterwards, on
    // acceptance and cancellation alike.
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
    return accepted;
}
