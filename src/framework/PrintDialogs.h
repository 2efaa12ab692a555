#pragma once

#include <functional>

class QPrinter;
class QWidget;

// The print and page-setup dialogs, replaceable so that tests can print
// without a person at the screen.
namespace PrintDialogs {

// Shows a dialog for the printer; true when the user accepted it.
using Runner = std::function<bool(QPrinter& printer, QWidget* parent)>;

bool runPrintDialog(QPrinter& printer, QWidget* parent);
bool runPageSetupDialog(QPrinter& printer, QWidget* parent);

// Replace the dialogs; an empty runner restores the toolkit's. Each returns
// the runner installed before.
Runner setPrintDialogRunner(Runner runner);
Runner setPageSetupRunner(Runner runner);

} // namespace PrintDialogs
