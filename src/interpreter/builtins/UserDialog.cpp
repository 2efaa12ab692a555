/*
 * Shows a macro program's variables in a form and writes the user's answers back to the
 * interpreter's stack. The modal paths copy the item lists, build the form, run it and store
 * values only when it was accepted, then release the form. The modeless path returns with the form
 * still open and does the storing in accept, after finding the variables again, and then runs the
 * program text it was given. Items are matched by their position across labels, locations, indices
 * and widgets, so these arrays must stay in step. Widgets belong to the form and must be read
 * before it is deleted.
 */
#include "interpreter/builtins/UserDialog.h"

#include "data/Rounding.h"
#include "framework/DialogButtonSwapper.h"
#include "framework/ModalStep.h"
#include "interpreter/BusyState.h"
#include "interpreter/Macro.h"
#include "interpreter/builtins/BuiltInSupport.h"
#include "interpreter/builtins/PoseDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Works on a copy of the widget's font, so family and style are kept and only the size changes.
QFont thirteenPoints(const QWidget *widget)
{
    QFont font = widget->font();
    font.setPointSize(13);
    return font;
}

// The text is rounded to the given figures: 1234567 with 6 figures shows as 1.23457e+06. Reading
// it back untouched would lose digits, which is why editedNumber asks whether the user changed it.
QString numberText(double value, int figures) { return QString::number(value, 'g', figures); }

// The text of a line edit as a number, when the user edited it and it is one.
bool editedNumber(QWidget *widget, double &value)
{
    auto *edit = qobject_cast<QLineEdit *>(widget);
    // QLineEdit::setText clears the modified flag, so text put in by loadDialog does not count as
    // an edit.
    if (!edit || !edit->isModified())
        return false;
    bool ok = false;
    value = edit->text().toDouble(&ok);
    // An emptied field or an unfinished number gives false, and the caller then leaves the
    // variable as it was.
    return ok;
}

// Serves check boxes and radio buttons alike; a null widget counts as not checked.
bool checked(QWidget *widget)
{
    auto *button = qobject_cast<QAbstractButton *>(widget);
    return button && button->isChecked();
}

// Without a GUI application no dialog can show: the caller takes it as cancelled.
bool canShowDialogs() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

// This holds only while the kinds from ShortArray to DoubleArray have adjoining codes. A new kind
// placed between them would be taken for a numeric array too.
bool isPlainNumericArray(qint32 code)
{
    return code >= VariableType::ShortArray && code <= VariableType::DoubleArray;
}

} // namespace

UserDialog::UserDialog(Macro &interpreter)
    : macro(interpreter)
{
}

// The modal dialogs have already set form to null through releaseForm, and deleting null does
// nothing; a modeless form lives until here.
UserDialog::~UserDialog() { delete form; }

// The modal dialogs act on what exec returns, so nothing is left to do here or in reject;
// ModelessDialog puts its work into its own versions.
void UserDialog::accept() { }

void UserDialog::reject() { }

// Has to run before loadDialog. The count is forced into the arrays' capacity, and the widgets and
// skip marks of an earlier use are cleared so that unloadDialog cannot meet stale ones.
void UserDialog::copyItems(int count, const Labels &labels, const Locations &locations, const Indices &indices)
{
    itemCount = std::clamp(count, 0, kMaxItems);
    itemLabels = labels;
    itemLocations = locations;
    itemIndices = indices;
    widgets.fill(nullptr);
    skipped.fill(false);
}

void UserDialog::setUpForm(const char *name, bool modal, const QString &introduction)
{
    form = new VesPoseDialog(nullptr, name, modal);
    DialogButtonSwapper().swapButtonsInDialog(form);
    // The point (0, 0) stands for no remembered position, in which case the form is not moved.
    if (macro.dialogLocation != QPoint(0, 0))
        form->move(macro.dialogLocation);
    form->IntroText->setText(introduction);
}

void UserDialog::releaseForm()
{
    delete form;
    // Without this the destructor would delete the form a second time.
    form = nullptr;
}

// The record is fetched anew at each use instead of being kept, as the stack can change while a
// dialog is open. The result may be null, and item is not checked against the count.
StackRecord *UserDialog::recordOf(int item) const
{
    StackRecord *record = nullptr;
    macro.GetStackRecord(itemLocations[std::size_t(item)], &record);
    return record;
}

