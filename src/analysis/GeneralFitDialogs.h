#pragma once

// The general fit's forms: the choice of the equation from the library with the criterion
// and the convergence, which is also the library's editor; the editor of one library
// entry; and the start values with a test curve drawn after every edit.

#include "analysis/AnalysisFormDialog.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QHBoxLayout;

namespace Ui {
class GeneralOptionsDialog;
class NewEquationDialog;
class GuessDialog;
}

// "General Curve Fit". "New", "Edit" and "Delete" change the three library lists of the
// preferences at once, also when the dialog is cancelled afterwards.
class GeneralOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GeneralOptionsDialog(QWidget* parent = nullptr, const char* name = "GeneralOptionsDialog",
                                  bool modal = true, Qt::WindowFlags flags = {});
    ~GeneralOptionsDialog() override;

public slots:
    // Shows the equation and the description of the library entry at index.
    void equationChanged(int index);
    void newEquationClicked();
    void editEquationClicked();
    void deleteEquationClicked();

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    void showEntry(const QString& equation, const QString& description);
    // Runs the entry editor filled with these texts; false on Cancel, else the texts typed.
    bool editEntry(QString& name, QString& equation, QString& description);

    std::unique_ptr<Ui::GeneralOptionsDialog> ui;
};

// "New Equation": name, equation and description of one library entry, taken as typed.
class NewEquationDialog : public AnalysisFormDialog
{
    Q_OBJECT

public:
    explicit NewEquationDialog(QWidget* parent = nullptr, const char* name = "NewEquationDialog", bool modal = true,
                               Qt::WindowFlags flags = {});
    ~NewEquationDialog() override;

    void setEntry(const QString& name, const QString& equation, const QString& description);
    QString name() const;
    QString equation() const;
    QString description() const;

protected slots:
    void languageChange() override;

private:
    std::unique_ptr<Ui::NewEquationDialog> ui;
};

// "Guess Parameters": one field per parameter of the equation.
class GuessDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GuessDialog(QWidget* parent = nullptr, const char* name = "GuessDialog", bool modal = true,
                         Qt::WindowFlags flags = {});
    ~GuessDialog() override;

    // One row per name, "variableLabel_i" and "variableValue_i", the value being the stored
    // start value to 5 significant figures; the values shown are stored at once. A second
    // call replaces the rows.
    void initializeDialog(QStringList& names);

signals:
    void updateGeneralFit();

public slots:
    // Every field, read as a double (0 when it does not parse), into the start values.
    void parametersChanged();

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    std::unique_ptr<Ui::GuessDialog> ui;
    QWidget* rows = nullptr;  // the two columns of the rows, inside variableLayout
    int fieldCount = 0;       // rows built
};
