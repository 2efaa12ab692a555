#pragma once

#include "dialogs/appearance/ColumnListDialog.h"

class QCheckBox;
class QIntValidator;
class QLineEdit;

// "Assign X-Axis Column and Y-Axis Column to Each Trace": one row per trace with its X and Y
// column numbers. Adding and deleting a trace change the document at once; the numbers are
// applied on OK, which also retitles the groups and the X axis and auto-scales.
class ColumnAssignmentDialog : public ColumnListDialog
{
    Q_OBJECT

public:
    ColumnAssignmentDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags flags = {});
    ~ColumnAssignmentDialog() override;

    // Row i stands for the document's trace i; owned.
    QList<QLabel*> traceNumberLabels;
    QList<QLabel*> traceTitleLabels;
    QList<QLineEdit*> xColumnFields;
    QList<QLineEdit*> yColumnFields;

    virtual void initializeScroller();
    virtual void initialize(GraphView* view);
    virtual void loadTraceList();
    virtual void addTrace(int row);

public slots:
    void accept() override;
    virtual void yColumnNumberChanged(const QString& text);
    virtual void setColumnsXYClicked();
    virtual void adjustTabOrder();
    virtual void addNewTrace();
    virtual void deleteSelectedTrace();

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    void updateAddButton();
    // The 0-based column position the field names, or -1 when it names none.
    int columnOfField(const QLineEdit* field) const;

    QLabel* assignColumnsLabel = nullptr;
    QFrame* traceFrame = nullptr;
    QLabel* columnListLabel = nullptr;
    QFrame* columnFrame = nullptr;
    QPushButton* addATraceButton = nullptr;
    QPushButton* deleteSelectedTraceButton = nullptr;
    QCheckBox* tabToNextTrace = nullptr;
    QCheckBox* deleteUnusedColumns = nullptr;
    QPushButton* setColumnsXY = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
    QIntValidator* validator = nullptr;
    QList<QVBoxLayout*> traceColumns;  // number, title, X, Y
};
