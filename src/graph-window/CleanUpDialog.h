#pragma once

// The options dialog of Selected Text > Clean Up. The command finds its controls by object
// name: the check boxes "blankLines", "plainTextLines", "columnTitles" and "mixedNumericText",
// and the buttons "OK" and "Cancel".

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace CleanUpDialog {

using Factory = std::function<QDialog*(QWidget* parent)>;

// What the command builds its dialog with; the default is makeBareDialog.
Factory& factory();

// The four check boxes and the two buttons, named "cleanUpDialog".
QDialog* makeBareDialog(QWidget* parent);

} // namespace CleanUpDialog
