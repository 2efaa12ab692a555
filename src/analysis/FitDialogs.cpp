/*
 * Puts two generated forms behind dialog classes and keeps their widgets consistent with each
 * other. Each constructor builds the widgets, sets the texts through languageChange and then
 * connects the buttons, so later clicks run the small slots that enable, fill, hide or relabel
 * other widgets. The dialogs hold no choices of their own: the answer is the accept or reject
 * result plus the state of the widgets. A language change at run time goes through changeEvent
 * back into languageChange.
 */
#include "analysis/FitDialogs.h"

#include "ui_ExponentialOptionsDialog.h"
#include "ui_FittedFunctionDialog.h"

#include <QEvent>

// ---- Fitted function ----

FittedFunctionDialog::FittedFunctionDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::FittedFunctionDialog>())
{
    // Has to come first: it creates the widgets that languageChange and the connections
    // dereference.
    ui->setupUi(this);
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    languageChange();
    connect(ui->OK, &QPushButton::clicked, this, &QDialog::accept);
    // clicked comes from a user's click and not from setChecked, so code that preselects a button
    // must also set the enabled state of limitRange itself, as Fitter::poseFittedFunctionDialog
    // does.
    connect(ui->appendToGraph, &QRadioButton::clicked, this, &FittedFunctionDialog::activateLimitRange);
    connect(ui->dontSave, &QRadioButton::clicked, this, &FittedFunctionDialog::deactivateLimitRange);
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
FittedFunctionDialog::~FittedFunctionDialog() = default;

void FittedFunctionDialog::activateLimitRange() { ui->limitRange->setEnabled(true); }
// Disabling keeps the check mark, so limitRange can still read as checked under "Don't Save"; it
// counts only together with append.
void FittedFunctionDialog::deactivateLimitRange() { ui->limitRange->setEnabled(false); }

void FittedFunctionDialog::changeEvent(QEvent* event)
{
    // Qt sends this event when a translator is installed or removed; the base class still gets it
    // afterwards.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void FittedFunctionDialog::languageChange()
{
    // Runs before the lines below, so that their texts win over those from the form.
    ui->retranslateUi(this);
    setWindowTitle(tr("FittedFunctionDialog"));
    // A default only: poseFittedFunctionDialog sets the title of the fit at hand once the dialog
    // is built.
    ui->FittedFunctionGroup->setTitle(tr("Linear Fit"));
    ui->dontSave->setText(tr("Don't Save"));
    ui->appendToGraph->setText(tr("Append to Graph"));
    ui->limitRange->setText(tr("Limit Range"));
    ui->OK->setText(tr("OK"));
}

// ---- Exponential options ----

ExponentialOptionsDialog::ExponentialOptionsDialog(QWidget* parent, const char* name, bool modal,
                                                   Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::ExponentialOptionsDialog>())
{
    ui->setupUi(this);
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    languageChange();
    connect(ui->OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Whichever of these four buttons is clicked, the count ends up as text in
    // numberOfExponentials.
    connect(ui->oneExponential, &QRadioButton::clicked, this, &ExponentialOptionsDialog::setOneExp);
    connect(ui->twoExponentials, &QRadioButton::clicked, this, &ExponentialOptionsDialog::setTwoExponentials);
    connect(ui->threeExponentials, &QRadioButton::clicked, this, &ExponentialOptionsDialog::setThreeExponentials);
    connect(ui->moreExponentials, &QRadioButton::clicked, this, &ExponentialOptionsDialog::setMoreExponentials);
    connect(ui->chebyshev, &QRadioButton::clicked, this, &ExponentialOptionsDialog::deactivateGoodnessOfFit);
    connect(ui->simplex, &QRadioButton::clicked, this, &ExponentialOptionsDialog::activateGoodnessOfFit);
    connect(ui->SSE, &QRadioButton::clicked, this, &ExponentialOptionsDialog::SSEClicked);
    connect(ui->chiSquared, &QRadioButton::clicked, this, &ExponentialOptionsDialog::ChiSqClicked);
    connect(ui->likelihoodEstimator, &QRadioButton::clicked, this, &ExponentialOptionsDialog::LEClicked);
}

ExponentialOptionsDialog::~ExponentialOptionsDialog() = default;

// Shows the count but locks the field, so that it can't disagree with the button: a click on "Two"
// leaves a disabled "2".
void ExponentialOptionsDialog::setFixedNumber(const char* number)
{
    ui->numberOfExponentials->setEnabled(false);
    ui->numberOfExponentials->setText(QString::fromLatin1(number));
}

void ExponentialOptionsDialog::setOneExp() { setFixedNumber("1"); }
void ExponentialOptionsDialog::setTwoExponentials() { setFixedNumber("2"); }
void ExponentialOptionsDialog::setThreeExponentials() { setFixedNumber("3"); }

void ExponentialOptionsDialog::setMoreExponentials()
{
    ui->numberOfExponentials->setEnabled(true);
    // Four is the first count without a button of its own. Each click writes it again, so a 7
    // typed earlier goes back to 4. The field is enabled beforehand because a disabled widget
    // can't take the focus.
    ui->numberOfExponentials->setText(QStringLiteral("4"));
    ui->numberOfExponentials->setFocus();
}

// The choice of criterion applies to the simplex alone, so the group goes away with Chebyshev.
// adjustSize comes after hide, when the layout no longer counts the group, and the dialog shrinks.
void ExponentialOptionsDialog::deactivateGoodnessOfFit()
{
    ui->goodnessOfFitGroup->setEnabled(false);
    ui->goodnessOfFitGroup->hide();
    adjustSize();
}

void ExponentialOptionsDialog::activateGoodnessOfFit()
{
    ui->goodnessOfFitGroup->setEnabled(true);
    ui->goodnessOfFitGroup->show();
    adjustSize();
}

// These three change the label alone; whether the box is checked stays as the user left it.
void ExponentialOptionsDialog::SSEClicked() { ui->includeInResults->setText(tr("Include SSE in results")); }
void ExponentialOptionsDialog::ChiSqClicked() { ui->includeInResults->setText(tr("Include Chi Sq. in results")); }
void ExponentialOptionsDialog::LEClicked() { ui->includeInResults->setText(tr("Include LE in results")); }

void ExponentialOptionsDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

// Also called from the constructor, after setupUi, since the end of it reads the criterion
// buttons. With neither chi squared nor likelihood checked, the label falls back to SSE.
void ExponentialOptionsDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Exponential Fit"));
    ui->numberOfExponentialsGroup->setTitle(tr("Number of exponentials"));
    ui->oneExponential->setText(tr("One"));
    ui->twoExponentials->setText(tr("Two"));
    ui->threeExponentials->setText(tr("Three"));
    ui->moreExponentials->setText(tr("More"));
    ui->addedConstant->setText(tr("Added constant"));
    ui->fittingAlgorithmGroup->setTitle(tr("Algorithm"));
    ui->chebyshev->setText(tr("Chebyshev (very fast)"));
    ui->chebyshev->setToolTip(tr("Sophisticated algorithm based on Chebyshev polynomials"));
    ui->simplex->setText(tr("Simplex (accurate)"));
    ui->simplex->setToolTip(tr("Standard multi-parameter optimization algorithm. May fail to converge under some "
                               "conditions."));
    ui->goodnessOfFitGroup->setTitle(tr("Optimize"));
    ui->SSE->setText(tr("Sum of squared errors"));
    ui->SSE->setToolTip(tr("Minimize sum( ( data - expFit ) ^ 2 )"));
    ui->chiSquared->setText(tr("Chi squared"));
    ui->chiSquared->setToolTip(tr("Minimize sum( ( data - expFit ) ^ 2 / abs( expFit ) )"));
    ui->likelihoodEstimator->setText(tr("Likelihood estimator"));
    ui->likelihoodEstimator->setToolTip(tr("Maximize sum( abs( data ) * log( expFit ) )"));
    // The include box keeps the label of the criterion chosen.
    if (ui->chiSquared->isChecked())
        ChiSqClicked();
    else if (ui->likelihoodEstimator->isChecked())
        LEClicked();
    else
        SSEClicked();
    ui->includeInResults->setToolTip(tr("Include the optimized goodness-of-fit parameter as a separate column in "
                                        "the results table"));
    ui->bypass->setText(tr("'Exp Fit' toolbar button\nbypasses this dialog"));
    ui->bypass->setToolTip(tr("To simplify routine analysis, clicking the 'Fit Exponential' button in the analysis "
                              "toolbar will bypass this dialog"));
    ui->cancel->setText(tr("Cancel"));
    ui->OK->setText(tr("OK"));
}
