#include "graph-view/GroupTagButton.h"

#include "graph-view/GroupView.h"

GroupTagButton::GroupTagButton(GroupView* panel, QWidget* parent, const QString& name)
    : QPushButton(parent)
    , graphView(panel ? panel->graphView : nullptr)
    , groupView(panel)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
}

void GroupTagButton::activateGroup() {}
