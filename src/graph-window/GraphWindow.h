#pragma once

// A graph window: the form with its graph view, bound to one document and its file. It is
// the view's host, builds its own menu bar in separate-windows mode and forwards the
// commands of the menus to its view.

#include "graph-view/GraphViewHost.h"
#include "graph-window/GraphLayout.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class AnalyzeMenu;
class AppearanceMenu;
class GraphDocument;
class GraphDocumentAnalyzer;
class GroupMenu;
class HelpMenu;
class VespolarEditMenu;
class VespolarFileMenu;
class QFile;
class QFileDevice;
class GraphView;
class QFileInfo;
class QImage;
class QMimeData;
class OutputMode;
class QPainter;
class QPaintDevice;
class QPrinter;
class Trace;
enum class OutputKind;

class GraphWindow : public GraphLayout, public GraphViewHost
{
    Q_OBJECT

public:
    explicit GraphWindow(QWidget* parent = nullptr, const QString& name = QString(), Qt::WindowFlags flags = {});
    ~GraphWindow() override;

    // Takes ownership, deleting the document held so far.
    virtual void setDocument(GraphDocumentAnalyzer* newDocument);
    // The file becomes the window's proxy; nothing to do on this platform.
    virtual void associateWithFile(const QFileInfo& file);
    virtual void createMenus();
    virtual void clearMenus();
    // Binds view, document and file: panels, episode flags, group pop-up, arrangement, names.
    virtual void initializeGraphWindow(const QFileInfo& file);

    // True while the view waits for a range, location or point pick, or shows its
    // mouse-measurement dialog: the window can then be neither activated nor closed.
    bool pickingInProgress() const;

    // The operating-system warning before printing and picture export.
    void warnLion();

    // Reached by name, not virtual in the toolkit.
    void showMaximized();
    void showNormal();

    // ---- GraphViewHost ----
    QString windowName() const override { return name; }
    void setWindowName(const QString& text) override { name = text; }
    QString caption() const override { return windowTitle(); }
    void setCaption(const QString& text) override { setWindowTitle(text); }
    QString filePath() const override { return fullPath; }
    void setFilePath(const QString& path) override { fullPath = path; }
    QString fileNameLabelText() const override;
    void setFileNameLabelText(const QString& text) override;
    QFrame* groupTagsFrame() const override { return groupTags; }
    QLineEdit* commentLineEdit() const override { return comment; }
    QLabel* episodeCounterLabel() const override { return episodeCounter; }
    QAbstractButton* spreadsheetButton() const override;
    QAbstractButton* graphInformationButton() const override;
    void setupGroupPopup() override;
    void updateGroupPopup(int groupNumber) override;
    // Refused while picking; otherwise activates the window and clears the modifier flags.
    void setActiveWindow() override;
    QPoint hostFramePosition() const override;
    QSize hostFrameSize() const override;
    void moveHostFrame(const QPoint& position) override;
    void resizeHostFrame(const QSize& size) override;
    bool fromToolbar() const override { return calledFromToolbar; }
    void setFromToolbar(bool raised) override { calledFromToolbar = raised; }
    // The window has no utility toolbars yet.
    bool clickToolbarButton(ToolbarButton button) override;
    bool saveGraph(bool withDialog) override;
    void closeGraph() override;
    // The four export preferences are set for the call and restored after it.
    bool exportGraph(QString& path, unsigned formatCode, bool displayedOnly) override;
    QString lastExportFileName() const override { return exportFileName; }
    QString savedFileName() const override { return graphFileName; }

    QString name;                      // the file name without its graph extension
    QString graphFileName;             // the file name with its extension
    QString fullPath;                  // absolute path; empty for a window never saved
    QString exportFileName;            // file name of the last export, without folder
    QStringList exportFormatList;      // format names of the export dialog
    GraphDocumentAnalyzer* document = nullptr;  // owned
    bool calledFromToolbar = false;    // the analysis toolbar forwards a command
    HelpMenu* helpMenu = nullptr;      // own menu bar only; owned

    // ---- the graph menus of the own menu bar (separate-windows mode only; owned) ----
    VespolarFileMenu* fileMenu = nullptr;
    VespolarEditMenu* editMenu = nullptr;
    AppearanceMenu* appearanceMenu = nullptr;
    AnalyzeMenu* analyzeMenu = nullptr;
    GroupMenu* groupMenu = nullptr;

