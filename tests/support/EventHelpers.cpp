/*
 * Delivers posted DeferredDelete events to all receivers without an event loop.
 */
#include "support/EventHelpers.h"

#include <QCoreApplication>
#include <QEvent>

void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
