// File > Export of a graph window: the classic and modern flows, the data formats through a
// temporary document, the Igor binary wave series, pictures and export programs.

#include "graph-window/GraphWindow.h"

#include "data/CheckedSaveFile.h"
#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/DialogButtonSwapper.h"
#include "framework/FourCharCode.h"
#include "framework/ModalStep.h"
#include "framework/VesFileDialog.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-import/ImportPreferences.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-window/ClassicExportDialog.h"
#include "graph-window/ExportDialogs.h"
#include "graph-window/GraphFileNames.h"
#include "graph-window/GraphWindowServices.h"
#include "graph-window/VespolarPreferences.h"
#include "graph-window/VespolarWindowManager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kStatusMilliseconds = 4000;
// The result by which a document's writer says that the user stopped it. exportToFile tests for it
// before the other nonzero results, so that a cancelled export is not reported as a failure.
constexpr int kCancelledByWriter = -1;

enum class ExportAction { Vector, Pixmap, DataFile, WaveSeries };

struct ExportRoute
{
    quint32 code;
    ExportAction action;
};

// Every type code with a writer of its own; other codes go to the export programs.
const ExportRoute kExportRoutes[] = {
    { fourCharCode("PICT"), ExportAction::Vector },
    { fourCharCode("SVG "), ExportAction::Vector },
    { fourCharCode("PNG "), ExportAction::Pixmap },
    { fourCharCode("JPEG"), ExportAction::Pixmap },
    { fourCharCode("BMP "), ExportAction::Pixmap },
    { fourCharCode("PPM "), ExportAction::Pixmap },
    { fourCharCode("vplx"), ExportAction::DataFile },
    { fourCharCode("vplt"), ExportAction::DataFile },
    { fourCharCode("ATF "), ExportAction::DataFile },
    { fourCharCode("ABF "), ExportAction::DataFile },
    { fourCharCode("IGsU"), ExportAction::DataFile },
    { fourCharCode("QDAT"), ExportAction::DataFile },
    { fourCharCode("TLC "), ExportAction::DataFile },
    { fourCharCode("BWAV"), ExportAction::WaveSeries },
};

const ExportRoute *routeOf(unsigned type)
{
    // Codes without an entry give null, which callers take as a request for an export program or
    // as no format at all.
    for (const ExportRoute &route : kExportRoutes) {
        if (route.code == type)
            return &route;
    }
    return nullptr;
}

template<typename Widget>
Widget *child(QObject *dialog, const char *name)
{
    return dialog->findChild<Widget *>(QLatin1String(name));
}

void setChecked(QObject *dialog, const char *name, bool on)
{
    if (auto *button = child<QAbstractButton>(dialog, name))
        button->setChecked(on);
}

bool isChecked(QObject *dialog, const char *name, bool fallback)
{
    auto *button = child<QAbstractButton>(dialog, name);
    // The fallback lets callers pass the stored option, so a dialog that lacks the button leaves
    // that option unchanged.
    return button ? button->isChecked() : fallback;
}

// "Open in a new window" follows the preference while writing to disk is on; otherwise the
// window must open, so it is checked and disabled.
void loadShowExported(QObject *dialog, bool save, bool show)
{
    auto *showButton = child<QAbstractButton>(dialog, "showExportedGraph");
    if (!showButton)
        return;
    // With save off and show off the button ends up checked and disabled; with save on and show
    // off it is unchecked and can be changed.
    showButton->setChecked(save ? show : true);
    showButton->setEnabled(save);
}

// Deletes a temporary export document; one that borrows the window document's columns,
// traces and groups first empties its lists, so that they are never deleted with it.
struct ExportDocumentDeleter
{
    // Set when the lists hold the window document's own objects. With copied data it stays false,
    // and the temporary document is deleted with its lists untouched.
    bool borrowed = false;
    void operator()(GraphDocumentAnalyzer *document) const
    {
        if (document && borrowed) {
            document->columns.clear();
            document->xColumns.clear();
            document->traces.clear();
            document->groups.clear();
        }
        delete document;
    }
};
using ExportDocument = std::unique_ptr<GraphDocumentAnalyzer, ExportDocumentDeleter>;

// The temporary document of an export: all or only the displayed data, comment and notes.
ExportDocument makeExportDocument(GraphWindow *window, unsigned type)
{
    const bool onlyDisplayed = vespolarPreferences().fOnlyExportDisplayedData;
    // The deleter's flag and the copy method below must follow the same choice. Displayed data is
    // copied and belongs to the temporary document, while the full data is only lent. A borrowed
    // document deleted as an owning one would take the window's columns with it.
    ExportDocument temporary(
        GraphWindow::exportDocumentMaker()(type), ExportDocumentDeleter { !onlyDisplayed });
    if (onlyDisplayed)
        window->copyDisplayedGraphData(temporary.get());
    else
        window->copyAllGraphData(temporary.get());
    temporary->comment = window->document->comment;
    temporary->notes = window->document->notes;
    return temporary;
}

