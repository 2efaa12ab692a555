#pragma once

// The window side of a graph view: what the view reads from and asks of the window that
// holds it. The graph window implements it; tests use a stand-in.

#include <QPoint>
#include <QSize>
#include <QString>

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;

class GraphViewHost
{
public:
    // The buttons of the window's appearance and browse toolbars that the view's keys click.
    enum class ToolbarButton {
        LineThickness, SymbolSize, Color, Symbol, PlotType, AxisType, SymbolsAndLines, Appearance,
        Notes, ReviewEpisodes, PreviousEpisode, FirstEpisode, NextEpisode, LastEpisode,
        ScrollLeft, ScrollUp, ScrollDown, ScrollRight
    };

    virtual ~GraphViewHost() = default;

    virtual QString windowName() const = 0;
    virtual void setWindowName(const QString& name) = 0;
    // Also the file name written at the head of each measurement's log output.
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual QString filePath() const = 0;
    virtual void setFilePath(const QString& path) = 0;
    virtual QString fileNameLabelText() const = 0;
    virtual void setFileNameLabelText(const QString& text) = 0;

    // Widgets of the window's form.
    virtual QFrame* groupTagsFrame() const = 0;          // holds the group tag buttons
    virtual QLineEdit* commentLineEdit() const = 0;      // the document comment
    virtual QLabel* episodeCounterLabel() const = 0;
    virtual QAbstractButton* spreadsheetButton() const = 0;       // its clicked() shows the spreadsheet
    virtual QAbstractButton* graphInformationButton() const = 0;  // its clicked() shows the information

    // Both set the view's fileNameDisplayed.
    virtual void showFileName() = 0;
    virtual void hideFileName() = 0;
    // Refills the group pop-up with the visible groups; selects a group in it.
    virtual void setupGroupPopup() = 0;
    virtual void updateGroupPopup(int groupNumber) = 0;
    // Brings the window to the front and makes it active.
    virtual void setActiveWindow() = 0;

    virtual QPoint hostFramePosition() const = 0;
    virtual QSize hostFrameSize() const = 0;
    virtual void moveHostFrame(const QPoint& position) = 0;
    virtual void resizeHostFrame(const QSize& size) = 0;

    // Raised by the analysis toolbar around its call of a command.
    virtual bool fromToolbar() const = 0;
    virtual void setFromToolbar(bool raised) = 0;
    // False when the window has no such toolbar.
    virtual bool clickToolbarButton(ToolbarButton button) = 0;

    // ---- what graph programs ask of the window; a host without a file side does nothing ----
    // Save As, with or without the dialog; false when nothing was saved.
    virtual bool saveGraph(bool withDialog)
    {
        (void)withDialog;
        return false;
    }
    // Closes the window through its frame; a changed graph may ask whether to save.
    virtual void closeGraph() {}
    // Writes the graph at path in the format 'vplx' (all data, or only the displayed part),
    // 'SVG ', 'PNG ' or 'PICT', the extension completed; false when nothing was written.
    virtual bool exportGraph(QString& path, unsigned formatCode, bool displayedOnly)
    {
        (void)path;
        (void)formatCode;
        (void)displayedOnly;
        return false;
    }
    // The file name of the last export, without folder, and the file name the graph is saved as.
    virtual QString lastExportFileName() const { return {}; }
    virtual QString savedFileName() const { return {}; }
};
