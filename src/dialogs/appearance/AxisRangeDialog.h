#pragma once

#include <QDialog>

#include <memory>

class GraphView;
class GroupView;

namespace Ui {
class AxisRangeDialog;
}

// "Change Axis Title and Range": the title, units, visible range and tick intervals of the
// X axis or of one group's Y axis, written into the view as they are edited.
class AxisRangeDialog : public QDialog
{
    Q_OBJECT

public:
    AxisRangeDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                    Qt::WindowFlags flags = {});
    ~AxisRangeDialog() override;

    GraphView* graphView = nullptr;  // not owned
    GroupView* groupView = nullptr;  // the panel whose Y axis is edited; null for the X axis
    double displayFactor = 1.0;      // data units to the units shown

public slots:
    virtual void initialize(GraphView* view, bool xAxis);
    virtual void loadGroupNames();
    virtual void loadAxisDialog();
    virtual void updateGraph();

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();
    virtual void axisChange(int index);
    virtual void defaultRangeClicked();
    virtual void automaticIntervalsSelected();
    virtual void manualIntervalsSelected();
    virtual void fromChanged(const QString& text);
    virtual void toChanged(const QString& text);
    virtual void majorChanged(const QString& text);
    virtual void minorChanged(const QString& text);
    virtual void titleChanged(const QString& text);
    virtual void unitsChanged(const QString& text);

private:
    void setTickWidgetsEnabled(bool enabled);
    // The range and interval fields show their whole numbers.
    void fitNumberFields();
    // Visible range of the edited axis, data units.
    double& rangeStart();
    double& rangeEnd();
    // A typed range end (displayed units, divided by displayFactor) or tick interval (kept
    // as typed); text that is no number changes nothing.
    void numberTyped(const QString& text, double& target, bool rangeEnd);

    std::unique_ptr<Ui::AxisRangeDialog> ui;
};
