#pragma once

// Window placement arithmetic: pure functions over rectangles, so that the
// window manager only feeds them widget geometry and applies their results.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace WindowGeometry {

// Offset of each new window from the previous one in the staggered cascade.
inline constexpr int kStaggerStep = 20;
// A window that would not fit restarts this far above and left of the area.
inline constexpr int kStaggerRestart = 8;
// Inset of the workspace area in single-main-window mode.
inline constexpr int kWorkspaceInset = 4;
// Vertical adjustment when a window leaves the workspace.
inline constexpr int kLeaveWorkspaceDrop = 18;

// The screen's available area less the four margins.
QRect usableScreen(const QRect& screen, int leftMargin, int topMargin, int rightMargin, int bottomMargin);

// The workspace rectangle (origin 0, 0) shrunk on every side.
QRect usableWorkspace(const QSize& workspaceSize);

// Position of the next staggered window after `last`, for a window of `size`
// in the usable area `area`. The fit test compares with the area's width and
// height rather than its right and bottom edges.
QPoint nextStaggeredPosition(const QPoint& last, const QSize& size, const QRect& area);

// Where a window goes to keep its frame inside `area`, and the client size it
// gets there.
struct Placement
{
    QPoint framePosition;  // new top-left of the frame
    QSize clientSize;      // new size of the client area
};

// `frame` is the frame rectangle, `client` the client size; the difference is
// the frame decoration, which may reach past the area's right and bottom.
Placement keepOnscreen(const QRect& frame, const QSize& client, const QRect& area);

// Position of a window's frame when it leaves the workspace (workspace
// coordinates to screen coordinates) and when it enters it.
QPoint screenPositionFromWorkspace(const QPoint& workspacePosition, const QRect& usableScreenArea);
QPoint workspacePositionFromScreen(const QPoint& screenPosition, const QRect& usableScreenArea);

// The eight arrangements of the managed windows.
enum class Layout {
    Pile,
    Cascade,
    CascadeVertical,
    TileGrid,
    TileHorizontal,
    TileVertical,
    PairHorizontal,
    PairVertical,
};

// Offset between cascaded windows.
inline constexpr int kCascadeStep = 25;
// Room left for the title bar of each horizontal strip in separate-windows mode.
inline constexpr int kTitleBarAllowance = 20;

// Where an arrangement puts the windows.
struct Arrangement
{
    // One rectangle per element of the window list, empty elements included:
    // the frame's top-left corner and the size given to the window.
    QList<QRect> rects;
    // The element made the front window last, or -1 to bring back the window
    // that was in front before.
    int front = -1;
};

// Arranges n windows in the usable area `area`. `separateWindows` is the
// separate-windows mode, where a size is the client size under a title bar.
Arrangement arrange(Layout layout, const QRect& area, int n, bool separateWindows);

} // namespace WindowGeometry
