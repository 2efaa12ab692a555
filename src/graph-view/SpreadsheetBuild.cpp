// The graph's spreadsheet: every column in displayed units, and edited cells written back.

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Variable.h"
#include "framework/MainWindow.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/ViewEnvironment.h"
#include "graph-view/ViewSpreadsheet.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <climits>
#include <cmath>

namespace {

// The column's units as displayed, and the scale that takes its values there (1 when the
// conversion gives nothing usable).
struct DisplayedUnits {
    SIUnits units;
    double scale = 1.0;
};

// The conversion works on a copy of the column's units, using the column's range.
DisplayedUnits displayedUnits(Column* column)
{
    double lo = 0.0;
    double hi = 0.0;
    column->getMinMax(lo, hi);
    DisplayedUnits shown{column->getUnits(), 1.0};
    double factor = 1.0;
    shown.units.convertToDisplayed(lo, hi, factor);
    // Cells are multiplied by this scale and edits divided by it, so a zero or non-finite factor
    // is not accepted.
    if (factor != 0.0 && std::isfinite(factor))
        shown.scale = factor;
    return shown;
}

int columnLength(const Column* column)
{
    return column && column->dataArray ? int(column->dataArray->size()) : 0;
}

// Writes a cell without it counting as a user's edit.
void writeCell(ViewSpreadsheet* sheet, int row, int column, const QString& text)
{
    // Unblocked, the write would emit valueChanged and bring spreadsheetValueChanged back in. The
    // earlier blocking state is restored, so a sheet that was already blocked stays so.
    const bool blocked = sheet->blockSignals(true);
    sheet->setCellText(row, column, text);
    sheet->blockSignals(blocked);
}

} // namespace

void GraphView::showSpreadsheet()
{
    if (spreadsheetWindow) {
        // The old window's deferred destruction must not forget the new one.
        QWidget* old = spreadsheetWindow;
        disconnect(old, nullptr, this, nullptr);
        spreadsheetWindow = nullptr;
        WindowManager::frameOf(old)->close();
    }

    if (!document)
        return;
    int rows = 0;
    const int columns = int(document->columns.size());
    for (int c = 0; c < columns; ++c)
        rows = std::max(rows, columnLength(document->columns.at(c)));

    // The sheet goes into the workspace only in single-main-window mode; otherwise it stays a
    // window without a parent.
    QMdiArea* workspace = gWindowManager && gWindowManager->singleMainWindow && gMainWindow ? gMainWindow->workspace
                                                                                           : nullptr;
    ViewSpreadsheet* sheet = createViewSpreadsheet(rows, columns, nullptr);
    if (!sheet)
        return;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    const QString name = (graphWindow ? graphWindow->caption() : windowTitle()) + QStringLiteral(" SpreadsheetWindow");
    sheet->setObjectName(name);
    sheet->setWindowTitle(name);
    sheet->setGraphWindow(graphWindow);
    if (workspace)
        workspace->addSubWindow(sheet);
    spreadsheetWindow = sheet;
    connect(sheet, &QObject::destroyed, this, &GraphView::spreadsheetDestroyed);
    connect(sheet, &ViewSpreadsheet::valueChanged, this, &GraphView::spreadsheetValueChanged);

    // Events run inside the progress report: any of these may go away.
    QPointer<GraphView> self(this);
    QPointer<GraphDocument> shown(document);
    QPointer<ViewSpreadsheet> window(sheet);
    // The product is taken in 64 bits: 100000 rows by 30000 columns make 3000000000 cells, more
    // than an int holds, so the progress range stops at INT_MAX.
    const qint64 total = qint64(rows) * columns;
    std::unique_ptr<SpreadsheetProgress> progress = startSpreadsheetProgress(this, int(std::min<qint64>(total, INT_MAX)));
    const int figures = viewEnvironment().significantFigures();
    spreadsheetScales.clear();
    bool stopped = false;
    qint64 cells = 0;
    // Signals stay blocked for the whole fill, so filled cells do not count as edits. QObject
    // still emits destroyed while blocked, so losing the sheet is noticed.
    sheet->blockSignals(true);
    for (int c = 0; c < columns && !stopped; ++c) {
        Column* column = shown->columns.at(c);
        const DisplayedUnits shownUnits = column ? displayedUnits(column) : DisplayedUnits{};
        const double scale = shownUnits.scale;
        // A scale is appended for a null column too, which keeps the list's indexes equal to the
        // column numbers that edits use.
        spreadsheetScales.append(scale);
        if (!column)
            continue;
        sheet->setHeaderLabel(c, column->getTitle() + shownUnits.units.convertToString(true));
        sheet->setColumnWidth(c, 14 * figures + 40);
        const int n = std::min(columnLength(column), rows);
        for (int r = 0; r < n; ++r) {
            sheet->setCellText(r, c, QString::number(column->dataArray->at(unsigned(r)) * scale, 'g', figures));
            // Progress is reported, and the guarded pointers tested, once per 10000 cells.
            if (++cells % 10000 != 0)
                continue;
            if (progress && progress->wasCanceled()) {
                stopped = true;
                break;
            }
            if (progress)
                progress->setValue(int(std::min<qint64>(cells, INT_MAX)));
            // With the view gone, only locals may be used: the unfinished sheet is deleted through
            // its frame and no member is touched.
            if (!self) {
                if (window)
                    delete WindowManager::frameOf(window);
                return;
            }
            // Comparing the entry at c also catches a column list that changed during the events;
            // value returns null when c is past its end.
            if (!shown || !window || shown->columns.value(c) != column) {
                stopped = true;
                break;
            }
        }
    }
    progress.reset();
    if (!self) {
        if (window)
            delete WindowManager::frameOf(window);
        return;
    }
    // If the sheet was destroyed, spreadsheetDestroyed has already cleared the view's record of
    // it.
    if (!window)
        return;
    window->blockSignals(false);
    // A canceled or interrupted fill is discarded, not shown in part. The view forgets the sheet
    // and disconnects before deleting it, so spreadsheetDestroyed does not run for it.
    if (stopped || !shown) {
        spreadsheetWindow = nullptr;
        spreadsheetScales.clear();
        disconnect(window, nullptr, this, nullptr);
        delete WindowManager::frameOf(window);
        return;
    }

    window->setRowHeaderWidth(56);
    QWidget* frame = WindowManager::frameOf(window);
    frame->adjustSize();
    frame->resize(frame->size() + QSize(30, 20));
    const QPoint hostPosition = graphWindow ? graphWindow->hostFramePosition() : QWidget::window()->pos();
    const QSize hostSize = graphWindow ? graphWindow->hostFrameSize() : QWidget::window()->frameSize();
    // The sheet overlaps the host's right edge by 80 pixels: a host at x = 100 that is 900 wide
    // puts it at 920.
    spreadsheetLocation = QPoint(hostPosition.x() + hostSize.width() - 80, hostPosition.y());
    frame->move(spreadsheetLocation);
    if (gWindowManager)
        gWindowManager->forceOnscreen(window);
    frame->show();
    window->show();
}

