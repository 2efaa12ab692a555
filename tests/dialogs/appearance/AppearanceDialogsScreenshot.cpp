// The appearance dialogs posed over a small graph with their fields filled, one PNG each,
// named by the dialog's object name (and the tab's, for a dialog with tabs), in the folder
// given.
//
//   xvfb-run -a appearance_dialogs_screenshot <folder>

#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "dialogs/appearance/AppearanceDialogs.h"
#include "dialogs/appearance/AxisAndScaleBarDialog.h"
#include "dialogs/appearance/AxisRangeDialog.h"
#include "dialogs/appearance/ColumnAssignmentDialog.h"
#include "dialogs/appearance/DeleteDialog.h"
#include "dialogs/appearance/ErrorBarColumnAssignmentDialog.h"
#include "dialogs/appearance/EventMarkersDialog.h"
#include "dialogs/appearance/GroupDialog.h"
#include "dialogs/appearance/HideDialog.h"
#include "dialogs/appearance/IntervalBarDialog.h"
#include "dialogs/appearance/NotesDialog.h"
#include "dialogs/appearance/SymbolAndLineDialog.h"
#include "framework/FourCharCode.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphRect.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"

#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace {

// Shows the dialog, lets it paint, and writes what grab() returns to a PNG in the folder. Without
// a name the file takes the dialog's object name, so two pictures under one object name overwrite
// each other. A window that is not exposed only causes a warning; a file that cannot be written
// gives false.
bool save(QWidget* dialog, const QString& folder, const QString& name = QString())
{
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        qWarning("window not exposed");
    // Handles events still waiting after the window appears, so that pending layout and paint work
    // is done before the picture is taken.
    QCoreApplication::processEvents();
    const QString path = QDir(folder).filePath((name.isEmpty() ? dialog->objectName() : name) + QStringLiteral(".png"));
    if (!dialog->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The group, hide, delete, notes and event-marker dialogs over three groups of four traces.
bool saveRegroupingDialogs(const QString& folder)
{
    // Declared before the host, so it is destroyed after it and outlives the view that was given
    // its address.
    GraphDocument document{fourCharCode("vplx")};
    fillSyntheticGraph(document, {4, 4, 4});
    document.notes = QStringLiteral("Cell 3, whole-cell\nBath: ACSF with 1 uM TTX");
    StandInGraphHost host;
    GraphView* view = host.view;
    view->initializeGraphView(&host, &document);
    view->createGroupViewsFromGroupList();
    // Hides the second group so that the dialogs are pictured with hidden and visible groups
    // together.
    view->groupViews.at(1)->hideGroup();
    host.resize(640, 480);
    host.show();
    QCoreApplication::processEvents();

    bool ok = true;
    {
        GroupDialog dialog(view, "GroupDialog", true, Qt::Dialog);
        // The rows are filled by initialize(), and the scroller is set up before it here and in
        // the other dialogs that have one.
        dialog.initializeScroller();
        dialog.initialize(view);
        dialog.adjustSize();
        // Keeps the width found by adjustSize() and fixes the height at 24 * 12 + 16 = 304 pixels.
        // The label is adjusted afterwards, once the size is final.
        dialog.resize(dialog.width(), 24 * 12 + 16);
        dialog.adjustGroupNumberLabel();
        // The call stands before "&& ok" so that an earlier failure does not short-circuit it;
        // later pictures are still made.
        ok = save(&dialog, folder) && ok;
    }
    {
        HideDialog dialog(view, "HideDialog", true, Qt::Dialog);
        dialog.initializeScroller();
        dialog.initialize(view);
        ok = save(&dialog, folder) && ok;
        dialog.findChild<QRadioButton*>(QStringLiteral("hideTraces"))->click();
        // The same dialog is pictured a second time, and without a new object name the second file
        // would replace the first.
        dialog.setObjectName(QStringLiteral("HideDialogTraces"));
        ok = save(&dialog, folder) && ok;
    }
    {
        DeleteDialog dialog(view, "DeleteDialog", true, Qt::Dialog);
        dialog.initializeScroller();
        dialog.initialize(view);
        // Ticks the third row so that the picture shows a selection beside unticked rows.
        dialog.rows.boxes.at(2)->setChecked(true);
        ok = save(&dialog, folder) && ok;
    }
    {
        NotesDialog dialog(nullptr, "Notes", true, Qt::Dialog);
        // This dialog is not connected to the view here, so its fields are filled through their
        // object names. Renaming those widgets would make findChild() return null.
        dialog.findChild<QCheckBox*>(QStringLiteral("showNotesCheckBox"))->setChecked(true);
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("notes"))->setPlainText(document.notes);
        ok = save(&dialog, folder) && ok;
    }
    {
        // Has to be set before initialize(), which is given the view to read.
        view->eventsDisplayed = true;
        EventMarkersDialog dialog(nullptr, "EventMarkers", true, Qt::Dialog);
        dialog.initialize(view);
        dialog.findChild<QCheckBox*>(QStringLiteral("showEventMarkers"))->setChecked(true);
        ok = save(&dialog, folder) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    WindowManagerApplication app(QStringLiteral("Vespolar"), argc, argv);
    app.setQuitOnLastWindowClosed(false);
    app.createWindowManager();
    if (argc != 2) {
        std::fprintf(stderr, "usage: appearance_dialogs_screenshot <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders too. If the folder cannot be made, the saves below fail and
    // the exit code tells.
    QDir().mkpath(folder);
    registerAppearanceDialogs();

    GraphDocument document{fourCharCode("vplx")};
    // Two groups, the first with two traces and the second with one.
    fillSyntheticGraph(document, {2, 1});
    StandInGraphHost host;
    GraphView* view = host.view;
    // The view needs its document before group views can be created from the document's groups.
    view->initializeGraphView(&host, &document);
    view->createGroupViewsFromGroupList();
    view->xAxisTitle = QStringLiteral("Time");
    host.resize(640, 480);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        qWarning("window not exposed");
    QCoreApplication::processEvents();

    bool ok = true;
    // These flags are set before the axis dialog reads the view, so its fields show settings
    // switched on.
    view->xScaleBarsDisplayed = true;
    view->yScaleBarsDisplayed = true;
    view->xBarLockedToY = true;
    view->horizontalMinorGridDisplayed = true;
    {
        AxisAndScaleBarDialog dialog(nullptr, "AxisAndScaleBar", true);
        dialog.initialize(view);
        auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        // Without a tab widget the loop makes no pictures and leaves the result as it was.
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // The tab's object name is added so that each tab gets a file of its own.
            ok = save(&dialog, folder, dialog.objectName() + QLatin1Char('_') + tabs->widget(i)->objectName()) && ok;
        }
    }
    {
        AxisRangeDialog dialog(view, "AxisRangeDialog", true, Qt::Dialog);
        dialog.initialize(view, false);
        ok = save(&dialog, folder) && ok;
    }
    // Set after the axis dialogs have been pictured, so it affects only the later ones. A factor
    // of 1000 goes with the prefix m: 0.2 s is 200 ms.
    view->xDisplayScale = 1000.0;
    view->xDisplayUnits.prefix = 'm';
    view->xDisplayUnits.unit = QStringLiteral("s");
    // The bars follow one another without gaps: the second number of each is the first number of
    // the next.
    view->intervalBars = {IntervalBar{QStringLiteral("Control"), 0.0, 0.2, 0.1},
                          IntervalBar{QStringLiteral("Drug"), 0.2, 0.5, 0.1},
                          IntervalBar{QStringLiteral("Wash"), 0.5, 0.7, 0.2}};
    {
        IntervalBarDialog dialog(nullptr, "IntervalBarDialog", true, Qt::Dialog);
        // Set before initialize() so that it is in place when the rows are filled.
        dialog.precision = 6;
        dialog.initializeScroller();
        dialog.initialize(view);
        ok = save(&dialog, folder) && ok;
    }
    ok = saveRegroupingDialogs(folder) && ok;
    {
        // One picture per page: symbolDialog-0.png ... symbolDialog-3.png.
        SymbolAndLineDialog dialog(nullptr, "symbolDialog", true, Qt::Dialog);
        dialog.initialize(view);
        auto* tabs = dialog.findChild<QTabWidget*>();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            // Renamed for each page, because save() takes the file name from the object name.
            dialog.setObjectName(QStringLiteral("symbolDialog-%1").arg(page));
            ok = save(&dialog, folder) && ok;
        }
    }
    {
        // The column dialogs over five traces and six columns.
        GraphDocument columns{fourCharCode("vplx")};
        fillSyntheticGraph(columns, {2, 2, 1});
        // Gives the second trace the last of the six columns as its positive error, so the error
        // bar dialog has an assignment to show. This is done before the view receives the
        // document.
        columns.traces.at(1)->positiveErrorColumn = columns.columns.at(5);
        StandInGraphHost columnHost;
        // A separate document and host keep the view used above unchanged. This host is never
        // shown; only the dialogs are.
        columnHost.view->initializeGraphView(&columnHost, &columns);
        columnHost.view->createGroupViewsFromGroupList();
        ColumnAssignmentDialog assign(nullptr, "ColumnAssignmentDialog", true, Qt::Dialog);
        assign.initializeScroller();
        assign.initialize(columnHost.view);
        ok = save(&assign, folder) && ok;
        ErrorBarColumnAssignmentDialog errors(nullptr, "ErrorBarColumnAssignmentDialog", true, Qt::Dialog);
        errors.initializeScroller();
        errors.initialize(columnHost.view);
        ok = save(&errors, folder) && ok;
    }
    return ok ? 0 : 1;
}