void UserDialog::PoseUserDialog(QString &introduction, int count, const Labels &labels,
                                const Locations &locations, const Indices &indices, bool &cancelled)
{
    // Set first, so that the early return already reads as a cancelled dialog.
    cancelled = true;
    if (!canShowDialogs())
        return;
    copyItems(count, labels, locations, indices);
    macro.updateAllWindows();
    BusyState &busy = macro.busy();
    busy.pauseSpinCursor();
    setUpForm("User Dialog", true, introduction);
    loadDialog();
    const int result = runModal([this] {
        form->adjustSize();
        form->show();
        const int answer = form->exec();
        if (answer == QDialog::Accepted)
            unloadDialog();
        macro.dialogLocation = form->pos();
        releaseForm();
        return answer;
    });
    cancelled = result != QDialog::Accepted;
    // Pairs with pauseSpinCursor above; a return added between the two would leave the cursor
    // paused.
    busy.resumeSpinCursor();
}

// Offers two texts to choose between, without any items. The left text goes on the cancel button
// and the right one on ok, so rejected is false only for the right choice, and closing the form
// counts as the left one.
void UserDialog::PoseChoiceDialog(QString &prompt, QString &leftText, QString &rightText, bool &rejected)
{
    rejected = true;
    if (!canShowDialogs())
        return;
    BusyState &busy = macro.busy();
    busy.pauseSpinCursor();
    setUpForm("User Dialog", true, prompt);
    form->cancel->setText(leftText);
    form->ok->setText(rightText);
    form->ok->setFocus();
    const int result = runModal([this] {
        form->adjustSize();
        form->show();
        const int answer = form->exec();
        releaseForm();
        return answer;
    });
    rejected = result != QDialog::Accepted;
    busy.resumeSpinCursor();
}

// Makes one grid row per item, with the label in column 0 and the field in column 1. A check box
// carries its own label and sits in column 0. The item's number is its row, so an item without a
// record leaves its row empty and its widget null.
void UserDialog::loadDialog()
{
    auto *grid = new QGridLayout(form->ParameterList);
    grid->setObjectName(QStringLiteral("parameterListLayout"));
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(6);
    const int figures = macro.busy().significantFigures();

    for (int i = 0; i < itemCount; ++i) {
        StackRecord *record = recordOf(i);
        if (!record)
            continue;
        const Variable &v = record->variable;
        const QString &label = itemLabels[std::size_t(i)];
        // For scalar kinds the index plays no part; only the array cases use it.
        const unsigned index = unsigned(itemIndices[std::size_t(i)]);
        QWidget *editor = nullptr;
        const auto labelled = [&](QWidget *made) {
            static_cast<QLabel *>(createLabel(i, form, grid))->setText(label);
            return made;
        };
        switch (v.type.code) {
        case VariableType::Int:
            editor = labelled(createLineEdit(i, form, grid));
            static_cast<QLineEdit *>(editor)->setText(QString::number(v.value.intValue));
            break;
        case VariableType::Double:
            editor = labelled(createLineEdit(i, form, grid));
            static_cast<QLineEdit *>(editor)->setText(numberText(v.value.doubleValue, figures));
            break;
        case VariableType::Bool:
            editor = createCheckBox(i, form, grid);
            static_cast<QCheckBox *>(editor)->setText(label);
            static_cast<QCheckBox *>(editor)->setChecked(v.value.boolValue);
            break;
        case VariableType::String:
            editor = labelled(createWideLineEdit(i, form, grid));
            // A variable whose string pointer is null shows as an empty field.
            static_cast<QLineEdit *>(editor)->setText(v.value.string ? *v.value.string : QString());
            break;
        case VariableType::ShortArray:
        case VariableType::IntArray:
        case VariableType::FloatArray:
        case VariableType::DoubleArray:
            editor = labelled(createLineEdit(i, form, grid));
            static_cast<QLineEdit *>(editor)->setText(numberText(v.at(index), figures));
            break;
        case VariableType::BoolArray:
            editor = createCheckBox(i, form, grid);
            static_cast<QCheckBox *>(editor)->setText(label);
            static_cast<QCheckBox *>(editor)->setChecked(v.at(index) != 0.0);
            break;
        case VariableType::StringArray:
            editor = labelled(createWideLineEdit(i, form, grid));
            static_cast<QLineEdit *>(editor)->setText(v.stringAt(index));
            break;
        default:
            qDebug().noquote() << "In PoseUserDialog: Unknown type";
            break;
        }
        widgets[std::size_t(i)] = editor;
        // Later items do not ask for the focus, so typing starts in the first field.
        if (i == 0 && editor)
            editor->setFocus();
    }

    // With no items the form is a plain message, and there is nothing to cancel.
    if (itemCount == 0)
        form->cancel->hide();
    // Keeps cancel from being the button that the keyboard acts on at first.
    if (form->focusWidget() == form->cancel)
        form->ok->setFocus();
}

