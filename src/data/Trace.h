#pragma once

// One plotted curve of a graph document: links an X, a Y and up to two error-bar columns,
// carries its group and its whole appearance, and turns X values into point indices.

#include <QColor>
#include <QList>

class Column;
class QDataStream;
class XColumn;

class Trace {
public:
    explicit Trace(int number, XColumn* x = nullptr, Column* y = nullptr,
                   Column* positiveError = nullptr, Column* negativeError = nullptr);

    // Group, hidden flag, cached ranges and the whole appearance; not the columns, indices,
    // state version, trace number or fit results.
    void copyParametersFrom(const Trace* other);

    void changeColor(bool backward);
    void nextColor();
    void previousColor();
    void changeSymbol(bool backward);
    void incrementSymbolSize();
    void decrementSymbolSize();
    void changeLineThickness(bool backward);
    void changePlotType(bool backward);
    // The trace-state record of the native graph file (GraphFileStates.cpp). The reader takes
    // the layout of the file's version; false when the stream failed.
    bool readTraceState(QDataStream& stream, int fileVersion);
    void writeTraceState(QDataStream& stream);

    // What the fitters give the traces of fitted curves.
    void setFitAppearance(const QColor& fitColor);

    // Index of the point nearest x, within 0 ... n - 1.
    void xAxisValueToColumnIndex(double x, int& index) const;
    // The same index and the signed offset of x from that point in units of the local step.
    void xAxisValueToColumnIndexAndFraction(double x, int& index, double& fraction) const;
    // Y at x, linearly interpolated; y is left alone when there is no Y data.
    void xAxisValueToYDataValue(double x, double& y) const;
    void xAxisRangeToColumnIndex(double x1, double x2, int& i1, int& i2) const;
    // Orders the pair and clamps both into 0 ... m - 1, m the shorter of the X and Y lengths.
    void checkMinMaxIndex(int& i1, int& i2) const;
    double calculateMeanOfTrace(double x1, double x2) const;

    XColumn* xColumn = nullptr;             // not owned
    Column* yColumn = nullptr;              // not owned
    Column* positiveErrorColumn = nullptr;  // error-bar values; null = none
    Column* negativeErrorColumn = nullptr;  // null = the positive column serves both

    int stateVersion = 2;                   // of the trace-state record last written or read
    int xColumnIndex = 0;                   // column indices as stored in the file
    int yColumnIndex = 0;
    int positiveErrorColumnIndex = -1;      // -1 = none
    int negativeErrorColumnIndex = -1;      // -1 = none
    int groupNumber = 0;
    bool hidden = false;

    // Cached ranges and X flags of the columns, kept for the file.
    double xMinimum = 0.0;
    double xMaximum = 0.0;
    double xMinimumPositive = 0.0;
    bool regular = true;
    bool monotonic = true;
    double xSpacing = 0.0;
    double yMinimum = 0.0;
    double yMaximum = 0.0;
    double yMinimumPositive = 0.0;

    // Appearance.
    QColor color;
    bool showLine = true;
    double lineThickness = 0.25;            // points
    int lineDash = 1;                       // 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot
    bool showSymbols = true;
    int symbolCode = 0;                     // 0 none, 1-12 the shapes of drawSymbol
    int symbolSize = 3;                     // 0-20
    bool skipSymbols = false;               // draw symbols only every skipDistance
    bool skipByPixels = true;               // the distance counts pixels, else points
    int skipDistance = 0;
    bool showHistogram = false;
    int histogramStyle = 1;                 // 1 filled, 2 open, 3 cityscape
    int histogramGap = 0;                   // 100 minus the bar width in percent
    bool showErrorBars = true;
    bool showPositiveErrorBar = true;
    bool showNegativeErrorBar = true;
    int errorBarCapWidth = 4;

    int traceNumber = 0;                    // 1-based position among the document's traces

    // Results of the last fits on this trace; never stored in a file.
    QList<double> expAmplitudes;
    QList<double> expTimeConstants;
    double expConstant = 0.0;
    double lineFitSlope = 0.0;
    double lineFitIntercept = 0.0;
    double lineFitCorrelation = 0.0;
    double lineFitProbability = 0.0;
    QList<double> generalFitParameters;
    double generalFitValue = 0.0;

private:
    int xCount() const;
    int yCount() const;
};
