#pragma once

#include "dialogs/appearance/CheckBoxColumn.h"

#include <QDialog>

#include <memory>

class GraphView;

namespace Ui {
class DeleteDialog;
}

// "Delete Selected Traces": one check box per group panel or per trace (checked = delete);
// OK deletes them through the view, which keeps every column another trace still uses.
class DeleteDialog : public QDialog
{
    Q_OBJECT

public:
    DeleteDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                 Qt::WindowFlags flags = {});
    ~DeleteDialog() override;

    GraphView* graphView = nullptr;  // not owned
    CheckBoxColumn rows;

public slots:
    void accept() override;
    virtual void initializeScroller();
    virtual void initialize(GraphView* view);
    virtual void loadGroupList();
    virtual void loadTraceList();
    virtual void addCheckBox(QString& text);
    virtual void deleteGroupsClicked();
    virtual void deleteTracesClicked();
    virtual void dontDeleteClicked();
    virtual void deleteAllClicked();
    virtual void deleteEveryNthClicked();

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    void reload(bool traces);

    std::unique_ptr<Ui::DeleteDialog> ui;
};
