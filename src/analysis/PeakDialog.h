#pragma once

// The options of peak measurement: peak type, direction, detection criteria, shape measures,
// table layout, range and bypass, with the threshold line that follows the threshold while
// the form is open. Tests may give their own through viewDialogs().peak, with the same
// object names and members.

#include "framework/NumberFields.h"

#include <QDialog>
#include <QPointer>

#include <map>
#include <memory>

class GraphView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace Ui {
class PeakDialog;
}

class PeakDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PeakDialog(QWidget* parent = nullptr, const char* name = "PeakDialog", bool modal = true,
                        Qt::WindowFlags flags = {});
    ~PeakDialog() override;

    // The threshold line through the view; drawn and erased at most once each way.
    virtual void updateThresholdLine();
    virtual void eraseThresholdLine();
    virtual void drawThresholdLine();

    // Numbers as the form shows them: 4 significant digits.
    static QString fieldText(double value);
    // Writes a stored value into a field; reading the field back while its text is the one
    // written gives that value itself, not the shown digits.
    void writeField(QLineEdit* field, double value);
    // The number in a field: the value written while untouched, else the text's number
    // (0 for text that is not a finite number).
    double fieldValue(const QLineEdit* field) const;
    // Raised (the dialog's blocked signals) while the command fills the form: the threshold
    // line is left alone.
    bool loading() const { return signalsBlocked(); }

    bool thresholdLineDrawn = false;   // the threshold line is on the graph now
    double thresholdValue = 0.0;       // percent, or displayed Y units of the front group
    bool thresholdIsPercentage = true; // the threshold is a percentage of the largest excursion
    int peakDirection = 0;             // 0 automatic, 1 positive, -1 negative
    QPointer<GraphView> graphView;     // the view served; not owned

    QTabWidget* tabWidget3;
    QRadioButton* maximum;
    QRadioButton* first;
    QRadioButton* all;
    QRadioButton* positive;
    QRadioButton* negative;
    QRadioButton* automatic;
    QGroupBox* detectionCriteriaGroup;
    QRadioButton* percentageThreshold;
    QRadioButton* absoluteThreshold;
    QLineEdit* peakThreshold;
    QLabel* peakUnits;
    QLineEdit* valleyThreshold;
    QLabel* valleyUnits;
    QCheckBox* baseline;
    QCheckBox* rise;
    QLineEdit* measureRiseFrom;
    QLineEdit* measureRiseTo;
    QCheckBox* widthCheck;
    QLineEdit* measureWidthAt;
    QCheckBox* decay;
    QLineEdit* measureDecayFrom;
    QLineEdit* measureDecayTo;
    QCheckBox* onset;
    QLineEdit* measureOnsetAt;
    QCheckBox* amplitude;
    QCheckBox* position;
    QGroupBox* averageGroup;
    QCheckBox* meanAmplitude;
    QLineEdit* averagePeakFrom;
    QLineEdit* averagePeakTo;
    QLabel* fromUnits;
    QLabel* toUnits;
    QCheckBox* startNewTable;
    QCheckBox* addEpisodeColumn;
    QCheckBox* restrictRange;
    QCheckBox* bypass;

public slots:
    // Keeps the view and takes its threshold, threshold mode and direction; no line drawn.
    virtual void initialize(GraphView* view);
    virtual void amplitudeClicked();
    virtual void meanAmplitudeClicked();
    virtual void maximumClicked();
    virtual void firstClicked();
    virtual void allClicked();
    virtual void absoluteThresholdClicked();
    virtual void percentageThresholdClicked();
    virtual void peakThresholdChanged(const QString& text);
    virtual void automaticClicked();
    virtual void positiveClicked();
    virtual void negativeClicked();
    virtual void riseClicked();
    virtual void decayClicked();
    virtual void widthClicked();
    virtual void onsetClicked();

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    void directionClicked(int direction);
    // The number a field's text stands for, by the field's binding.
    double boundValue(const QLineEdit* field, const QString& text) const;
    // The front group's displayed Y units, as text.
    QString frontUnits() const;

    QList<QWidget*> riseRow;
    QList<QWidget*> widthRow;
    QList<QWidget*> decayRow;
    QList<QWidget*> onsetRow;
    QList<QWidget*> averageRow;
    std::map<const QLineEdit*, BoundNumber> boundFields;
    std::unique_ptr<Ui::PeakDialog> ui;
};
