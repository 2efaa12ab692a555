#pragma once

// The base of the curve fitters: the results-log signals, the empty-range test, the
// question whether to append the fitted curves, the append range, and what every fitter
// draws and appends the same way.

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Column;
class GraphDocument;
class GraphView;
class GroupView;
class QPainter;
class SIUnits;
class Trace;
class XColumn;

// The values of a column as contiguous doubles: the column's own storage when it holds
// doubles, else a copy.
class ColumnValues
{
public:
    explicit ColumnValues(const Column* column);
    const double* data() const { return values; }
    int size() const { return count; }
    double operator[](int i) const { return values[i]; }

private:
    std::vector<double> copy;
    const double* values = nullptr;
    int count = 0;
};

// Where a fit label goes: the anchor (panel pixels) moved by the shift, its baseline kept
// at least 14 pixels below the plot's top and inside the plot's height, its left end inside
// the plot's width less the text's width.
QPoint placeFitLabel(QPoint anchor, QPoint shift, const QRect& plot, int textWidth);

class Fitter : public QObject
{
    Q_OBJECT

public:
    explicit Fitter(GraphView* graphView);
    ~Fitter() override;

    // True when the range holds at most one point of the current trace, by index.
    bool noPointsInRange(double min, double max);
    // The range dialog titled "Append Fitted Curve", starting at min ... max; true when
    // accepted, with the chosen range in min and max.
    bool getAppendRange(double& min, double& max);
    // Asks whether to append the fitted curves; on OK both choices are written back. A note
    // (the fits that did not converge) is shown above the choices.
    void poseFittedFunctionDialog(const QString& title, bool& append, bool& limitRange,
                                  const QString& note = QString());

    GraphDocument* document = nullptr; // not owned
    GraphView* view = nullptr;         // not owned
    Trace* currentTrace = nullptr;     // the trace being fitted; not owned

signals:
    void writeString(short linesBefore, short linesAfter, QString& text);
    void writeFileName(QString& fileName, QString& title);
    void writeColumnHeader(QString& header);
    void finishedAnalysis();

public:
    double xDisplayFactor = 1.0;       // base to displayed units of the X axis
    double yDisplayFactor = 1.0;       // and of the front group's Y axis

protected:
    // The file-name line of the log with the fit's title, and the display factors with the
    // units they display.
    void beginLog(const QString& title, SIUnits& xShown, SIUnits& yShown);
    // The display factors alone, with the units they display.
    void computeDisplayFactors(SIUnits& xShown, SIUnits& yShown);
    // Fits every shown, unmasked episode of the front group with points in min ... max:
    // fitOne fits the current trace, draws it with the painter (null without a picture),
    // logs it, and says whether it was fitted.
    void fitShownEpisodes(double min, double max, const std::function<bool(QPainter* painter)>& fitOne);
    // After the fitted-function question: when appending, appendOne appends each fitted
    // trace's curve over 0 ... 0 (the whole X column) or, when limited, over the range
    // chosen from min ... max; then the redraw and the end of the log.
    void appendAndFinish(bool append, bool limitRange, double min, double max,
                         const std::function<void(double min, double max)>& appendOne);
    QString windowCaption() const;
    // A number as the log and the labels write it.
    static QString formatted(double value);

    // A painter on the front panel's picture, set as the panel's painter; null without one.
    QPainter* beginPanelPainter();
    // Ends it and shows the panel's picture as drawn.
    void endPanelPainter();
    // The text in the fit labels' font, colours and background at the placed point.
    void drawLabel(QPainter* painter, const QString& text, QPoint anchor, QPoint shift);

    // Titles and units of new fitted columns from the fitted trace's; x may be null.
    static void nameFittedColumns(const Trace* fitted, XColumn* x, Column* y, const QString& prefix);
    // A fitted-curve trace over x and y in the fitted trace's group, not in the document.
    static Trace* makeFittedTrace(const Trace* fitted, XColumn* x, Column* y, const QColor& color);
    // Numbers the trace and adds it and its columns (x only when new) to the document and
    // the front group, after the group's episodes.
    void appendFittedTrace(Trace* trace, bool newX);

    QSet<Trace*> fittedTraces;        // fitted by this command
    QStringList notConvergedLines;    // the log's lines of the fits that did not converge

    // Logs the line of a fit that did not converge and keeps it for the dialog.
    void writeNotConverged(const QString& reason);

private:
    std::unique_ptr<QPainter> panelPainter;
};
