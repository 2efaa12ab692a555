#pragma once

#include "dialogs/appearance/ColumnListDialog.h"

class QIntValidator;
class QLineEdit;

// "Assign the Error Bar Column for Each Trace": one field per trace with the number of its
// error-bar column. OK applies every row, turning the bars on where a column is given, and
// auto-scales the Y axes.
class ErrorBarColumnAssignmentDialog : public ColumnListDialog
{
    Q_OBJECT

public:
    ErrorBarColumnAssignmentDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                   Qt::WindowFlags flags = {});
    ~ErrorBarColumnAssignmentDialog() override;

    // Row i stands for the document's trace i; owned.
    QList<QLabel*> traceNumberLabels;
    QList<QLabel*> traceTitleLabels;
    QList<QLineEdit*> errorColumnFields;

    virtual void initializeScroller();
    virtual void initialize(GraphView* view);
    virtual void addTrace(int row);
    virtual void loadTraceList();

public slots:
    void accept() override;
    virtual void displayOptionsClicked();

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    QLabel* assignColumnsLabel = nullptr;
    QFrame* traceFrame = nullptr;
    QLabel* columnListLabel = nullptr;
    QFrame* columnFrame = nullptr;
    QPushButton* displayOptions = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
    QIntValidator* validator = nullptr;
    QList<QVBoxLayout*> traceColumns;  // number, title, error column
};
