#pragma once

// The options of the histogram conversion: count or density, bin width and placing, and the
// confidence information added. The command fills and reads the controls by object name.

#include "analysis/AnalysisFormDialog.h"

#include <memory>

namespace Ui {
class HistogramDialog;
}

class HistogramDialog : public AnalysisFormDialog
{
    Q_OBJECT

public:
    explicit HistogramDialog(QWidget* parent = nullptr, const char* name = "HistogramDialog", bool modal = true,
                             Qt::WindowFlags flags = {});
    ~HistogramDialog() override;

public slots:
    // The resample count and its labels are enabled exactly while resampling is asked for.
    virtual void resampleHistogramsClicked(bool on);

protected slots:
    void languageChange() override;

private:
    std::unique_ptr<Ui::HistogramDialog> ui;
};