bool panelShown(const GroupView *panel)
{
    // One test for data and panels: copyDisplayedGraphData and copyGraphView both use it, so the
    // exported view lists the panels that the exported data was taken from. A panel without a
    // group counts as not shown.
    return panel && !panel->hidden && !panel->visibleRegion.isEmpty() && panel->group;
}

Column *emptyCopyOf(const Column *source, bool asX)
{
    // No storage yet: the range copy gives it its array.
    auto *data = new Variable();
    // With asX true the result really is an XColumn, and copyDisplayedGraphData relies on that
    // when it casts the pointer. The caller owns the column.
    Column *column = asX ? new XColumn(data) : new Column(data);
    column->setTitle(source->getTitle());
    column->setUnits(source->getUnits());
    return column;
}

bool hasData(const Column *column)
{
    return column && column->dataArray && column->dataArray->size() > 0;
}

// Keeps the column's elements at the kept indices, in order.
void compact(Column *column, const std::vector<unsigned> &kept)
{
    if (!column || !column->dataArray || column->dataArray->size() == 0)
        return;
    // The new array is filled before the old one is released, because the values are read from the
    // old one. For elements 5, 6, 7, 8 and kept indices 1 and 3 the column ends with 6 and 8. An
    // empty list of indices gives an array of length 0.
    auto *result = new Variable(VariableType(VariableType::DoubleArray), unsigned(kept.size()));
    double *out = result->doubleData();
    Variable *source = column->dataArray;
    for (size_t k = 0; k < kept.size(); ++k)
        out[k] = source->at(kept[k]);
    source->deleteArray();
    delete source;
    column->dataArray = result;
}

// A column whose source had nothing to copy still holds an (empty) array.
void ensureArray(Column *column)
{
    // Later code reads dataArray->size() without a test, so each new column passes through here
    // first. A null column, such as a missing error column, is ignored.
    if (column && (!column->dataArray || !column->dataArray->isArray())) {
        delete column->dataArray; // no array, so no storage of its own
        column->dataArray = new Variable(VariableType(VariableType::DoubleArray), 0u);
    }
}

void copyXSummary(const GraphDocument *source, GraphDocument *target)
{
    target->xColumnsRegular = source->xColumnsRegular;
    target->xColumnsMonotonic = source->xColumnsMonotonic;
    target->xIntervalsEqual = source->xIntervalsEqual;
    target->sampleInterval = source->sampleInterval;
}

} // namespace

GraphWindow::ExportDocumentMaker &GraphWindow::exportDocumentMaker()
{
    // The maker is returned by reference, so assigning to the result replaces it for later
    // exports. The document it returns is owned by the caller.
    static ExportDocumentMaker make = [](unsigned type) { return new GraphDocumentAnalyzer(type); };
    return make;
}

// ---- the flows ----

namespace {

// Whether the chosen entry of the format list writes anything: a format of its own or an
// export program (a separator does not).
bool exportsSomething(unsigned type)
{
    if (routeOf(type))
        return true;
    // A code without a route is judged by the remembered filter text, not by its number: it counts
    // only if the services list that text as an export program. Without services no program can be
    // found.
    GraphWindowServices *services = graphWindowServices();
    return services && services->exportProgramFilterTexts().contains(vespolarPreferences().gSelectedFileExportFilter);
}

void warnNoExportFormat(GraphWindow *window)
{
    window->statusBar()->clearMessage();
    if (WindowManagerApplication *app = wmApp())
        app->warning(window, GraphWindow::tr("Warning"),
                     GraphWindow::tr("No export format was chosen, so nothing was exported."));
}

} // namespace

void GraphWindow::exportGraph()
{
    if (vespolarPreferences().fClassicFileDialogs)
        classicExportGraph();
    else
        modernExportGraph();
}

void GraphWindow::classicExportGraph()
{
    // The panels, dialogs and writers below can run event loops in which this window is closed, so
    // the pointer is tested after each of them before a member is used.
    QPointer<GraphWindow> self(this);
    QString path;
    unsigned type = 0;
    getClassicExportPathName(path, type);
    if (!self || path.isEmpty())
        return;
    statusBar()->showMessage(tr("Exporting..."));
    const ExportRoute *route = routeOf(type);
    // Vector pictures ask how lines are drawn, data files and wave series ask for the data
    // options, and pixmaps or export programs ask nothing. Both dialogs return no result, so
    // cancelling one does not stop the export.
    if (route && route->action == ExportAction::Vector)
        getVectorImageExportParameters();
    else if (route
        && (route->action == ExportAction::DataFile || route->action == ExportAction::WaveSeries))
        getClassicExportParameters(type);
    if (!self)
        return;
    exportByType(path, type);
    // When the exported graph is not to be shown, this window is activated again, whatever the
    // export returned.
    if (self && !vespolarPreferences().fShowExportedGraph)
        setActiveWindow();
}

