#pragma once

// The frame shared by the designed option forms: a dialog whose texts come from
// languageChange(), set once built and again at every language change.

#include <QDialog>

class FormDialog : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

public slots:
    virtual void languageChange() = 0;

protected:
    // After setupUi: the object name when one is given, the modality, the texts, the size.
    void finishForm(const QString& name, bool modal);
    void changeEvent(QEvent* event) override;
};
