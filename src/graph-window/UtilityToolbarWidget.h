#pragma once

#include <QWidget>

// Base of the graph program's three utility toolbars (analysis, appearance, browse). The window
// manager keeps pointers of this type; the toolbars' own buttons live in the subclasses.
class UtilityToolbarWidget : public QWidget
{
    Q_OBJECT

public:
    explicit UtilityToolbarWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {})
        : QWidget(parent, flags)
    {
    }
};
