/*
 * Presents the view's group panels or the document's traces as check boxes and applies them as
 * hidden flags on OK. The same CheckBoxColumn serves both lists: the radio buttons empty it and
 * load the other kind, and accept looks at the Groups button to know what the rows stand for. Rows
 * are matched to panels or traces by position alone. The buttons for all and every Nth act on the
 * boxes, and the view changes only in accept.
 */
#include "dialogs/appearance/HideDialog.h"

#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupTagButton.h"
#include "graph-view/GroupView.h"

#include "ui_HideDialog.h"

#include <QCheckBox>
#include <QEvent>

#include <algorithm>

HideDialog::HideDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::HideDialog>())
{
    ui->setupUi(this);
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    languageChange();
    connect(ui->OK, &QPushButton::clicked, this, &HideDialog::accept);
    connect(ui->cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->hideGroups, &QRadioButton::clicked, this, &HideDialog::hideGroupsClicked);
    connect(ui->hideTraces, &QRadioButton::clicked, this, &HideDialog::hideTracesClicked);
    connect(ui->hideAll, &QPushButton::clicked, this, &HideDialog::hideAllClicked);
    connect(ui->showAll, &QPushButton::clicked, this, &HideDialog::showAllClicked);
    connect(ui->hideEvery, &QPushButton::clicked, this, &HideDialog::hideEveryNthClicked);
    connect(ui->showEvery, &QPushButton::clicked, this, &HideDialog::showEveryNthClicked);
}

HideDialog::~HideDialog() = default;

void HideDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void HideDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Hide Selected Groups or Traces"));
    ui->buttonGroup78->setTitle(tr("Hide"));
    ui->hideGroups->setText(tr("Groups"));
    ui->hideTraces->setText(tr("Traces"));
    ui->hideAll->setText(tr("Hide All"));
    ui->showAll->setText(tr("Show All"));
    ui->hideEvery->setText(tr("Hide Every"));
    ui->showEvery->setText(tr("Show Every"));
    ui->cancel->setText(tr("Cancel"));
    ui->OK->setText(tr("OK"));
}

void HideDialog::initializeScroller()
{
    rows.build(ui->hideTraceFrame);
}

void HideDialog::initialize(GraphView* view)
{
    graphView = view;
    loadGroupList();
}

void HideDialog::loadGroupList()
{
    if (!graphView)
        return;
    // A null panel also gets a row, unchecked, so that box i stays the box of panel i.
    for (const GroupView* panel : std::as_const(graphView->groupViews)) {
        QString text = groupRowText(panel);
        addCheckBox(text, panel && panel->hidden);
    }
}

void HideDialog::loadTraceList()
{
    if (!graphView || !graphView->document)
        return;
    int number = 1;
    // Null traces keep their row for the same reason, and the numbers shown count from 1.
    for (const Trace* trace : std::as_const(graphView->document->traces)) {
        QString text = traceRowText(number++, trace);
        addCheckBox(text, trace && trace->hidden);
    }
}

void HideDialog::addCheckBox(QString& text, bool checked)
{
    // The column is built when the first row is added.
    if (!rows.innerFrame)
        initializeScroller();
    rows.add(text, checked)->show();
}

void HideDialog::reload(bool traces)
{
    // Needed here as well as in addCheckBox: if the first list was empty, no row has built the
    // column yet, and innerFrame is used next.
    if (!rows.innerFrame)
        initializeScroller();
    // The frame stays hidden while the old rows are removed and the new ones added, so the change
    // appears in one step.
    rows.innerFrame->hide();
    rows.clear();
    if (traces)
        loadTraceList();
    else
        loadGroupList();
    rows.innerFrame->show();
}

void HideDialog::hideGroupsClicked()
{
    // The rows are reloaded from the view's current state, so boxes changed but not yet applied by
    // OK are dropped on switching.
    reload(false);
}

void HideDialog::hideTracesClicked()
{
    reload(true);
}

void HideDialog::hideAllClicked()
{
    rows.setAll(true);
}

void HideDialog::showAllClicked()
{
    rows.setAll(false);
}

void HideDialog::hideEveryNthClicked()
{
    // Checks boxes by the N typed beside this button; the Show Every button has its own N and
    // unchecks them instead.
    rows.setEveryNth(readDecimal(ui->hideEvery_Nth->text()), true);
}

void HideDialog::showEveryNthClicked()
{
    rows.setEveryNth(readDecimal(ui->showEvery_Nth->text()), false);
}

void HideDialog::accept()
{
    GraphView* view = graphView;
    if (view && view->document) {
        const QList<QCheckBox*>& boxes = rows.boxes;
        if (ui->hideGroups->isChecked()) {
            // A copy of the list, so the positions stay matched to the boxes even if the view's
            // list changes while panels are hidden and shown.
            const QList<GroupView*> panels = view->groupViews;
            const qsizetype n = std::min(panels.size(), boxes.size());
            for (qsizetype i = 0; i < n; ++i) {
                GroupView* panel = panels.at(i);
                // Skipped panels still use up their index, which keeps the later boxes matched.
                if (!panel || !panel->group)
                    continue;
                if (boxes.at(i)->isChecked())
                    panel->hideGroup();
                else
                    panel->showGroup();
            }
        } else {
            const QList<Trace*>& traces = view->document->traces;
            // Only positions present in both lists are applied; further traces keep their flag.
            const qsizetype n = std::min(traces.size(), boxes.size());
            for (qsizetype i = 0; i < n; ++i)
                if (traces.at(i))
                    traces.at(i)->hidden = boxes.at(i)->isChecked();
            // Once the traces are set, each panel follows its own traces. With two of three hidden
            // the panel stays; with all three hidden it goes, and its tag button with it. A panel
            // with no group, or with an empty one, has no shown trace and is hidden too.
            for (GroupView* panel : std::as_const(view->groupViews)) {
                if (!panel)
                    continue;
                const bool anyShown = panel->group
                    && std::any_of(panel->group->traces.cbegin(), panel->group->traces.cend(),
                                   [](const Trace* trace) { return trace && !trace->hidden; });
                panel->hidden = !anyShown;
                if (panel->tagButton)
                    panel->tagButton->setVisible(anyShown);
            }
        }
        // The view is told and tiled once, after all flags are final, rather than for each row.
        view->groupVisibilityChanged();
        view->tileGroups();
        view->document->incrementChangeCount();
    }
    QDialog::accept();
}
