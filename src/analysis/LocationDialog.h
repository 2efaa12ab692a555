#pragma once

// The location dialog: one X field kept in step with the view's location cursor.
// Non-modal, so that the view keeps its mouse input.

#include <QDialog>

#include <memory>

class GraphView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class LocationDialog;
}

class LocationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LocationDialog(QWidget* parent = nullptr, const char* name = "locationDialog", bool modal = false,
                            Qt::WindowFlags flags = {});
    ~LocationDialog() override;

    // Places the dialog, connects it with the view both ways, shows the X units and writes
    // x into the field, which moves the view's location cursor to the value as shown.
    void initialize(GraphView* view, QPoint position, double x);

    QLabel* messageLabel;
    QLineEdit* locationLineEdit;
    QLabel* unitsLabel;
    QCheckBox* allGroupsCheckBox;
    QPushButton* ok;
    QPushButton* cancel;

    double xDisplayFactor = 1.0;  // data X to displayed X
    int digits = 5;               // significant digits of the field

    void updateLocationDialog(double x);
    void locationLineEditChanged(const QString& text);

signals:
    void locationChangedByDialog(double x);

protected:
    void changeEvent(QEvent* event) override;
    virtual void languageChange();

private:
    std::unique_ptr<Ui::LocationDialog> ui;
};
