#pragma once

// The graph program's preference record: every preference of the application object, in the
// blocks of the layers that read them plus the fields no lower layer needs. The application
// object inherits it and installs itself as the running record; graph-window code and tools
// reach it through vespolarPreferences() and never see the application.

#include "data/DataPreferences.h"
#include "framework/FourCharCode.h"
#include "graph-import/ImportPreferences.h"
#include "graph-view/GraphPreferences.h"

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>

struct VespolarPreferences : DataPreferences, GraphPreferences, ImportPreferences {
    // Page layout and file kinds.
    bool fLandscapeOutput = true;              // kept in the store only
    quint32 fImportType = fourCharCode("vplx");       // kept in the store only
    quint32 fImportSignature = fourCharCode("VpLX");  // kept in the store only
    quint32 fExportType = fourCharCode("vplx");       // kept in the store only
    quint32 fExportSignature = fourCharCode("VpLX");  // kept in the store only

    // Remembered file filters (keys begin with "/g").
    QString gSelectedFileOpenFilter = QStringLiteral("Vespolar (*.vplx *.vplt *.vpld)"); // open and import
    QString gSelectedFileExportFilter = QStringLiteral("Vespolar ()");                   // export

    // Text import of a text window's selection; the file settings are in ImportPreferences.
    bool fSelectionYvsXData = true;            // one column is the X column
    int fSelectionSkipLines = 0;               // lines before the titles
    int fSelectionSkipLinesAfterTitle = 0;     // lines between titles and data
    bool fSelectionReadTitles = true;          // a title line is read
    bool fSelectionScanTitlesForUnits = true;  // titles carry units
    double fSelectionYOnlySampleInterval = 1.0; // X step of Y-only data
    int fSelectionDefaultXColumnNumber = 1;    // 1-based X column
    int fSelectionDelimiterType = 1;           // 1 tab ... 6 the other delimiter
    QString fSelectionOtherDelimiter;          // the delimiter of type 6
    bool fSelectionAutoText = true;            // find delimiter and titles automatically

    // Export and clipboard copies.
    bool fExportVespolarCreator = false;       // kept in the store only
    bool fOnlyExportDisplayedData = true;      // export only the visible X range
    bool fShowExportedGraph = true;            // open the exported data in a new window
    bool fSaveExportedGraph = true;            // write the export file
    int fCopyGraphFormat = 0;                  // 0 drawing, 2 snapshot, 5 tab text
    bool fCopyIncludeColumnTitles = true;      // tab-text copies carry titles
    int fCopySignificantFigures = 7;           // digits of numbers in tab-text copies
    bool fClassicFileDialogs = false;          // save and export panels with a format pop-up

    // Results log.
    bool fSuppressFileNames = false;           // no file-name lines
    bool fSuppressAnalysisType = false;        // no analysis types; headers only when they change

    // Clean-up of selected text.
    bool fDeleteEmpty = true;                  // blank lines
    bool fDeletePlainTextLines = false;        // text without tabs, brackets or numbers
    bool fDeleteColumnHeaders = false;         // title lines
    bool fDeleteMixedNumericText = false;      // lines of numbers and other text

    // Windows, kept in the store only.
    QSize fDefaultWindowSize{0, 0};
    QPoint fDefaultWindowLocation{0, 0};

    // Dialog positions kept in the store only; (0, 0) is none yet.
    QPoint fAxesOptionsDialogLocation;
    QPoint fScaleOffsetDialogLocation;
    QPoint fMouseDialogLocation;
    QPoint fBaseRangeDialogLocation;
    QPoint fMouseClickDialogLocation;
    QPoint fRasterDialogLocation;
    QPoint fMouseMeasureDialogLocation;
    QPoint fCursorMeasureDialogLocation;
    QPoint fSelectDialogLocation;
    QPoint fCorrelateDialogLocation;
    QPoint fTidyDialogLocation;
    QPoint fXZeroDialogLocation;
    QPoint fGeneralFitInitializeDialogLocation;

    // Kept in the store only.
    bool fSymbolDisplay = true;
    QColor fBaselineColor{0x00, 0x00, 0xFF};
    bool fManualInitialization = true;

    // Program toolbars, read and written apart from the other keys.
    int fNumberOfToolbars = 2;                 // rows of plug-in program buttons, 0 to 4
    bool fToolbarsAtBottom = true;             // at the bottom of the screen, else at the top

    // Never stored: these live for one run.
    bool osx107WarningPending = true;          // the graph window's OS X 10.7 warning still shows
    bool graphColorsChanged = false;           // a preferences colour that every graph draws changed
};

// The running record: the installed one, else the library's own (installed at first use).
VespolarPreferences& vespolarPreferences();
// Installs the record the accessor returns (not owned), with its blocks as the blocks of the
// data, graph-view and import layers; null restores every layer's own.
void installVespolarPreferences(VespolarPreferences* preferences);
