// What belongs to the whole graph rather than to one panel: the symbol legend, the notes,
// the interval bars, the draw program and the episode counter.

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Rounding.h"
#include "data/TextDrawing.h"
#include "data/Trace.h"
#include "framework/PictRecorder.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"

#include <QLabel>
#include <QRegularExpression>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Draws what lies over the panels, namely legend rows, note lines and labelled interval bars, and
// formats the episode counter text. drawGraphEmbellishments is the way in for drawing: it calls
// the drawers in a fixed order and runs the draw program after them. Sizes come from the painter's
// font and the scale in outputState(), so the same code serves the screen and scaled output. The
// legend and notes drawers also write their clamped corners back to legendRect and notesRect, so a
// correction outlasts the drawing.
Qt::PenStyle penStyleOf(int dash)
{
    switch (dash) {
    case 2: return Qt::DashLine;
    case 3: return Qt::DotLine;
    case 4: return Qt::DashDotLine;
    case 5: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

// Holds the visible traits of one legend row, so the defaulted comparison can tell whether two
// traces would look alike. A new visible trait has to become a member, or differing traces would
// share a row.
struct LegendEntry {
    QColor color = Qt::white;
    QString title;
    int code = -1;
    int size = -1;
    int width = -1;
    int style = 0;

    bool operator==(const LegendEntry&) const = default;
};

// A box corner kept in 0 ... extent - 50; far-away values come back too.
int keptInside(int v, int extent)
{
    // The max comes last so that a view under 50 pixels gives 0 and not a negative corner. With
    // extent 400, 390 becomes 350; with extent 30 the result is 0.
    return std::max(0, std::min(v, extent - 50));
}

} // namespace

void GraphView::drawGraphEmbellishments(QPainter* painter)
{
    if (!painter) {
        flush(rect());
        runDrawProgramNow();
        return;
    }
    if (legendDisplayed)
        drawLegend(painter);
    if (notesDisplayed)
        drawNotes(painter);
    if (intervalBarsDisplayed && !intervalBars.isEmpty())
        drawIntervalBars(painter);
    runDrawProgramNow();
}

void GraphView::drawLegend(QPainter* painter)
{
    if (!painter)
        return;
    const OutputState& out = outputState();
    const double s = out.outputScale;
    painter->save();
    setPainterFont(axisTitleFont, painter);
    const int p = getPainterFontPixelSize(painter);
    const int h = roundToInt(8 * s);
    const int x = keptInside(legendRect.left(), width());
    const int y = keptInside(legendRect.top(), height());
    legendRect.move(x, y);

    // r is the row's baseline below the box top. At scale 1 with a 12-pixel font it starts at 18
    // and grows by max(16, 14) = 16 per row.
    int r = roundToInt(1.5 * p);
    LegendEntry previous;
    for (GroupView* panel : std::as_const(groupViews)) {
        if (!panel || panel->hidden || panel->visibleRegion.isEmpty() || !panel->group)
            continue;
        const QList<Trace*>& traces = panel->group->traces;
        for (int i = 0; i < episodeCount && i < traces.size(); ++i) {
            if (skipEpisodeAtIndex(i, false))
                continue;
            const Trace* trace = traces.at(i);
            if (!trace)
                continue;
            const bool symbols = trace->showSymbols && trace->symbolCode != 0;
            const bool line = trace->showLine && trace->lineThickness > 0;
            if (!symbols && !line)
                continue;
            LegendEntry entry;
            entry.title = trace->yColumn ? trace->yColumn->getTitle() : QString();
            // Parts that are not drawn get fixed values, so traces that differ only in the size of
            // hidden symbols still compare equal.
            entry.code = symbols ? trace->symbolCode : -1;
            entry.size = symbols ? trace->symbolSize : -1;
            entry.width = line ? roundToInt(trace->lineThickness * s) : -1;
            entry.style = line ? trace->lineDash : 1;
            entry.color = trace->color;
            // Only the last row drawn is compared, also across panels: entries A, A, B, A give
            // rows A, B, A.
            if (entry == previous)
                continue;
            previous = entry;

            PictRecorder& recorder = PictRecorder::of(painter);
            if (out.recordingPict)
                recorder.beginDrawingGroup();
            const int p2 = getPainterFontPixelSize(painter);
            const int cx = roundToInt(10 * s) + x;
            const int b = y + r;
            const int cy = b - p2 / 2;
            const int thickness = std::max(1, roundToInt(s * trace->lineThickness));
            if (line) {
                painter->setPen(QPen(trace->color, thickness, penStyleOf(trace->lineDash)));
                painter->drawLine(cx - h, cy, cx + h, cy);
            }
            if (symbols)
                drawSymbol(painter, trace->symbolCode, trace->symbolSize, trace->color, s, cx, cy);
            painter->setPen(graphPreferences().titleColor);
            drawText(roundToInt(20 * s) + x + thickness, b, entry.title, painter);
            r += std::max(2 * h, roundToInt(1.2 * p2));
            if (out.recordingPict)
                recorder.endDrawingGroup();
        }
    }
    painter->restore();
}

void GraphView::drawNotes(QPainter* painter)
{
    if (!painter)
        return;
    const OutputState& out = outputState();
    painter->save();
    setPainterFont(notesFont, painter);
    const int p = getPainterFontPixelSize(painter);
    painter->setPen(graphPreferences().notesColor);
    const int x = keptInside(notesRect.left(), width());
    const int y = keptInside(notesRect.top(), height());
    notesRect.move(x, y);

    PictRecorder& recorder = PictRecorder::of(painter);
    if (out.recordingPict)
        recorder.beginDrawingGroup();
    const QString notes = document ? document->notes : QString();
    const QStringList lines = notes.split(QRegularExpression(QStringLiteral("[\\r\\n]")));
    const int step = roundToInt(1.2 * p);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // The offset is computed in 64 bits and clamped before narrowing, so very long notes
        // cannot overflow int. It comes from the line index, so a blank line keeps its row though
        // nothing is drawn for it.
        const int yi = int(std::clamp<qint64>(qint64(step) * i + y, -1000000, 1000000));
        if (out.recordingPict) {
            if (!line.isEmpty())
                drawText(x, yi, line, painter);
        } else if (!line.isEmpty()) {
            painter->drawText(QRect(x, yi, 10000, 10000), Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, line);
        }
    }
    if (out.recordingPict)
        recorder.endDrawingGroup();
    painter->restore();
}

