#pragma once

#include <QString>

#include <functional>

class QMenu;
class QMenuBar;

// Adds to bar a menu under title that shows the items of a shared menu. The
// items are borrowed each time the menu opens (a Window menu's items change
// with the windows), after update has brought the shared menu up to date;
// the shared menu itself is left alone: QAction::setMenu() would take over
// its menuAction(), and with it the shortcuts of every other window whose
// bar holds that menu.
QMenu* borrowItems(QMenuBar* bar, const QString& title, QMenu* shared, const std::function<void()>& update);
