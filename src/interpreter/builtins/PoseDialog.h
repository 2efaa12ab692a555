#pragma once
// The form every program-posed dialog shares: an introduction on top, the
// parameter area, Cancel and OK; VesPoseDialog adds the menu bar, the close
// key and the link to an owning modeless dialog.

#include <QDialog>

#include <memory>

namespace Ui {
class PoseDialog;
}
class QFrame;
class QLabel;
class QPushButton;
class QShortcut;
class UserDialog;

class PoseDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PoseDialog(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
                        Qt::WindowFlags flags = {});
    ~PoseDialog() override;

    QLabel *IntroText;
    QFrame *ParameterList;
    QPushButton *cancel;
    QPushButton *ok;

protected slots:
    virtual void languageChange();

private:
    std::unique_ptr<Ui::PoseDialog> ui;
};

class VesPoseDialog : public PoseDialog
{
    Q_OBJECT

public:
    explicit VesPoseDialog(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
                           Qt::WindowFlags flags = {});

    UserDialog *owner = nullptr; // the modeless dialog this form belongs to; none for modal ones

public slots:
    void accept() override;
    void reject() override;

private:
    QShortcut *closeShortcut = nullptr;
};
