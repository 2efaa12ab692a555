// The graph commands of how one trace is drawn: symbols and their spacing, line, colour and
// histogram style.

#include "data/Trace.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/GraphView.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// |v|, the most negative int giving the largest.
int magnitude(int v) { return v == INT_MIN ? INT_MAX : std::abs(v); }

// floor(f * 255 + 0.5) kept to its low eight bits, so values outside 0 ... 1 wrap.
int colourComponent(double f)
{
    // 0.5 gives floor(128.0) = 128 and 1.0 gives floor(255.5) = 255.
    const double c = std::floor(f * 255.0 + 0.5);
    // NaN and infinities have no low bits to keep and count as 0.
    if (!std::isfinite(c))
        return 0;
    // The wrap is done in double because a large value would not fit an int. fmod keeps the sign,
    // hence the added 256: 2.0 gives 510 and then 254, while -1.0 gives -255 and then 1.
    const double wrapped = std::fmod(c, 256.0);
    return int(wrapped < 0.0 ? wrapped + 256.0 : wrapped);
}

} // namespace

// False means that the id is not one of these commands. True means that the command was run, even
// if it found no trace to work on.
bool GraphMacro::executeAppearanceCommand(quint16 id)
{
    switch (id) {
    case GraphId::GetSymbol:
        DoGetSymbol();
        break;
    case GraphId::SetSymbol:
        DoSetSymbol();
        break;
    case GraphId::GetSymSpacing:
        DoGetSymSpacing();
        break;
    case GraphId::SetSymSpacing:
        DoSetSymSpacing();
        break;
    case GraphId::GetSymbolSpacing:
        DoGetSymbolSpacing();
        break;
    case GraphId::SetSymbolSpacing:
        DoSetSymbolSpacing();
        break;
    case GraphId::GetLine:
        DoGetLine();
        break;
    case GraphId::SetLine:
        DoSetLine();
        break;
    case GraphId::GetColor:
        DoGetColor();
        break;
    case GraphId::SetColor:
        DoSetColor();
        break;
    case GraphId::GetHistogram:
        DoGetHistogram();
        break;
    case GraphId::SetHistogram:
        DoSetHistogram();
        break;
    default:
        return false;
    }
    return true;
}

// Makes the window's document and view current before looking up the trace. A non-null result
// therefore also guarantees both pointers that traceChanged uses.
Trace *GraphMacro::bindTrace(int window, int number)
{
    GetGraphDocument(window);
    return currentDocument && currentView ? GetTrace(number) : nullptr;
}

// Parses the argument list shared by the Get commands: window, trace number, then count result
// variables. results must have room for count entries. On null the callers return without writing
// to any of them.
Trace *GraphMacro::readTraceResults(StackLocation *results, int count)
{
    int window = 0;
    int number = 0;
    readWindowAnd(window, number);
    for (int i = 0; i < count; ++i) {
        GetComma();
        GetNumericVariable(results[i]);
    }
    GetRightParen();
    if (currentCode == Token::Aborted)
        return nullptr;
    return bindTrace(window, number);
}

// Call this after bindTrace has returned a trace, since neither pointer is checked here.
void GraphMacro::traceChanged()
{
    currentView->redrawPending = true;
    currentDocument->incrementChangeCount();
}

// ---- symbols ----

void GraphMacro::DoGetSymbol()
{
    StackLocation results[2];
    const Trace *trace = readTraceResults(results, 2);
    if (!trace)
        return;
    // Hidden symbols are reported as code 0, although the trace still remembers its code. The size
    // is reported either way.
    SetStackValue(results[0], trace->showSymbols ? trace->symbolCode : 0);
    SetStackValue(results[1], trace->symbolSize);
}

void GraphMacro::DoSetSymbol()
{
    int window = 0;
    int number = 0;
    int code = 0;
    int size = 0;
    readWindowAnd(window, number);
    GetComma();
    GetInt(code);
    GetComma();
    GetInt(size);
    GetRightParen();
    Trace *trace = bindTrace(window, number);
    if (!trace)
        return;
    // Without symbols the code and size stay for the next time they are shown.
    trace->showSymbols = code > 0;
    if (trace->showSymbols) {
        // Values out of range are moved to the nearest limit: code 20 with size 25 is stored as 13
        // and 20.
        trace->symbolCode = std::min(code, 13);
        trace->symbolSize = std::clamp(size, 0, 20);
    }
    traceChanged();
}

void GraphMacro::DoGetSymSpacing()
{
    StackLocation result;
    const Trace *trace = readTraceResults(&result, 1);
    if (!trace)
        return;
    // One number carries both settings: 5 means every distance of 5 in points, -5 the same
    // distance in pixels, and 0 that spacing is off.
    int spacing = 0;
    if (trace->skipSymbols)
        spacing = trace->skipByPixels ? -trace->skipDistance : trace->skipDistance;
    SetStackValue(result, spacing);
}

