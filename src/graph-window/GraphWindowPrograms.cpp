// What graph programs ask of a graph window: save, close through the frame, and write
// copies and pictures without the export dialogs.

#include "graph-window/GraphWindow.h"

#include "framework/FourCharCode.h"
#include "framework/WindowManager.h"
#include "graph-view/GraphPreferences.h"
#include "graph-window/VespolarPreferences.h"

#include <QScopeGuard>

bool GraphWindow::saveGraph(bool withDialog) { return saveAs(withDialog); }

void GraphWindow::closeGraph()
{
    // The window is closed through its frame, and without a frame the call does nothing.
    if (QWidget* frame = WindowManager::frameOf(this))
        frame->close();
}

bool GraphWindow::exportGraph(QString& path, unsigned formatCode, bool displayedOnly)
{
    VespolarPreferences& preferences = vespolarPreferences();
    GraphPreferences& drawing = graphPreferences();
    const bool onlyDisplayed = preferences.fOnlyExportDisplayedData;
    const bool showExported = preferences.fShowExportedGraph;
    const bool saveExported = preferences.fSaveExportedGraph;
    const bool everySegment = drawing.drawEveryLineSegment;
    // The old values are read before the guard is made and put back on every return below. The
    // guard refers only to the preference objects, not to the window, so it still works if the
    // window is destroyed during the compatibility notice.
    const auto restore = qScopeGuard([&] {
        preferences.fOnlyExportDisplayedData = onlyDisplayed;
        preferences.fShowExportedGraph = showExported;
        preferences.fSaveExportedGraph = saveExported;
        drawing.drawEveryLineSegment = everySegment;
    });
    preferences.fOnlyExportDisplayedData = displayedOnly;
    preferences.fShowExportedGraph = false;
    preferences.fSaveExportedGraph = true;
    drawing.drawEveryLineSegment = false;

    // Done before the format is chosen, so that whichever writer follows gets the path after this
    // check.
    checkFileNameExtension(path, formatCode);
    if (formatCode == fourCharCode("PICT"))
        return writePICTFile(path);
    if (formatCode == fourCharCode("PNG "))
        return writePixmapFile(path, formatCode);
    if (formatCode == fourCharCode("SVG "))
        return writeSVGFile(path);
    if (formatCode == fourCharCode("vplx"))
        return exportToFile(path, formatCode);
    // Other codes fail without a message. This includes JPEG, BMP and PPM, which writePixmapFile
    // could write but which are not passed on here.
    return false;
}
