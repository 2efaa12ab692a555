// The appearance dialogs posed over a small graph with their fields filled, one PNG each,
// named by the dialog's object name, in the folder given.
//
//   xvfb-run -a appearance_dialogs_screenshot <folder>

#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "dialogs/appearance/AppearanceDialogs.h"
#include "dialogs/appearance/AxisRangeDialog.h"
#include "dialogs/appearance/ColumnAssignmentDialog.h"
#include "dialogs/appearance/ErrorBarColumnAssignmentDialog.h"
#include "dialogs/appearance/IntervalBarDialog.h"
#include "dialogs/appearance/SymbolAndLineDialog.h"
#include "framework/FourCharCode.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphRect.h"
#include "graph-view/GraphView.h"

#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"

#include <QDir>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace {

bool save(QWidget* dialog, const QString& folder)
{
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        qWarning("window not exposed");
    QCoreApplication::processEvents();
    const QString path = QDir(folder).filePath(dialog->objectName() + QStringLiteral(".png"));
    if (!dialog->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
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
    QDir().mkpath(folder);
    registerAppearanceDialogs();

    GraphDocument document{fourCharCode("vplx")};
    fillSyntheticGraph(document, {2, 1});
    StandInGraphHost host;
    GraphView* view = host.view;
    view->initializeGraphView(&host, &document);
    view->createGroupViewsFromGroupList();
    view->xAxisTitle = QStringLiteral("Time");
    host.resize(640, 480);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        qWarning("window not exposed");
    QCoreApplication::processEvents();

    bool ok = true;
    {
        AxisRangeDialog dialog(view, "AxisRangeDialog", true, Qt::Dialog);
        dialog.initialize(view, false);
        ok = save(&dialog, folder) && ok;
    }
    view->xDisplayScale = 1000.0;
    view->xDisplayUnits.prefix = 'm';
    view->xDisplayUnits.unit = QStringLiteral("s");
    view->intervalBars = {IntervalBar{QStringLiteral("Control"), 0.0, 0.2, 0.1},
                          IntervalBar{QStringLiteral("Drug"), 0.2, 0.5, 0.1},
                          IntervalBar{QStringLiteral("Wash"), 0.5, 0.7, 0.2}};
    {
        IntervalBarDialog dialog(nullptr, "IntervalBarDialog", true, Qt::Dialog);
        dialog.precision = 6;
        dialog.initializeScroller();
        dialog.initialize(view);
        ok = save(&dialog, folder) && ok;
    }
    {
        // One picture per page: symbolDialog-0.png ... symbolDialog-3.png.
        SymbolAndLineDialog dialog(nullptr, "symbolDialog", true, Qt::Dialog);
        dialog.initialize(view);
        auto* tabs = dialog.findChild<QTabWidget*>();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            dialog.setObjectName(QStringLiteral("symbolDialog-%1").arg(page));
            ok = save(&dialog, folder) && ok;
        }
    }
    {
        // The column dialogs over five traces and six columns.
        GraphDocument columns{fourCharCode("vplx")};
        fillSyntheticGraph(columns, {2, 2, 1});
        columns.traces.at(1)->positiveErrorColumn = columns.columns.at(5);
        StandInGraphHost columnHost;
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
