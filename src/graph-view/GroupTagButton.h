#pragma once

// The tag of a group panel: a small push button labelled "#" and the group number, in the
// window's group-tag frame at its panel's height.

#include <QPoint>
#include <QPushButton>

class GraphView;
class GroupView;

class GroupTagButton : public QPushButton
{
    Q_OBJECT

public:
    GroupTagButton(GroupView* panel, QWidget* parent, const QString& name);

    GraphView* graphView = nullptr;  // the view; not owned
    GroupView* groupView = nullptr;  // the panel; null once the panel is gone
    QPoint startPosition;            // the tag's position when pressed
    QPoint currentPosition;          // its position during a drag
    QPoint pressOffset;              // where in the tag the mouse was pressed
    bool doubleClicked = false;      // the next release follows a double click

public slots:
    // Brings the group to the front, or the next group when it is there already.
    void activateGroup();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Drags the panel with the tag.
    void mouseMoveEvent(QMouseEvent* event) override;
    // Drops the panel there, or hides it near the bottom of the view.
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The panel at the top with the full height, in front.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