// Numbers are written only when edited, so a value shown rounded keeps its full precision.
// Booleans and strings are written back in any case, as their widgets show them exactly.
void UserDialog::unloadDialog()
{
    for (int i = 0; i < itemCount; ++i) {
        // relocateItems sets skipped for items of a modeless dialog whose variable can no longer
        // be found; for a modal one it stays false.
        StackRecord *record = skipped[std::size_t(i)] ? nullptr : recordOf(i);
        if (!record)
            continue;
        Variable &v = record->variable;
        QWidget *widget = widgets[std::size_t(i)];
        const StackLocation &location = itemLocations[std::size_t(i)];
        const qint64 index = itemIndices[std::size_t(i)];
        // Checked now and not when the form was built, because an array of a modeless dialog may
        // have changed its size since then.
        const bool inside = v.isArray() && index >= 0 && index < qint64(v.size());
        double number = 0.0;
        switch (v.type.code) {
        case VariableType::Int:
            if (editedNumber(widget, number))
                macro.SetStackIntValue(location, roundToInt(number));
            break;
        case VariableType::Double:
            if (editedNumber(widget, number))
                macro.SetStackValue(location, number);
            break;
        case VariableType::Bool:
            macro.SetStackBoolValue(location, checked(widget));
            break;
        case VariableType::String:
            if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
                Variable text = builtIns::makeString(macro, edit->text());
                // If makeString does not deliver a string, the variable keeps its old content.
                if (text.type.code == VariableType::String)
                    macro.SetStackVariable(location, text);
            }
            break;
        case VariableType::BoolArray:
            if (inside && widget)
                v.set(unsigned(index), checked(widget) ? 1.0 : 0.0);
            break;
        case VariableType::StringArray:
            if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && inside)
                v.setString(unsigned(index), edit->text());
            break;
        default:
            // The numeric arrays share one path here; a kind that loadDialog made no field for
            // ends in the message below.
            if (isPlainNumericArray(v.type.code)) {
                if (inside && editedNumber(widget, number))
                    v.set(unsigned(index), number);
            } else {
                qDebug().noquote() << "In PoseUserDialog: Unknown type";
            }
            break;
        }
    }
}

QWidget *UserDialog::createLabel(int row, PoseDialog *form, QGridLayout *grid)
{
    auto *label = new QLabel(form->ParameterList);
    // Rows are 30 pixels apart, so row 2 starts at 72. A label 17 high at offset 12 and a field 22
    // high at offset 10 share about the same middle, near 21. Once the grid is active it decides
    // the real geometry.
    label->setGeometry(10, 30 * row + 12, 120, 17);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    label->setMinimumWidth(120);
    label->setFont(thirteenPoints(label));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, 0);
    return label;
}

QWidget *UserDialog::createLineEdit(int row, PoseDialog *form, QGridLayout *grid)
{
    // Starts from the wide field, which is already in the grid, and narrows it; the limit of 70
    // replaces the 200 set there.
    auto *edit = static_cast<QLineEdit *>(createWideLineEdit(row, form, grid));
    edit->setGeometry(136, 30 * row + 10, 42, 22);
    edit->setMaximumWidth(70);
    edit->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    auto *validator = new QDoubleValidator(edit);
    validator->setLocale(QLocale::c());
    validator->setNotation(QDoubleValidator::ScientificNotation);
    edit->setValidator(validator);
    return edit;
}

// Used as it is for strings, which get no validator. The plain QWidget pointer returned does point
// to a QLineEdit, and callers rely on that when they cast.
QWidget *UserDialog::createWideLineEdit(int row, PoseDialog *form, QGridLayout *grid)
{
    auto *edit = new QLineEdit(form->ParameterList);
    edit->setGeometry(136, 30 * row + 10, 200, 22);
    edit->setMaximumWidth(200);
    grid->addWidget(edit, row, 1);
    return edit;
}

QWidget *UserDialog::createCheckBox(int row, PoseDialog *form, QGridLayout *grid)
{
    auto *box = new QCheckBox(form->ParameterList);
    box->setGeometry(10, 30 * row + 12, 120, 17);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimumSize(120, 17);
    box->setFont(thirteenPoints(box));
    // Column 0 is free here because an item with a check box gets no separate label.
    grid->addWidget(box, row, 0);
    return box;
}

QWidget *UserDialog::createRadioButton(int row, QButtonGroup *group, QVBoxLayout *layout)
{
    // The layout must already be installed on a widget, or the button would have no parent.
    // PoseRadioDialog sees to this by creating the layout on its group box.
    auto *button = new QRadioButton(layout->parentWidget());
    group->addButton(button, row);
    button->setGeometry(10, 30 * row + 12, 120, 17);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumSize(120, 17);
    layout->addWidget(button);
    return button;
}

