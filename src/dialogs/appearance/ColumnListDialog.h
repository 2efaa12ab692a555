#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

class Column;
class GraphDocument;
class GraphView;
class QBoxLayout;
class QFrame;
class QIntValidator;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Trace;

// What the two column-assignment dialogs share: a scrolling list of the document's columns
// beside a scrolling list of the traces. Clicking a column types its number into the field
// that has the keyboard focus and moves on to the next field.
class ColumnListDialog : public QDialog
{
    Q_OBJECT

public:
    ColumnListDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

    GraphView* graphView = nullptr;     // not owned
    GraphDocument* document = nullptr;  // not owned
    // One entry per column of the document, in column order; owned.
    QList<QLabel*> columnNumberLabels;
    QList<QPushButton*> columnButtons;
    // One entry per row of the trace list; row i stands for the document's trace i; owned.
    QList<QLabel*> traceNumberLabels;
    QList<QLabel*> traceTitleLabels;

    virtual void loadColumnList();

public slots:
    virtual void setColumnNumber();

protected:
    void changeEvent(QEvent* event) override;
    // Adds the trace list and the column list side by side, each under its label, to layout.
    void buildLists(QBoxLayout* layout, const QSize& traceFrameSize);
    // The scroll views of both lists; the trace list gets one layout per name.
    void initializeListScrollers(const QStringList& traceLayoutNames);
    // Headings over the trace list's layouts, then the validator of its number fields.
    void loadTraceHeadings(const QList<QPair<QString, int>>& headings);
    // The number and title labels of row, for that trace.
    void addRowLabels(int row, const Trace* trace);
    // A number field of the trace list showing the column's number, added to layout.
    QLineEdit* addColumnField(int layout, const Column* column);
    // The 0-based column position a field's text names, or -1 when it names none.
    int columnOfText(const QString& text) const;
    // Rows the trace list shows for the document's traces: the view may lag behind.
    int shownRows() const;

    QLabel* assignColumnsLabel = nullptr;
    QFrame* traceFrame = nullptr;
    QLabel* columnListLabel = nullptr;
    QFrame* columnFrame = nullptr;
    QIntValidator* validator = nullptr;
    QList<QVBoxLayout*> traceColumns;  // number, title, then the number fields

protected slots:
    virtual void languageChange() {}

protected:
    // Fills the frame with a scroll view over a panel of vertical layouts side by side, one
    // per name, each stacked from the top.
    static QList<QVBoxLayout*> scrollingColumns(QFrame* frame, const QStringList& layoutNames);
    // A bold heading at 0.75 of the normal size, added to the layout.
    static QLabel* addHeading(QVBoxLayout* layout, const QString& text, Qt::Alignment alignment, int width);
    // A row label of that size, added to the layout and shown.
    static QLabel* addRowLabel(QVBoxLayout* layout, const QString& text, Qt::Alignment alignment, int width,
                               int height);
    // Each frame at least as wide as its list's columns, so that no column is cut off.
    void widenFramesToLists();
    // At least width wide, and wide enough for the widget's whole text.
    static void fitWidth(QWidget* widget, int width);
    // A row at least height high that shows the widget's text whole.
    static int rowHeight(const QWidget* widget, int height);
    // The title a trace list shows for a column.
    static QString columnTitle(const Column* column);
    static void widenFrameToList(QFrame* frame, const QList<QVBoxLayout*>& columns);

private:
    QVBoxLayout* m_columnNumberLayout = nullptr;
    QVBoxLayout* m_columnTitleLayout = nullptr;
};
