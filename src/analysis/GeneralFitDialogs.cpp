/*
 * Runs the forms of the general fit and writes their edits straight into the shared preferences.
 * The options form treats an entry's position in the combo box as its index in three parallel
 * lists of names, equations and descriptions, so each change has to reach the lists and the box
 * alike. Adding and editing both go through editEntry, which opens the entry editor and hands back
 * texts without storing them. The start value form must be given its rows by initializeDialog;
 * after that, each edit rewrites the stored start values and then emits updateGeneralFit, so a
 * listener can read the new values from the preferences.
 */
#include "analysis/GeneralFitDialogs.h"

#include "framework/DialogButtonSwapper.h"
#include "framework/NumberFields.h"
#include "graph-view/GraphPreferences.h"

#include "ui_GeneralOptionsDialog.h"
#include "ui_GuessDialog.h"
#include "ui_NewEquationDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QVBoxLayout>

// ---- General options and the library ----

GeneralOptionsDialog::GeneralOptionsDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::GeneralOptionsDialog>())
{
    // The widgets exist only after this call, so it comes before everything that uses ui.
    ui->setupUi(this);
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    // Shown as typed: an equation holding "<" or "&" is no markup.
    ui->equation->setTextFormat(Qt::PlainText);
    ui->description->setTextFormat(Qt::PlainText);
    // A placeholder until the posing code fills the list from the library.
    ui->equationList->addItem(tr("Linear fit through zero"));
    ui->equation->setText(QStringLiteral("slope * x"));
    ui->description->setText(tr("A straight line passing through zero."));
    // Called directly because a LanguageChange event arrives only when the language changes later.
    // Inside a constructor the virtual call runs this class's version, not an override.
    languageChange();
    connect(ui->OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal follows a choice by the user, not setCurrentIndex. Code that changes
    // the selection itself therefore has to refresh the texts too.
    connect(ui->equationList, &QComboBox::activated, this, &GeneralOptionsDialog::equationChanged);
    connect(ui->newEquation, &QToolButton::clicked, this, &GeneralOptionsDialog::newEquationClicked);
    connect(ui->editEquation, &QToolButton::clicked, this, &GeneralOptionsDialog::editEquationClicked);
    connect(ui->deleteEquation, &QToolButton::clicked, this, &GeneralOptionsDialog::deleteEquationClicked);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
GeneralOptionsDialog::~GeneralOptionsDialog() = default;

// An empty description hides its frame altogether, and the dialog is then resized to what is left.
void GeneralOptionsDialog::showEntry(const QString& equation, const QString& description)
{
    ui->equation->setText(equation);
    ui->description->setText(description);
    ui->descriptionFrame->setVisible(!description.isEmpty());
    adjustSize();
}

void GeneralOptionsDialog::equationChanged(int index)
{
    const GraphPreferences& prefs = graphPreferences();
    // value() gives an empty string for an index outside the list, so -1 or a list that is too
    // short shows blank texts.
    showEntry(prefs.generalFitEquationList.value(index), prefs.generalFitEquationDescriptionList.value(index));
}

// The three texts are both input and output: they fill the editor, and they are replaced only
// after OK, so a caller's strings survive Cancel unchanged.
bool GeneralOptionsDialog::editEntry(QString& name, QString& equation, QString& description)
{
    NewEquationDialog editor(this, "NewEquationDialog", true);
    DialogButtonSwapper swapper;
    swapper.swapButtonsInDialog(&editor);
    const GraphPreferences& prefs = graphPreferences();
    QPoint position(prefs.generalFitDialogLocationX, prefs.generalFitDialogLocationY);
    // A stored position of (0, 0) counts as none. The parent's position is used instead, and a
    // parent that is not a window must first be mapped to screen coordinates.
    if (position.isNull()) {
        if (const QWidget* view = parentWidget())
            position = view->isWindow() ? view->pos() : view->mapToGlobal(QPoint(0, 0));
    }
    // The offset keeps the editor from lying exactly over this dialog: a stored position of (300,
    // 200) puts it at (340, 240).
    editor.move(position + QPoint(40, 40));
    editor.setEntry(name, equation, description);
    editor.adjustSize();
    if (editor.exec() != QDialog::Accepted)
        return false;
    name = editor.name();
    equation = editor.equation();
    description = editor.description();
    return true;
}

void GeneralOptionsDialog::newEquationClicked()
{
    // These texts prefill the editor as an example and enter the library only if the user accepts
    // them.
    QString name = tr("Line Through Zero");
    QString equation = tr("slope * x");
    QString description = tr("Use instead of standard linear regression when theory predicts that data will have "
                             "zero amplitude at x = 0");
    if (!editEntry(name, equation, description))
        return;
    GraphPreferences& prefs = graphPreferences();
    // One append to each list keeps the name, equation and description of an entry at the same
    // index.
    prefs.generalFitEquationNameList.append(name);
    prefs.generalFitEquationList.append(equation);
    prefs.generalFitEquationDescriptionList.append(description);
    // Refilling from the names also drops the placeholder. Selecting the last item does not
    // trigger equationChanged, so the new texts are shown by hand.
    ui->equationList->clear();
    ui->equationList->addItems(prefs.generalFitEquationNameList);
    ui->equationList->setCurrentIndex(ui->equationList->count() - 1);
    showEntry(equation, description);
}

void GeneralOptionsDialog::editEquationClicked()
{
    GraphPreferences& prefs = graphPreferences();
    const int index = ui->equationList->currentIndex();
    // Besides an empty selection, this turns away the placeholder, which sits at index 0 while the
    // library may hold no names.
    if (index < 0 || index >= prefs.generalFitEquationNameList.size())
        return;
    QString name = ui->equationList->currentText();
    // The editor is filled from the texts on display, not from the preference lists.
    QString equation = ui->equation->text();
    QString description = ui->description->text();
    if (!editEntry(name, equation, description))
        return;
    // Each list is checked by its own length, so one that is shorter than the name list is left
    // alone instead of being written past its end.
    const auto replace = [index](QStringList& list, const QString& text) {
        if (index < list.size())
            list[index] = text;
    };
    replace(prefs.generalFitEquationNameList, name);
    replace(prefs.generalFitEquationList, equation);
    replace(prefs.generalFitEquationDescriptionList, description);
    ui->equationList->setItemText(index, name);
    showEntry(equation, description);
}

void GeneralOptionsDialog::deleteEquationClicked()
{
    GraphPreferences& prefs = graphPreferences();
    const int index = ui->equationList->currentIndex();
    if (index < 0 || index >= prefs.generalFitEquationNameList.size())
        return;
    // The same index leaves all three lists, which keeps the later entries aligned: deleting B
    // from A, B, C moves C to index 1 in each list and in the box.
    for (QStringList* list :
         {&prefs.generalFitEquationNameList, &prefs.generalFitEquationList, &prefs.generalFitEquationDescriptionList})
        if (index < list->size())
            list->removeAt(index);
    ui->equationList->removeItem(index);
    // The box picks a neighbour by itself, or -1 once it is empty. The lists were shortened first,
    // so equationChanged reads the entry that now belongs to that index.
    const int current = ui->equationList->currentIndex();
    if (current >= 0)
        equationChanged(current);
    else
        showEntry(QString(), QString());
}

void GeneralOptionsDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void GeneralOptionsDialog::languageChange()
{
    // The form's own texts are set first, so that the ones assigned below have the last word.
    ui->retranslateUi(this);
    setWindowTitle(tr("General Curve Fit"));
    ui->buttonGroup11->setTitle(tr("Equation"));
    ui->newEquation->setText(tr("New"));
    ui->editEquation->setText(tr("Edit"));
    ui->deleteEquation->setText(tr("Delete"));
    ui->functionLabel->setText(tr("f(x) ="));
    ui->goodnessOfFitGroup->setTitle(tr("Minimize"));
    ui->SSE->setText(tr("Sum of squared errors"));
    ui->SSE->setToolTip(tr("Calculate the error of the fit at each data point - square and sum over all points"));
    ui->chiSquared->setText(tr("Chi squared (requires error bars)"));
    ui->chiSquared->setToolTip(tr("Calculate the error of the fit at each data point divided by its error bar - "
                                  "square and sum over all points"));
    ui->convergenceGroup->setTitle(tr("Convergence"));
    ui->bestFit->setText(tr("Best fit"));
    ui->bestFit->setToolTip(tr("Optimization algorithm runs until it can no longer improve the fit"));
    ui->fasterFit->setText(tr("Faster fit"));
    ui->fasterFit->setToolTip(tr("Optimization algorithm runs until progressive improvements in the fit are less "
                                 "than 1%"));
    ui->cancel->setText(tr("Cancel"));
    ui->OK->setText(tr("OK"));
}

// ---- One library entry ----

NewEquationDialog::NewEquationDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AnalysisFormDialog(parent, flags), ui(std::make_unique<Ui::NewEquationDialog>())
{
    ui->setupUi(this);
    // Pasted text loses its formatting, which fits a description that is stored and shown as plain
    // text.
    ui->newDescription->setAcceptRichText(false);
    finishForm(name, modal, ui->OK, ui->cancel);
}

NewEquationDialog::~NewEquationDialog() = default;

void NewEquationDialog::setEntry(const QString& name, const QString& equation, const QString& description)
{
    ui->newName->setText(name);
    ui->newEquation->setText(equation);
    // setPlainText keeps a description such as "a < b" literal, where setText might take it for
    // markup.
    ui->newDescription->setPlainText(description);
}

QString NewEquationDialog::name() const { return ui->newName->text(); }
QString NewEquationDialog::equation() const { return ui->newEquation->text(); }
// Line breaks typed into the description are kept in the returned text.
QString NewEquationDialog::description() const { return ui->newDescription->toPlainText(); }

void NewEquationDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("New Equation"));
    ui->nameLabel->setText(tr("Name :"));
    ui->equationLabel->setText(tr("Equation :"));
    ui->descriptionLabel->setText(tr("Description :"));
    ui->adviceLabel->setText(tr("The equation must be a function of \"x\"."));
    ui->cancel->setText(tr("Cancel"));
    ui->OK->setText(tr("OK"));
}

