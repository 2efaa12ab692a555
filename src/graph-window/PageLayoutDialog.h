#pragma once

// The form of File > Page Layout: the line edits "vertical" and "horizontal" (percent of the
// page) and the buttons "ok" and "cancel", in a dialog named "LayoutDialog".

#include "graph-window/ClassicExportDialog.h"
#include "graph-window/FormDialog.h"
#include "ui_LayoutDialog.h"

#include <functional>

class LayoutDialog : public FormDialog, public Ui::LayoutDialog
{
    Q_OBJECT
public:
    explicit LayoutDialog(QWidget* parent = nullptr, const QString& name = QString(), bool modal = true,
                          Qt::WindowFlags flags = ClassicExportDialog::kWindowFlags);

public slots:
    void languageChange() override;
};

namespace PageLayoutDialog {

using Factory = std::function<QDialog*(QWidget* parent)>;

// What the command builds its dialog with; the default is makeForm.
Factory& factory();

QDialog* makeForm(QWidget* parent);

} // namespace PageLayoutDialog
