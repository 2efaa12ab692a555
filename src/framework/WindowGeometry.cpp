#include "framework/WindowGeometry.h"

#include <algorithm>

namespace WindowGeometry {

QRect usableScreen(const QRect& screen, int leftMargin, int topMargin, int rightMargin, int bottomMargin)
{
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
    return QPoint(workspacePosition.x() + usableScreenArea.left(),
                  workspacePosition.y() + usableScreenArea.top() + kLeaveWorkspaceDrop);
}

QPoint workspacePositionFromScreen(const QPoint& screenPosition, const QRect& usableScreenArea)
{
    return QPoint(screenPosition.x() - usableScreenArea.left(),
                  screenPosition.y() - (usableScreenArea.top() - kWorkspaceInset));
}

} // namespace WindowGeometry