// Takes one edited cell back into its column, or marks the text as unusable and leaves the data
// alone.
void GraphView::spreadsheetValueChanged(int row, int column)
{
    auto* sheet = qobject_cast<ViewSpreadsheet*>(spreadsheetWindow.data());
    if (!sheet || !document)
        return;
    const QString text = sheet->cellText(row, column);
    bool number = false;
    const double x = text.trimmed().toDouble(&number);
    Column* target = document->columns.value(column);
    // Outside a shorter column there is no element to write.
    if (!number || !std::isfinite(x) || !target || !target->dataArray || row < 0 || row >= columnLength(target)) {
        // Typing abc leaves abc? in the cell. Emptying a cell adds no mark and leaves the stored
        // value as it was.
        if (!text.isEmpty())
            writeCell(sheet, row, column, text + QLatin1Char('?'));
        return;
    }
    // Only the cell is rounded: 1.234567 is shown as 1.2346, while the column receives the full
    // number.
    writeCell(sheet, row, column, QString::number(x, 'g', 5));
    const double scale = spreadsheetScales.value(column, 1.0);
    // This reverses the scaling of the fill: with a scale of 1000, a typed 5 is stored as 0.005.
    target->dataArray->set(unsigned(row), x / scale);
    target->dataWasModified();
    fullRedraw();
    document->incrementChangeCount();
    if (WindowManagerApplication* app = wmApp())
        app->processUpdateEvents(1000);
}

// Reached when the current sheet is destroyed, for instance after the user closes it. A sheet that
// showSpreadsheet replaces is disconnected first and does not clear its successor's state.
void GraphView::spreadsheetDestroyed()
{
    spreadsheetWindow = nullptr;
    spreadsheetScales.clear();
}
