#include "dialogs/appearance/ColumnListDialog.h"

#include "data/Column.h"
#include "data/GraphDocument.h"

#include <QFrame>
#include <QHBoxLayout>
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
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea(frame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    frameLayout->addWidget(scroller);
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

void ColumnListDialog::initializeColumnScroller(QFrame* columnFrame)
{
    const QList<QVBoxLayout*> columns =
        scrollingColumns(columnFrame, {QStringLiteral("fColumnNumberLayout"), QStringLiteral("fColumnTitleLayout")});
    m_columnNumberLayout = columns.at(0);
    m_columnTitleLayout = columns.at(1);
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
