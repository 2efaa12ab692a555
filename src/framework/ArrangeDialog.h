#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class ArrangeDialog;
}

// The arrange dialog of the Window menu: eight exclusive radio buttons, each
// showing a small picture of one window layout. The window manager reads the
// checked button by its object name after the dialog is accepted.
class ArrangeDialog : public QDialog
{
    Q_OBJECT

public:
    ArrangeDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                  Qt::WindowFlags flags = {});
    ~ArrangeDialog() override;

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    std::unique_ptr<Ui::ArrangeDialog> ui;  // the designer form's widgets
};
