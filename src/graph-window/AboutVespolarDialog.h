#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutVespolarDialog;
}

// The graph program's about box: the splash picture behind the version and two buttons.
class AboutVespolarDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutVespolarDialog(QWidget* parent = nullptr, const QString& name = QString(), bool modal = false,
                                 Qt::WindowFlags flags = {});
    ~AboutVespolarDialog() override;

    // The picture drawn behind the widgets; a missing one leaves the plain background.
    void setBackgroundPicture(const QString& path);
    void setVersionText(const QString& text, const QFont& font);

public slots:
    virtual void show_acknowledgments();
    virtual void launch_techSupport();

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    std::unique_ptr<Ui::AboutVespolarDialog> ui;  // the designer form's widgets
};
