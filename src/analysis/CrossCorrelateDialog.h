#pragma once

// "Cross Correlate Pairs of Traces": two lists of the graph's traces, built at run time;
// every trace checked in the first is correlated with every trace checked in the second.

#include "analysis/AnalysisFormDialog.h"

#include <memory>

class GraphDocument;
class GraphView;
class QCheckBox;
class QFrame;
class QVBoxLayout;

namespace Ui {
class CrossCorrelateDialog;
}

class CrossCorrelateDialog : public AnalysisFormDialog
{
    Q_OBJECT

public:
    explicit CrossCorrelateDialog(QWidget* parent = nullptr, const char* name = "CrossCorrelateDialog",
                                  bool modal = true, Qt::WindowFlags flags = {});
    ~CrossCorrelateDialog() override;

    // The check boxes of each list, one per trace in document order; the frames own them.
    QList<QCheckBox*> traceCheckBoxes_1;
    QList<QCheckBox*> traceCheckBoxes_2;
    GraphDocument* document = nullptr;
    GraphView* graphView = nullptr;

public slots:
    // The scroll views of both lists, empty.
    void initializeScroller();
    // Keeps the view and its document and loads both lists.
    void initialize(GraphView* view);
    // A heading and one numbered row per trace into each list, none checked.
    void loadTraceLists();

protected slots:
    void languageChange() override;
    void allClicked_1();
    void allClicked_2();
    void noneClicked_1();
    void noneClicked_2();

private:
    // One list's scroll contents and its two columns.
    struct TraceList {
        QFrame* contents = nullptr;
        QVBoxLayout* numbers = nullptr;
        QVBoxLayout* boxes = nullptr;
    };

    std::unique_ptr<Ui::CrossCorrelateDialog> ui;
    TraceList lists[2];
};
