#pragma once

// The options form of Selected Text > Clean Up. The command finds its controls by object
// name: the check boxes "blankLines", "plainTextLines", "columnTitles" and "mixedNumericText",
// and the buttons "OK" and "Cancel".

#include "graph-window/ClassicExportDialog.h"
#include "graph-window/FormDialog.h"
#include "ui_CleanText.h"

#include <functional>

class CleanText : public FormDialog, public Ui::CleanText
{
    Q_OBJECT
public:
    explicit CleanText(QWidget* parent = nullptr, const QString& name = QString(), bool modal = true,
                       Qt::WindowFlags flags = ClassicExportDialog::kWindowFlags);

public slots:
    void languageChange() override;
};

namespace CleanUpDialog {

using Factory = std::function<QDialog*(QWidget* parent)>;

// What the command builds its dialog with; the default is makeForm.
Factory& factory();

// The form, named "cleanUpDialog".
QDialog* makeForm(QWidget* parent);

} // namespace CleanUpDialog
