#pragma once

// The fitters' option forms: the question asked after every fit (keep the fitted curves
// as drawn or append them as traces), and the exponential fit's options.

#include <QDialog>

#include <memory>

namespace Ui {
class FittedFunctionDialog;
class ExponentialOptionsDialog;
}

// "Don't Save" or "Append to Graph", optionally over a range chosen afterwards.
class FittedFunctionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FittedFunctionDialog(QWidget* parent = nullptr, const char* name = "FittedFunctionDialog",
                                  bool modal = true, Qt::WindowFlags flags = {});
    ~FittedFunctionDialog() override;

public slots:
    void activateLimitRange();
    void deactivateLimitRange();

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    std::unique_ptr<Ui::FittedFunctionDialog> ui;
};

// "Exponential Fit": components, added constant, algorithm and criterion, and bypass.
class ExponentialOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExponentialOptionsDialog(QWidget* parent = nullptr, const char* name = "ExponentialOptionsDialog",
                                      bool modal = true, Qt::WindowFlags flags = {});
    ~ExponentialOptionsDialog() override;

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

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    void setFixedNumber(const char* number);

    std::unique_ptr<Ui::ExponentialOptionsDialog> ui;
};
