#pragma once

// Runs a dialog that must leave the graph view its mouse input: shown as a non-modal
// window and waited for in a local event loop, which ends when the dialog finishes or when
// the dialog or the view is destroyed.

class QDialog;
class QWidget;

// The dialog's result; Rejected when the dialog or the view went away during the wait.
int waitForLiveDialog(QDialog* dialog, QWidget* view);
