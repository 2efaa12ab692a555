#pragma once

// The plain forms of the fitters: the question asked after every fit (keep the fitted
// curves as drawn or append them as traces), and the exponential fit's options. A dialog
// library may give its own through viewDialogs(), with the same object names.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FittedFunctionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FittedFunctionDialog(QWidget* parent = nullptr, const char* name = "FittedFunctionDialog",
                                  bool modal = true, Qt::WindowFlags flags = {});

    QGroupBox* FittedFunctionGroup;
    QRadioButton* dontSave;
    QRadioButton* appendToGraph;
    QCheckBox* limitRange;
    QPushButton* OK;

public slots:
    void activateLimitRange();
    void deactivateLimitRange();
};

class ExponentialOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExponentialOptionsDialog(QWidget* parent = nullptr, const char* name = "ExponentialOptionsDialog",
                                      bool modal = true, Qt::WindowFlags flags = {});

    QRadioButton* oneExponential;
    QRadioButton* twoExponentials;
    QRadioButton* threeExponentials;
    QRadioButton* moreExponentials;
    QLineEdit* numberOfExponentials;
    QCheckBox* addedConstant;
    QGroupBox* fittingAlgorithmGroup;
    QRadioButton* chebyshev;
    QRadioButton* simplex;
    QGroupBox* goodnessOfFitGroup;
    QRadioButton* SSE;
    QRadioButton* chiSquared;
    QRadioButton* likelihoodEstimator;
    QCheckBox* includeInResults;
    QCheckBox* bypass;
    QPushButton* cancel;
    QPushButton* OK;

public slots:
    void setOneExp();
    void setTwoExponentials();
    void setThreeExponentials();
    void setMoreExponentials();
    void deactivateGoodnessOfFit();
    void activateGoodnessOfFit();
    void SSEClicked();
    void ChiSqClicked();
    void LEClicked();
};
