/*
 * Edits which columns each trace plots: initialize fills one row per shown trace, the user types
 * or clicks column numbers, and accept writes the rows back into the document. Row i belongs to
 * the document's trace i, and the two label lists and two field lists grow and shrink together, so
 * one index serves them all. initializeScroller has to run before initialize, because the column
 * list is loaded into the layouts it creates. Adding and deleting act on the document straight
 * away, whereas typed numbers stay in the fields until OK.
 */
#include "dialogs/appearance/ColumnAssignmentDialog.h"
#include "dialogs/appearance/DialogWidgets.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GroupView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ColumnAssignmentDialog::ColumnAssignmentDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ColumnListDialog(parent, name, modal, flags)
{
    setMinimumSize(759, 297);
    auto* sideBySide = new QHBoxLayout(this);
    buildLists(sideBySide, QSize(280, 250));

    auto* right = new QVBoxLayout;
    addATraceButton = named<QPushButton>(this, "addATraceButton");
    deleteSelectedTraceButton = named<QPushButton>(this, "deleteSelectedTraceButton");
    tabToNextTrace = named<QCheckBox>(this, "tabToNextTrace");
    deleteUnusedColumns = named<QCheckBox>(this, "deleteUnusedColumns");
    setColumnsXY = named<QPushButton>(this, "setColumnsXY");
    cancel = named<QPushButton>(this, "cancel");
    ok = named<QPushButton>(this, "OK");
    // deleteSelectedTrace and setColumnNumber work on the field that has the focus, so a click on
    // any of these widgets must leave the focus where it is.
    for (QWidget* widget : {static_cast<QWidget*>(addATraceButton), static_cast<QWidget*>(deleteSelectedTraceButton),
                            static_cast<QWidget*>(tabToNextTrace), static_cast<QWidget*>(deleteUnusedColumns),
                            static_cast<QWidget*>(setColumnsXY)}) {
        widget->setFocusPolicy(Qt::NoFocus);
        right->addWidget(widget);
    }
    right->addStretch();
    for (QPushButton* button : {cancel, ok}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setMaximumWidth(84);
        right->addWidget(button);
    }
    // Push buttons in a QDialog are auto-default unless told otherwise; with that off for the
    // others, Enter goes to OK.
    for (QPushButton* button : {addATraceButton, deleteSelectedTraceButton, setColumnsXY, cancel})
        button->setAutoDefault(false);
    ok->setDefault(true);
    sideBySide->addLayout(right);
    // Sets texts through the member pointers, so it has to wait until every widget above exists.
    languageChange();

    connect(ok, &QPushButton::clicked, this, &ColumnAssignmentDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tabToNextTrace, &QCheckBox::clicked, this, &ColumnAssignmentDialog::adjustTabOrder);
    connect(addATraceButton, &QPushButton::clicked, this, &ColumnAssignmentDialog::addNewTrace);
    connect(deleteSelectedTraceButton, &QPushButton::clicked, this, &ColumnAssignmentDialog::deleteSelectedTrace);
    connect(setColumnsXY, &QPushButton::clicked, this, &ColumnAssignmentDialog::setColumnsXYClicked);
}

ColumnAssignmentDialog::~ColumnAssignmentDialog() = default;

void ColumnAssignmentDialog::languageChange()
{
    setWindowTitle(tr("Assign X-Axis Column and Y-Axis Column to Each Trace"));
    assignColumnsLabel->setText(tr("Assign X and Y Columns"));
    columnListLabel->setText(tr("Column List"));
    addATraceButton->setText(tr("Add a Trace"));
    deleteSelectedTraceButton->setText(tr("Delete Selected Trace"));
    tabToNextTrace->setText(tr("Tab moves to next trace"));
    deleteUnusedColumns->setText(tr("Delete unused columns"));
    setColumnsXY->setText(tr("Set Columns X, Y, X, Y..."));
    cancel->setText(tr("Cancel"));
    ok->setText(tr("OK"));
}

