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
    // Items that unloadDialog leaves alone.
    std::array<bool, kMaxItems> skipped {};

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

// A dialog that stays open while the program goes on; OK writes its values
// and runs its program text. The object goes once its form has closed.
class ModelessDialog : public UserDialog
{
public:
    explicit ModelessDialog(Macro &macro);
    ~ModelessDialog() override;

    void accept() override;
    void reject() override;

    void PoseModelessDialog(QString &programText, QString &introduction, int count, const Labels &labels,
                            const Locations &locations, const Indices &indices);
    // Closes the dialog as cancelled, running nothing, and deletes the object now.
    void closeQuietly();

private:
    // Finds each item's variable again: a global by its name, a local only
    // while the call that owned it runs; either only while it keeps its kind.
    void relocateItems();
    void closed();

    QString text;
    std::array<qint32, kMaxItems> nameIds {};
    std::array<quint64, kMaxItems> owningCalls {}; // for locals: the call's serial number
    std::array<qint32, kMaxItems> kinds {};
    bool finished = false;
};
