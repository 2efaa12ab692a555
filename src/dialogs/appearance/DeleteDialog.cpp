/*
 * Lists the groups or the traces as check boxes and deletes the ticked ones on OK. A box is tied
 * to its object only by position: box i stands for entry i of the view's groupViews or of the
 * document's traces. The radio buttons refill the list through reload, and accept asks them again
 * which kind to delete, so they must agree with the rows on show. initialize starts with the
 * groups.
 */
#include "dialogs/appearance/DeleteDialog.h"

#include "data/GraphDocument.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"

#include "ui_DeleteDialog.h"

#include <QCheckBox>
#include <QEvent>

#include <algorithm>

DeleteDialog::DeleteDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::DeleteDialog>())
{
    // Creates the widgets that languageChange and the connections below use, so it comes first.
    ui->setupUi(this);
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    languageChange();
    connect(ui->OK, &QPushButton::clicked, this, &DeleteDialog::accept);
    connect(ui->cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->deleteGroups, &QRadioButton::clicked, this, &DeleteDialog::deleteGroupsClicked);
    connect(ui->deleteTraces, &QRadioButton::clicked, this, &DeleteDialog::deleteTracesClicked);
    connect(ui->deleteAll, &QPushButton::clicked, this, &DeleteDialog::deleteAllClicked);
    connect(ui->dontDelete, &QPushButton::clicked, this, &DeleteDialog::dontDeleteClicked);
    connect(ui->deleteEvery, &QPushButton::clicked, this, &DeleteDialog::deleteEveryNthClicked);
}

// Defined here, where ui_DeleteDialog.h has made the Ui class complete, as deleting it requires.
DeleteDialog::~DeleteDialog() = default;

void DeleteDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void DeleteDialog::languageChange()
{
    // Puts back the form's own texts, so the ones set below have to follow it.
    ui->retranslateUi(this);
    setWindowTitle(tr("Delete Selected Traces"));
    ui->buttonGroup78->setTitle(tr("Delete"));
    ui->deleteGroups->setText(tr("Groups"));
    ui->deleteTraces->setText(tr("Traces"));
    ui->deleteAll->setText(tr("Delete All"));
    ui->dontDelete->setText(tr("Don't Delete"));
    ui->deleteEvery->setText(tr("Delete Every"));
    ui->cancel->setText(tr("Cancel"));
    ui->OK->setText(tr("OK"));
}

void DeleteDialog::initializeScroller()
{
    rows.build(ui->deleteTraceFrame);
}

void DeleteDialog::initialize(GraphView* view)
{
    graphView = view;
    loadGroupList();
}

void DeleteDialog::loadGroupList()
{
    if (!graphView)
        return;
    for (const GroupView* panel : std::as_const(graphView->groupViews)) {
        QString text = groupRowText(panel);
        addCheckBox(text);
    }
}

void DeleteDialog::loadTraceList()
{
    if (!graphView || !graphView->document)
        return;
    int number = 1;
    // Rows follow the document's order without gaps, numbered from 1; accept relies on that order.
    for (const Trace* trace : std::as_const(graphView->document->traces)) {
        QString text = traceRowText(number++, trace);
        addCheckBox(text);
    }
}

// Builds the scroller for the first row if nothing has done so yet, so the loaders need no
// preparation.
void DeleteDialog::addCheckBox(QString& text)
{
    if (!rows.innerFrame)
        initializeScroller();
    rows.add(text, false)->show();
}

void DeleteDialog::reload(bool traces)
{
    if (!rows.innerFrame)
        initializeScroller();
    // The loaders only append; rows left over from the other kind would shift the positions that
    // accept goes by.
    rows.clear();
    rows.innerFrame->hide();
    if (traces)
        loadTraceList();
    else
        loadGroupList();
    rows.innerFrame->show();
}

void DeleteDialog::deleteGroupsClicked()
{
    reload(false);
}

void DeleteDialog::deleteTracesClicked()
{
    reload(true);
}

void DeleteDialog::deleteAllClicked()
{
    rows.setAll(true);
}

void DeleteDialog::dontDeleteClicked()
{
    rows.setAll(false);
}

void DeleteDialog::deleteEveryNthClicked()
{
    rows.setEveryNth(readDecimal(ui->deleteEvery_Nth->text()), true);
}

// Row i is matched with entry i of the chosen snapshot, and only positions that have both a box
// and an entry are visited: 5 traces with 4 boxes start at i = 3. Without a view or document the
// dialog just closes.
void DeleteDialog::accept()
{
    GraphView* view = graphView;
    if (view && view->document) {
        const QList<QCheckBox*>& boxes = rows.boxes;
        const bool groups = ui->deleteGroups->isChecked();
        // Snapshots taken first: each deletion shortens the view's lists.
        const QList<GroupView*> panels = view->groupViews;
        const QList<Trace*> traces = view->document->traces;
        const qsizetype items = groups ? panels.size() : traces.size();
        // From the last row to the first, so that the rows still to come keep their indices.
        for (qsizetype i = std::min(items, boxes.size()) - 1; i >= 0; --i) {
            if (!boxes.at(i)->isChecked())
                continue;
            if (groups)
                view->deleteGroupView(panels.at(i));
            else
                view->deleteTrace(traces.at(i), true);
        }
        // The pop-up, the tiling and the change count are brought up to date once after the loop,
        // not for each deleted row. A view may have no graphWindow.
        if (view->graphWindow)
            view->graphWindow->setupGroupPopup();
        view->tileGroups();
        view->document->incrementChangeCount();
        view->layoutPending = true;
        view->episodesPending = true;
        view->tracesPending = true;
    }
    QDialog::accept();
}
