/*
 * Lets the user type a column number for each trace and stores the chosen column as the trace's
 * positive error column. ColumnListDialog supplies the column list, the row labels and the fields;
 * the code here adds the buttons and the third field column. Loading appends one field per row, so
 * a position in errorColumnFields is also a position in the document's traces, and accept relies
 * on that match when it writes back.
 */
#include "dialogs/appearance/ErrorBarColumnAssignmentDialog.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "graph-view/GraphView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ErrorBarColumnAssignmentDialog::ErrorBarColumnAssignmentDialog(QWidget* parent, const char* name, bool modal,
                                                               Qt::WindowFlags flags)
    : ColumnListDialog(parent, name, modal, flags)
{
    setMinimumSize(534, 391);
    auto* top = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    buildLists(lists, QSize(250, 250));
    top->addLayout(lists, 1);

    auto* buttons = new QHBoxLayout;
    displayOptions = new QPushButton(this);
    displayOptions->setObjectName(QStringLiteral("displayOptions"));
    displayOptions->setAutoDefault(false);
    cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    // Neither button takes keyboard focus, so a click on one leaves the focus in the field being
    // edited. OK still answers Enter because it is the default button.
    for (QPushButton* button : {cancel, ok}) {
        button->setMaximumWidth(84);
        button->setFocusPolicy(Qt::NoFocus);
    }
    buttons->addWidget(displayOptions);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    top->addLayout(buttons);
    // Sets texts through the label and button pointers, so it has to come after all of them are
    // created.
    languageChange();

    connect(ok, &QPushButton::clicked, this, &ErrorBarColumnAssignmentDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(displayOptions, &QPushButton::clicked, this, &ErrorBarColumnAssignmentDialog::displayOptionsClicked);
}

ErrorBarColumnAssignmentDialog::~ErrorBarColumnAssignmentDialog() = default;

void ErrorBarColumnAssignmentDialog::languageChange()
{
    setWindowTitle(tr("Assign the Error Bar Column for Each Trace"));
    assignColumnsLabel->setText(tr("Assign Error Bar Column"));
    columnListLabel->setText(tr("Column List"));
    displayOptions->setText(tr("Error Bar Display Options"));
    cancel->setText(tr("Cancel"));
    ok->setText(tr("OK"));
}

void ErrorBarColumnAssignmentDialog::initializeScroller()
{
    initializeListScrollers({QStringLiteral("fTraceNumberLayout"), QStringLiteral("fTraceTitleLayout"),
                             QStringLiteral("fErrorBarColumnNumberLayout")});
}

void ErrorBarColumnAssignmentDialog::initialize(GraphView* view)
{
    graphView = view;
    // The document is taken from the view first because both loads below read it; the frames are
    // widened last, once the lists have their contents.
    document = view ? view->document : nullptr;
    loadColumnList();
    loadTraceList();
    widenFramesToLists();
}

void ErrorBarColumnAssignmentDialog::loadTraceList()
{
    // An empty traceColumns means the scrollers have not been built yet; the headings and rows
    // below need them.
    if (traceColumns.isEmpty())
        initializeScroller();
    loadTraceHeadings({{tr("Trace #"), 40}, {tr("Title"), 90}, {tr("Error Column"), 70}});
    const int rows = shownRows();
    for (int i = 0; i < rows; ++i)
        addTrace(i);
}

void ErrorBarColumnAssignmentDialog::addTrace(int row)
{
    // A row without a trace, or one added before the column layouts exist, is skipped without
    // appending a field, so fields and traces stay in step.
    if (!document || row < 0 || row >= document->traces.size() || traceColumns.isEmpty())
        return;
    const Trace* trace = document->traces.at(row);
    addRowLabels(row, trace);
    // Index 2 is the error column layout, after trace number (0) and title (1).
    errorColumnFields.append(addColumnField(2, trace->positiveErrorColumn));
}

void ErrorBarColumnAssignmentDialog::displayOptionsClicked()
{
    if (graphView)
        graphView->symbolsAndLines(3);
}

void ErrorBarColumnAssignmentDialog::accept()
{
    // With nothing to write to, OK still closes the dialog as accepted.
    if (!document || !graphView) {
        QDialog::accept();
        return;
    }
    // Rows and traces go together: a view that has not caught up shows fewer rows.
    const qsizetype rows = std::min(document->traces.size(), errorColumnFields.size());
    for (qsizetype i = 0; i < rows; ++i) {
        Trace* trace = document->traces.at(i);
        const int column = columnOfText(errorColumnFields.at(i)->text());
        // A result of 0 or more is used directly as an index into the document's columns and also
        // turns the trace's bars on. A negative result clears the trace's error column.
        if (column >= 0) {
            trace->positiveErrorColumn = document->columns.at(column);
            trace->showErrorBars = true;
        } else {
            trace->positiveErrorColumn = nullptr;
        }
    }
    // Both flags are set before the autoScale call, whose arguments repeat them: X off, Y on.
    graphView->autoScaleX = false;
    graphView->autoScaleY = true;
    graphView->autoScale(false, true);
    document->incrementChangeCount();
    QDialog::accept();
}
