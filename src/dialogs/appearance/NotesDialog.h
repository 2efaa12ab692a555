#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class NotesDialog;
}

// "Notes": the graph's notes as plain text and whether they are shown. The caller fills
// the fields and applies them on OK.
class NotesDialog : public QDialog
{
    Q_OBJECT

public:
    NotesDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                Qt::WindowFlags flags = {});
    ~NotesDialog() override;

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    std::unique_ptr<Ui::NotesDialog> ui;
};
