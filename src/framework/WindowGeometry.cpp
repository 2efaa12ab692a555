/*
 * Computes where windows go and how large they become, as plain arithmetic on rectangles with no
 * widgets and no stored state. A usable area, from usableScreen or usableWorkspace, goes into
 * nextStaggeredPosition, keepOnscreen or arrange, and the caller applies the returned geometry.
 * QRect edges are inclusive, right() being left() + width() - 1, so a width worked out from two
 * edges needs + 1.
 */
#include "framework/WindowGeometry.h"

#include <algorithm>

namespace WindowGeometry {

QRect usableScreen(const QRect& screen, int leftMargin, int topMargin, int rightMargin, int bottomMargin)
{
    // QRect::adjusted adds to the edge coordinates, so the far margins are negated. A 1024 x 768
    // screen at (0, 0) with margins 5, 5, 40 and 30 gives 979 x 733 at (5, 5).
    return screen.adjusted(leftMargin, topMargin, -rightMargin, -bottomMargin);
}

QRect usableWorkspace(const QSize& workspaceSize)
{
    return QRect(QPoint(0, 0), workspaceSize)
        .adjusted(kWorkspaceInset, kWorkspaceInset, -kWorkspaceInset, -kWorkspaceInset);
}

QPoint nextStaggeredPosition(const QPoint& last, const QSize& size, const QRect& area)
{
    QPoint next = last + QPoint(kStaggerStep, kStaggerStep);
    // For the workspace area at (4, 4) the restart point is (-4, -4), outside the area;
    // newWindowToManage calls forceOnscreen afterwards to pull such a window in.
    if (next.x() + size.width() > area.width() || next.y() + size.height() > area.height())
        next = area.topLeft() - QPoint(kStaggerRestart, kStaggerRestart);
    return next;
}

Placement keepOnscreen(const QRect& frame, const QSize& client, const QRect& area)
{
    QRect f = frame;
    const int dw = f.width() - client.width();
    const int dh = f.height() - client.height();
    const int rightLimit = area.right() + dw;
    const int bottomLimit = area.bottom() + dh;

    if (f.left() < area.left())
        f.moveLeft(area.left());
    if (f.right() > rightLimit)
        f.moveRight(rightLimit);
    if (f.top() < area.top())
        f.moveTop(area.top());
    if (f.bottom() > bottomLimit)
        f.moveBottom(bottomLimit);

    // A frame too large for the area has been pushed past its left or top edge by the moves above,
    // so the corner is clamped again and the client size absorbs the difference. With area x from
    // 0 to 99, a frame 130 wide and a client 120 wide, the right limit is 109 and the frame moves
    // to x -20; the result is x 0 and client width 100. A frame that fits keeps its client size.
    Placement result;
    const int x = std::max(f.left(), area.left());
    const int y = std::max(f.top(), area.top());
    result.framePosition = QPoint(x, y);
    result.clientSize = QSize(std::min(f.right(), rightLimit) - dw - x + 1,
                              std::min(f.bottom(), bottomLimit) - dh - y + 1);
    return result;
}

QPoint screenPositionFromWorkspace(const QPoint& workspacePosition, const QRect& usableScreenArea)
{
    // With the usable area at (5, 5), workspace position (30, 50) becomes screen position (35,
    // 73).
    return QPoint(workspacePosition.x() + usableScreenArea.left(),
                  workspacePosition.y() + usableScreenArea.top() + kLeaveWorkspaceDrop);
}

QPoint workspacePositionFromScreen(const QPoint& screenPosition, const QRect& usableScreenArea)
{
    return QPoint(screenPosition.x() - usableScreenArea.left(),
                  screenPosition.y() - (usableScreenArea.top() - kWorkspaceInset));
}

namespace {

// Sizes never drop below one pixel, however many windows share the area.
QRect cell(int x, int y, int width, int height)
{
    return QRect(x, y, std::max(width, 1), std::max(height, 1));
}

} // namespace

Arrangement arrange(Layout layout, const QRect& area, int n, bool separateWindows)
{
    Arrangement result;
    // This also guards the divisions by n below; the result has no rectangles and front stays -1.
    if (n <= 0)
        return result;
    const int width = area.width();
    const int height = area.height();
    const int left = area.left();
    const int top = area.top();

    // With one window the grid is a pile; with two, horizontal strips.
    if (layout == Layout::TileGrid && n == 1)
        layout = Layout::Pile;
    else if (layout == Layout::TileGrid && n == 2)
        layout = Layout::TileHorizontal;

    result.rects.reserve(n);
    switch (layout) {
    case Layout::Pile:
        for (int k = 0; k < n; ++k)
            result.rects.append(cell(left, top, width, height));
        break;
    case Layout::Cascade:
    case Layout::CascadeVertical: {
        // Shrinking by the total offset keeps the last window inside: three windows in 800 x 600
        // are each 750 x 550 at offsets 0, 25 and 50.
        const int shrink = kCascadeStep * (n - 1);
        const bool vertical = layout == Layout::CascadeVertical;
        for (int k = 0; k < n; ++k) {
            const int offset = kCascadeStep * k;
            result.rects.append(vertical ? cell(left, top + offset, width, height - shrink)
                                         : cell(left + offset, top + offset, width - shrink, height - shrink));
        }
        // Each window comes to the front in turn, so the last one ends there.
        result.front = n - 1;
        break;
    }
    case Layout::TileGrid: {
        // floor(sqrt(n - 1)) + 1 columns, and as many rows.
        int columns = 1;
        // Five windows give three columns and three rows, the last row empty. Pixels left over by
        // the integer divisions stay unused at the right and bottom.
        while (columns * columns < n)
            ++columns;
        const int w = width / columns;
        const int h = height / columns;
        for (int k = 0; k < n; ++k)
            result.rects.append(cell(left + w * (k % columns), top + h * (k / columns), w, h));
        break;
    }
    case Layout::TileHorizontal: {
        const int strip = height / n;
        // Four windows in a height of 600 start 150 apart, and in separate-windows mode each gets
        // a client height of 130.
        const int stripHeight = separateWindows ? strip - kTitleBarAllowance : strip;
        for (int k = 0; k < n; ++k)
            result.rects.append(cell(left, top + strip * k, width, stripHeight));
        break;
    }
    case Layout::TileVertical: {
        const int strip = width / n;
        for (int k = 0; k < n; ++k)
            result.rects.append(cell(left + strip * k, top, strip, height));
        break;
    }
    case Layout::PairHorizontal: {
        // Even indices take the top half and odd ones the bottom half, so from the third window on
        // they cover earlier ones.
        const int half = height / 2;
        for (int k = 0; k < n; ++k)
            result.rects.append(cell(left, top + (k % 2) * half, width, half));
        break;
    }
    case Layout::PairVertical: {
        const int half = width / 2;
        for (int k = 0; k < n; ++k)
            result.rects.append(cell(left + (k % 2) * half, top, half, height));
        break;
    }
    }
    return result;
}

} // namespace WindowGeometry
