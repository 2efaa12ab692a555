#pragma once

// The options of cursor measurement: which statistics to compute, and whether the analysis
// toolbar's button skips this dialog.

#include "analysis/AnalysisFormDialog.h"

#include <memory>

namespace Ui {
class CursorMeasureDialog;
}

class CursorMeasureDialog : public AnalysisFormDialog
{
    Q_OBJECT

public:
    explicit CursorMeasureDialog(QWidget* parent = nullptr, const char* name = "CursorMeasure", bool modal = true,
                                 Qt::WindowFlags flags = {});
    ~CursorMeasureDialog() override;

protected slots:
    void languageChange() override;

private:
    std::unique_ptr<Ui::CursorMeasureDialog> ui;
};
