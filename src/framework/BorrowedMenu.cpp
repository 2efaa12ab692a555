/*
 * Keeps a second menu filled with the shared menu's own actions, emptied and refilled at creation
 * and on every aboutToShow.
 */
#include "framework/BorrowedMenu.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>

QMenu* borrowItems(QMenuBar* bar, const QString& title, QMenu* shared, const std::function<void()>& update)
{
    auto* mirror = new QMenu(title, bar);
    const QPointer<QMenu> source = shared;
    auto refill = [mirror, source, update] {
        const QList<QAction*> old = mirror->actions();
        for (QAction* item : old)
            mirror->removeAction(item);
        // Once the shared menu is destroyed, the mirror stays empty and update is not called.
        if (!source)
            return;
        if (update)
            update();
        mirror->addActions(source->actions());
    };
    refill();
    QObject::connect(mirror, &QMenu::aboutToShow, mirror, refill);
    bar->addMenu(mirror);
    return mirror;
}
