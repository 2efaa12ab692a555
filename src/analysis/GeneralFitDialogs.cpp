#include "analysis/GeneralFitDialogs.h"

#include "graph-view/GraphPreferences.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

template<typename T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

template<typename T>
T* named(T* widget, const char* name)
{
    return named(widget, QString::fromLatin1(name));
}

// OK and Cancel in a row at the bottom of the dialog.
void addButtons(QDialog* dialog, QVBoxLayout* layout, QPushButton*& cancel, QPushButton*& ok)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    cancel = named(new QPushButton(QDialog::tr("Cancel"), dialog), "cancel");
    ok = named(new QPushButton(QDialog::tr("OK"), dialog), "OK");
    ok->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(ok);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
}

} // namespace

GeneralOptionsDialog::GeneralOptionsDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(tr("General Fit"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    equationList = named(new QComboBox(this), "equationList");
    layout->addWidget(equationList);
    auto* formula = new QHBoxLayout;
    formula->addWidget(new QLabel(tr("f(x) ="), this));
    equation = named(new QLabel(this), "equation");
    equation->setTextInteractionFlags(Qt::TextSelectableByMouse);
    formula->addWidget(equation, 1);
    layout->addLayout(formula);
    descriptionFrame = named(new QFrame(this), "descriptionFrame");
    descriptionFrame->setFrameShape(QFrame::StyledPanel);
    auto* frameLayout = new QVBoxLayout(descriptionFrame);
    description = named(new QLabel(descriptionFrame), "description");
    description->setWordWrap(true);
    frameLayout->addWidget(description);
    layout->addWidget(descriptionFrame);

    goodnessOfFitGroup = named(new QGroupBox(tr("Goodness of Fit"), this), "goodnessOfFitGroup");
    auto* criteria = new QVBoxLayout(goodnessOfFitGroup);
    SSE = named(new QRadioButton(tr("Sum of squared errors"), goodnessOfFitGroup), "SSE");
    chiSquared = named(new QRadioButton(tr("Chi squared (requires error bars)"), goodnessOfFitGroup), "chiSquared");
    criteria->addWidget(SSE);
    criteria->addWidget(chiSquared);
    layout->addWidget(goodnessOfFitGroup);

    convergenceGroup = named(new QGroupBox(tr("Convergence"), this), "convergenceGroup");
    auto* precision = new QVBoxLayout(convergenceGroup);
    bestFit = named(new QRadioButton(tr("Best fit"), convergenceGroup), "bestFit");
    fasterFit = named(new QRadioButton(tr("Faster fit"), convergenceGroup), "fasterFit");
    precision->addWidget(bestFit);
    precision->addWidget(fasterFit);
    layout->addWidget(convergenceGroup);

    addButtons(this, layout, cancel, OK);
    connect(equationList, qOverload<int>(&QComboBox::activated), this, &GeneralOptionsDialog::equationChanged);
}

void GeneralOptionsDialog::equationChanged(int index)
{
    const GraphPreferences& prefs = graphPreferences();
    equation->setText(prefs.generalFitEquationList.value(index));
    const QString text = prefs.generalFitEquationDescriptionList.value(index);
    description->setText(text);
    descriptionFrame->setVisible(!text.isEmpty());
}

GuessDialog::GuessDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(tr("Starting Guess"));
    auto* layout = new QVBoxLayout(this);
    auto* formula = new QHBoxLayout;
    formula->addWidget(new QLabel(tr("f(x) = "), this));
    equation = named(new QLabel(graphPreferences().generalFitEquation, this), "equation");
    formula->addWidget(equation, 1);
    layout->addLayout(formula);
    fields = new QVBoxLayout;
    layout->addLayout(fields);
    addButtons(this, layout, cancel, OK);
}

void GuessDialog::initializeDialog(QStringList& names)
{
    const QList<double>& values = graphPreferences().generalFitParameters;
    auto* grid = new QGridLayout;
    for (int i = 0; i < names.size(); ++i) {
        const QString index = QString::number(i);
        auto* label = named(new QLabel(names.at(i), this), QStringLiteral("variableLabel_") + index);
        auto* value = named(new QLineEdit(QString::number(values.value(i, 1.0), 'g', 5), this),
                            QStringLiteral("variableValue_") + index);
        grid->addWidget(label, i, 0);
        grid->addWidget(value, i, 1);
        connect(value, &QLineEdit::textChanged, this, &GuessDialog::parametersChanged);
    }
    fields->addLayout(grid);
    fieldCount = int(names.size());
    storeFields();
}

void GuessDialog::parametersChanged()
{
    storeFields();
    emit updateGeneralFit();
}

void GuessDialog::storeFields()
{
    QList<double>& values = graphPreferences().generalFitParameters;
    for (int i = 0; i < fieldCount; ++i) {
        auto* field = findChild<QLineEdit*>(QStringLiteral("variableValue_") + QString::number(i));
        const double value = field ? field->text().trimmed().toDouble() : 0.0;
        while (values.size() <= i)
            values.append(1.0);
        values[i] = value;
    }
}