void GraphWindow::modernExportGraph()
{
    GraphWindowServices *services = graphWindowServices();
    // The list is rebuilt for each export in the order data formats, programs, pictures, with "-"
    // between the blocks. With two data formats and one program, the entries 0 and 1 are data, 2
    // is a separator, 3 the program and 4 the next separator. Positions in the dialog's combo box
    // are positions in this list.
    exportFormatList.clear();
    if (services) {
        exportFormatList << services->dataExportFilterTexts();
        const QStringList programs = services->exportProgramFilterTexts();
        if (!programs.isEmpty())
            exportFormatList << QStringLiteral("-") << programs;
        exportFormatList << QStringLiteral("-") << services->pictureExportFilterTexts();
    }
    QPointer<GraphWindow> self(this);
    if (!getModernExportParameters() || !self)
        return;
    // The code comes from the filter remembered in the preferences, so it is read only after the
    // options dialog has been accepted.
    const unsigned type = services
        ? services->saveFilterFileType(vespolarPreferences().gSelectedFileExportFilter)
        : fourCharCode("????");
    // Tested before the save panel opens, so that the user is not asked for a path to which
    // nothing would be written.
    if (!exportsSomething(type)) {
        warnNoExportFormat(this);
        return;
    }
    QString path;
    getModernExportPathName(path, type);
    if (!self || path.isEmpty())
        return;
    statusBar()->showMessage(tr("Exporting..."));
    exportByType(path, type);
    if (self && !vespolarPreferences().fShowExportedGraph)
        setActiveWindow();
}

bool GraphWindow::exportByType(QString &path, unsigned type)
{
    const ExportRoute *route = routeOf(type);
    if (!route) {
        if (!exportsSomething(type)) {
            warnNoExportFormat(this);
            return false;
        }
        statusBar()->clearMessage();
        // The services need no test here: for a code without a route, exportsSomething is true
        // only when they exist. The program gets the filter text alone, so the path is not used on
        // this branch.
        graphWindowServices()->runExportProgram(vespolarPreferences().gSelectedFileExportFilter);
        return true;
    }
    switch (route->action) {
    case ExportAction::Vector:
        // Both vector formats share one action, so the code decides between them: everything but
        // SVG is written as PICT.
        return type == fourCharCode("SVG ") ? writeSVGFile(path) : writePICTFile(path);
    case ExportAction::Pixmap:
        return writePixmapFile(path, type);
    case ExportAction::DataFile:
        return exportToFile(path, type);
    case ExportAction::WaveSeries:
        return exportToIgorBinaryWaveSeries(path, type);
    }
    return false;
}

// ---- the save panels ----

namespace {

enum class PanelStyle { Classic, Modern };

} // namespace

// Asks until the user cancels, accepts a new name or agrees to replace a file. An empty path tells
// the caller that it was cancelled. In the classic style the type is a result, read from the
// filter chosen in the panel; in the modern style it comes in already decided and is left alone.
static void askExportPath(GraphWindow *window, QString &path, unsigned &type, PanelStyle style)
{
    QPointer<GraphWindow> self(window);
    GraphWindowServices *services = graphWindowServices();
    VespolarPreferences &preferences = vespolarPreferences();
    WindowManagerApplication *app = wmApp();
    for (;;) {
        if (gWindowManager)
            gWindowManager->setFrontWindow(window);
        // The suggestion is the current folder plus the window's name and the word Export: a
        // window named "cell" in /data starts at "/data/cell Export".
        const QString start = QDir::current().canonicalPath() + QLatin1Char('/') + window->name
            + QLatin1Char(' ') + GraphWindow::tr("Export");
        if (style == PanelStyle::Classic) {
            QStringList parts;
            if (services) {
                parts << services->dataExportFilterTexts().join(QLatin1String(";;"));
                const QStringList programs = services->exportProgramFilterTexts();
                if (!programs.isEmpty())
                    parts << programs.join(QLatin1String(";;"));
                parts << services->pictureExportFilterTexts().join(QLatin1String(";;"));
            }
            // Each block is itself a list joined by ";;", and the blocks are joined with an entry
            // "-" between them. Blocks "A;;B" and "C" give "A;;B;;-;;C", which is the separator
            // entry that exportsSomething does not count as a format.
            const QString filters = parts.join(QLatin1String(";;-;;"));
            path = runModal([&] {
                return VesFileDialog::getClassicSaveFileName(
                    start, filters, QString(), &preferences.gSelectedFileExportFilter);
            });
            // The panel gets a pointer to the preference for the chosen filter, so the type can be
            // looked up only after it has closed.
            type = services ? services->saveFilterFileType(preferences.gSelectedFileExportFilter)
                            : fourCharCode("????");
        } else {
            path = runModal([&] {
                return VesFileDialog::getSaveFileName(
                    start, QString(), window, "save dialog", QString(), nullptr, true, false);
            });
        }
        // This comes before the test for an empty path because reporting the cancellation already
        // needs the window's status bar.
        if (!self)
            return;
        if (path.isEmpty()) {
            window->statusBar()->showMessage(
                GraphWindow::tr("Export was cancelled"), kStatusMilliseconds);
            return;
        }
        bool askAgain = true;
        // The extension is completed before the test for an existing file, so the question is
        // about the name that will really be written. For an entered "cell" the file that matters
        // is "cell" with the extension of the type.
        window->checkFileNameExtension(path, type, &askAgain);
        if (QFileInfo::exists(path) && app) {
            const QString shown
                = GraphWindow::stripGraphFileNameExtension(QFileInfo(path).fileName());
            const int answer = app->warning(window, GraphWindow::tr("File Exists"),
                GraphWindow::tr("A file named '%1' already exists. Replace it?").arg(shown),
                GraphWindow::tr("&Cancel"), GraphWindow::tr("&Replace"), QString(), 1, 0);
            if (!self)
                return;
            // Only answer 1, Replace, accepts the path. Any other answer goes round the loop and
            // opens the panel again instead of ending the export.
            if (answer != 1)
                continue;
        }
        const QFileInfo info(path);
        window->exportFileName = info.fileName();
        // The suggestion above starts from the current folder, so the next export opens where this
        // one was saved.
        QDir::setCurrent(info.absolutePath());
        return;
    }
}

