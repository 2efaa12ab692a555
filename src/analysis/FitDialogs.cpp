#include "analysis/FitDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

template<typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

FittedFunctionDialog::FittedFunctionDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(tr("FittedFunctionDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    FittedFunctionGroup = named(new QGroupBox(tr("Linear Fit"), this), "FittedFunctionGroup");
    auto* choices = new QVBoxLayout(FittedFunctionGroup);
    dontSave = named(new QRadioButton(tr("Don't Save"), FittedFunctionGroup), "dontSave");
    appendToGraph = named(new QRadioButton(tr("Append to Graph"), FittedFunctionGroup), "appendToGraph");
    limitRange = named(new QCheckBox(tr("Limit Range"), FittedFunctionGroup), "limitRange");
    dontSave->setChecked(true);
    limitRange->setEnabled(false);
    choices->addWidget(dontSave);
    choices->addWidget(appendToGraph);
    choices->addWidget(limitRange);
    layout->addWidget(FittedFunctionGroup);
    OK = named(new QPushButton(tr("OK"), this), "OK");
    OK->setDefault(true);
    layout->addWidget(OK);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(appendToGraph, &QRadioButton::clicked, this, &FittedFunctionDialog::activateLimitRange);
    connect(dontSave, &QRadioButton::clicked, this, &FittedFunctionDialog::deactivateLimitRange);
}

void FittedFunctionDialog::activateLimitRange() { limitRange->setEnabled(true); }
void FittedFunctionDialog::deactivateLimitRange() { limitRange->setEnabled(false); }

ExponentialOptionsDialog::ExponentialOptionsDialog(QWidget* parent, const char* name, bool modal,
                                                   Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(tr("Exponential Fit"));
    auto* layout = new QVBoxLayout(this);

    auto* numberGroup = named(new QGroupBox(tr("Number of exponentials"), this), "numberOfExponentialsGroup");
    auto* numbers = new QHBoxLayout(numberGroup);
    oneExponential = named(new QRadioButton(tr("One"), numberGroup), "oneExponential");
    twoExponentials = named(new QRadioButton(tr("Two"), numberGroup), "twoExponentials");
    threeExponentials = named(new QRadioButton(tr("Three"), numberGroup), "threeExponentials");
    moreExponentials = named(new QRadioButton(tr("More"), numberGroup), "moreExponentials");
    numberOfExponentials = named(new QLineEdit(numberGroup), "numberOfExponentials");
    numberOfExponentials->setMaximumSize(60, 22);
    numberOfExponentials->setEnabled(false);
    oneExponential->setChecked(true);
    for (QWidget* widget : {static_cast<QWidget*>(oneExponential), static_cast<QWidget*>(twoExponentials),
                            static_cast<QWidget*>(threeExponentials), static_cast<QWidget*>(moreExponentials),
                            static_cast<QWidget*>(numberOfExponentials)})
        numbers->addWidget(widget);
    layout->addWidget(numberGroup);
    addedConstant = named(new QCheckBox(tr("Added constant"), this), "addedConstant");
    layout->addWidget(addedConstant);

    fittingAlgorithmGroup = named(new QGroupBox(tr("Algorithm"), this), "fittingAlgorithmGroup");
    auto* algorithms = new QVBoxLayout(fittingAlgorithmGroup);
    chebyshev = named(new QRadioButton(tr("Chebyshev (very fast)"), fittingAlgorithmGroup), "chebyshev");
    simplex = named(new QRadioButton(tr("Simplex (accurate)"), fittingAlgorithmGroup), "simplex");
    chebyshev->setChecked(true);
    algorithms->addWidget(chebyshev);
    algorithms->addWidget(simplex);
    layout->addWidget(fittingAlgorithmGroup);

    goodnessOfFitGroup = named(new QGroupBox(tr("Optimize"), this), "goodnessOfFitGroup");
    auto* criteria = new QVBoxLayout(goodnessOfFitGroup);
    SSE = named(new QRadioButton(tr("Sum of squared errors"), goodnessOfFitGroup), "SSE");
    chiSquared = named(new QRadioButton(tr("Chi squared"), goodnessOfFitGroup), "chiSquared");
    likelihoodEstimator = named(new QRadioButton(tr("Likelihood estimator"), goodnessOfFitGroup),
                                "likelihoodEstimator");
    includeInResults = named(new QCheckBox(tr("Include SSE in results"), goodnessOfFitGroup), "includeInResults");
    SSE->setChecked(true);
    for (QWidget* widget : {static_cast<QWidget*>(SSE), static_cast<QWidget*>(chiSquared),
                            static_cast<QWidget*>(likelihoodEstimator), static_cast<QWidget*>(includeInResults)})
        criteria->addWidget(widget);
    layout->addWidget(goodnessOfFitGroup);

    bypass = named(new QCheckBox(tr("'Exp Fit' toolbar button\nbypasses this dialog"), this), "bypass");
    QFont small = bypass->font();
    small.setPointSize(9);
    bypass->setFont(small);
    layout->addWidget(bypass);

    auto* buttons = new QHBoxLayout;
    cancel = named(new QPushButton(tr("Cancel"), this), "cancel");
    OK = named(new QPushButton(tr("OK"), this), "OK");
    OK->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(OK);
    layout->addLayout(buttons);

    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(oneExponential, &QRadioButton::clicked, this, &ExponentialOptionsDialog::setOneExp);
    connect(twoExponentials, &QRadioButton::clicked, this, &ExponentialOptionsDialog::setTwoExponentials);
    connect(threeExponentials, &QRadioButton::clicked, this, &ExponentialOptionsDialog::setThreeExponentials);
    connect(moreExponentials, &QRadioButton::clicked, this, &ExponentialOptionsDialog::setMoreExponentials);
    connect(chebyshev, &QRadioButton::clicked, this, &ExponentialOptionsDialog::deactivateGoodnessOfFit);
    connect(simplex, &QRadioButton::clicked, this, &ExponentialOptionsDialog::activateGoodnessOfFit);
    connect(SSE, &QRadioButton::clicked, this, &ExponentialOptionsDialog::SSEClicked);
    connect(chiSquared, &QRadioButton::clicked, this, &ExponentialOptionsDialog::ChiSqClicked);
    connect(likelihoodEstimator, &QRadioButton::clicked, this, &ExponentialOptionsDialog::LEClicked);
}

void ExponentialOptionsDialog::setOneExp()
{
    numberOfExponentials->setEnabled(false);
    numberOfExponentials->setText(QStringLiteral("1"));
}

void ExponentialOptionsDialog::setTwoExponentials()
{
    numberOfExponentials->setEnabled(false);
    numberOfExponentials->setText(QStringLiteral("2"));
}

void ExponentialOptionsDialog::setThreeExponentials()
{
    numberOfExponentials->setEnabled(false);
    numberOfExponentials->setText(QStringLiteral("3"));
}

void ExponentialOptionsDialog::setMoreExponentials()
{
    numberOfExponentials->setEnabled(true);
    numberOfExponentials->setText(QStringLiteral("4"));
    numberOfExponentials->setFocus();
}

void ExponentialOptionsDialog::deactivateGoodnessOfFit()
{
    goodnessOfFitGroup->setEnabled(false);
    goodnessOfFitGroup->hide();
    adjustSize();
}

void ExponentialOptionsDialog::activateGoodnessOfFit()
{
    goodnessOfFitGroup->setEnabled(true);
    goodnessOfFitGroup->show();
    adjustSize();
}

void ExponentialOptionsDialog::SSEClicked() { includeInResults->setText(tr("Include SSE in results")); }
void ExponentialOptionsDialog::ChiSqClicked() { includeInResults->setText(tr("Include Chi Sq. in results")); }
void ExponentialOptionsDialog::LEClicked() { includeInResults->setText(tr("Include LE in results")); }
