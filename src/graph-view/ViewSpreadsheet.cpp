/*
 * Implements the graph view's spreadsheet window over a QTableWidget, and chooses which window and
 * which progress report the view gets. Text set through setCellText goes straight to the table's
 * items, while a user's edit passes through CommitDelegate, which writes the model and then emits
 * valueChanged. Both creation functions ask a replaceable factory first and build the default
 * object when it is empty.
 */
#include "graph-view/ViewSpreadsheet.h"

#include <QHeaderView>
#include <QPointer>
#include <QProgressDialog>
#include <QStyledItemDelegate>
#include <QTableWidget>

TableSpreadsheet::TableSpreadsheet(int rows, int columns, QWidget* parent)
    : TableSpreadsheet(new QTableWidget(rows, columns), parent, {})
{
    reportCommittedEdits(table, this);
}

TableSpreadsheet::TableSpreadsheet(QTableWidget* cells, QWidget* parent, Qt::WindowFlags flags)
    : ViewSpreadsheet(parent, flags)
    , table(cells)
{
    // Fitting the window then shows as many columns as the screen allows.
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // The public constructor creates the table without a parent; setCentralWidget makes the window
    // its owner.
    setCentralWidget(table);
}

int TableSpreadsheet::rowCount() const
{
    return table->rowCount();
}

int TableSpreadsheet::columnCount() const
{
    return table->columnCount();
}

void TableSpreadsheet::setHeaderLabel(int column, const QString& text)
{
    table->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
}

QString TableSpreadsheet::headerLabel(int column) const
{
    const QTableWidgetItem* item = table->horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

void TableSpreadsheet::setColumnWidth(int column, int width)
{
    table->setColumnWidth(column, width);
}

int TableSpreadsheet::columnWidth(int column) const
{
    return table->columnWidth(column);
}

void TableSpreadsheet::setRowHeaderWidth(int width)
{
    table->verticalHeader()->setFixedWidth(width);
}

QString TableSpreadsheet::cellText(int row, int column) const
{
    const QTableWidgetItem* cell = table->item(row, column);
    // A cell that was never written has no item and reads as empty text.
    return cell ? cell->text() : QString();
}

void TableSpreadsheet::setCellText(int row, int column, const QString& text)
{
    if (QTableWidgetItem* cell = table->item(row, column))
        cell->setText(text);
    else
        table->setItem(row, column, new QTableWidgetItem(text));
}

namespace {

// The editor's commit is the one way a user changes a cell.
class CommitDelegate : public QStyledItemDelegate
{
public:
    CommitDelegate(QObject* parent, ViewSpreadsheet* window)
        : QStyledItemDelegate(parent)
        , window(window)
    {
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The base class stores the text first, so a directly connected slot that reads cellText
        // finds the new value.
        QStyledItemDelegate::setModelData(editor, model, index);
        if (window)
            emit window->valueChanged(index.row(), index.column());
    }

private:
    QPointer<ViewSpreadsheet> window;
};

} // namespace

void reportCommittedEdits(QTableWidget* table, ViewSpreadsheet* window)
{
    // setItemDelegate takes no ownership, so the table is made the delegate's parent and deletes
    // it.
    table->setItemDelegate(new CommitDelegate(table, window));
}

ViewSpreadsheetFactory& viewSpreadsheetFactory()
{
    // Starts out empty, which selects TableSpreadsheet.
    static ViewSpreadsheetFactory factory;
    return factory;
}

ViewSpreadsheet* createViewSpreadsheet(int rows, int columns, QWidget* parent)
{
    if (viewSpreadsheetFactory())
        return viewSpreadsheetFactory()(rows, columns, parent);
    return new TableSpreadsheet(rows, columns, parent);
}

namespace {

class DialogProgress : public SpreadsheetProgress
{
public:
    DialogProgress(QWidget* parent, int total)
        : dialog(new QProgressDialog(QObject::tr("Building spreadsheet"), QObject::tr("Cancel"), 0, total, parent))
    {
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(2000);
        dialog->setValue(0);
    }
    // The parent may already have deleted the dialog; the QPointer is then null and the delete
    // does nothing.
    ~DialogProgress() override { delete dialog.data(); }

    void setValue(int cells) override
    {
        // A modal QProgressDialog processes events inside setValue, so the dialog can disappear
        // between two calls.
        if (dialog)
            dialog->setValue(cells);
    }
    // A dialog that no longer exists counts as cancelled.
    bool wasCanceled() const override { return !dialog || dialog->wasCanceled(); }

    QPointer<QProgressDialog> dialog;
};

SpreadsheetProgressFactory& progressFactory()
{
    static SpreadsheetProgressFactory factory;
    return factory;
}

} // namespace

void setSpreadsheetProgressFactory(SpreadsheetProgressFactory factory)
{
    progressFactory() = std::move(factory);
}

std::unique_ptr<SpreadsheetProgress> startSpreadsheetProgress(QWidget* parent, int total)
{
    // A replacement factory receives the same parent and total as the default dialog.
    if (progressFactory())
        return progressFactory()(parent, total);
    return std::make_unique<DialogProgress>(parent, total);
}