void GraphWindow::getClassicExportPathName(QString &path, unsigned &type)
{
    askExportPath(this, path, type, PanelStyle::Classic);
}

void GraphWindow::getModernExportPathName(QString &path, unsigned type)
{
    askExportPath(this, path, type, PanelStyle::Modern);
}

// ---- the option dialogs ----

void GraphWindow::getClassicExportParameters(unsigned type)
{
    VespolarPreferences &preferences = vespolarPreferences();
    ImportPreferences &formats = importPreferences();
    ClassicExportDialog dialog(this, QStringLiteral("ExportDialog"), true);
    DialogButtonSwapper().swapButtonsInDialog(&dialog);
    dialog.allGraphData->setChecked(!preferences.fOnlyExportDisplayedData);
    dialog.onlyDisplayedData->setChecked(preferences.fOnlyExportDisplayedData);
    dialog.saveExportedGraph->setChecked(preferences.fSaveExportedGraph);
    dialog.ABFFloat->setChecked(formats.exportABFInFloatFormat);
    dialog.ABFInteger->setChecked(!formats.exportABFInFloatFormat);
    dialog.ABFFormatGroup->setVisible(type == fourCharCode("ABF "));
    // A wave series has no general options to offer, and the float or integer choice belongs to
    // ABF alone.
    dialog.exportOptionsGroup->setVisible(type != fourCharCode("BWAV"));
    loadShowExported(&dialog, preferences.fSaveExportedGraph, preferences.fShowExportedGraph);
    // Only a native graph can be opened without being kept on disk. For other types the box is
    // checked and hidden, and accepting the dialog then stores the option as on.
    if (type != fourCharCode("vplx")) {
        dialog.saveExportedGraph->setChecked(true);
        dialog.saveExportedGraph->hide();
    }
    const bool accepted = runModal([&dialog] {
        dialog.adjustSize();
        return dialog.exec() == QDialog::Accepted;
    });
    // Cancel keeps the stored options; the export goes on either way.
    if (!accepted)
        return;
    preferences.fOnlyExportDisplayedData = dialog.onlyDisplayedData->isChecked();
    preferences.fShowExportedGraph = dialog.showExportedGraph->isChecked();
    preferences.fSaveExportedGraph = dialog.saveExportedGraph->isChecked();
    formats.exportABFInFloatFormat = dialog.ABFFloat->isChecked();
}