// The order of the names fixes the layout indices used elsewhere: 0 and 1 for the labels of
// addRowLabels, 2 for the X field and 3 for the Y field in addTrace.
void ColumnAssignmentDialog::initializeScroller()
{
    initializeListScrollers({QStringLiteral("fTraceNumberLayout"), QStringLiteral("fTraceTitleLayout"),
                             QStringLiteral("fXColumnNumberLayout"), QStringLiteral("fYColumnNumberLayout")});
}

// The view and document are set first because both loaders read them. The loaders append and
// nothing here clears earlier rows, so call this once per dialog.
void ColumnAssignmentDialog::initialize(GraphView* view)
{
    graphView = view;
    document = view ? view->document : nullptr;
    const GraphPreferences& preferences = graphPreferences();
    tabToNextTrace->setChecked(preferences.fTabToNextTrace);
    deleteUnusedColumns->setChecked(preferences.fDeleteUnusedColumns);
    loadColumnList();
    loadTraceList();
    widenFramesToLists();
    // setChecked does not emit clicked, so the tab order that matches the stored preference has to
    // be set explicitly.
    adjustTabOrder();
    updateAddButton();
}

void ColumnAssignmentDialog::loadTraceList()
{
    if (traceColumns.isEmpty())
        initializeScroller();
    // Headings go in before the rows so that they stand on top, and this call also creates the
    // validator that each new field is given.
    loadTraceHeadings({{tr("Trace #"), 40}, {tr("Title"), 90}, {tr("X Column"), 50}, {tr("Y Column"), 50}});
    const int rows = shownRows();
    for (int i = 0; i < rows; ++i)
        addTrace(i);
}

// Appends at the bottom whatever row says, so rows must be added in ascending order, with row
// equal to the number of rows already there.
void ColumnAssignmentDialog::addTrace(int row)
{
    if (!document || row < 0 || row >= document->traces.size() || traceColumns.isEmpty())
        return;
    const Trace* trace = document->traces.at(row);
    addRowLabels(row, trace);
    xColumnFields.append(addColumnField(2, trace->xColumn));
    QLineEdit* y = addColumnField(3, trace->yColumn);
    yColumnFields.append(y);
    // Connected last: the starting text then raises no signal, and the slot can find the field in
    // yColumnFields.
    connect(y, &QLineEdit::textChanged, this, &ColumnAssignmentDialog::yColumnNumberChanged);
}

// Finds the row by looking up the sending field. The title follows the number as it is typed: with
// 12 columns, typing 12 shows the title of column 1 after the first digit and that of column 12
// after the second. Text that names no column, such as an empty field, leaves the old title
// standing. Only the label changes here; the trace gets its column in accept.
void ColumnAssignmentDialog::yColumnNumberChanged(const QString&)
{
    const qsizetype row = yColumnFields.indexOf(qobject_cast<QLineEdit*>(sender()));
    if (row < 0 || row >= traceTitleLabels.size())
        return;
    const int column = columnOfText(yColumnFields.at(row)->text());
    if (column >= 0) {
        traceTitleLabels.at(row)->setText(columnTitle(document->columns.at(column)));
        // The new title may be longer than the old one, so the label and then the frames are
        // measured again.
        fitWidth(traceTitleLabels.at(row), 80);
        widenFramesToLists();
    }
}