// ---- Start values ----

GuessDialog::GuessDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::GuessDialog>())
{
    ui->setupUi(this);
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    // Rich text is needed for the font tag that initializeDialog puts around the equation.
    ui->equationToFitLabel->setTextFormat(Qt::RichText);
    QPalette blue = ui->textLabel1->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    ui->textLabel1->setPalette(blue);
    languageChange();
    // OK merely closes the form. The values are stored on every edit, so there is nothing left to
    // apply here.
    connect(ui->OK, &QPushButton::clicked, this, &QDialog::accept);
}

GuessDialog::~GuessDialog() = default;

// Rebuilds the rows for these parameter names; the position of a name is also the index of its
// start value.
void GuessDialog::initializeDialog(QStringList& names)
{
    // Deleting the container takes its labels and fields along, so the numbered object names stay
    // unique for findChild. On the first call the pointer is null, and deleting that does nothing.
    delete rows;
    rows = new QWidget(this);
    auto* columns = new QHBoxLayout(rows);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* labels = new QVBoxLayout;
    auto* values = new QVBoxLayout;
    labels->setSpacing(6);
    values->setSpacing(6);
    columns->addLayout(labels);
    columns->addLayout(values);
    ui->variableLayout->addWidget(rows);

    const QList<double>& start = graphPreferences().generalFitParameters;
    // Set before parametersChanged runs below, as that method finds its fields by counting up to
    // this number.
    fieldCount = int(names.size());
    for (int i = 0; i < fieldCount; ++i) {
        const QString index = QString::number(i);
        auto* label = new QLabel(names.at(i), rows);
        label->setObjectName(QStringLiteral("variableLabel_") + index);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labels->addWidget(label);
        // A parameter without a stored value starts at 1. A stored 0.123456789 appears as 0.12346,
        // and the call at the end stores that rounded value back.
        auto* field = new QLineEdit(NumberFields::format(start.value(i, 1.0), 5), rows);
        field->setObjectName(QStringLiteral("variableValue_") + index);
        auto* row = new QHBoxLayout;
        row->addWidget(field);
        row->addItem(new QSpacerItem(48, 16, QSizePolicy::Expanding, QSizePolicy::Minimum));
        values->addLayout(row);
        // Connected after the field has its text, so filling the rows does not store or signal
        // anything row by row.
        connect(field, &QLineEdit::textChanged, this, &GuessDialog::parametersChanged);
    }
    ui->equationToFitLabel->setText(QStringLiteral("<font size=\"-1\" face=\"Arial\">f(x) = ")
                                    + graphPreferences().generalFitEquation.toHtmlEscaped()
                                    + QStringLiteral("</font>"));
    // Stores the values as shown and emits the signal once, which gives a listener connected
    // beforehand its first curve.
    parametersChanged();
}

// Reads all the fields again at each keystroke. Start values beyond the last row are left in the
// list for equations with more parameters.
void GuessDialog::parametersChanged()
{
    QList<double>& start = graphPreferences().generalFitParameters;
    for (int i = 0; i < fieldCount; ++i) {
        auto* field = findChild<QLineEdit*>(QStringLiteral("variableValue_") + QString::number(i));
        if (!field)
            continue;
        // The list may be shorter than the form, so it grows with 1.0 up to this index before the
        // assignment.
        while (start.size() <= i)
            start.append(1.0);
        // A half-typed number such as "-" counts as 0 until it can be parsed.
        start[i] = NumberFields::readNumber(field->text());
    }
    // Emitted after the loop, so that a slot reading the preferences sees one complete set of
    // values.
    emit updateGeneralFit();
}

void GuessDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void GuessDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Guess Parameters"));
    ui->textLabel1->setText(tr("Adjust parameters until\na blue trace appears"));
    ui->OK->setText(tr("OK"));
}
