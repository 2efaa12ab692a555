/*
 * Shows each trace with an editable group number and turns the numbers into groups when OK is
 * pressed. initialize creates the rows, the four rule buttons overwrite the numbers in the fields
 * only, and accept copies the fields to the traces and has the document and view rebuild groups
 * and panels. Field i belongs to trace i throughout, so each trace must get exactly one row, in
 * document order. The heading above the number column is aligned separately, and not before the
 * dialog is visible.
 */
#include "dialogs/appearance/GroupDialog.h"
#include "dialogs/appearance/DialogWidgets.h"

#include "dialogs/appearance/CheckBoxColumn.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"

#include "ui_GroupDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

GroupDialog::GroupDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::GroupDialog>())
{
    ui->setupUi(this);
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    languageChange();
    connect(ui->OK, &QPushButton::clicked, this, &GroupDialog::accept);
    connect(ui->cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->separateAll, &QPushButton::clicked, this, &GroupDialog::separateAllTraces);
    connect(ui->combineAll, &QPushButton::clicked, this, &GroupDialog::combineAllTraces);
    connect(ui->combineGroups, &QPushButton::clicked, this, &GroupDialog::combineGroupsOfTraces);
    connect(ui->combineEvery, &QPushButton::clicked, this, &GroupDialog::combineEveryNthTrace);
}

GroupDialog::~GroupDialog() = default;

void GroupDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void GroupDialog::languageChange()
{
    // The form's texts come first and are then replaced by the ones below.
    ui->retranslateUi(this);
    setWindowTitle(tr("Combine Traces into Numbered Groups"));
    ui->traceLabel->setText(tr("Trace"));
    ui->groupNumberLabel->setText(tr("Group Number"));
    ui->separateAll->setText(tr("Separate All Traces"));
    ui->separateAll->setToolTip(tr("Create a separate group for every trace"));
    ui->combineAll->setText(tr("Combine All Traces"));
    ui->combineAll->setToolTip(tr("Create a single group combining every trace"));
    ui->combineGroups->setText(tr("Combine Groups Of"));
    ui->combineGroups->setToolTip(tr("Merge N consecutive traces into a group"));
    ui->combineEvery->setText(tr("Combine Every"));
    ui->combineEvery->setToolTip(tr("Merge every Nth trace into a group"));
    ui->numberFromZero->setText(tr("Number groups from zero"));
    ui->numberFromZero->setToolTip(tr("When new groups are created, start numbering from zero"));
    ui->cancel->setText(tr("Cancel"));
    ui->OK->setText(tr("OK"));
}

void GroupDialog::initializeScroller()
{
    QScrollArea* scroller = addScroller(ui->groupTraceFrame);

    // Created without a parent; the scroll area takes ownership in setWidget below.
    innerFrame = new QFrame;
    innerFrame->setObjectName(QStringLiteral("scrollingFrame"));
    innerFrame->setMinimumWidth(800);
    auto* rows = new QHBoxLayout(innerFrame);
    // Pointers to the three member layouts let one loop create them and keep each in its own
    // member for addTrace.
    QVBoxLayout** columns[3] = {&numberColumn, &titleColumn, &groupColumn};
    const char* names[3] = {"fTraceNumberLayout", "fTraceTitleLayout", "fTraceGroupLayout"};
    for (int c = 0; c < 3; ++c) {
        *columns[c] = new QVBoxLayout;
        (*columns[c])->setObjectName(QLatin1String(names[c]));
        (*columns[c])->setAlignment(Qt::AlignTop);
        rows->addLayout(*columns[c]);
    }
    // The stretch takes up the spare width, which keeps the three columns together at the left.
    rows->addStretch();
    scroller->setWidget(innerFrame);
}

void GroupDialog::initialize(GraphView* view)
{
    graphView = view;
    loadTraces();
}

void GroupDialog::loadTraces()
{
    if (!graphView || !graphView->document)
        return;
    int number = 1;
    // A null trace still gets a row, with the fallback title and group number 0. Leaving it out
    // would shift every later field against its trace.
    for (const Trace* trace : std::as_const(graphView->document->traces)) {
        QString title = trace && trace->yColumn ? trace->yColumn->getTitle() : QString();
        if (title.isEmpty())
            title = tr("Unnamed Trace");
        addTrace(number++, title, trace ? trace->groupNumber : 0);
    }
}

void GroupDialog::addTrace(int number, QString& title, int groupNumber)
{
    // The scroller is built on the first row, so no separate set-up call is needed before adding
    // traces.
    if (!innerFrame)
        initializeScroller();
    auto* numberLabel = new QLabel(QString::number(number) + QLatin1Char(':'), innerFrame);
    numberLabel->setMaximumSize(60, 20);
    // Label, title and field share a fixed height of 20, which keeps the three separate columns
    // level row by row.
    numberLabel->setFixedHeight(20);
    numberColumn->addWidget(numberLabel);
    auto* titleLabel = new QLabel(title, innerFrame);
    titleLabel->setMaximumSize(120, 20);
    titleLabel->setFixedHeight(20);
    titleColumn->addWidget(titleLabel);
    auto* field = new QLineEdit(QString::number(groupNumber), innerFrame);
    // The name carries the number counted from 1; adjustGroupNumberLabel finds the first row by
    // \"traceGroup1\".
    field->setObjectName(QStringLiteral("traceGroup") + QString::number(number));
    field->setMinimumWidth(20);
    field->setMaximumSize(60, 20);
    field->setFixedHeight(20);
    groupColumn->addWidget(field);
    groupFields.append(field);
}

