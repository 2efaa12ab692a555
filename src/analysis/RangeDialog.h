#pragma once

// The range dialog: a From and a To field kept in step with the view's two range cursors.
// Non-modal, so that the view keeps its mouse input.

#include <QDialog>

#include <memory>

class GraphView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class RangeDialog;
}

class RangeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RangeDialog(QWidget* parent = nullptr, const char* name = "rangeDialog", bool modal = false,
                         Qt::WindowFlags flags = {});
    ~RangeDialog() override;

    // Places the dialog, connects it with the view both ways, shows the X units and writes
    // min and max into the fields, which moves the view's cursors to the values as shown.
    void initialize(GraphView* view, QPoint position, double min, double max);
    // The field's value in data units; text that is not a number reads as 0.
    double fieldValue(const QLineEdit* field) const;

    QLabel* messageLabel;
    QLineEdit* fromLineEdit;
    QLineEdit* toLineEdit;
    QLabel* unitsLabel;
    QCheckBox* allGroupsCheckBox;
    QPushButton* ok;
    QPushButton* cancel;

    double xDisplayFactor = 1.0;  // data X to displayed X
    int digits = 5;               // significant digits of the fields

    void updateRangeMin(double x);
    void updateRangeMax(double x);
    void fromChanged(const QString& text);
    void toChanged(const QString& text);

signals:
    void rangeMinChanged(double x);
    void rangeMaxChanged(double x);

protected:
    void changeEvent(QEvent* event) override;
    virtual void languageChange();

private:
    void writeValue(QLineEdit* field, double x);

    std::unique_ptr<Ui::RangeDialog> ui;
};

// A field's text as a displayed value over the factor; text that is not a finite number,
// or a factor of 0, reads as 0.
double readDisplayedValue(const QString& text, double displayFactor);

// Whose corner a never-placed live dialog opens at.
enum class LivePlacement { ViewParent, View };

// Where a live dialog of the view opens: the remembered position, or, when never placed,
// beside the plot of the view's parent widget (or of the view itself); then kept on screen.
void placeLiveDialog(QDialog* dialog, GraphView* view, QPoint position,
                     LivePlacement beside = LivePlacement::ViewParent);
