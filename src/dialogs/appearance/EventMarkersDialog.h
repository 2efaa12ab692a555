#pragma once

#include <QDialog>

#include <memory>

class GraphView;

namespace Ui {
class EventMarkersDialog;
}

// "Event Markers": the markers, their notes and the cascading of the notes, each switched
// on the graph as its box changes.
class EventMarkersDialog : public QDialog
{
    Q_OBJECT

public:
    EventMarkersDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags flags = {});
    ~EventMarkersDialog() override;

    GraphView* graphView = nullptr;  // not owned

public slots:
    // Disables the boxes that depend on a flag the view has off.
    virtual void initialize(GraphView* view);
    virtual void showEventMarkersClicked(bool on);
    virtual void showEventNotesClicked(bool on);
    virtual void cascadeNotesClicked(bool on);

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    std::unique_ptr<Ui::EventMarkersDialog> ui;
};