// The items act as one choice: at most one button is on, and after ok each item is stored as true
// or false, not just the one that was picked. When cancelled, no variable is changed.
void RadioDialog::PoseRadioDialog(QString &introduction, int count, const Labels &labels,
                                  const Locations &locations, const Indices &indices, bool withCancel,
                                  bool &cancelled)
{
    cancelled = true;
    if (!canShowDialogs())
        return;
    copyItems(count, labels, locations, indices);
    BusyState &busy = macro.busy();
    busy.pauseSpinCursor();
    setUpForm("Radio Dialog", true, introduction);
    if (!withCancel)
        form->cancel->hide();

    auto *outer = new QVBoxLayout(form->ParameterList);
    outer->setObjectName(QStringLiteral("parameterListLayout"));
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(1);
    auto *box = new QGroupBox(form->ParameterList);
    box->setFlat(true);
    outer->addWidget(box);
    auto *list = new QVBoxLayout(box);
    list->setObjectName(QStringLiteral("radioListLayout"));
    list->setContentsMargins(10, 10, 10, 10);
    list->setSpacing(6);
    auto *group = new QButtonGroup(box);
    // An exclusive group switches the former button off when another is checked, so the loop that
    // stores the answers finds one true value.
    group->setExclusive(true);

    // The first item that holds true is chosen; with none, the last.
    const auto state = [this](int item) {
        // An item whose record is missing or whose kind is not boolean counts as false, yet it
        // still gets a button.
        const StackRecord *record = recordOf(item);
        if (!record)
            return false;
        const Variable &v = record->variable;
        switch (v.type.code) {
        case VariableType::Bool:
            return v.value.boolValue;
        case VariableType::Int:
            return v.value.intValue != 0;
        case VariableType::BoolArray:
            return v.at(unsigned(itemIndices[std::size_t(item)])) != 0.0;
        default:
            qDebug().noquote() << "PoseRadioDialog: non-boolean type";
            return false;
        }
    };
    int chosen = -1;
    // Stops at the first hit: false, true, true picks item 1, and four false items pick item 3.
    // With no items chosen ends as -1 and no button is made.
    for (int i = 0; i < itemCount && chosen < 0; ++i)
        if (state(i))
            chosen = i;
    if (chosen < 0)
        chosen = itemCount - 1;
    for (int i = 0; i < itemCount; ++i) {
        auto *button = static_cast<QRadioButton *>(createRadioButton(i, group, list));
        button->setText(itemLabels[std::size_t(i)]);
        button->setChecked(i == chosen);
        widgets[std::size_t(i)] = button;
        if (i == 0)
            button->setFocus();
    }
    if (form->focusWidget() == form->cancel)
        form->ok->setFocus();

    // Unlike in PoseUserDialog, the form outlives this step, since the buttons are still read
    // below.
    const int result = runModal([this] {
        form->adjustSize();
        form->show();
        return form->exec();
    });
    cancelled = result != QDialog::Accepted;
    if (!cancelled) {
        for (int i = 0; i < itemCount; ++i) {
            StackRecord *record = recordOf(i);
            if (!record)
                continue;
            Variable &v = record->variable;
            const bool on = checked(widgets[std::size_t(i)]);
            const qint64 index = itemIndices[std::size_t(i)];
            switch (v.type.code) {
            case VariableType::Bool:
            case VariableType::Int:
                // An Int item becomes a Bool here, so its kind differs after the dialog. The bits
                // are cleared before boolValue is set, so nothing of the old integer stays behind
                // in the shared storage.
                v.type = VariableType::Bool;
                v.value.bits = 0;
                v.value.boolValue = on;
                break;
            case VariableType::BoolArray:
                if (index >= 0 && index < qint64(v.size()))
                    v.set(unsigned(index), on ? 1.0 : 0.0);
                break;
            default:
                qDebug().noquote() << "PoseRadioDialog: non-boolean type";
                break;
            }
        }
    }
    busy.resumeSpinCursor();
    // The position is kept even after a cancel, and it must be read before the form goes.
    macro.dialogLocation = form->pos();
    releaseForm();
    if (WindowManagerApplication *app = wmApp())
        app->processUpdateEvents(1000);
}

ModelessDialog::ModelessDialog(Macro &interpreter)
    : UserDialog(interpreter)
{
}

