#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace Ui {
class ProgrammingPreferencesDialog;
}

// The programming preferences form: default flavour, declarations, angle
// unit and significant figures. The program manager loads and reads it.
class ProgrammingPreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ProgrammingPreferencesDialog(QWidget* parent = nullptr);
    ~ProgrammingPreferencesDialog() override;

    // The flavour buttons in flavour order: Pascal, Fortran, Basic, C.
    QList<QRadioButton*> flavourButtons() const;
    QCheckBox* declarationRequired() const;
    QRadioButton* degreesButton() const;
    QRadioButton* radiansButton() const;
    QLineEdit* sigFigsText() const;

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    std::unique_ptr<Ui::ProgrammingPreferencesDialog> ui;  // the designer form's widgets
};
