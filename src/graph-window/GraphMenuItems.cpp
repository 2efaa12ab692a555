/*
 * Lets menus fill themselves and reach their receivers through Qt's meta-object system, without
 * knowing the receiver's class. A menu calls begin to enter its parent's bar empty, then add for
 * its items, whose triggers end in invokeByName. A slot that the receiver lacks is passed over
 * quietly.
 */
#include "graph-window/GraphMenuItems.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPointer>

namespace GraphMenuItems {

QMainWindow* parentMainWindow(const QMenu* menu)
{
    return qobject_cast<QMainWindow*>(menu->parent());
}

QMainWindow* begin(QMenu* menu, const QString& title)
{
    QMainWindow* window = parentMainWindow(menu);
    if (!window)
        return nullptr;
    menu->setTitle(title);
    window->menuBar()->addMenu(menu);
    // Emptying the menu first keeps a rebuild from listing its items twice.
    menu->clear();
    return window;
}

bool invokeByName(QObject* target, const char* signature)
{
    if (!target)
        return false;
    // The method lookup compares signatures exactly, so stray blanks have to go first.
    const QByteArray normalized = QMetaObject::normalizedSignature(signature);
    const int index = target->metaObject()->indexOfMethod(normalized.constData());
    if (index < 0)
        return false;
    return target->metaObject()->method(index).invoke(target, Qt::DirectConnection);
}

QAction* add(QMenu* menu, const QString& text, const QKeySequence& key, QObject* receiver, const char* slot)
{
    QAction* action = menu->addAction(text);
    action->setShortcut(key);
    const QByteArray signature = QByteArray(slot) + "()";
    // The signature is captured by value because the slot name's buffer may not last until the
    // click. The QPointer turns null when the receiver is destroyed, which invokeByName answers
    // with false.
    QObject::connect(action, &QAction::triggered, menu, [target = QPointer<QObject>(receiver), signature] {
        invokeByName(target, signature.constData());
    });
    return action;
}

void connectRequest(QMenu* menu, const char* signal, QMainWindow* parent, const char* slot)
{
    const QByteArray slotSignature = QMetaObject::normalizedSignature(slot);
    // Testing first avoids the runtime warning that a string-based connect prints for an unknown
    // slot.
    if (parent->metaObject()->indexOfSlot(slotSignature.constData()) < 0)
        return;
    // The string forms of SIGNAL() and SLOT().
    const QByteArray signalCode = QByteArray("2") + signal;
    const QByteArray slotCode = QByteArray("1") + slot;
    QObject::connect(menu, signalCode.constData(), parent, slotCode.constData(),
                     Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
}

} // namespace GraphMenuItems
