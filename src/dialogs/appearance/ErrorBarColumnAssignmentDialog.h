#pragma once

#include "dialogs/appearance/ColumnListDialog.h"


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

    // The field of each row; owned.
    QList<QLineEdit*> errorColumnFields;

    virtual void initializeScroller();
    virtual void initialize(GraphView* view);
    virtual void addTrace(int row);
    virtual void loadTraceList();

public slots:
    void accept() override;
    virtual void displayOptionsClicked();

protected slots:
    void languageChange() override;

private:
    QPushButton* displayOptions = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
};