bool GraphWindow::getModernExportParameters()
{
    VespolarPreferences &preferences = vespolarPreferences();
    std::unique_ptr<QDialog> dialog(ExportDialogs::factory()(this, QStringLiteral("ExportDialog")));
    if (!dialog)
        return false;
    DialogButtonSwapper().swapButtonsInDialog(dialog.get());
    int current = 0;
    if (auto *combo = child<QComboBox>(dialog.get(), "exportFormatCombo")) {
        for (const QString &entry : std::as_const(exportFormatList)) {
            QString shown = entry;
            const qsizetype bracket = shown.indexOf(QLatin1Char('('));
            // The file pattern is cut from the shown text only: "Text (*.txt)" is listed as "Text
            // ", while exportFormatList keeps the full filter. An entry that starts with a bracket
            // stays whole, since cutting it would leave nothing.
            if (bracket > 0)
                shown.truncate(bracket);
            // A separator line, which cannot be chosen.
            if (shown == QLatin1String("-"))
                combo->insertSeparator(combo->count());
            else
                combo->addItem(shown);
        }
        // A remembered filter that is not in the list gives -1, which becomes 0, the first entry.
        // A match on a separator is also turned into the first entry, so the box never starts on a
        // line that cannot be chosen.
        current = std::max<int>(
            0, int(exportFormatList.indexOf(preferences.gSelectedFileExportFilter)));
        if (exportFormatList.value(current) == QLatin1String("-"))
            current = 0;
        combo->setCurrentIndex(current);
        // The signal is sent for the user's choices only, not for setCurrentIndex above. The rules
        // for the initial entry are therefore applied by the direct call after the options are
        // loaded.
        connect(
            combo, qOverload<int>(&QComboBox::activated), this, &GraphWindow::fileFormatChanged);
    }
    auto *form = qobject_cast<ModernExportDialog *>(dialog.get());
    if (form)
        form->usesOptimizedLineDrawing = graphUsesOptimizedLineDrawing();

    const bool drawEvery = graphPreferences().drawEveryLineSegment;
    setChecked(dialog.get(), "allGraphData", !preferences.fOnlyExportDisplayedData);
    setChecked(dialog.get(), "onlyDisplayedData", preferences.fOnlyExportDisplayedData);
    setChecked(dialog.get(), "saveExportedGraph", preferences.fSaveExportedGraph);
    setChecked(dialog.get(), "ABFFloat", importPreferences().exportABFInFloatFormat);
    setChecked(dialog.get(), "ABFInteger", !importPreferences().exportABFInFloatFormat);
    setChecked(dialog.get(), "optimizedLineDrawing", !drawEvery);
    setChecked(dialog.get(), "drawEveryDataPoint", drawEvery);
    loadShowExported(dialog.get(), preferences.fSaveExportedGraph, preferences.fShowExportedGraph);
    // The format rules come after the loading, so "Write to disk" ends checked for any
    // entry but the native one whatever was stored.
    if (form)
        form->fileFormatChanged(current);

    QPointer<QDialog> guard(dialog.get());
    const bool accepted = runModal([&] {
        dialog->adjustSize();
        return dialog->exec() == QDialog::Accepted;
    });
    if (!accepted || !guard)
        return false;
    // From here on the dialog was accepted. Each option is read with its stored value as fallback,
    // so a dialog without one of the buttons keeps that setting.
    preferences.fOnlyExportDisplayedData
        = isChecked(dialog.get(), "onlyDisplayedData", preferences.fOnlyExportDisplayedData);
    preferences.fShowExportedGraph
        = isChecked(dialog.get(), "showExportedGraph", preferences.fShowExportedGraph);
    preferences.fSaveExportedGraph
        = isChecked(dialog.get(), "saveExportedGraph", preferences.fSaveExportedGraph);
    importPreferences().exportABFInFloatFormat
        = isChecked(dialog.get(), "ABFFloat", importPreferences().exportABFInFloatFormat);
    graphPreferences().drawEveryLineSegment
        = isChecked(dialog.get(), "drawEveryDataPoint", drawEvery);
    return true;
}

void GraphWindow::getVectorImageExportParameters()
{
    // The question is left out when no trace has enough points to be reduced, since both answers
    // would then give the same drawing.
    if (!graphUsesOptimizedLineDrawing())
        return;
    std::unique_ptr<QDialog> dialog(
        ExportDialogs::factory()(this, QStringLiteral("ExportVectorImageDialog")));
    if (!dialog)
        return;
    DialogButtonSwapper().swapButtonsInDialog(dialog.get());
    const bool drawEvery = graphPreferences().drawEveryLineSegment;
    setChecked(dialog.get(), "optimizedLineDrawing", !drawEvery);
    setChecked(dialog.get(), "drawEveryDataPoint", drawEvery);
    QPointer<QDialog> guard(dialog.get());
    const bool accepted = runModal([&] {
        dialog->adjustSize();
        return dialog->exec() == QDialog::Accepted;
    });
    // Cancelling keeps the stored way of drawing lines, and classicExportGraph goes on with it.
    if (accepted && guard)
        graphPreferences().drawEveryLineSegment
            = isChecked(dialog.get(), "drawEveryDataPoint", drawEvery);
}

// ---- writing ----

bool GraphWindow::openExportFile(QFileDevice &file)
{
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return true;
    // The failure is reported here, so callers simply return false and must not warn a second
    // time.
    reportExportFailure(file.fileName());
    return false;
}

