#pragma once

// The option forms of the in-place transforms: scale and offset, and normalisation, both
// designer forms.

#include "analysis/AnalysisFormDialog.h"

#include <QDialog>

#include <memory>

namespace Ui {
class ScaleAndOffsetDialog;
class NormalizeDialog;
}

// "Scale and Offset X Data": X = X x (or ÷) factor + offset.
class ScaleAndOffsetDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ScaleAndOffsetDialog(QWidget* parent = nullptr, const char* name = "scaleOffsetDialog",
                                  bool modal = true, Qt::WindowFlags flags = {});
    ~ScaleAndOffsetDialog() override;

    // Shows the form for the X or the Y data, with the data's units after the offset.
    void setAxis(bool forY, const QString& dataUnits);

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    std::unique_ptr<Ui::ScaleAndOffsetDialog> ui;
    bool yData = false;
    QString units; // null: the placeholder
};

// "Normalize": peak or average amplitude, peak direction, adjust axes and bypass.
class NormalizeDialog : public AnalysisFormDialog
{
    Q_OBJECT

public:
    explicit NormalizeDialog(QWidget* parent = nullptr, const char* name = "normalizeDialog", bool modal = true,
                             Qt::WindowFlags flags = {});

    ~NormalizeDialog() override;

public slots:
    void peakAmplitudeClicked();
    void averageAmplitudeClicked();

protected slots:
    void languageChange() override;

private:
    std::unique_ptr<Ui::NormalizeDialog> ui;
};
