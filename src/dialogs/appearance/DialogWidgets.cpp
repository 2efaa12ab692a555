/*
 * Gives a frame a margin-free layout holding one resizable scroll area, then hands that area back,
 * still empty, for the caller to fill.
 */
#include "dialogs/appearance/DialogWidgets.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

QScrollArea* addScroller(QFrame* frame)
{
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea(frame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    frameLayout->addWidget(scroller);
    return scroller;
}