// Links neighbouring fields of the chain pair by pair. For two rows, the ticked box gives X1, X2,
// Y1, Y2 and the unticked one X1, Y1, X2, Y2. setColumnNumber moves along the same chain after a
// column is clicked.
void ColumnAssignmentDialog::adjustTabOrder()
{
    QList<QWidget*> chain;
    if (tabToNextTrace->isChecked()) {
        for (QLineEdit* x : std::as_const(xColumnFields))
            chain.append(x);
        for (QLineEdit* y : std::as_const(yColumnFields))
            chain.append(y);
    } else {
        for (qsizetype i = 0; i < xColumnFields.size(); ++i)
            chain << xColumnFields.at(i) << yColumnFields.at(i);
    }
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

// Deals the column numbers out in turn, starting over after the last column m. Four columns give
// 1/2, 3/4, 1/2; three give 1/2, 3/1, 2/3 and then 1/2 again. Setting a Y field also refreshes its
// title through yColumnNumberChanged. m counts the column buttons, so the column list must be
// loaded.
void ColumnAssignmentDialog::setColumnsXYClicked()
{
    const int m = int(columnButtons.size());
    int x = 1;
    for (qsizetype i = 0; i < xColumnFields.size(); ++i) {
        xColumnFields.at(i)->setText(QString::number(x));
        int y = x + 1;
        // X took the last column, so Y starts over at 1 and the next X goes on from 2.
        if (y > m) {
            y = 1;
            x = 2;
        } else {
            x += 2;
        }
        yColumnFields.at(i)->setText(QString::number(y));
        if (x > m)
            x = 1;
    }
}

// Mirrors the conditions in addNewTrace: a last trace to copy from, or two columns for a first
// trace. Change both together.
void ColumnAssignmentDialog::updateAddButton()
{
    addATraceButton->setEnabled(document && (!document->traces.isEmpty() || document->columns.size() >= 2));
}

// The new trace copies the columns and group number of the last one. The first trace of a document
// takes the first column as X, converted if it is not an X axis column yet, and the second as Y,
// in group 1.
void ColumnAssignmentDialog::addNewTrace()
{
    if (!document || !graphView)
        return;
    XColumn* x = nullptr;
    Column* y = nullptr;
    int groupNumber = 1;
    if (!document->traces.isEmpty()) {
        const Trace* last = document->traces.last();
        x = last->xColumn;
        y = last->yColumn;
        groupNumber = last->groupNumber;
    } else {
        if (document->columns.size() < 2)
            return;  // a trace without a Y column could not be drawn
        x = document->columns.at(0)->isAnXAxisColumn() ? static_cast<XColumn*>(document->columns.at(0))
                                                        : document->xColumnFromColumnListIndex(0);
        if (!document->xColumns.contains(x))
            document->xColumns.append(x);
        y = document->columns.at(1);
    }
    auto* trace = new Trace(int(document->traces.size()) + 1, x, y);
    trace->groupNumber = groupNumber;
    document->traces.append(trace);
    // An existing group just takes one more trace; a missing one is created around the trace and
    // also needs a panel in the view.
    if (Group* group = document->groups.value(groupNumber)) {
        group->traces.append(trace);
        graphView->tracesPending = true;
        graphView->episodesPending = true;
    } else {
        group = new Group(groupNumber, trace);
        document->groups.insert(groupNumber, group);
        graphView->tracesPending = true;
        graphView->createGroupViewFromGroup(group);
    }
    document->incrementChangeCount();
    addTrace(int(xColumnFields.size()));
    widenFramesToLists();
    updateAddButton();
}

// The selected trace is the one whose X or Y field has the focus; when no field has it, the last
// row goes.
void ColumnAssignmentDialog::deleteSelectedTrace()
{
    if (xColumnFields.isEmpty())
        return;
    qsizetype row = xColumnFields.size() - 1;
    for (qsizetype i = 0; i < xColumnFields.size(); ++i) {
        if (xColumnFields.at(i)->hasFocus() || yColumnFields.at(i)->hasFocus()) {
            row = i;
            break;
        }
    }
    if (document && graphView && row < document->traces.size()) {
        graphView->deleteTrace(document->traces.at(row), false);
        graphView->visibilityPending = true;
        graphView->episodesPending = true;
        graphView->tracesPending = true;
        graphView->update();
        document->incrementChangeCount();
    }
    // Fields and title go by row, but the number label always comes off the end: deleting row 2 of
    // 4 leaves the labels 1, 2, 3 with no renumbering.
    delete xColumnFields.takeAt(row);
    delete yColumnFields.takeAt(row);
    delete traceTitleLabels.takeAt(row);
    delete traceNumberLabels.takeLast();
    updateAddButton();
}

// The order matters: the rows are applied and xColumns is rebuilt, then unused columns are
// removed, then titles are taken from what is left. A row counts only if both its numbers name a
// column; otherwise its trace keeps both old columns. The two preferences are stored even without
// a document.
void ColumnAssignmentDialog::accept()
{
    GraphPreferences& preferences = graphPreferences();
    preferences.fTabToNextTrace = tabToNextTrace->isChecked();
    preferences.fDeleteUnusedColumns = deleteUnusedColumns->isChecked();
    if (!document || !graphView) {
        QDialog::accept();
        return;
    }
    document->xColumns.clear();
    bool anyValid = false;
    // Rows and traces go together: a view that has not caught up shows fewer rows.
    const qsizetype rows = std::min(document->traces.size(), xColumnFields.size());
    for (qsizetype i = 0; i < rows; ++i) {
        const int xAt = columnOfText(xColumnFields.at(i)->text());
        const int yAt = columnOfText(yColumnFields.at(i)->text());
        if (xAt < 0 || yAt < 0)
            continue;
        anyValid = true;
        XColumn* x = nullptr;
        Column* present = document->columns.at(xAt);
        // A trace's X has to be an XColumn, so the cast is allowed only after this test; a plain
        // column is converted first.
        if (present->isAnXAxisColumn()) {
            x = static_cast<XColumn*>(present);
            if (!document->xColumns.contains(x))
                document->xColumns.append(x);
        } else {
            x = document->xColumnFromColumnListIndex(xAt);  // moves every link to the new object
        }
        // The Y column is looked up only now because the conversion may have replaced an object in
        // the list; if both fields name the same column, present would be out of date.
        Trace* trace = document->traces.at(i);
        trace->xColumn = x;
        trace->yColumn = document->columns.at(yAt);
    }
    // Traces whose rows were skipped, or that have no row, keep their X columns listed.
    for (Trace* trace : std::as_const(document->traces)) {
        if (trace->xColumn && !document->xColumns.contains(trace->xColumn))
            document->xColumns.append(trace->xColumn);
    }
    // Once every trace has its columns, those that no trace uses go.
    const qsizetype columnsBefore = document->columns.size();
    if (deleteUnusedColumns->isChecked()) {
        // The loop runs over a copy because a removal changes the document's own list.
        const QList<Column*> columns = document->columns;
        for (Column* column : columns)
            graphView->removeColumnIfUnused(column);
    }
    // Removals alone are a change too. With a valid row the count is raised further down instead,
    // so this method raises it at most once.
    if (!anyValid && document->columns.size() != columnsBefore)
        document->incrementChangeCount();
    if (anyValid) {
        if (!document->xColumns.isEmpty()) {
            graphView->xAxisTitle = document->xColumns.first()->getTitle();
            graphView->xAxisUnits = document->xColumns.first()->getUnits();
        }
        for (GroupView* panel : std::as_const(graphView->groupViews)) {
            Group* group = panel ? panel->group : nullptr;
            if (!group || group->traces.isEmpty() || !group->traces.last()->yColumn)
                continue;
            // A group is named after the Y column of its last trace; an untitled column at index 4
            // gives "Column #5".
            const Column* y = group->traces.last()->yColumn;
            group->title = y->getTitle().isEmpty() ? tr("Column #%1").arg(y->index + 1) : y->getTitle();
            group->units = y->getUnits();
        }
        graphView->visibilityPending = true;
        graphView->episodesPending = true;
        graphView->tracesPending = true;
        graphView->autoScaleX = true;
        graphView->autoScaleY = true;
        graphView->autoScale(true, true);
        document->incrementChangeCount();
    }
    QDialog::accept();
}