    // ---- the document on disk (GraphWindowFiles.cpp) ----
    // The name without one known graph extension (the application's rule).
    static QString stripGraphFileNameExtension(const QString& name);
    // A native document's file name ends with ".vplx" (compared case-sensitively).
    virtual void checkVespolarFileNameExtension(QString& name);
    // The kind's extension appended when missing; `refused`, when given, becomes false.
    virtual void checkFileNameExtension(QString& name, quint32 kind, bool* refused = nullptr);
    // Writes the document in its kind's format (a native one with its view state) over the
    // file's name; the previous file stays intact unless the whole new one was written.
    bool writeToFile(QFile& file);
    // Brings the view state of the native file up to date; failures stay silent.
    void writeDisplaySettingsToFile(QFile& file);
    void saveDisplaySettings();
    // The ABF options question before a Save As in kind 'ABF '.
    void getSaveAsParameters(quint32 kind);
    bool revertFileExists() const;
    // The filter last chosen in the classic Save As dialog; empty at start, never stored.
    static QString selectedSaveFilter;

    // ---- pictures and printing (GraphWindowOutput.cpp) ----
    // The window's printer, made on first use; its page and resolution size every output.
    QPrinter* printer();
    // Each writes the graph at the page fractions; false, after the warning, when the file
    // was not written (a file already there keeps its bytes).
    bool writeSVGFile(QString& path);
    bool writePICTFile(QString& path);
    // type is 'PNG ', 'JPEG', 'BMP ' or 'PPM '.
    bool writePixmapFile(QString& path, unsigned type);
    // The top line of an output: the window name when shown, then the document's comment.
    void drawFileNameAndComment(QPainter* painter);
    // The graph drawn at the page fractions on white (kind Pixmap or Snapshot); null when
    // nothing could be drawn.
    QImage drawPixmap(OutputKind kind);
    // The graph drawn at the page fractions as SVG; empty when nothing could be drawn.
    QByteArray drawSvg();
    // What the pixmap, snapshot and SVG outputs draw through: enters the output of the kind on
    // the window's printer, asks device for the paint device of its size and resolution (null:
    // nothing to draw on) and draws the top line and the graph on it. False when nothing was
    // drawn.
    bool renderForOutput(OutputKind kind, const std::function<QPaintDevice*(const OutputMode&)>& device);
    // Whether some line trace has so many points that line drawing is reduced per pixel.
    bool graphUsesOptimizedLineDrawing() const;

    // ---- clipboard copies (GraphWindowCopy.cpp) ----
    // Each puts one form of the graph on the clipboard; false, with the status saying so,
    // when nothing was placed and the clipboard keeps what it had.
    bool copyGraphToNativeFormat();
    bool copyGraphToPixmap();
    bool copyGraphToTabText();
    // The text the tab-text copy puts on the clipboard.
    QString displayedTabText();

    // ---- export (GraphWindowExport.cpp) ----
    void classicExportGraph();
    void modernExportGraph();
    // The path is empty when the user cancelled.
    void getClassicExportPathName(QString& path, unsigned& type);
    void getModernExportPathName(QString& path, unsigned type);
    void getClassicExportParameters(unsigned type);
    bool getModernExportParameters();
    void getVectorImageExportParameters();
    // Writes the data format of the type at path, through a temporary document; false when
    // nothing was exported (a file already there keeps its bytes).
    bool exportToFile(QString& path, unsigned type);
    // One Igor binary wave per column into the folder named by the path without extension.
    bool exportToIgorBinaryWaveSeries(QString& path, unsigned type);
    // Opens for writing; on failure the status line and the warning name the file.
    bool openExportFile(QFileDevice& file);
    // The target shares this document's columns, traces and groups: empty its lists before
    // it goes away (ExportedDataSharing does).
    void copyAllGraphData(GraphDocument* target);
    // The target owns copies of the data shown: visible panels, displayed episodes, X range.
    void copyDisplayedGraphData(GraphDocument* target);
    // The target lists this view's panels without owning them: empty its panel lists before
    // it goes away.
    void copyGraphView(GraphView* target);
    // Makes the temporary document of an export of the type; the default is a plain
    // GraphDocumentAnalyzer (tests install writers of their own).
    using ExportDocumentMaker = std::function<GraphDocumentAnalyzer*(unsigned type)>;
    static ExportDocumentMaker& exportDocumentMaker();
    // The writer of the type, or the export program of the remembered filter; false when
    // nothing was written.
    bool exportByType(QString& path, unsigned type);

public slots:
    void showFileName() override;
    void hideFileName() override;
    void languageChange() override;
    void commentChanged(const QString& text);
    virtual void rebuildMenus();
    void closeWindow();

    // Save, Save As and Revert (GraphWindowFiles.cpp).
    bool save();
    bool saveAs();
    bool saveAs(bool askForName);
    void revert();
    void fileFormatChanged(int index);

    // File > Export: the classic or the modern flow (GraphWindowExport.cpp).
    void exportGraph();

    // Page Setup, Page Layout and Print (GraphWindowOutput.cpp).
    bool pageSetup();
    void pageLayout();
    void print();