bool GraphWindow::exportToFile(QString &path, unsigned type)
{
    if (!document)
        return false;
    const VespolarPreferences &preferences = vespolarPreferences();
    const bool native = type == fourCharCode("vplx");
    // Only a native graph may be opened without being kept on disk.
    const bool keep = !native || preferences.fSaveExportedGraph;
    // A graph that is not kept has to be shown, or the export would have no result. For a native
    // type with saving off, keep is false and show is true. For ATF with the same setting, keep is
    // true and show follows the preference.
    const bool show = preferences.fShowExportedGraph || !keep;

    // A graph that is not kept is written under the chosen name into a folder of its own.
    std::unique_ptr<QTemporaryDir> scratch;
    QString target = QFileInfo(path).absoluteFilePath();
    if (!keep) {
        // The folder and its content are removed when the function returns, so the graph has to be
        // reopened before that. It is written under the chosen file name, only in another folder.
        scratch = std::make_unique<QTemporaryDir>();
        if (!scratch->isValid()) {
            reportExportFailure(path);
            return false;
        }
        target = scratch->filePath(QFileInfo(path).fileName());
    }

    CheckedSaveFile out(target);
    // Opening comes before the temporary document is made, so a target that cannot be written is
    // reported without copying any data first.
    if (!openExportFile(out))
        return false;
    QPointer<GraphWindow> self(this);

    int result = 0;
    bool fileFailed = false;
    {
        // The block ends the temporary document's life before any result is reported or the file
        // is opened again. By then the deleter has handed borrowed columns, traces and groups back
        // untouched.
        const ExportDocument temporary = makeExportDocument(this, type);

        if (native) {
            // The document's own save writes the records, then the view state, and commits.
            out.cancelWriting();
            GraphView view(this, QStringLiteral("graphView"));
            // The view lists the window's panels without owning them.
            const auto givePanelsBack = qScopeGuard([&view] {
                view.displayOrder.clear();
                view.groupViews.clear();
            });
            view.document = temporary.get();
            view.graphWindow = this;
            temporary->viewState = &view;
            // This reads the same preference as makeExportDocument, so the panels in the view
            // state belong to the data being written.
            copyGraphView(&view);
            result = temporary->save(target);
            // The view is declared after the temporary document and dies first; the document must
            // not keep a pointer to it.
            temporary->viewState = nullptr;
            fileFailed = result != 0;
        } else {
            result = temporary->writeData(out);
            // The file takes its final place only when the writer returned 0 and the commit
            // succeeded. If the writer failed, the pending output is dropped below and a file
            // already at the target keeps its bytes.
            if (result == 0 && !out.commitChecked()) {
                result = QFileDevice::WriteError;
                fileFailed = true;
            } else if (result != 0) {
                // A writer stopped by the device failed with the file; others have said why.
                fileFailed = out.error() != QFileDevice::NoError;
                out.cancelWriting();
            }
        }
    }
    if (!self)
        return false;

    // This has to come before the general test: -1 is nonzero too, and a native save that returns
    // it has also set fileFailed.
    if (result == kCancelledByWriter) {
        statusBar()->showMessage(tr("Export was cancelled"), kStatusMilliseconds);
        return false;
    }
    if (result != 0) {
        // A file failure gets the full warning. Other failures were explained by the writer
        // itself, so they only leave a line in the status bar.
        if (fileFailed)
            reportExportFailure(path);
        else
            statusBar()->showMessage(tr("Could not export to '%1'").arg(path), kStatusMilliseconds);
        return false;
    }

    if (show) {
        GraphWindowServices *services = graphWindowServices();
        // Remembered before the graph is reopened and put back for a graph that is not kept, so
        // that the scratch folder cannot stay the current one after it has been removed.
        const QString folder = QDir::currentPath();
        if (services)
            services->reopenGraphFile(target);
        if (!keep) {
            // The work window has no file: Save asks for a name, and closing asks to save.
            QDir::setCurrent(folder);
            if (gVespolarWindowManager) {
                for (const QPointer<QWidget> &entry : gVespolarWindowManager->graphWindows()) {
                    auto *window = qobject_cast<GraphWindow *>(entry.data());
                    // The reopened window is found by its path. That path lies in a folder made
                    // for this export alone, so windows of other files do not match.
                    if (!window || window->fullPath != target)
                        continue;
                    window->fullPath.clear();
                    if (window->document) {
                        window->document->filePath.clear();
                        window->document->setChangeCount(1);
                    }
                }
            }
        }
    }
    // The file has been written, so the answer is true even if this window went away meanwhile;
    // only the message needs the window.
    if (!self)
        return true;
    statusBar()->showMessage(
        tr("Document '%1' exported").arg(stripGraphFileNameExtension(QFileInfo(path).fileName())),
        kStatusMilliseconds);
    return true;
}

bool GraphWindow::exportToIgorBinaryWaveSeries(QString &path, unsigned type)
{
    if (!document)
        return false;
    // The chosen name without its graph extension becomes a folder. If ".ext" were a known
    // extension, "/data/cell.ext" would put the waves into "/data/cell".
    const QString folder = QFileInfo(stripGraphFileNameExtension(path)).absoluteFilePath();
    const QFileInfo existing(folder);
    // An existing folder is used as it is, since mkpath succeeds for it. A plain file of that name
    // stops the export, because no folder can take its place.
    if ((existing.exists() && !existing.isDir()) || !QDir().mkpath(folder)) {
        statusBar()->showMessage(tr("Could not export to '%1'").arg(folder), kStatusMilliseconds);
        return false;
    }
    {
        // Whether files can be made there; a uniquely named probe leaves others' files alone.
        QTemporaryFile probe(folder + QStringLiteral("/export_temp_XXXXXX"));
        // The probe file is removed again at the end of this block, before the first wave is
        // written.
        if (!probe.open()) {
            reportExportFailure(folder);
            return false;
        }
    }

    QStringList failed;
    {
        const ExportDocument temporary = makeExportDocument(this, type);
        temporary->writeIgorBinaryWaveSeries(folder, &failed);
    }
    // One wave that could not be written makes the whole export count as failed, even if others
    // were written.
    if (!failed.isEmpty()) {
        statusBar()->showMessage(tr("Could not export to '%1'").arg(folder), kStatusMilliseconds);
        return false;
    }
    statusBar()->showMessage(tr("Igor 'binary wave' series exported"), kStatusMilliseconds);
    return true;
}

