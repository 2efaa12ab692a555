#pragma once

// Plain forms of the option dialogs of averaging, power spectrum and cross-correlation. A
// dialog library may give its own through viewDialogs(), with the same object names; the
// commands read the controls by those names.

#include <QDialog>

class GraphView;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// The episodes to average and the statistics to add.
class AverageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AverageDialog(QWidget* parent = nullptr, const char* name = "AverageEpisodes", bool modal = true,
                           Qt::WindowFlags flags = {});

    // Keeps the view, lists every episode and sets the boxes from the preferences.
    void initialize(GraphView* view);

    QLineEdit* episodeList;
    QRadioButton* allEpisodes;
    QRadioButton* selectedEpisodes;

public slots:
    // Every episode in the list, without changing the view.
    void allClicked();
    // The episode list into the view's selection and the boxes into the preferences.
    void accept() override;

private:
    void selectedClicked();
    void episodeListEdited();

    GraphView* view = nullptr;
    bool filling = false;  // the list is being written by the dialog itself
};

// Segments of a long trace.
class PowerSpectrumDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PowerSpectrumDialog(QWidget* parent = nullptr, const char* name = "PowerSpectrumDialog",
                                 bool modal = true, Qt::WindowFlags flags = {});

public slots:
    void processInSegmentsChanged(bool on);
    void powerOfTwoChanged(bool on);
    void pointsPerSegmentChanged(const QString& text);

private:
    QCheckBox* processInSegments;
    QCheckBox* powerOfTwo;
    QLineEdit* pointsInEachSegment;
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
