#pragma once

#include "dialogs/appearance/ColumnListDialog.h"

class QCheckBox;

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

    // The fields of each row; owned.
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

protected slots:
    void languageChange() override;

private:
    void updateAddButton();

    QPushButton* addATraceButton = nullptr;
    QPushButton* deleteSelectedTraceButton = nullptr;
    QCheckBox* tabToNextTrace = nullptr;
    QCheckBox* deleteUnusedColumns = nullptr;
    QPushButton* setColumnsXY = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
};
