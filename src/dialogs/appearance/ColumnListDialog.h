#pragma once

#include <QDialog>
#include <QList>

class GraphDocument;
class GraphView;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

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

    virtual void loadColumnList();

public slots:
    virtual void setColumnNumber();

protected:
    // Fills the frame with a scroll view over a panel of vertical layouts side by side, one
    // per name, each stacked from the top.
    static QList<QVBoxLayout*> scrollingColumns(QFrame* frame, const QStringList& layoutNames);
    // A bold heading at 0.75 of the normal size, added to the layout.
    static QLabel* addHeading(QVBoxLayout* layout, const QString& text, Qt::Alignment alignment, int width);
    // A row label of that size, added to the layout and shown.
    static QLabel* addRowLabel(QVBoxLayout* layout, const QString& text, Qt::Alignment alignment, int width,
                               int height);
    void initializeColumnScroller(QFrame* columnFrame);
    // The title a trace list shows for a column.
    static QString columnTitle(const class Column* column);

private:
    QVBoxLayout* m_columnNumberLayout = nullptr;
    QVBoxLayout* m_columnTitleLayout = nullptr;
};
