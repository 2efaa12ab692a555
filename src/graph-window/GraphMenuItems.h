#pragma once

// What the graph program's menus share: items that reach their receiver by slot name, the
// opening of a menu's initialize, and the order of the graph menu bar.

#include <QKeySequence>

class QAction;
class QMainWindow;
class QMenu;
class QObject;

namespace GraphMenuItems {

// The menu's parent when it is a main window, else none.
QMainWindow* parentMainWindow(const QMenu* menu);

// Appends the menu, titled, to its parent's menu bar and empties it. None, and nothing done,
// when the parent is no main window.
QMainWindow* begin(QMenu* menu, const QString& title);

// Appends an item that calls the receiver's slot of that name (no arguments) when chosen.
// A receiver without the slot, or one that has gone, is not called.
QAction* add(QMenu* menu, const QString& text, const QKeySequence& key, QObject* receiver, const char* slot);

// Connects the menu's request signal to the same-named "set" slot of its parent, directly and
// once, whatever the number of rebuilds. Both are signatures such as "getX()".
void connectRequest(QMenu* menu, const char* signal, QMainWindow* parent, const char* slot);

// Calls the slot (a signature without return type, such as "save()") of the target by name.
// False when the target is none or has no such slot.
bool invokeByName(QObject* target, const char* signature);

} // namespace GraphMenuItems
