#pragma once

#include "calculator/VesCalcMainWindow.h"

#include <QPointer>

class AnalyzeMenu;
class AppearanceMenu;
class GraphDocument;
class GraphWindow;
class GroupMenu;
class SelectedTextMenu;
class SpreadsheetEditMenu;
class SpreadsheetFileMenu;
class SpreadsheetWindow;
class Trace;
class VesCalcTextWindow;
class VespolarEditMenu;
class VespolarFileMenu;

// The graph program's main window. In all-in-one mode its one menu bar carries the menu set
// of the active workspace window, graph or text, and its document commands go to that window.
class VespolarMainWindow : public VesCalcMainWindow
{
    Q_OBJECT

public:
    // The kinds of window a command of the main window reaches.
    enum WindowKind { GraphKind = 1, TextKind = 2, SpreadsheetKind = 4 };
    // One command of the forwarding table: the main window's slot and the target's slot
    // (signatures), and the kinds of active window that receive it.
    struct Forward
    {
        const char* slot;
        const char* graphSlot;  // none when graphs do not receive it
        const char* textSlot;   // none when text windows do not receive it
        const char* spreadsheetSlot = nullptr;  // none when spreadsheet windows do not receive it
    };
    static const QList<Forward>& forwardingTable();

    VespolarMainWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});
    // Deletes the menus and saves the window manager's all-in-one settings; starts nothing.
    ~VespolarMainWindow() override;

    void createMenus() override;
    void addMenus(QWidget* window) override;
    void removeMenus(QWidget* window) override;

    // The graph menu set; the text set's File, Edit, Format and Help menus are the lower layers'.
    VespolarFileMenu* graphFileMenu = nullptr;   // owned
    VespolarEditMenu* graphEditMenu = nullptr;   // owned
    AppearanceMenu* appearanceMenu = nullptr;    // owned
    AnalyzeMenu* analyzeMenu = nullptr;          // owned
    GroupMenu* groupMenu = nullptr;              // owned

    // ---- Selected Text menu of the text set ----
    SelectedTextMenu* selectedTextMenu = nullptr;  // owned

    // ---- the spreadsheet set's own menus ----
    SpreadsheetFileMenu* spreadsheetFileMenu = nullptr;  // owned
    SpreadsheetEditMenu* spreadsheetEditMenu = nullptr;  // owned

    // Set together from the window the workspace activated; at most one is set.
    QPointer<GraphWindow> activeGraphWindow;
    QPointer<VesCalcTextWindow> activeCalcTextWindow;
    QPointer<SpreadsheetWindow> activeSpreadsheetWindow;

public slots:
    void windowActivated(QWidget* window);
    // Refused while the active graph waits for a pick; otherwise activates the main window
    // and clears the graph's held-modifier flags.
    virtual void setActiveWindow();
    void setActiveGraphWindowForFileMenu();
    void setActiveGraphViewForAnalyzeMenu();
    void setActiveGraphViewForGroupMenu();
    void setActiveTextWindowForFileMenu() override;
    void setEditMenuSpreadsheetWindow();
    void rebuildMenus() override;

    // ---- forwarded to the active window; keep in step with forwardingTable() ----
    void closeWindow() override;
    bool save() override;
    bool saveAs() override;
    void pageLayout();
    void pageSetup();
    void print() override;
    void revert() override;
    void exportGraph();
    void editCopy() override;
    void editSelectAll() override;
    void mouseMeasure();
    void mouseMeasureNoBypass();
    void cursorMeasure();
    void cursorMeasureNoBypass();
    void subtractBaseline();
    void filter();
    void resetXZero();
    void fitLine();
    void fitExponential();
    void fitGeneral();
    void scaleAndOffsetX();
    void scaleAndOffsetY();
    void normalize();
    void peakMeasure();
    void convertToHistogram();
    void powerSpectrum();
    void crossCorrelate();
    void crossCorrelateTraces(Trace* first, Trace* second, GraphDocument* document);
    void averageEpisodes();
    void copyAnalysisSettings();
    void pasteAnalysisSettings();
    void symbolsAndLines();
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
    void defaultAxisRange();
    void changeAxisRange();
    void copyAxisStyle();
    void pasteAxisStyle();
    void showSymbolLegend();
    void assignXYColumns();
    void assignErrorBarColumns();
    void maskDisplayed();
    void maskSelected();
    void eventMarkers();
    void intervalBars();
    void extractStimulusProtocol();
    void pileGroups();
    void cascadeGroups();
    void tileGroups();
    void irregularTileGroups();
    void nextGroup();
    void previousGroup();
    void mergeTraces();
    void separateTraces();
    void groupTraces();
    void showAllTraces();
    void hideTracesOrGroups();
    void deleteTracesOrGroups();
    void reviewEpisodesViaDialog();
    // ---- Selected Text menu: forwarded to the active text window ----
    void setActiveTextWindowForSelectedTextMenu();
    void graphSelectedText();
    void cleanUpSelectedText();
    void selectedTextToTable();
    void transposeSelectedText();
    void reverseSelectedText();
    void selectedTextToArrays();
    void selectedTextStatistics();
    void saveSelectedText();

protected:
    // Closing the main window outside a quit runs the program's quit, which closes it.
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    virtual void windowActivationChange(bool oldActive);

private:
    // Calls the row's slot on the active window of each kind the table lists; the arguments,
    // if any, go along. False when no window received it or its slot answered false.
    bool forward(const char* slot, QGenericArgument first = QGenericArgument(),
                 QGenericArgument second = QGenericArgument(), QGenericArgument third = QGenericArgument());
    void clearModifierFlags();
    bool activeGraphPicking() const;
};

extern VespolarMainWindow* gVespolarMainWindow;
