#include "dialogs/appearance/ColumnAssignmentDialog.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-window/VespolarPreferences.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

template <typename Widget>
Widget* named(QWidget* parent, const char* name)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

ColumnAssignmentDialog::ColumnAssignmentDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ColumnListDialog(parent, name, modal, flags)
{
    setMinimumSize(759, 297);
    auto* sideBySide = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    assignColumnsLabel = named<QLabel>(this, "assignColumnsLabel");
    assignColumnsLabel->setMaximumSize(200, 20);
    traceFrame = named<QFrame>(this, "traceFrame");
    traceFrame->setMinimumSize(280, 250);
    left->addWidget(assignColumnsLabel);
    left->addWidget(traceFrame, 1);
    sideBySide->addLayout(left, 1);
    auto* middle = new QVBoxLayout;
    columnListLabel = named<QLabel>(this, "columnListLabel");
    columnListLabel->setMaximumHeight(20);
    columnFrame = named<QFrame>(this, "columnFrame");
    columnFrame->setMinimumSize(250, 250);
    middle->addWidget(columnListLabel);
    middle->addWidget(columnFrame, 1);
    sideBySide->addLayout(middle, 1);

    auto* right = new QVBoxLayout;
    addATraceButton = named<QPushButton>(this, "addATraceButton");
    deleteSelectedTraceButton = named<QPushButton>(this, "deleteSelectedTraceButton");
    tabToNextTrace = named<QCheckBox>(this, "tabToNextTrace");
    deleteUnusedColumns = named<QCheckBox>(this, "deleteUnusedColumns");
    setColumnsXY = named<QPushButton>(this, "setColumnsXY");
    cancel = named<QPushButton>(this, "cancel");
    ok = named<QPushButton>(this, "OK");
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
    for (QPushButton* button : {addATraceButton, deleteSelectedTraceButton, setColumnsXY, cancel})
        button->setAutoDefault(false);
    ok->setDefault(true);
    sideBySide->addLayout(right);
    languageChange();

    connect(ok, &QPushButton::clicked, this, &ColumnAssignmentDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tabToNextTrace, &QCheckBox::clicked, this, &ColumnAssignmentDialog::adjustTabOrder);
    connect(addATraceButton, &QPushButton::clicked, this, &ColumnAssignmentDialog::addNewTrace);
    connect(deleteSelectedTraceButton, &QPushButton::clicked, this, &ColumnAssignmentDialog::deleteSelectedTrace);
    connect(setColumnsXY, &QPushButton::clicked, this, &ColumnAssignmentDialog::setColumnsXYClicked);
}

ColumnAssignmentDialog::~ColumnAssignmentDialog() = default;

void ColumnAssignmentDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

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

void ColumnAssignmentDialog::initializeScroller()
{
    traceColumns = scrollingColumns(traceFrame, {QStringLiteral("fTraceNumberLayout"), QStringLiteral("fTraceTitleLayout"),
                                                 QStringLiteral("fXColumnNumberLayout"),
                                                 QStringLiteral("fYColumnNumberLayout")});
    initializeColumnScroller(columnFrame);
}

void ColumnAssignmentDialog::initialize(GraphView* view)
{
    graphView = view;
    document = view ? view->document : nullptr;
    const VespolarPreferences& preferences = vespolarPreferences();
    tabToNextTrace->setChecked(preferences.fTabToNextTrace);
    deleteUnusedColumns->setChecked(preferences.fDeleteUnusedColumns);
    loadColumnList();
    loadTraceList();
    adjustTabOrder();
    updateAddButton();
}

void ColumnAssignmentDialog::loadTraceList()
{
    if (traceColumns.isEmpty())
        initializeScroller();
    addHeading(traceColumns.at(0), tr("Trace #"), Qt::AlignRight, 40);
    addHeading(traceColumns.at(1), tr("Title"), Qt::AlignHCenter, 90);
    addHeading(traceColumns.at(2), tr("X Column"), Qt::AlignHCenter, 50);
    addHeading(traceColumns.at(3), tr("Y Column"), Qt::AlignHCenter, 50);
    validator = new QIntValidator(1, document ? int(document->columns.size()) : 0, this);
    const int rows = graphView ? graphView->traceCount : 0;
    for (int i = 0; i < rows; ++i)
        addTrace(i);
}