void GroupDialog::adjustGroupNumberLabel()
{
    auto* first = findChild<QLineEdit*>(QStringLiteral("traceGroup1"));
    if (!first)
        return;
    // The rows have their places only once the dialog is shown.
    if (!isVisible()) {
        // Remembers the request, and showEvent repeats it when positions can be measured.
        labelPending = true;
        return;
    }
    labelPending = false;
    // Both left edges are measured in dialog coordinates, as they have different parents. With the
    // field at x = 300, the heading at 260 and a spacer 100 wide, dx is 40 and the spacer becomes
    // 140. A heading too far right gives a negative dx, and the width stops at 0.
    const int dx = first->mapTo(this, QPoint(0, 0)).x() - ui->groupNumberLabel->mapTo(this, QPoint(0, 0)).x();
    const int width = std::max(0, ui->groupNumberSpacer->sizeHint().width() + dx);
    ui->groupNumberSpacer->changeSize(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A layout does not notice changeSize on its spacer by itself; it has to be invalidated and
    // then activated to move the heading now.
    ui->headingLayout->invalidate();
    ui->headingLayout->activate();
}

void GroupDialog::showEvent(QShowEvent* event)
{
    // The widget already counts as visible at this point, so the postponed call goes through
    // instead of setting labelPending again.
    QDialog::showEvent(event);
    if (labelPending)
        adjustGroupNumberLabel();
}

// Row i counts from 0. For i = 5, n = 3 and base 1, Separate gives 6, CombineAll 1, GroupsOf 5 / 3
// + 1 = 2 and Every 5 % 3 + 1 = 3. The last two divide by n, so n must not be 0; fill checks this
// before calling.
int GroupDialog::ruleGroupNumber(Rule rule, int i, int n, int base)
{
    switch (rule) {
    case Rule::Separate:
        return base + i;
    case Rule::CombineAll:
        return base;
    case Rule::GroupsOf:
        return i / n + base;
    case Rule::Every:
        return i % n + base;
    }
    return base;
}

int GroupDialog::base() const
{
    return ui->numberFromZero->isChecked() ? 0 : 1;
}

void GroupDialog::fill(Rule rule, int n)
{
    // Guards the division in ruleGroupNumber. Rules that ignore n pass 1 to get past this test.
    if (n == 0)
        return;
    const int b = base();
    for (int i = 0; i < groupFields.size(); ++i)
        groupFields.at(i)->setText(QString::number(ruleGroupNumber(rule, i, n, b)));
}

void GroupDialog::separateAllTraces()
{
    fill(Rule::Separate, 1);
}

void GroupDialog::combineAllTraces()
{
    fill(Rule::CombineAll, 1);
}

void GroupDialog::combineGroupsOfTraces()
{
    // GroupsOf puts neighbours together: with N = 2, traces 1 and 2 share a group, then 3 and 4.
    fill(Rule::GroupsOf, readDecimal(ui->combineGroupsOf_N->text()));
}

void GroupDialog::combineEveryNthTrace()
{
    // Every deals the traces out in turn: with N = 2, traces 1, 3 and 5 share one group and 2, 4
    // and 6 the other.
    fill(Rule::Every, readDecimal(ui->combineEvery_N->text()));
}

void GroupDialog::accept()
{
    GraphView* view = graphView;
    GraphDocument* document = view ? view->document : nullptr;
    if (document) {
        const QList<Trace*>& traces = document->traces;
        // Stops at the shorter list, so a trace without a field keeps its group number and a field
        // without a trace is ignored.
        const qsizetype n = std::min(traces.size(), groupFields.size());
        for (qsizetype i = 0; i < n; ++i)
            if (traces.at(i))
                traces.at(i)->groupNumber = readDecimal(groupFields.at(i)->text());

        // The order matters: the groups are built from the numbers just stored, and the new panels
        // are built from that group list.
        view->deleteGroupsAndTags();
        document->createGroupsFromTraceGroupNumbers();
        view->createGroupViewsFromGroupList();
        if (view->graphWindow)
            view->graphWindow->setupGroupPopup();
        // The three pending flags are raised before tidyGroups, so that call and the ones after it
        // find them set.
        view->episodesPending = true;
        view->tracesPending = true;
        view->layoutPending = true;
        view->tidyGroups(false, true);
        view->resetFrontGroupView();
        view->adjustEpisodeCount();
        // Comes after adjustEpisodeCount, so that the fill covers the list as that call leaves it
        // and marks every episode as displayed.
        std::fill(view->episodesDisplayed.begin(), view->episodesDisplayed.end(), true);
    }
    QDialog::accept();
}
