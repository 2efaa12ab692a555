#pragma once

// Plain forms of the option dialogs of averaging, histograms, power spectrum and
// cross-correlation. A dialog library may give its own through viewDialogs(), with the
// same object names; the commands read the controls by those names.

#include <QDialog>

class GraphView;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// Histogram options.
class HistogramDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HistogramDialog(QWidget* parent = nullptr, const char* name = "HistogramDialog", bool modal = true,
                             Qt::WindowFlags flags = {});

public slots:
    void resmapleHistogramsClicked(bool on);

private:
    QLineEdit* resampleNTimes;
};

// Two lists of the document's traces: box i of each list stands for trace index i.
class CrossCorrelateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CrossCorrelateDialog(QWidget* parent = nullptr, const char* name = "CrossCorrelateDialog",
                                  bool modal = true, Qt::WindowFlags flags = {});

    void initializeScroller();
    // Binds the dialog to the view and its document and loads both lists.
    void initialize(GraphView* view);
};
