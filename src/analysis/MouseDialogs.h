#pragma once

// The point dialog and the mouse dialog, which show the X and Y under the mouse, and the
// options of mouse measurement. Plain forms; a dialog library may give its own through
// viewDialogs().point, .mouse and .mouseMeasure, with the same object names.

#include <QDialog>

class GraphView;
class QLabel;
class QPushButton;

// A message, the X and Y values with their units, and the closing buttons.
class LiveReadoutDialog : public QDialog
{
    Q_OBJECT

public:
    LiveReadoutDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

    QLabel* messageLabel;
    QLabel* XPosition;
    QLabel* XUnitsLabel;
    QLabel* YPosition;
    QLabel* YUnitsLabel;
    QPushButton* ok;

    // x and y with 3 significant digits, and the Y units.
    void updateMousePosition(double x, double y, QString& units);
    // Placed where the view's live dialogs open, with the view's X units and the front
    // panel's Y units; the caller has made sure there is a front panel.
    void placeBeside(GraphView* view);

protected:
    // Adds the buttons below the readout; ok accepts.
    void addButtons(QPushButton* cancelButton);
};

class PointDialog : public LiveReadoutDialog
{
    Q_OBJECT

public:
    explicit PointDialog(QWidget* parent = nullptr, const char* name = "pointDialog", bool modal = false,
                         Qt::WindowFlags flags = {});

    QPushButton* cancel;
};

// Its one button, "Done", accepts.
class MouseDialog : public LiveReadoutDialog
{
    Q_OBJECT

public:
    explicit MouseDialog(QWidget* parent = nullptr, const char* name = "mouseDialog", bool modal = false,
                         Qt::WindowFlags flags = {});
};

class MouseMeasureDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MouseMeasureDialog(QWidget* parent = nullptr, const char* name = "MouseMeasure", bool modal = true,
                                Qt::WindowFlags flags = {});
};
