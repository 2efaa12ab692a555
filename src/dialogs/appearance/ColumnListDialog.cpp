#include "dialogs/appearance/ColumnListDialog.h"
#include "dialogs/appearance/DialogWidgets.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "graph-view/GraphView.h"

#include <QFrame>
#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ColumnListDialog::ColumnListDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
}

QList<QVBoxLayout*> ColumnListDialog::scrollingColumns(QFrame* frame, const QStringList& layoutNames)
{
    QScrollArea* scroller = addScroller(frame);
    auto* panel = new QFrame;
    panel->setMinimumWidth(800);
    auto* sideBySide = new QHBoxLayout(panel);
    QList<QVBoxLayout*> columns;
    for (const QString& name : layoutNames) {
        auto* column = new QVBoxLayout;
        column->setObjectName(name);
        column->setAlignment(Qt::AlignTop);
        column->setSpacing(2);
        sideBySide->addLayout(column);
        columns.append(column);
    }
    sideBySide->addStretch();
    scroller->setWidget(panel);
    return columns;
}

QLabel* ColumnListDialog::addHeading(QVBoxLayout* layout, const QString& text, Qt::Alignment alignment, int width)
{
    auto* heading = new QLabel(text);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.75);
    heading->setFont(font);
    heading->setAlignment(alignment | Qt::AlignBottom);
    heading->setFixedWidth(width);
    layout->addWidget(heading);
    return heading;
}

QLabel* ColumnListDialog::addRowLabel(QVBoxLayout* layout, const QString& text, Qt::Alignment alignment, int width,
                                      int height)
{
    auto* label = new QLabel(text);
    label->setAlignment(alignment);
    label->setFixedSize(width, height);
    layout->addWidget(label);
    label->show();
    return label;
}

QString ColumnListDialog::columnTitle(const Column* column)
{
    return column ? column->getTitle() : QString();
}

void ColumnListDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void ColumnListDialog::buildLists(QBoxLayout* layout, const QSize& traceFrameSize)
{
    auto list = [&](QLabel*& label, const char* labelName, QFrame*& frame, const char* frameName) {
        auto* column = new QVBoxLayout;
        label = new QLabel(this);
        label->setObjectName(QLatin1String(labelName));
        frame = new QFrame(this);
        frame->setObjectName(QLatin1String(frameName));
        column->addWidget(label);
        column->addWidget(frame, 1);
        layout->addLayout(column, 1);
    };
    list(assignColumnsLabel, "assignColumnsLabel", traceFrame, "traceFrame");
    list(columnListLabel, "columnListLabel", columnFrame, "columnFrame");
    assignColumnsLabel->setMaximumSize(200, 20);
    columnListLabel->setMaximumHeight(20);
    traceFrame->setMinimumSize(traceFrameSize);
    columnFrame->setMinimumSize(250, 250);
}

void ColumnListDialog::initializeListScrollers(const QStringList& traceLayoutNames)
{
    traceColumns = scrollingColumns(traceFrame, traceLayoutNames);
    const QList<QVBoxLayout*> columns =
        scrollingColumns(columnFrame, {QStringLiteral("fColumnNumberLayout"), QStringLiteral("fColumnTitleLayout")});
    m_columnNumberLayout = columns.at(0);
    m_columnTitleLayout = columns.at(1);
}

void ColumnListDialog::loadTraceHeadings(const QList<QPair<QString, int>>& headings)
{
    for (qsizetype i = 0; i < headings.size() && i < traceColumns.size(); ++i)
        addHeading(traceColumns.at(i), headings.at(i).first,
                   i == 0 ? Qt::Alignment(Qt::AlignRight) : Qt::Alignment(Qt::AlignHCenter), headings.at(i).second);
    validator = new QIntValidator(1, document ? int(document->columns.size()) : 0, this);
}

int ColumnListDialog::shownRows() const
{
    return graphView ? graphView->traceCount : 0;
}

void ColumnListDialog::addRowLabels(int row, const Trace* trace)
{
    traceNumberLabels.append(addRowLabel(traceColumns.at(0), QString::number(row + 1), Qt::AlignRight | Qt::AlignVCenter,
                                         30, 20));
    traceTitleLabels.append(addRowLabel(traceColumns.at(1), columnTitle(trace->yColumn), Qt::AlignCenter, 80, 20));
}

QLineEdit* ColumnListDialog::addColumnField(int layout, const Column* column)
{
    auto* field = new QLineEdit(column ? QString::number(column->index + 1) : QString());
    field->setFixedSize(50, 20);
    field->setValidator(validator);
    traceColumns.at(layout)->addWidget(field);
    field->show();
    return field;
}

int ColumnListDialog::columnOfText(const QString& text) const
{
    bool isNumber = false;
    const int number = text.toInt(&isNumber, 10);
    if (!isNumber || !document || number < 1 || number > document->columns.size())
        return -1;
    return number - 1;
}

void ColumnListDialog::loadColumnList()
{
    if (!m_columnNumberLayout || !document)
        return;
    addHeading(m_columnNumberLayout, tr("Column #"), Qt::AlignRight, 50);
    addHeading(m_columnTitleLayout, tr("Column Title"), Qt::AlignHCenter, 160);
    for (int i = 0; i < document->columns.size(); ++i) {
        const QString number = QString::number(i + 1);
        columnNumberLabels.append(addRowLabel(m_columnNumberLayout, number, Qt::AlignRight | Qt::AlignVCenter, 40, 24));
        const QString title = document->columns.at(i)->getTitle();
        auto* button = new QPushButton(title.isEmpty() ? tr("Unnamed Column") : title);
        button->setObjectName(number);
        button->setFixedSize(160, 24);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, &ColumnListDialog::setColumnNumber);
        m_columnTitleLayout->addWidget(button);
        button->show();
        columnButtons.append(button);
    }
}

void ColumnListDialog::setColumnNumber()
{
    auto* field = qobject_cast<QLineEdit*>(focusWidget());
    if (!field || !sender())
        return;
    field->setText(sender()->objectName());
    focusNextPrevChild(true);
    if (auto* next = qobject_cast<QLineEdit*>(focusWidget()))
        next->selectAll();
}
