#pragma once

#include <QDialog>
#include <QList>

#include <memory>

class GraphView;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace Ui {
class GroupDialog;
}

// "Combine Traces into Numbered Groups": one editable group number per trace, filled by
// hand or by rule; OK rebuilds the groups and their panels from the numbers.
class GroupDialog : public QDialog
{
    Q_OBJECT

public:
    GroupDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                Qt::WindowFlags flags = {});
    ~GroupDialog() override;

    // The group number a fill rule gives row i; base is 0 or 1.
    enum class Rule { Separate, CombineAll, GroupsOf, Every };
    static int ruleGroupNumber(Rule rule, int i, int n, int base);

    GraphView* graphView = nullptr;  // not owned
    QList<QLineEdit*> groupFields;   // "traceGroup1" ..., in row order

public slots:
    void accept() override;
    virtual void initialize(GraphView* view);
    virtual void initializeScroller();
    // Moves the heading above the group column; run once the rows are placed.
    virtual void adjustGroupNumberLabel();
    virtual void addTrace(int number, QString& title, int groupNumber);
    virtual void separateAllTraces();
    virtual void combineAllTraces();
    virtual void combineGroupsOfTraces();
    virtual void combineEveryNthTrace();
    virtual void loadTraces();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    // Fills every field by the rule; N = 0 changes nothing.
    void fill(Rule rule, int n);
    int base() const;

    std::unique_ptr<Ui::GroupDialog> ui;
    QVBoxLayout* numberColumn = nullptr;  // "fTraceNumberLayout"
    QVBoxLayout* titleColumn = nullptr;   // "fTraceTitleLayout"
    QVBoxLayout* groupColumn = nullptr;   // "fTraceGroupLayout"
    QWidget* innerFrame = nullptr;
    bool labelPending = false;  // the heading moves when the dialog is shown
};