void ColumnAssignmentDialog::addTrace(int row)
{
    if (!document || row < 0 || row >= document->traces.size() || traceColumns.isEmpty())
        return;
    const Trace* trace = document->traces.at(row);
    traceNumberLabels.append(addRowLabel(traceColumns.at(0), QString::number(row + 1), Qt::AlignRight | Qt::AlignVCenter,
                                         30, 20));
    traceTitleLabels.append(addRowLabel(traceColumns.at(1), columnTitle(trace->yColumn), Qt::AlignCenter, 80, 20));
    auto field = [&](int layout, const Column* column) {
        auto* edit = new QLineEdit(column ? QString::number(column->index + 1) : QString());
        edit->setFixedSize(50, 20);
        edit->setValidator(validator);
        traceColumns.at(layout)->addWidget(edit);
        edit->show();
        return edit;
    };
    xColumnFields.append(field(2, trace->xColumn));
    QLineEdit* y = field(3, trace->yColumn);
    yColumnFields.append(y);
    connect(y, &QLineEdit::textChanged, this, &ColumnAssignmentDialog::yColumnNumberChanged);
}

int ColumnAssignmentDialog::columnOfField(const QLineEdit* field) const
{
    bool isNumber = false;
    const int number = field->text().toInt(&isNumber, 10);
    if (!isNumber || !document || number < 1 || number > document->columns.size())
        return -1;
    return number - 1;
}

void ColumnAssignmentDialog::yColumnNumberChanged(const QString&)
{
    const qsizetype row = yColumnFields.indexOf(qobject_cast<QLineEdit*>(sender()));
    if (row < 0 || row >= traceTitleLabels.size())
        return;
    const int column = columnOfField(yColumnFields.at(row));
    if (column >= 0)
        traceTitleLabels.at(row)->setText(columnTitle(document->columns.at(column)));
}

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

void ColumnAssignmentDialog::setColumnsXYClicked()
{
    const int m = int(columnButtons.size());
    int x = 1;
    for (qsizetype i = 0; i < xColumnFields.size(); ++i) {
        xColumnFields.at(i)->setText(QString::number(x));
        int y = x + 1;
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

void ColumnAssignmentDialog::updateAddButton()
{
    addATraceButton->setEnabled(document && (!document->traces.isEmpty() || document->columns.size() >= 2));
}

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
    updateAddButton();
}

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
    delete xColumnFields.takeAt(row);
    delete yColumnFields.takeAt(row);
    delete traceTitleLabels.takeAt(row);
    delete traceNumberLabels.takeLast();
    updateAddButton();
}

void ColumnAssignmentDialog::accept()
{
    VespolarPreferences& preferences = vespolarPreferences();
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
        const int xAt = columnOfField(xColumnFields.at(i));
        const int yAt = columnOfField(yColumnFields.at(i));
        if (xAt < 0 || yAt < 0)
            continue;
        anyValid = true;
        XColumn* x = nullptr;
        Column* present = document->columns.at(xAt);
        if (present->isAnXAxisColumn()) {
            x = static_cast<XColumn*>(present);
            if (!document->xColumns.contains(x))
                document->xColumns.append(x);
        } else {
            x = document->xColumnFromColumnListIndex(xAt);  // moves every link to the new object
        }
        Trace* trace = document->traces.at(i);
        trace->xColumn = x;
        trace->yColumn = document->columns.at(yAt);
    }
    // Traces whose rows were skipped, or that have no row, keep their X columns listed.
    for (Trace* trace : std::as_const(document->traces)) {
        if (trace->xColumn && !document->xColumns.contains(trace->xColumn))
            document->xColumns.append(trace->xColumn);
    }
    if (anyValid) {
        if (!document->xColumns.isEmpty()) {
            graphView->xAxisTitle = document->xColumns.first()->getTitle();
            graphView->xAxisUnits = document->xColumns.first()->getUnits();
        }
        for (GroupView* panel : std::as_const(graphView->groupViews)) {
            Group* group = panel ? panel->group : nullptr;
            if (!group || group->traces.isEmpty() || !group->traces.last()->yColumn)
                continue;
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
