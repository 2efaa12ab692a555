#include "dialogs/appearance/ErrorBarColumnAssignmentDialog.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "graph-view/GraphView.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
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
    auto* left = new QVBoxLayout;
    assignColumnsLabel = new QLabel(this);
    assignColumnsLabel->setObjectName(QStringLiteral("assignColumnsLabel"));
    assignColumnsLabel->setMaximumSize(200, 20);
    traceFrame = new QFrame(this);
    traceFrame->setObjectName(QStringLiteral("traceFrame"));
    traceFrame->setMinimumSize(250, 250);
    left->addWidget(assignColumnsLabel);
    left->addWidget(traceFrame, 1);
    auto* right = new QVBoxLayout;
    columnListLabel = new QLabel(this);
    columnListLabel->setObjectName(QStringLiteral("columnListLabel"));
    columnListLabel->setMaximumHeight(20);
    columnFrame = new QFrame(this);
    columnFrame->setObjectName(QStringLiteral("columnFrame"));
    columnFrame->setMinimumSize(250, 250);
    right->addWidget(columnListLabel);
    right->addWidget(columnFrame, 1);
    lists->addLayout(left, 1);
    lists->addLayout(right, 1);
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
    for (QPushButton* button : {cancel, ok}) {
        button->setMaximumWidth(84);
        button->setFocusPolicy(Qt::NoFocus);
    }
    buttons->addWidget(displayOptions);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    top->addLayout(buttons);
    languageChange();

    connect(ok, &QPushButton::clicked, this, &ErrorBarColumnAssignmentDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(displayOptions, &QPushButton::clicked, this, &ErrorBarColumnAssignmentDialog::displayOptionsClicked);
}

ErrorBarColumnAssignmentDialog::~ErrorBarColumnAssignmentDialog() = default;

void ErrorBarColumnAssignmentDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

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
    traceColumns = scrollingColumns(traceFrame, {QStringLiteral("fTraceNumberLayout"), QStringLiteral("fTraceTitleLayout"),
                                                 QStringLiteral("fErrorBarColumnNumberLayout")});
    initializeColumnScroller(columnFrame);
}

void ErrorBarColumnAssignmentDialog::initialize(GraphView* view)
{
    graphView = view;
    document = view ? view->document : nullptr;
    loadColumnList();
    loadTraceList();
}

void ErrorBarColumnAssignmentDialog::loadTraceList()
{
    if (traceColumns.isEmpty())
        initializeScroller();
    addHeading(traceColumns.at(0), tr("Trace #"), Qt::AlignRight, 40);
    addHeading(traceColumns.at(1), tr("Title"), Qt::AlignHCenter, 90);
    addHeading(traceColumns.at(2), tr("Error Column"), Qt::AlignHCenter, 70);
    validator = new QIntValidator(1, document ? int(document->columns.size()) : 0, this);
    const int rows = graphView ? graphView->traceCount : 0;
    for (int i = 0; i < rows; ++i)
        addTrace(i);
}

void ErrorBarColumnAssignmentDialog::addTrace(int row)
{
    if (!document || row < 0 || row >= document->traces.size() || traceColumns.isEmpty())
        return;
    const Trace* trace = document->traces.at(row);
    traceNumberLabels.append(addRowLabel(traceColumns.at(0), QString::number(row + 1), Qt::AlignRight | Qt::AlignVCenter,
                                         30, 20));
    traceTitleLabels.append(addRowLabel(traceColumns.at(1), columnTitle(trace->yColumn), Qt::AlignCenter, 80, 20));
    const Column* error = trace->positiveErrorColumn;
    auto* field = new QLineEdit(error ? QString::number(error->index + 1) : QString());
    field->setFixedSize(50, 20);
    field->setValidator(validator);
    traceColumns.at(2)->addWidget(field);
    field->show();
    errorColumnFields.append(field);
}

void ErrorBarColumnAssignmentDialog::displayOptionsClicked()
{
    if (graphView)
        graphView->symbolsAndLines(3);
}

void ErrorBarColumnAssignmentDialog::accept()
{
    if (!document || !graphView) {
        QDialog::accept();
        return;
    }
    // Rows and traces go together: a view that has not caught up shows fewer rows.
    const qsizetype rows = std::min(document->traces.size(), errorColumnFields.size());
    for (qsizetype i = 0; i < rows; ++i) {
        Trace* trace = document->traces.at(i);
        bool isNumber = false;
        const int number = errorColumnFields.at(i)->text().toInt(&isNumber, 10);
        if (isNumber && number >= 1 && number <= document->columns.size()) {
            trace->positiveErrorColumn = document->columns.at(number - 1);
            trace->showErrorBars = true;
        } else {
            trace->positiveErrorColumn = nullptr;
        }
    }
    graphView->autoScaleX = false;
    graphView->autoScaleY = true;
    graphView->autoScale(false, true);
    document->incrementChangeCount();
    QDialog::accept();
}
