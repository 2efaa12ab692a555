#pragma once

// Small pieces the appearance dialogs build their code-made forms from.

#include <QLatin1String>
#include <QWidget>

class QFrame;
class QScrollArea;

// A new widget of the given kind with its object name.
template <typename Widget>
Widget* named(QWidget* parent, const char* name)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A scroll view filling the frame, scrolling up and down only; the caller gives it its widget.
QScrollArea* addScroller(QFrame* frame);
