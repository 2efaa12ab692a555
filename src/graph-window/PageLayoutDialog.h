#pragma once

// The form of File > Page Layout: the line edits "vertical" and "horizontal" (percent of the
// page) and the buttons "OK" and "Cancel", in a dialog named "LayoutDialog".

#include <functional>

class QDialog;
class QWidget;

namespace PageLayoutDialog {

using Factory = std::function<QDialog*(QWidget* parent)>;

// What the command builds its dialog with; the default is makeBareDialog.
Factory& factory();

QDialog* makeBareDialog(QWidget* parent);

} // namespace PageLayoutDialog
