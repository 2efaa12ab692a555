#pragma once

// The base of the designer forms here: name, modality, OK and Cancel, and the texts set
// again when the language changes.

#include <QDialog>

class QAbstractButton;

class AnalysisFormDialog : public QDialog
{
    Q_OBJECT

protected:
    AnalysisFormDialog(QWidget* parent, Qt::WindowFlags flags);

    // After setupUi: names the dialog, sets its modality and texts, and wires OK and Cancel.
    void finishForm(const char* name, bool modal, QAbstractButton* ok, QAbstractButton* cancel);

    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange() = 0;
};
