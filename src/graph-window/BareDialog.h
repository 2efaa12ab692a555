#pragma once

// The frame of a stand-in form until its designed one exists: a modal dialog with its
// object name and caption, and buttons named "OK" and "Cancel" that accept and reject it.

#include <QString>

class QDialog;
class QDialogButtonBox;
class QWidget;

namespace BareDialog {

QDialog* create(QWidget* parent, const QString& objectName, const QString& caption);
// "Cancel", then "OK" as the default button.
QDialogButtonBox* addOkAndCancel(QDialog* dialog);

} // namespace BareDialog