ModelessDialog::~ModelessDialog()
{
    // This runs before the base destructor deletes the form, so the form cannot call back into an
    // object that is already half destroyed.
    if (form)
        form->owner = nullptr;
}

// Returns while the form is still open; accept or reject finishes the work later. By then the
// stack may have changed, so besides the locations it notes what identifies each variable: name,
// kind and, for a local one, the call it belongs to.
void ModelessDialog::PoseModelessDialog(QString &programText, QString &introduction, int count,
                                        const Labels &labels, const Locations &locations, const Indices &indices)
{
    text = programText;
    copyItems(count, labels, locations, indices);
    // The last serial is the innermost call. With serials 4 and 9 active, a local item notes 9;
    // globals, and locals without an active call, note 0.
    const quint64 innermostCall = macro.activeCallSerials.empty() ? 0 : macro.activeCallSerials.back();
    for (int i = 0; i < itemCount; ++i) {
        const StackRecord *record = recordOf(i);
        nameIds[std::size_t(i)] = record ? record->nameId : -1;
        kinds[std::size_t(i)] = record ? record->variable.type.code : -1;
        owningCalls[std::size_t(i)] = itemLocations[std::size_t(i)].global ? 0 : innermostCall;
    }
    macro.updateAllWindows();
    setUpForm("User Dialog", false, introduction);
    // Needed for the form to reach accept and reject of this object; the modal dialogs leave it
    // out.
    form->owner = this;
    loadDialog();
    macro.openModelessDialogs.emplace_back(this);
    // The program may go on running with the form open; accept and reject start the cursor again
    // under the same condition.
    if (macro.runNesting > 0)
        macro.busy().stopSpinCursor();
    form->adjustSize();
    form->show();
}

// Must run before unloadDialog, which writes to whatever the locations point at. A global is
// searched for by name, so one that was at index 5 and is now at 3 gets the new index. A local
// keeps its index and counts only while the call that posed the dialog is still active.
void ModelessDialog::relocateItems()
{
    const std::vector<quint64> &running = macro.activeCallSerials;
    for (int i = 0; i < itemCount; ++i) {
        const auto n = std::size_t(i);
        StackLocation &location = itemLocations[n];
        bool found = false;
        if (location.global) {
            for (qint32 g = 0; g < macro.globalCount; ++g) {
                if (macro.globalStack[std::size_t(g)].nameId == nameIds[n]) {
                    location.index = g;
                    found = true;
                    break;
                }
            }
        } else {
            // The serial 0 stands for no call, so a local noted without one is never taken as
            // found.
            found = owningCalls[n] != 0 && std::find(running.begin(), running.end(), owningCalls[n]) != running.end();
        }
        const StackRecord *record = found ? recordOf(i) : nullptr;
        // The last check covers both cases: the slot must still hold the same name and kind. A
        // variable that was Int and has become Bool is skipped, while the other items are still
        // stored.
        skipped[n] = !record || record->nameId != nameIds[n] || record->variable.type.code != kinds[n];
    }
}

void ModelessDialog::accept()
{
    // ExecuteString below may run for long, and a second accept or reject in that time must not
    // store or run anything again.
    if (finished)
        return;
    finished = true;
    relocateItems();
    // The values are stored before the program text runs, so that text already sees what the user
    // entered.
    unloadDialog();
    ++macro.statementEpoch;
    if (macro.runNesting > 0)
        macro.busy().startSpinCursor();
    // A copy is passed, so the stored text stays as it was whatever ExecuteString does with its
    // argument.
    QString program = text;
    macro.ExecuteString(program);
    closed();
}

void ModelessDialog::reject()
{
    if (finished)
        return;
    // Nothing is stored and the program text is not run; only the cursor and the list of open
    // dialogs are put in order.
    finished = true;
    if (macro.runNesting > 0)
        macro.busy().startSpinCursor();
    closed();
}

// The form is still inside its own accept or reject: both go later.
void ModelessDialog::closed()
{
    auto &open = macro.openModelessDialogs;
    // Leaves the list at once, although the object itself lives on until the event loop gets to
    // deleteLater.
    open.erase(std::remove(open.begin(), open.end(), QPointer<QObject>(this)), open.end());
    deleteLater();
}

// Ends the dialog without storing values or running its text. It does not take itself off
// openModelessDialogs, so that is left to the caller.
void ModelessDialog::closeQuietly()
{
    finished = true;
    if (form) {
        // Cut before hiding, so that the form cannot report back while it closes.
        form->owner = nullptr;
        form->hide();
    }
    // This deletes the form at once as well, so it must not be called from within the form's own
    // accept or reject, and the caller must not touch the object afterwards.
    delete this;
}
