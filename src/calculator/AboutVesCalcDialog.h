#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutVesCalcDialog;
}

// The calculator's about box: picture, version and three buttons that each
// close it after their action.
class AboutVesCalcDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutVesCalcDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~AboutVesCalcDialog() override;

public slots:
    virtual void show_acknowledgments();
    virtual void launch_techSupport();
    virtual void launch_VesCalcWebPage();

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    std::unique_ptr<Ui::AboutVesCalcDialog> ui;  // the designer form's widgets
};