void GraphMacro::DoSetSymSpacing()
{
    int window = 0;
    int number = 0;
    int spacing = 0;
    readWindowAnd(window, number);
    GetComma();
    GetInt(spacing);
    GetRightParen();
    Trace *trace = bindTrace(window, number);
    if (!trace)
        return;
    // Whether the spacing is on is the symbols-and-lines dialog's choice.
    trace->skipByPixels = spacing < 0;
    // The sign has already gone into skipByPixels, so -5 is stored as pixels with distance 5.
    trace->skipDistance = magnitude(spacing);
    traceChanged();
}

void GraphMacro::DoGetSymbolSpacing()
{
    StackLocation results[2];
    const Trace *trace = readTraceResults(results, 2);
    if (!trace)
        return;
    // The unit is reported even while spacing is off; just the distance then reads 0.
    SetStackBoolValue(results[0], trace->skipByPixels);
    SetStackValue(results[1], trace->skipSymbols ? trace->skipDistance : 0);
}

void GraphMacro::DoSetSymbolSpacing()
{
    int window = 0;
    int number = 0;
    bool byPixels = false;
    int distance = 0;
    readWindowAnd(window, number);
    GetComma();
    GetBool(byPixels);
    GetComma();
    GetInt(distance);
    GetRightParen();
    Trace *trace = bindTrace(window, number);
    if (!trace)
        return;
    // Here the unit has its own argument, so the distance is stored as given and its sign does not
    // select pixels as in DoSetSymSpacing. skipSymbols is not changed.
    trace->skipByPixels = byPixels;
    trace->skipDistance = distance;
    traceChanged();
}

// ---- line and colour ----

void GraphMacro::DoGetLine()
{
    StackLocation results[2];
    const Trace *trace = readTraceResults(results, 2);
    if (!trace)
        return;
    // A hidden line is reported as thickness 0, with its remembered dash.
    SetStackValue(results[0], trace->showLine ? trace->lineThickness : 0.0);
    SetStackValue(results[1], trace->lineDash);
}

void GraphMacro::DoSetLine()
{
    int window = 0;
    int number = 0;
    double thickness = 0.0;
    int dash = 0;
    readWindowAnd(window, number);
    GetComma();
    GetNumber(thickness);
    GetComma();
    GetInt(dash);
    GetRightParen();
    Trace *trace = bindTrace(window, number);
    if (!trace)
        return;
    // Zero, a negative number or NaN hides the line. Its thickness and dash are then kept, so
    // hiding does not lose them.
    trace->showLine = thickness > 0.0;
    if (trace->showLine) {
        trace->lineThickness = thickness;
        trace->lineDash = dash;
    }
    traceChanged();
}

void GraphMacro::DoGetColor()
{
    StackLocation results[3];
    const Trace *trace = readTraceResults(results, 3);
    if (!trace)
        return;
    // Scripts see components from 0 to 1. The division is undone by colourComponent: 128 is read
    // as about 0.502 and is stored as 128 again.
    SetStackValue(results[0], trace->color.red() / 255.0);
    SetStackValue(results[1], trace->color.green() / 255.0);
    SetStackValue(results[2], trace->color.blue() / 255.0);
}

void GraphMacro::DoSetColor()
{
    int window = 0;
    int number = 0;
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    readWindowAnd(window, number);
    GetComma();
    GetNumber(red);
    GetComma();
    GetNumber(green);
    GetComma();
    GetNumber(blue);
    GetRightParen();
    Trace *trace = bindTrace(window, number);
    if (!trace)
        return;
    trace->color = QColor(colourComponent(red), colourComponent(green), colourComponent(blue));
    traceChanged();
}

// ---- histogram ----

void GraphMacro::DoGetHistogram()
{
    StackLocation results[2];
    const Trace *trace = readTraceResults(results, 2);
    if (!trace)
        return;
    SetStackValue(results[0], trace->showHistogram ? trace->histogramStyle : 0);
    // Scripts work with the bar width in percent while the trace stores the gap, so a gap of 30 is
    // reported as 70.
    SetStackValue(results[1], 100 - trace->histogramGap);
}

void GraphMacro::DoSetHistogram()
{
    int window = 0;
    int number = 0;
    int style = 0;
    int width = 0;
    readWindowAnd(window, number);
    GetComma();
    GetInt(style);
    GetComma();
    GetInt(width);
    GetRightParen();
    Trace *trace = bindTrace(window, number);
    if (!trace)
        return;
    trace->showHistogram = style != 0;
    if (trace->showHistogram) {
        // The sign of the width is ignored: -80 gives a gap of 20. Widths above 100, such as 150,
        // leave no gap.
        const int barWidth = magnitude(width);
        trace->histogramGap = barWidth <= 100 ? 100 - barWidth : 0;
        // Styles other than 1, 2 and 3 become 2, so 7 and -1 both show style 2; 0 has already been
        // handled as hidden.
        trace->histogramStyle = style >= 1 && style <= 3 ? style : 2;
    }
    traceChanged();
}
