// Edit > Preferences... of the graph program.

#include "application/VespolarApplication.h"
#include "application/VespolarPreferencesDialog.h"
#include "framework/DialogButtonSwapper.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/VespolarWindowManager.h"

#include <QIntValidator>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// These limits serve both the validator of the text field and the clamp after OK, so the two
// cannot drift apart.
constexpr int kMinThreshold = 200;
constexpr int kMaxThreshold = 5000;

// Chooses the item; a value the list does not show chooses the first.
void chooseItem(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}

} // namespace

void VespolarApplication::preferences()
{
    VespolarPreferencesDialog dialog(nullptr, QStringLiteral("vespolarPreferences"), true);
    DialogButtonSwapper().swapButtonsInDialog(&dialog);
    // The validator is a child of the field and is deleted with it when the dialog goes out of
    // scope.
    dialog.autoSI_threshold->setValidator(new QIntValidator(kMinThreshold, kMaxThreshold, dialog.autoSI_threshold));

    dialog.autoSI->setChecked(autoSI);
    dialog.autoSI_threshold->setText(QString::number(autoSIThreshold, 'g', 6));
    dialog.autoTime->setChecked(autoTime);
    dialog.suppressFileNames->setChecked(fSuppressFileNames);
    dialog.suppressAnalysisType->setChecked(fSuppressAnalysisType);
    dialog.classicFileDialogs->setChecked(fClassicFileDialogs);
    dialog.toolBarsAtBottom->setChecked(fToolbarsAtBottom);
    // The list starts at 2 figures, so 6 figures is item 4, and reading back adds the 2 again. The
    // toolbar list starts at 0, so there the index is the count itself.
    chooseItem(dialog.significantFigures, significantFigures - 2);
    chooseItem(dialog.numberOfToolbars, fNumberOfToolbars);

    // The old values are kept so that the costly redraw and the rebuilding of the toolbars happen
    // only when a setting they depend on has really changed.
    const bool oldAutoSI = autoSI;
    const bool oldAutoTime = autoTime;
    const double oldThreshold = autoSIThreshold;
    const bool oldAtBottom = fToolbarsAtBottom;
    const int oldToolbars = fNumberOfToolbars;
    // Cleared before the dialog runs, so that it tells only of colours chosen this time. The
    // dialog's colour buttons raise the flag of this name in the preference record.
    graphColorsChanged = false;

    dialogShowing = true;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted) {
        autoSI = dialog.autoSI->isChecked();
        autoTime = dialog.autoTime->isChecked();
        // Text the validator lets stay (a number below the range, nothing) is clamped here; a
        // stored value with a fraction, shown as it is, reads back unchanged.
        bool number = false;
        double threshold = dialog.autoSI_threshold->text().toDouble(&number);
        // Text that is not a number becomes 0 and is then lifted to the lower limit: an empty
        // field and 50 both give 200, while 9000 would give 5000. NaN is caught here because clamp
        // would let it through.
        if (!number || std::isnan(threshold))
            threshold = 0.0;
        autoSIThreshold = std::clamp(threshold, double(kMinThreshold), double(kMaxThreshold));
        fSuppressFileNames = dialog.suppressFileNames->isChecked();
        fSuppressAnalysisType = dialog.suppressAnalysisType->isChecked();
        fClassicFileDialogs = dialog.classicFileDialogs->isChecked();
        fToolbarsAtBottom = dialog.toolBarsAtBottom->isChecked();
        // An empty list has index -1, which max turns into 0, so the result is never below 2
        // figures.
        significantFigures = qint16(std::max(dialog.significantFigures->currentIndex(), 0) + 2);
        fNumberOfToolbars = std::max(dialog.numberOfToolbars->currentIndex(), 0);

        if (autoSI != oldAutoSI || autoTime != oldAutoTime || autoSIThreshold != oldThreshold) {
            if (gVespolarWindowManager) {
                const QList<QPointer<QWidget>> windows = gVespolarWindowManager->graphWindows();
                // The list may hold windows that are already gone or are not graphs; the cast
                // turns both into null.
                for (const QPointer<QWidget>& window : windows) {
                    auto* graph = qobject_cast<GraphWindow*>(window.data());
                    if (graph && graph->graphView)
                        graph->graphView->fullRedraw();
                }
            }
        }
        if (fNumberOfToolbars != oldToolbars || fToolbarsAtBottom != oldAtBottom) {
            // The old window and, in the main window, its tool bar go with deleteLater.
            if (gGraphMacro)
                gGraphMacro->deleteProgramToolbars();
            // Runs after the new count and position are stored, because it reads both fields. The
            // margins are set next, and only then are the windows moved, so that they are fitted
            // to the new free area.
            createGraphMacroToolbars();
            if (gWindowManager) {
                const ToolbarMargins margins = toolbarMargins(fNumberOfToolbars, fToolbarsAtBottom);
                gWindowManager->setTopAndBottomMargins(margins.top, margins.bottom);
                gWindowManager->forceAllWindowsOnscreen();
            }
        }
        if (graphColorsChanged && gVespolarWindowManager)
            gVespolarWindowManager->redrawAllGraphs();
    }
    // The dialog flag stays set until these events are done, on Cancel as well as on OK, so the
    // busy filter does not act on them.
    processUpdateEvents(1000);
    dialogShowing = false;
}
