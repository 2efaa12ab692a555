#pragma once

#include <QDialog>

#include <memory>

class GraphView;
class QCheckBox;
class QFont;
class QLabel;

namespace Ui {
class AxisAndScaleBarDialog;
}

// "Graph Appearance": axes, axis style, scale bars, grids, ticks, thicknesses and the five
// fonts of one graph, each written into the view as it is edited. The caller keeps and
// restores the settings around the dialog.
class AxisAndScaleBarDialog : public QDialog
{
    Q_OBJECT

public:
    AxisAndScaleBarDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                          Qt::WindowFlags flags = {});
    ~AxisAndScaleBarDialog() override;

    GraphView* graphView = nullptr; // not owned

public slots:
    virtual void initialize(GraphView* view);
    virtual QString fontDescription(QFont& font);
    virtual void updateGraph();

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();
    virtual void setHorizontalMajorGridDisplayed();
    virtual void setHorizontalMinorGridDisplayed();
    virtual void setVerticalMajorGridDisplayed();
    virtual void setVerticalMinorGridDisplayed();
    virtual void setGroupTitlesDisplayed();
    virtual void setVerticalYTitles();
    virtual void setAxisLineThickness(const QString& text);
    virtual void setXBarLockedToY();
    virtual void setScaleBarThickness(const QString& text);
    virtual void setXMajorTickLength(const QString& text);
    virtual void setXMinorTickLength(const QString& text);
    virtual void setYMajorTickLength(const QString& text);
    virtual void setYMinorTickLength(const QString& text);
    virtual void setXInsideTicks();
    virtual void setXOutsideTicks();
    virtual void setYInsideTicks();
    virtual void setYOutsideTicks();
    virtual void axesClicked();
    virtual void scaleBarChanged();
    virtual void logXAxisClicked();
    virtual void logYAxisClicked();
    virtual void axisStyleChanged(int index);
    virtual void setAxisTitleFont();
    virtual void setAxisLabelFont();
    virtual void setGraphTitleFont();
    virtual void setNotesFont();
    virtual void setScaleBarFont();
    virtual void autoFontSizeClicked();
    virtual void scaleBarLengthsClicked();

private:
    void loadPictures();
    void showFontDescriptions();
    // A check box written into its view flag, then the update.
    void setFlag(bool& flag, bool value);
    void setTickLength(int& length, const QString& text);
    // Runs the font dialog on one of the view's fonts and shows the result.
    void chooseFont(QFont& font, QLabel* description);
    // Minor grid on keeps the major grid of that direction on.
    void coupleGrid(bool minor, bool& majorFlag, QCheckBox* majorBox);

    std::unique_ptr<Ui::AxisAndScaleBarDialog> ui;
};
