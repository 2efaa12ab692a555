#pragma once

// The option forms of the power spectrum ("Power Spectrum": segments of a long range) and
// of the low-pass Gaussian filter ("Low-Pass Gaussian Filter": the cut-off and the width of
// the shortest event that passes, each following the other as it is typed).

#include "analysis/AnalysisFormDialog.h"

#include <memory>

namespace Ui {
class PowerSpectrumDialog;
class FilterDialog;
}

// The largest power of two not above count: 1 below 2, at most 2^30.
int powerOfTwoAtMost(qint64 count);

class PowerSpectrumDialog : public AnalysisFormDialog
{
    Q_OBJECT

public:
    explicit PowerSpectrumDialog(QWidget* parent = nullptr, const char* name = "PowerSpectrumDialog",
                                 bool modal = true, Qt::WindowFlags flags = {});
    ~PowerSpectrumDialog() override;

public slots:
    // Enables the segment controls exactly while on.
    void processInSegmentsChanged(bool on);
    // Locks the count while on, and rounds it.
    void powerOfTwoChanged(bool on);
    // While the power-of-two option is on, rounds the count down to a power of two.
    void pointsPerSegmentChanged(const QString& text);
    void multiplyByTwoClicked();
    void divideByTwoClicked();

protected slots:
    void languageChange() override;

private:
    void writeCount(qint64 count);

    std::unique_ptr<Ui::PowerSpectrumDialog> ui;
};

class FilterDialog : public AnalysisFormDialog
{
    Q_OBJECT
    Q_PROPERTY(int significantDigits MEMBER significantDigits)

public:
    explicit FilterDialog(QWidget* parent = nullptr, const char* name = "FilterDialog", bool modal = true,
                          Qt::WindowFlags flags = {});
    ~FilterDialog() override;

    int significantDigits = 6;  // digits of a field written from the other

public slots:
    void frequencyChanged(const QString& text);
    void widthChanged(const QString& text);

protected slots:
    void languageChange() override;

private:
    std::unique_ptr<Ui::FilterDialog> ui;
    int rewriting = 0;  // depth of rewrites in progress
};
