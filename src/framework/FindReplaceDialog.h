#pragma once

#include <QDialog>
#include <QPointer>

class QEvent;
class QHideEvent;
class QMenuBar;
class QShortcut;

namespace Ui {
class FindExtension;
class FindReplaceDialog;
}

// The options panel of the find-and-replace dialog: whole words, case, the
// "Only match at" options and the direction.
class FindExtension : public QWidget
{
    Q_OBJECT

public:
    FindExtension(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});
    ~FindExtension() override;

    Ui::FindExtension* ui = nullptr;  // owned

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent* event) override;
};

// The modeless find-and-replace window. It edits the find engine's state and
// runs the engine's searches; at most one exists, and it deletes itself when
// closed.
class FindReplaceDialog : public QDialog
{
    Q_OBJECT

public:
    FindReplaceDialog(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags);
    ~FindReplaceDialog() override;

    virtual void updateFields();
    virtual void presentFindDialog();
    virtual void presentReplaceDialog();
    virtual void loadCurrentSettings();
    void createMenus();

    Ui::FindReplaceDialog* ui = nullptr;  // owned
    FindExtension* extension = nullptr;   // below the main part; shown with the options
    QPointer<QMenuBar> menuBar;           // own bar while the dialog is open

public slots:
    virtual void init();
    virtual void toggleOptions();
    virtual void doFind();
    virtual void doReplace();
    virtual void doReplaceAll();

protected slots:
    virtual void languageChange();

protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    virtual void windowActivationChange(bool oldActive);

private:
    void present(bool find);
    void runClosingSteps();

    bool findMode = false;       // caption "Find"; else "Replace"
    bool closingDone = false;    // the closing steps have run
    bool wasActive = false;      // activation before the last change
    QShortcut* closeShortcut = nullptr;
};
