#pragma once
// The dialogs a program poses: labelled items bound to its variables, the
// two-button choice and the alert (UserDialog), and the list of mutually
// exclusive choices (RadioDialog). Values move between widgets and variables
// through the interpreter's stack locations.

#include "interpreter/MacroTypes.h"

#include <QObject>
#include <QString>

#include <array>

class Macro;
class PoseDialog;
class VesPoseDialog;
class QButtonGroup;
class QGridLayout;
class QVBoxLayout;
class QWidget;

class UserDialog : public QObject
{
public:
    static constexpr int kMaxItems = 80;
    using Labels = std::array<QString, kMaxItems>;
    using Locations = std::array<StackLocation, kMaxItems>;
    using Indices = std::array<int, kMaxItems>;

    explicit UserDialog(Macro &macro);
    ~UserDialog() override;

    // What the form's OK and Cancel do besides closing it; nothing here.
    virtual void accept();
    virtual void reject();

    // The modal item dialog; with no items the alert (the text and OK).
    void PoseUserDialog(QString &introduction, int count, const Labels &labels,
                        const Locations &locations, const Indices &indices, bool &cancelled);
    // The modal two-button choice: rejected is false when the right-hand button was chosen.
    void PoseChoiceDialog(QString &prompt, QString &leftText, QString &rightText, bool &rejected);

    // Widgets from variables, and variables from widgets.
    void loadDialog();
    void unloadDialog();

    QWidget *createLabel(int row, PoseDialog *form, QGridLayout *grid);
    QWidget *createLineEdit(int row, PoseDialog *form, QGridLayout *grid);
    QWidget *createWideLineEdit(int row, PoseDialog *form, QGridLayout *grid);
    QWidget *createCheckBox(int row, PoseDialog *form, QGridLayout *grid);
    QWidget *createRadioButton(int row, QButtonGroup *group, QVBoxLayout *layout);

protected:
    // Makes the form and puts it where dialogs are remembered to appear.
    void setUpForm(const char *name, bool modal, const QString &introduction);
    void copyItems(int count, const Labels &labels, const Locations &locations, const Indices &indices);
    // The form deleted, after events have run for up to a second.
    void releaseForm();
    StackRecord *recordOf(int item) const;

    Macro &macro;
    VesPoseDialog *form = nullptr;
    int itemCount = 0;
    Labels itemLabels;
    Locations itemLocations;
    Indices itemIndices {};
    std::array<QWidget *, kMaxItems> widgets {};
};

class RadioDialog : public UserDialog
{
public:
    using UserDialog::UserDialog;

    // The modal radio list; without Cancel when withCancel is false.
    void PoseRadioDialog(QString &introduction, int count, const Labels &labels,
                         const Locations &locations, const Indices &indices, bool withCancel,
                         bool &cancelled);
};
