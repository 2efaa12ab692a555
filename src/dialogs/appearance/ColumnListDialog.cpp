/*
 * Builds and runs the two lists that the column dialogs share. A derived dialog calls buildLists
 * for the frames, initializeListScrollers for the layouts inside them, loadTraceHeadings for the
 * headings and the validator, and then adds rows with addRowLabels and addColumnField; each step
 * relies on the earlier ones. Numbers on screen count from 1 and positions in the document from 0,
 * and addColumnField and columnOfText convert between them. Once rows or titles have changed,
 * widenFramesToLists makes room for them.
 */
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
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

// Creates no widgets: the derived class makes the form's layout and passes it to buildLists.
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
    // The panel is as large as its rows need, and at least 800 wide.
    auto* outer = new QVBoxLayout(panel);
    outer->setSizeConstraint(QLayout::SetMinimumSize);
    // In a vertical box a strut sets the least width, not a height.
    outer->addStrut(800);
    auto* sideBySide = new QHBoxLayout;
    outer->addLayout(sideBySide);
    QList<QVBoxLayout*> columns;
    for (const QString& name : layoutNames) {
        auto* column = new QVBoxLayout;
        column->setObjectName(name);
        column->setAlignment(Qt::AlignTop);
        column->setSpacing(2);
        sideBySide->addLayout(column);
        columns.append(column);
    }
    // Takes up the spare width, so the columns stay together on the left.
    sideBySide->addStretch();
    // Handed over last, with its layouts in place; from here on the scroll area owns the panel.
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
    // Measured after the bold, smaller font is set, since the size hint depends on it.
    fitWidth(heading, width);
    layout->addWidget(heading);
    return heading;
}

QLabel* ColumnListDialog::addRowLabel(QVBoxLayout* layout, const QString& text, Qt::Alignment alignment, int width,
                                      int height)
{
    auto* label = new QLabel(text);
    label->setAlignment(alignment);
    // At least the given size, wider for a longer text and higher for a larger font.
    fitWidth(label, width);
    label->setFixedHeight(rowHeight(label, height));
    layout->addWidget(label);
    // Shown only after addWidget has given the label a parent; without one it would open as a
    // window of its own.
    label->show();
    return label;
}

// The frames come first, because the form's total minimum is computed from theirs. The dialog's
// minimum only grows: 759 x 297 with a form that needs 900 x 280 becomes 900 x 297.
void ColumnListDialog::widenFramesToLists()
{
    widenFrameToList(traceFrame, traceColumns);
    widenFrameToList(columnFrame, {m_columnNumberLayout, m_columnTitleLayout});
    // The form's own minimum is set, so the layout does not raise it.
    if (QLayout* form = layout()) {
        form->activate();
        setMinimumSize(minimumSize().expandedTo(form->totalMinimumSize()));
    }
}

// Goes from the first column up to the row layout that holds it, and from there to the panel for
// the outer margins. Columns of 40, 90, 50 and 50 with a spacing of 6 need 254, plus margins, the
// scroller's frame and the scroll bar. The panel's strut of 800 is left out, and a frame that is
// already wider keeps its width.
void ColumnListDialog::widenFrameToList(QFrame* frame, const QList<QVBoxLayout*>& columns)
{
    auto* scroller = frame ? frame->findChild<QScrollArea*>() : nullptr;
    auto* sideBySide = columns.isEmpty() || !columns.first() ? nullptr : qobject_cast<QLayout*>(columns.first()->parent());
    if (!scroller || !sideBySide)
        return;
    // The columns' own width, without the stretch, beside the vertical scroll bar.
    sideBySide->activate();
    int width = 0;
    for (QVBoxLayout* column : columns)
        width += column->sizeHint().width() + sideBySide->spacing();
    QMargins margins = sideBySide->contentsMargins();
    if (QWidget* panel = sideBySide->parentWidget(); panel && panel->layout())
        margins += panel->layout()->contentsMargins();
    width += margins.left() + margins.right() + 2 * scroller->frameWidth()
        + scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller);
    frame->setMinimumWidth(std::max(frame->minimumWidth(), width));
}

// Uses the size hint of the moment, so set text and font first and call again after a change. A
// width of 80 with a text that needs 132 gives 132; a short text later brings the minimum back to
// 80.
void ColumnListDialog::fitWidth(QWidget* widget, int width)
{
    widget->setMinimumWidth(std::max(width, widget->sizeHint().width()));
}

// Leaves 6 pixels around the text: a font 18 high turns a height of 20 into 24.
int ColumnListDialog::rowHeight(const QWidget* widget, int height)
{
    return std::max(height, widget->fontMetrics().height() + 6);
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
    // The label and frame pointers are taken by reference, so each call fills in the members that
    // the other methods use. The labels stay empty until a derived languageChange sets their
    // texts.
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

// Needs the frames from buildLists. The first two trace layouts must be those for number and
// title, as addRowLabels uses indices 0 and 1.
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
    // The range is fixed at the column count of this moment. Without a document it is 1 to 0,
    // which accepts no number.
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

// Shows the position plus one, so index 4 reads 5, and stays empty without a column. The width has
// room for five digits.
QLineEdit* ColumnListDialog::addColumnField(int layout, const Column* column)
{
    auto* field = new QLineEdit(column ? QString::number(column->index + 1) : QString());
    field->setFixedWidth(std::max(50, field->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 8));
    field->setFixedHeight(rowHeight(field, 20));
    field->setValidator(validator);
    traceColumns.at(layout)->addWidget(field);
    field->show();
    return field;
}

// The range is checked again here because a validator lets unfinished input such as an empty field
// stand. With 12 columns, 12 gives 11, while 0, 13 and an empty text give -1.
int ColumnListDialog::columnOfText(const QString& text) const
{
    bool isNumber = false;
    const int number = text.toInt(&isNumber, 10);
    if (!isNumber || !document || number < 1 || number > document->columns.size())
        return -1;
    return number - 1;
}

// Adds nothing until initializeListScrollers has made the layouts and a document is set.
void ColumnListDialog::loadColumnList()
{
    if (!m_columnNumberLayout || !document)
        return;
    addHeading(m_columnNumberLayout, tr("Column #"), Qt::AlignRight, 50);
    addHeading(m_columnTitleLayout, tr("Column Title"), Qt::AlignHCenter, 160);
    for (int i = 0; i < document->columns.size(); ++i) {
        const QString number = QString::number(i + 1);
        const QString title = document->columns.at(i)->getTitle();
        auto* button = new QPushButton(title.isEmpty() ? tr("Unnamed Column") : title);
        // The number label gets the button's height too, so that both layouts stay level row by
        // row.
        const int height = std::max(rowHeight(button, 24), button->sizeHint().height());
        columnNumberLabels.append(
            addRowLabel(m_columnNumberLayout, number, Qt::AlignRight | Qt::AlignVCenter, 40, height));
        // The object name carries the column number; setColumnNumber reads it back from the
        // sender.
        button->setObjectName(number);
        fitWidth(button, 160);
        button->setFixedHeight(height);
        // A click must not take the focus from the number field that is to receive the column.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, &ColumnListDialog::setColumnNumber);
        m_columnTitleLayout->addWidget(button);
        button->show();
        columnButtons.append(button);
    }
}

// Does nothing unless a line edit has the focus. Otherwise it takes the clicked button's number
// and the focus moves on in tab order, so several clicks in a row fill several fields. The next
// field's text is selected so that typing replaces it.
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
