#pragma once

// The point dialog and the mouse dialog, which show the X and Y under the mouse, and the
// options of mouse measurement.

#include "analysis/AnalysisFormDialog.h"
#include "analysis/RangeDialog.h"

#include <QDialog>

#include <memory>

class GraphView;
class QLabel;
class QPushButton;

namespace Ui {
class PointDialog;
class MouseDialog;
class MouseMeasureDialog;
}

// A message, the X and Y values with their units, and the closing buttons.
class LiveReadoutDialog : public QDialog
{
    Q_OBJECT

public:
    LiveReadoutDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

    QLabel* messageLabel = nullptr;
    QLabel* XPosition = nullptr;
    QLabel* XUnitsLabel = nullptr;
    QLabel* YPosition = nullptr;
    QLabel* YUnitsLabel = nullptr;
    QPushButton* ok = nullptr;

    // x and y with 3 significant digits, and the Y units.
    void updateMousePosition(double x, double y, QString& units);
    // Placed where the view's live dialogs open, with the view's X units and the front
    // panel's Y units; the caller has made sure there is a front panel.
    void placeBeside(GraphView* view, LivePlacement beside = LivePlacement::ViewParent);

protected:
    void changeEvent(QEvent* event) override;
    // The texts every readout shares; the forms add their own.
    virtual void languageChange();
};

class PointDialog : public LiveReadoutDialog
{
    Q_OBJECT

public:
    explicit PointDialog(QWidget* parent = nullptr, const char* name = "pointDialog", bool modal = false,
                         Qt::WindowFlags flags = {});
    ~PointDialog() override;

    QPushButton* cancel = nullptr;

protected:
    void languageChange() override;

private:
    std::unique_ptr<Ui::PointDialog> ui;
};

// Its one button, "Done", accepts.
class MouseDialog : public LiveReadoutDialog
{
    Q_OBJECT

public:
    explicit MouseDialog(QWidget* parent = nullptr, const char* name = "mouseDialog", bool modal = false,
                         Qt::WindowFlags flags = {});
    ~MouseDialog() override;

protected:
    void languageChange() override;

private:
    std::unique_ptr<Ui::MouseDialog> ui;
};

class MouseMeasureDialog : public AnalysisFormDialog
{
    Q_OBJECT

public:
    explicit MouseMeasureDialog(QWidget* parent = nullptr, const char* name = "MouseMeasure", bool modal = true,
                                Qt::WindowFlags flags = {});
    ~MouseMeasureDialog() override;

protected slots:
    void languageChange() override;

private:
    std::unique_ptr<Ui::MouseMeasureDialog> ui;
};
