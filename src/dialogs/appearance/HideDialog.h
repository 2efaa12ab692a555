#pragma once

#include "dialogs/appearance/CheckBoxColumn.h"

#include <QDialog>

#include <memory>

class GraphView;

namespace Ui {
class HideDialog;
}

// "Hide Selected Groups or Traces": one check box per group panel or per trace (checked =
// hidden); OK hides and shows them.
class HideDialog : public QDialog
{
    Q_OBJECT

public:
    HideDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
               Qt::WindowFlags flags = {});
    ~HideDialog() override;

    GraphView* graphView = nullptr;  // not owned
    CheckBoxColumn rows;

public slots:
    void accept() override;
    virtual void initializeScroller();
    virtual void initialize(GraphView* view);
    virtual void loadGroupList();
    virtual void loadTraceList();
    virtual void addCheckBox(QString& text, bool checked);
    virtual void hideGroupsClicked();
    virtual void hideTracesClicked();
    virtual void hideAllClicked();
    virtual void showAllClicked();
    virtual void hideEveryNthClicked();
    virtual void showEveryNthClicked();

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    void reload(bool traces);

    std::unique_ptr<Ui::HideDialog> ui;
};
