#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace Ui {
class TextFormatDialog;
}

// The "Text Appearance" form: tab width, line wrap, auto indent, and whether
// these become the defaults of new text windows. It only holds the widgets;
// the text window fills it, runs it and reads it back.
class TextFormatDialog : public QDialog
{
    Q_OBJECT

public:
    TextFormatDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags flags = {});
    ~TextFormatDialog() override;

    QGroupBox* buttonGroup2 = nullptr;
    QLabel* textLabel1 = nullptr;
    QLineEdit* tabWidth = nullptr;
    QLabel* textLabel1_2 = nullptr;
    QGroupBox* buttonGroup4 = nullptr;
    QCheckBox* lineWrap = nullptr;
    QCheckBox* autoIndent = nullptr;
    QCheckBox* defaultSettings = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    std::unique_ptr<Ui::TextFormatDialog> ui;  // the designer form's widgets
};