// ---- temporary documents and views ----

void GraphWindow::copyAllGraphData(GraphDocument *target)
{
    if (!document || !target)
        return;
    // Only pointers are copied. An X column goes into both lists, as the same object, and the cast
    // is valid because isAnXAxisColumn has just been tested.
    for (Column *column : std::as_const(document->columns)) {
        target->columns.append(column);
        if (column->isAnXAxisColumn())
            target->xColumns.append(static_cast<XColumn *>(column));
    }
    target->traces = document->traces;
    target->groups = document->groups;
    target->longestColumnLength = document->longestColumnLength;
    copyXSummary(document, target);
}

void GraphWindow::copyDisplayedGraphData(GraphDocument *target)
{
    if (!document || !target || !graphView)
        return;
    GraphView *view = graphView;
    // The rows of a source X column a trace's copy holds: a range, or the rows picked.
    struct XCut
    {
        unsigned first = 0;
        unsigned last = 0;
        bool picked = false;
        std::vector<unsigned> rows;
        bool operator==(const XCut &) const = default;
    };
    // X copies made so far; traces that cut a source X the same way share its copy.
    struct MadeX
    {
        const XColumn *source;
        XCut cut;
        XColumn *copy;
    };
    std::vector<MadeX> madeX;
    // The axis may run backwards, so the limits are sorted: a display from 10 to 2 gives low 2 and
    // high 10.
    const double low = std::min(view->xDisplayMin, view->xDisplayMax);
    const double high = std::max(view->xDisplayMin, view->xDisplayMax);
    int traceNumber = 0;
    int longest = 0;

    for (GroupView *panel : std::as_const(view->groupViews)) {
        if (!panelShown(panel))
            continue;
        const Group *source = panel->group;
        auto *group = new Group();
        group->groupNumber = source->groupNumber;
        group->title = source->title;
        group->units = source->units;
        group->displaySetting = source->displaySetting;
        // A second panel with the same group number replaces the group made for the first. For a
        // number not yet present value() gives null, and deleting that does nothing.
        delete target->groups.value(group->groupNumber);
        target->groups.insert(group->groupNumber, group);

        for (int i = 0; i < view->episodeCount; ++i) {
            // The index counts episodes and also finds the trace within the group. The size test
            // covers groups with fewer traces than there are episodes: with 10 episodes and 7
            // traces, indices 7 to 9 are passed over.
            if (view->skipEpisodeAtIndex(i, false) || i >= source->traces.size())
                continue;
            const Trace *trace = source->traces.at(i);
            if (!trace || !hasData(trace->xColumn) || !hasData(trace->yColumn))
                continue;
            XColumn *sourceX = trace->xColumn;
            XCut cut;
            // With regular or monotonic X the displayed points lie next to each other, so one
            // range of indices describes them. Otherwise points inside the limits can be scattered
            // over the column and have to be picked one by one.
            if (sourceX->regularX() || sourceX->monotonicX()) {
                int first = 0;
                int last = 0;
                trace->xAxisRangeToColumnIndex(low, high, first, last);
                cut.first = unsigned(first);
                cut.last = unsigned(last);
            } else if (!trace->showLine || !(trace->lineThickness > 0.0)) {
                // Symbols alone show only the points inside the range; lines show them all.
                const Variable *xs = sourceX->dataArray;
                // A point needs both coordinates, so the shorter column sets the limit: 100 X
                // values and 80 Y values give 80 candidates.
                const unsigned n = std::min(xs->size(), trace->yColumn->dataArray->size());
                cut.picked = true;
                cut.rows.reserve(n);
                for (unsigned k = 0; k < n; ++k) {
                    if (xs->arrayElementInRange(k, low, high))
                        cut.rows.push_back(k);
                }
            } else {
                // Together with first 0 this means the whole column. In unordered data a line can
                // cross the display between two points that lie outside it, so none may be
                // dropped.
                cut.last = ~0u;
            }
            // The same cut is applied to X, Y and both error columns, which keeps row k of each
            // copy on the same point. Missing or empty sources are skipped and get their empty
            // array later from ensureArray.
            const auto take = [&cut](Column *to, const Column *from) {
                if (!to || !hasData(from))
                    return;
                if (!cut.picked) {
                    to->dataArray->copyArrayRange(from->dataArray, cut.first, cut.last);
                    return;
                }
                // Picked rows are taken in two steps: the whole column is copied, then compact
                // keeps the wanted elements of the copy. The window's own column is only read.
                to->dataArray->copyArrayRange(from->dataArray, 0u, ~0u);
                compact(to, cut.rows);
            };

            // Episodes often share one X column. Two traces cut to the same range get one X copy
            // between them; with different picked rows each gets its own, because a shared one
            // would no longer match its Y values.
            const auto made = std::find_if(madeX.begin(), madeX.end(),
                [&](const MadeX &entry) { return entry.source == sourceX && entry.cut == cut; });
            std::unique_ptr<XColumn> newX;
            XColumn *x = made != madeX.end() ? made->copy : nullptr;
            if (!x) {
                // New columns stay in unique pointers until the target takes them over. For a
                // shared X copy newX stays null, so the column is neither filled nor appended
                // twice.
                newX.reset(static_cast<XColumn *>(emptyCopyOf(sourceX, true)));
                newX->setDeltaX(sourceX->deltaX(), sourceX->regularX(), sourceX->monotonicX());
                x = newX.get();
                take(x, sourceX);
            }
            std::unique_ptr<Column> y(emptyCopyOf(trace->yColumn, false));
            std::unique_ptr<Column> plus(trace->positiveErrorColumn
                    ? emptyCopyOf(trace->positiveErrorColumn, false)
                    : nullptr);
            std::unique_ptr<Column> minus(trace->negativeErrorColumn
                    ? emptyCopyOf(trace->negativeErrorColumn, false)
                    : nullptr);
            take(y.get(), trace->yColumn);
            take(plus.get(), trace->positiveErrorColumn);
            take(minus.get(), trace->negativeErrorColumn);

            ensureArray(newX.get());
            ensureArray(y.get());
            ensureArray(plus.get());
            ensureArray(minus.get());
            if (newX) {
                // The rows are moved out of the cut here, so this must come after every call of
                // take, which reads them by reference. The pointer is noted before release() gives
                // the column to the target.
                madeX.push_back({ sourceX, std::move(cut), newX.get() });
                target->appendXColumn(newX.release());
            }
            // The longest length is measured on the Y copies, so it describes the exported rows
            // and not the source columns.
            longest = std::max<int>(longest, int(y->dataArray->size()));
            Column *yColumn = y.release();
            // The columns of a trace follow each other as X when it is new, then Y, plus error and
            // minus error. indexColumns numbers them after the loop.
            target->appendColumn(yColumn);
            Column *plusColumn = plus.release();
            if (plusColumn)
                target->appendColumn(plusColumn);
            Column *minusColumn = minus.release();
            if (minusColumn)
                target->appendColumn(minusColumn);

            // Copies are numbered from 1 without gaps, whatever numbers the source traces have.
            // The group number is set again after the parameters are copied, so that it agrees
            // with the new group.
            auto *copy = new Trace(++traceNumber, x, yColumn, plusColumn, minusColumn);
            copy->copyParametersFrom(trace);
            copy->groupNumber = group->groupNumber;
            target->traces.append(copy);
            group->traces.append(copy);
        }
        // A panel can be shown while its episodes are all skipped or have no data. Its empty group
        // is taken out of the target before it is deleted, so no pointer to it remains.
        if (group->traces.isEmpty()) {
            target->groups.remove(group->groupNumber);
            delete group;
        }
    }

    // The traces store column indices next to the pointers. The columns must be numbered first,
    // because the loop copies those numbers; -1 stands for an error column that does not exist.
    target->indexColumns();
    for (Trace *trace : std::as_const(target->traces)) {
        trace->xColumnIndex = trace->xColumn->index;
        trace->yColumnIndex = trace->yColumn->index;
        trace->positiveErrorColumnIndex
            = trace->positiveErrorColumn ? trace->positiveErrorColumn->index : -1;
        trace->negativeErrorColumnIndex
            = trace->negativeErrorColumn ? trace->negativeErrorColumn->index : -1;
    }
    target->longestColumnLength = longest;
    copyXSummary(document, target);
}

