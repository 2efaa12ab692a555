#pragma once

// The plain form of the histogram options. A dialog library may give its own through
// viewDialogs(), with the same object names; the commands read the controls by those names.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// Histogram options.
class HistogramDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HistogramDialog(QWidget* parent = nullptr, const char* name = "HistogramDialog", bool modal = true,
                             Qt::WindowFlags flags = {});

public slots:
    void resmapleHistogramsClicked(bool on);

private:
    QLineEdit* resampleNTimes;
};
