#pragma once

// Runs a command's option dialog by the program's rule: the button-order hook, the place
// kept in a pair of preferences (or beside the graph when never placed), kept on screen,
// shown with the dialog-showing flag raised; afterwards the place is stored, pending
// events are processed and the flag is lowered.

#include "graph-view/GraphPreferences.h"

#include <functional>

class GraphView;
class QDialog;

struct OptionDialogPlacement {
    enum class Store { Always, AfterOk, Never };
    enum class Origin { ParentWidget, View };

    // The preference pair of the dialog's position; null for a dialog that is not moved.
    int GraphPreferences::*locationX = nullptr;
    int GraphPreferences::*locationY = nullptr;
    Store store = Store::Always;
    // Where a never-placed dialog opens, moved right by the view's plotLeft.
    Origin origin = Origin::ParentWidget;
    // Whether pending events are processed after the dialog closes.
    bool processEventsAfter = true;
    // Runs once the dialog is placed, before it is shown (a size that depends on the graph).
    std::function<void(QDialog* dialog)> afterPlacing;
};

// The dialog's exec result.
int runOptionDialog(QDialog* dialog, GraphView* view, const OptionDialogPlacement& placement);
