/*
 * Takes a modal dialog from placement to cleanup in one call, with the placement record choosing
 * which steps apply. The same two preference members supply the opening position and receive the
 * closing one, so successive runs share them. The dialog stays the caller's to delete.
 */
#include "graph-view/OptionDialog.h"

#include "framework/DialogButtonSwapper.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphView.h"

#include <QDialog>
#include <QPointer>

namespace {

QPoint screenPosition(const QWidget* widget)
{
    return widget->isWindow() ? widget->pos() : widget->mapToGlobal(QPoint(0, 0));
}

} // namespace

int runOptionDialog(QDialog* dialog, GraphView* view, const OptionDialogPlacement& placement)
{
    if (!dialog)
        return QDialog::Rejected;
    DialogButtonSwapper swapper;
    swapper.swapButtonsInDialog(dialog);

    GraphPreferences& prefs = graphPreferences();
    const bool placed = placement.locationX && placement.locationY;
    if (placed) {
        QPoint position(prefs.*placement.locationX, prefs.*placement.locationY);
        // A stored (0, 0) counts as never placed, so a dialog left exactly there opens beside the
        // graph next time. Without a view it stays at (0, 0).
        if (position.isNull() && view) {
            const QWidget* origin = view;
            if (placement.origin == OptionDialogPlacement::Origin::ParentWidget && view->parentWidget())
                origin = view->parentWidget();
            position = screenPosition(origin) + QPoint(view->plotLeft, 0);
        }
        dialog->move(position);
        if (gWindowManager)
            gWindowManager->forceOnscreen(dialog);
    }
    if (placement.afterPlacing)
        placement.afterPlacing(dialog);

    WindowManagerApplication* app = wmApp();
    if (app)
        app->dialogShowing = true;
    // The event loop inside exec can destroy the dialog; its position is then not read.
    QPointer<QDialog> guard(dialog);
    const int result = dialog->exec();

    if (guard && placed
        && (placement.store == OptionDialogPlacement::Store::Always
            || (placement.store == OptionDialogPlacement::Store::AfterOk && result == QDialog::Accepted))) {
        prefs.*placement.locationX = dialog->pos().x();
        prefs.*placement.locationY = dialog->pos().y();
    }
    if (app) {
        if (placement.processEventsAfter)
            app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
    return result;
}
