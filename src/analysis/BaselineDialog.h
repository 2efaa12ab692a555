#pragma once

// "Subtract Baseline": flat, sloping or two-region, and whether the analysis toolbar's button
// skips this dialog. The command fills and reads the controls by object name.

#include "analysis/AnalysisFormDialog.h"

#include <memory>

namespace Ui {
class BaselineDialog;
}

class BaselineDialog : public AnalysisFormDialog
{
    Q_OBJECT

public:
    explicit BaselineDialog(QWidget* parent = nullptr, const char* name = "BaselineDialog", bool modal = true,
                            Qt::WindowFlags flags = {});
    ~BaselineDialog() override;

protected slots:
    void languageChange() override;

private:
    std::unique_ptr<Ui::BaselineDialog> ui;
};
