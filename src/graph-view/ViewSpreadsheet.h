#pragma once

// What the graph view needs of its spreadsheet window: a table of text cells with header
// labels and widths, told its graph window, that signals a user's edit of a cell. A
// factory makes the window; until the spreadsheet library replaces it, a plain table
// window stands in. The progress of filling the table is reported through a small
// interface that tests replace.

#include <QMainWindow>

#include <functional>
#include <memory>

class GraphViewHost;
class QTableWidget;

class ViewSpreadsheet : public QMainWindow
{
    Q_OBJECT

public:
    using QMainWindow::QMainWindow;

    virtual void setGraphWindow(GraphViewHost* window) = 0;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual void setHeaderLabel(int column, const QString& text) = 0;
    virtual QString headerLabel(int column) const = 0;
    virtual void setColumnWidth(int column, int width) = 0;
    virtual int columnWidth(int column) const = 0;
    // The width of the row numbers at the left.
    virtual void setRowHeaderWidth(int width) = 0;
    virtual QString cellText(int row, int column) const = 0;
    virtual void setCellText(int row, int column, const QString& text) = 0;

signals:
    // A user changed the text of a cell.
    void valueChanged(int row, int column);
};

// A window holding one QTableWidget.
class TableSpreadsheet : public ViewSpreadsheet
{
    Q_OBJECT

public:
    TableSpreadsheet(int rows, int columns, QWidget* parent = nullptr);

    void setGraphWindow(GraphViewHost* window) override { graphWindow = window; }
    int rowCount() const override;
    int columnCount() const override;
    void setHeaderLabel(int column, const QString& text) override;
    QString headerLabel(int column) const override;
    void setColumnWidth(int column, int width) override;
    int columnWidth(int column) const override;
    void setRowHeaderWidth(int width) override;
    QString cellText(int row, int column) const override;
    void setCellText(int row, int column, const QString& text) override;

    QTableWidget* table;                    // the cells
    GraphViewHost* graphWindow = nullptr;   // not owned

protected:
    // Shows the given table, which reports no edits of its own.
    TableSpreadsheet(QTableWidget* cells, QWidget* parent, Qt::WindowFlags flags);
};

// Makes the table report the editor's commit of a cell as the window's valueChanged, once
// for each edit; text set by code never counts as an edit.
void reportCommittedEdits(QTableWidget* table, ViewSpreadsheet* window);

using ViewSpreadsheetFactory = std::function<ViewSpreadsheet*(int rows, int columns, QWidget* parent)>;
// The factory in use; an empty one restores the table window.
ViewSpreadsheetFactory& viewSpreadsheetFactory();
ViewSpreadsheet* createViewSpreadsheet(int rows, int columns, QWidget* parent);

// Progress of filling the spreadsheet.
class SpreadsheetProgress
{
public:
    virtual ~SpreadsheetProgress() = default;
    virtual void setValue(int cells) = 0;
    // True once the user asked to stop.
    virtual bool wasCanceled() const = 0;
};

using SpreadsheetProgressFactory = std::function<std::unique_ptr<SpreadsheetProgress>(QWidget* parent, int total)>;
// Empty restores the default: a modal progress dialog shown after 2000 ms.
void setSpreadsheetProgressFactory(SpreadsheetProgressFactory factory);
std::unique_ptr<SpreadsheetProgress> startSpreadsheetProgress(QWidget* parent, int total);
