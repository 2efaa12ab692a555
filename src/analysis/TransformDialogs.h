#pragma once

// The option forms of the in-place transforms: filter cut-off, scale and offset and
// normalisation. Scale and offset and normalisation are designer forms; tests may give
// their own through viewDialogs(), with the same object names.

#include <QDialog>

#include <memory>

class QLineEdit;

namespace Ui {
class ScaleAndOffsetDialog;
class NormalizeDialog;
}

// "Low-Pass Gaussian Filter": the cut-off and the width of the shortest event that passes,
// each following the other as it is typed.
class FilterDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int significantDigits MEMBER significantDigits)

public:
    explicit FilterDialog(QWidget* parent = nullptr, const char* name = "FilterDialog", bool modal = true,
                          Qt::WindowFlags flags = {});

    int significantDigits = 6;  // digits of a field written from the other

public slots:
    void frequencyChanged(const QString& text);
    void widthChanged(const QString& text);

private:
    // Writes the constant divided by the number in text into target, unless target has the
    // focus, the text is not a number or target already shows that.
    void follow(const QString& text, QLineEdit* target);

    QLineEdit* filterCutoff;
    QLineEdit* filterWidth;
    int rewriting = 0;          // depth of rewrites in progress
};

// "Scale and Offset X Data": X = X x (or ÷) factor + offset.
class ScaleAndOffsetDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ScaleAndOffsetDialog(QWidget* parent = nullptr, const char* name = "scaleOffsetDialog",
                                  bool modal = true, Qt::WindowFlags flags = {});
    ~ScaleAndOffsetDialog() override;

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    std::unique_ptr<Ui::ScaleAndOffsetDialog> ui;
};

// "Normalize": peak or average amplitude, peak direction, adjust axes and bypass.
class NormalizeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NormalizeDialog(QWidget* parent = nullptr, const char* name = "normalizeDialog", bool modal = true,
                             Qt::WindowFlags flags = {});

    ~NormalizeDialog() override;

public slots:
    void peakAmplitudeClicked();
    void averageAmplitudeClicked();

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    std::unique_ptr<Ui::NormalizeDialog> ui;
};