void GraphWindow::copyGraphView(GraphView *target)
{
    if (!target || !graphView)
        return;
    GraphView *source = graphView;
    target->copyParametersFrom(source);
    // The lists are emptied after the parameters are copied, so they hold only the panels put in
    // below.
    target->groupViews.clear();
    target->displayOrder.clear();
    if (!vespolarPreferences().fOnlyExportDisplayedData) {
        target->groupViews = source->groupViews;
        target->displayOrder = source->displayOrder;
        return;
    }
    for (GroupView *panel : std::as_const(source->groupViews)) {
        if (panelShown(panel))
            target->groupViews.append(panel);
    }
    for (GroupView *panel : std::as_const(source->displayOrder)) {
        if (panelShown(panel))
            target->displayOrder.append(panel);
    }
    // The exported data leaves out skipped episodes, so the view's episode count and flags are
    // built anew. With 10 episodes of which 4 are skipped, kept is 6, and all 6 are displayed,
    // selected and unmasked. Flags copied from the source would still be indexed by the old 10.
    int kept = 0;
    for (int i = 0; i < source->episodeCount; ++i) {
        if (!source->skipEpisodeAtIndex(i, false))
            ++kept;
    }
    target->episodeCount = kept;
    target->episodesDisplayed = QList<bool>(kept, true);
    target->episodesSelected = QList<bool>(kept, true);
    target->episodesMasked = QList<bool>(kept, false);
    // Automatic scaling is switched on for this one call and off again afterwards, whatever the
    // source view had set.
    target->autoScaleX = true;
    target->autoScaleGraphXAxis();
    target->autoScaleX = false;
}
