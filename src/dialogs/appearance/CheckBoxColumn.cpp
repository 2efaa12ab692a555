/*
 * Builds row texts and manages a scrolling list of check boxes. build must run before add, which
 * needs the inner frame and its layout. Boxes belong to the inner frame and are also listed in
 * boxes, which the bulk operations walk, so both must change together.
 */
#include "dialogs/appearance/CheckBoxColumn.h"
#include "dialogs/appearance/DialogWidgets.h"

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "graph-view/GroupView.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

int readDecimal(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    // Blank text and numbers too large for int also give 0, which setEveryNth treats as "do
    // nothing".
    return ok ? value : 0;
}

QString groupRowText(const GroupView* panel)
{
    const Group* group = panel ? panel->group : nullptr;
    if (!group)
        return QStringLiteral(" : ");
    return QString::number(group->groupNumber) + QStringLiteral(" : ") + group->title;
}

QString traceRowText(int number, const Trace* trace)
{
    QString title = trace && trace->yColumn ? trace->yColumn->getTitle() : QString();
    // A free function has no tr(), so the translation context is named explicitly.
    if (title.isEmpty())
        title = QCoreApplication::translate("GroupDialog", "Unnamed Trace");
    return QString::number(number) + QStringLiteral(" : ") + title;
}

void CheckBoxColumn::build(QFrame* frame)
{
    QScrollArea* scroller = addScroller(frame);

    innerFrame = new QFrame;
    innerFrame->setObjectName(QStringLiteral("scrollingFrame"));
    innerFrame->setMinimumSize(800, 20);
    column = new QVBoxLayout(innerFrame);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(1);
    column->setAlignment(Qt::AlignTop);
    // The layout is installed before the frame is handed over, as QScrollArea requires; the scroll
    // area then owns the frame.
    scroller->setWidget(innerFrame);
}

QCheckBox* CheckBoxColumn::add(const QString& text, bool checked)
{
    auto* box = new QCheckBox(text, innerFrame);
    box->setChecked(checked);
    column->addWidget(box);
    boxes.append(box);
    return box;
}

void CheckBoxColumn::clear()
{
    qDeleteAll(boxes);
    boxes.clear();
}

void CheckBoxColumn::setAll(bool checked)
{
    for (QCheckBox* box : std::as_const(boxes))
        box->setChecked(checked);
}

void CheckBoxColumn::setEveryNth(int n, bool onAtMultiples)
{
    if (n == 0)
        return;
    // With n = 3 and seven boxes, boxes 3 and 6 get onAtMultiples and the rest the opposite. A
    // negative n acts like its absolute value.
    for (int k = 1; k <= boxes.size(); ++k)
        boxes.at(k - 1)->setChecked((k % n == 0) == onAtMultiples);
}