void GraphView::drawIntervalBars(QPainter* painter)
{
    if (!painter || !frontGroupView)
        return;
    const OutputState& out = outputState();
    const double s = out.outputScale;
    painter->save();
    const int t = std::max(1, roundToInt(scaleBarThickness * s));
    setPainterFont(scaleBarFont, painter);
    const int p = getPainterFontPixelSize(painter);
    const double A = height() - t - p;
    GroupView* front = frontGroupView;
    for (const IntervalBar& bar : std::as_const(intervalBars)) {
        // With height 400, t 4, p 12 and s 1, A is 384, so position 0.5 lands at 4 + 1 + 192 =
        // 197.
        const int y = roundToInt(t + s + A * bar.verticalPosition);
        // A bar is skipped only when both ends lie past the same side; one that spans the whole
        // range is still drawn.
        const bool bothLeft = bar.start < xDisplayMin && bar.end < xDisplayMin;
        const bool bothRight = bar.start > xDisplayMax && bar.end > xDisplayMax;
        if (bothLeft || bothRight)
            continue;
        // The front panel borrows this painter for one bar. An early exit added before the pointer
        // is put back would leave the panel holding a painter it does not own.
        QPainter* saved = front->painter;
        front->painter = painter;
        front->startOfDrawingGroup();
        int x1 = 0;
        int x2 = 0;
        int xm = 0;
        int unused = 0;
        front->convertToScreenCoordinate(bar.start, 0.0, x1, unused);
        front->convertToScreenCoordinate(bar.end, 0.0, x2, unused);
        // The pen's default square cap adds half its width at both ends, so taking off t keeps the
        // length right: 100 to 200 with t 4 is drawn from 100 to 196 and covers about 98 to 198.
        x2 -= t;
        painter->setPen(QPen(Qt::black, t, Qt::SolidLine));
        painter->drawLine(x1, y, x2, y);
        front->convertToScreenCoordinate((bar.start + bar.end) / 2, 0.0, xm, unused);
        const int title = xm - stringWidth(painter, bar.label) / 2;
        const int baseline = titleBelowIntervalBar ? y + t + p : y - roundToInt(5 * s);
        painter->setPen(graphPreferences().titleColor);
        drawText(title, baseline, bar.label, painter);
        front->endOfDrawingGroup();
        front->painter = saved;
    }
    painter->restore();
}

QString GraphView::episodeCountText() const
{
    if (episodeCount <= 1)
        return QString();
    // A front episode of 0 or less reads as None; the third of twelve gives "episode: 3 / 12"
    // before translation.
    const QString current = frontEpisode > 0 ? QString::number(frontEpisode) : tr("None");
    return tr("episode") + QStringLiteral(": ") + current + QStringLiteral(" / ") + QString::number(episodeCount);
}

void GraphView::displayEpisodeCount()
{
    // With one episode or none the text is empty, which blanks the label.
    if (graphWindow && graphWindow->episodeCounterLabel())
        graphWindow->episodeCounterLabel()->setText(episodeCountText());
}