    // A graph window has none of these edits.
    void editUndo() {}
    void editRedo() {}
    void editCut() {}
    void editPaste() {}
    void editDelete() {}
    void editSelectAll() {}

    // Edit > Copy: asks for the form, then copies the graph in it.
    virtual void editCopy();

    // Forwarded to the view.
    void copyAnalysisSettings();
    void pasteAnalysisSettings();
    void defaultAxisRange();
    void changeAxisRange();
    void pileGroups();
    void cascadeGroups();
    void tileGroups();
    void irregularTileGroups();
    void nextGroup();
    void previousGroup();
    void reviewEpisodesViaDialog();
    void maskDisplayed();
    void maskSelected();
    void groupTraces();
    void hideTracesOrGroups();
    void deleteTracesOrGroups();
    void mergeTraces();
    void separateTraces();
    void showAllTraces();
    void editNotes();
    void editText();
    void showSpreadsheet();
    void spreadsheetValueChanged(int row, int column);
    void spreadsheetDestroyed();
    void showGraphInformation();
    void changeColor();
    void changeSymbol();
    void changeSymbolSize();
    void incrementSymbolSize();
    void decrementSymbolSize();
    void changeLineThickness();
    void changePlotType();
    void linearToLog();
    void axisAndScaleBar();
    void copyAxisStyle();
    void pasteAxisStyle();
    void showSymbolLegend();
    void assignXYColumns();
    void assignErrorBarColumns();
    void eventMarkers();
    void symbolsAndLines();
    void intervalBars();
    // An ABF file's stimulus in a new window; other kinds go to the plug-in procedure.
    void extractStimulusProtocol();

    // ---- the menus' requests: the own menus act on this window and its view ----
    void setActiveGraphWindowForFileMenu();
    void setActiveGraphViewForAnalyzeMenu();
    void setActiveGraphViewForGroupMenu();
    // Brings the File, Analyze and Group menus that show this graph up to date: the own
    // ones, or the main window's in all-in-one mode.
    void updateFileMenus();
    void updateAnalyzeMenus();
    void updateGroupMenus();

    // Forwarded to the view: cursor measurement (GraphWindowMeasurement.cpp).
    void cursorMeasure();
    void cursorMeasureNoBypass();
    // Forwarded to the view: mouse measurement (GraphWindowMeasurement.cpp).
    void mouseMeasure();
    void mouseMeasureNoBypass();

    // Forwarded to the view: line, exponential and general fits (GraphWindowFits.cpp).
    void fitLine();
    void fitExponential();
    void fitGeneral();

    // Forwarded to the view and its analyzer: the in-place transforms (GraphWindowTransforms.cpp).
    void filter();
    void scaleAndOffsetX();
    void scaleAndOffsetY();
    void normalize();
    void subtractBaseline();
    void resetXZero();

    // Forwarded to the view: peak measurement (GraphWindowPeaks.cpp).
    void peakMeasure();

    // Forwarded to the view: averaging, histograms, power spectrum and cross-correlation
    // (GraphWindowNewGraphs.cpp).
    void averageEpisodes();
    void convertToHistogram();
    void powerSpectrum();
    void crossCorrelate();
    void crossCorrelateTraces(Trace* first, Trace* second, GraphDocument* result);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    virtual void windowActivationChange(bool oldActive);

private:
    // Shows the window's frame the given way, then keeps the window on screen.
    void showFrame(void (QWidget::*show)());
    // Leaves the window manager's lists; again harmless.
    void unregister();

    // ---- the document on disk (GraphWindowFiles.cpp) ----
    // False when the window must stay: its document is busy, an acquisition program runs, or
    // the user keeps unsaved changes. A reverting window closes without writing.
    bool mayClose();
    // writeToFile with its result: 0 written, -1 nothing written and already explained, else
    // a failure, shown in the status bar.
    int writeDocumentTo(QFile& file);
    // Another graph window holds the file at this absolute path.
    bool fileOpenInAnotherWindow(const QString& path) const;
    bool reverting = false;  // closing for a revert: nothing is written

    // ---- pictures and printing (GraphWindowOutput.cpp) ----
    // The compatibility notice where the system asks for it; false when the window went.
    bool noticeBeforeOutput();
    // Writes bytes made in memory over the path; false, after the warning, when it failed.
    bool commitExport(const QString& path, const QByteArray& bytes);
    void reportExportFailure(const QString& path);
    // Puts the data on the clipboard and shows the done message; with no data, says the copy
    // failed and leaves the clipboard alone.
    bool placeCopy(QMimeData* data, const QString& done);
    // The graph drawn at the page fractions as a picture without file header (kind Pict or
    // PictClipboard) or as SVG; empty when nothing could be drawn.
    QByteArray recordPicture(OutputKind kind);
    std::unique_ptr<QPrinter> ownPrinter;  // made on first use
};
