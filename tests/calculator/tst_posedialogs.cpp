// Dialogs posed by programs: reading their item lists, the values moving
// between widgets and variables, cancelling, and the modal protocol.

#include "CalcTestLayer.h"

#include "../interpreter/tst_evaluator_support.h"

#include "framework/WindowMenu.h"
#include "interpreter/ValueKinds.h"
#include "interpreter/builtins/PoseDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalSpy>

#include <utility>

namespace {

// The global of that name, or null.
const Variable *global(const QString &name)
{
    // Walks the stack from its first record, so with equal names the earliest record wins, and the
    // comparison respects case. The result points into the interpreter's own stack, which is why
    // the tests look a name up afresh after each run instead of keeping the pointer.
    for (qint32 i = 0; i < gMacro->globalCount; ++i) {
        const StackRecord &record = gMacro->globalStack[std::size_t(i)];
        if (QString::fromLatin1(gMacro->symbolName(record.nameId)) == name)
            return &record.variable;
    }
    return nullptr;
}

// A scalar global as a number (true is -1); NaN when there is none.
double realOf(const QString &name)
{
    const Variable *v = global(name);
    // NaN equals no finite number, so a test that expects a value fails when the global was never
    // created. Returning 0 would let such a test pass wherever 0 or false is expected.
    return v ? valueKinds::scalarAsDouble(*v) : qQNaN();
}

// Gives null for a widget of another class. The helpers and probes below dereference the result
// unchecked, so they fit only dialogs that a program posed.
PoseDialog *form(QWidget *modal) { return qobject_cast<PoseDialog *>(modal); }

// The texts of the labels in the parameter area, in row order.
QStringList rowLabels(QWidget *modal)
{
    QStringList texts;
    // The order comes from the child list, not from positions on the screen. A check box carries
    // its own text and so stands for its row's label, while line edits are passed over.
    for (QWidget *w : form(modal)->ParameterList->findChildren<QWidget *>()) {
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        else if (auto *box = qobject_cast<QCheckBox *>(w))
            texts << box->text();
    }
    return texts;
}

// Tests index this list by field, not by item: labels and check boxes do not count. With no field,
// value(0) gives null, which type() would dereference.
QList<QLineEdit *> edits(QWidget *modal) { return form(modal)->ParameterList->findChildren<QLineEdit *>(); }

// Text put into a field as typing would: the field counts as edited.
void type(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    // Has to follow setText(), which resets the modified flag. Without it the new text would look
    // like one the dialog itself had put there.
    edit->setModified(true);
}

// The modeless dialogs showing now, oldest first.
QList<VesPoseDialog *> openModeless()
{
    QList<VesPoseDialog *> open;
    // The visibility test leaves out dialogs that are closed but still waiting for deletion. The
    // modality test leaves out a modal dialog that is up at the same moment, as the alert is in
    // modelessDialogSkipsWhatIsGone().
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<VesPoseDialog *>(w); dialog && dialog->isVisible() && !dialog->isModal())
            open << dialog;
    return open;
}

} // namespace

// Each test hands a program text to run() and checks the interpreter's globals and printed output
// afterwards. A modal dialog holds up Evaluate() until it is closed, so its answers are queued in
// a ModalAnswerer before the run, and their callbacks note what the dialog showed in locals that
// are compared later. Modeless dialogs let the run finish, so those tests find the open dialog
// themselves and click its buttons. init() and cleanup() surround every data row, so globals and
// open dialogs are not meant to carry over from one row to the next.
class PoseDialogsTest : public QObject
{
    Q_OBJECT

private:
    // A member and not a local, because the interpreter is given its address in init() and uses it
    // during the runs that follow.
    testRuns::FakeBusyState busy;
    // Replaced by each run, so after two runs only the second one's text is here. What a modeless
    // dialog's text prints after run() has returned is not added.
    QString output;

    // Runs a program text, answering its dialogs; the output is kept.
    void run(const QString &text, ModalAnswerer *answers = nullptr)
    {
        // Set up before Evaluate() so that messages about errors are caught along with what the
        // program prints.
        testRuns::OutputCollector collector(*gMacro);
        gMacro->Evaluate(text);
        output = collector.text;
        if (answers) {
            // A failed check here leaves run() only, and the calling test goes on to its own
            // checks. The output is added to the message because a program that stopped with an
            // error never poses its dialog, and the error text then explains the unanswered
            // request.
            answers->waitUntilDone();
            QVERIFY2(answers->failure().isEmpty(), qPrintable(answers->failure() + QLatin1Char('\n') + output));
        }
    }

private slots:
    void init()
    {
        // Comes first because the next lines already use gMacro, which
        // modelessDialogClosesWithTheInterpreter() leaves null.
        calclayer::start();
        gMacro->setBusyState(&busy);
        gMacro->defaultFlavour = Flavour::C;
        // The same busy object serves all the tests, so steps recorded in an earlier row would
        // otherwise show up in modalProtocol() and in the check for a stop.
        busy.cursorSteps.clear();
    }

    void cleanup() { calclayer::tearDown(); }

    void introductionIsFiltered_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QString words;
        for (int i = 0; i < 22; ++i)
            words += (i ? QStringLiteral(" ") : QString()) + QStringLiteral("abcde");
        // 22 words of five letters with 21 blanks make 131 characters; cutting one leaves the last
        // word as "abcd". Blanks stand at 5, 11, 17 and so on, which puts them at 59 and 119.
        words.truncate(130);
        QCOMPARE(words.size(), 130);
        QString wrapped = words;
        // A break goes in after the blank, which stays at the end of its line. This replacement
        // makes the text one character longer, so the blank that was at 119 is at 120 for the next
        // one. The lines are then 60, 60 and 10 characters long, counting the trailing blanks.
        wrapped.replace(59, 1, QStringLiteral(" \n"));
        wrapped.replace(120, 1, QStringLiteral(" \n"));
        const QString solid(70, QLatin1Char('x'));
        QTest::newRow("leading empty lines") << "\n\rTwo lines\nhere" << "Two lines\nhere";
        QTest::newRow("long line wraps at blanks") << words << wrapped;
        // 70 characters exceed the length at which the row above wraps, yet without a blank the
        // line is left whole and no word is split.
        QTest::newRow("no blank to wrap at") << solid << solid;
        QTest::newRow("leading blanks balanced") << "  word" << "  word  ";
        // The blanks in front are matched behind: two for "one", one for "two". "three" has none
        // and ends the balancing for good, so "four" keeps its two in front and gets none behind.
        QTest::newRow("several lines, blanks until a line has none")
            << "  one\n two\nthree\n  four" << "  one  \n two \nthree\n  four";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only line breaks") << "\n\r\n\n" << "";
        // The length is counted anew from each line break. The six characters of "short" and its
        // break do not move the wrap points of the second line.
        QTest::newRow("a long second line") << "short\n" + words << "short\n" + wrapped;
    }

    void introductionIsFiltered()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The text is filtered in place, so the fetched copy itself is compared below.
        Macro::FilterIntroductionString(text);
        QCOMPARE(text, shown);
    }

    void badItemListsShowNoDialog_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("message");
        QString many = QStringLiteral("PoseDialog(\"t\"");
        // Builds the items v0 to v80. The names need no declaration, because an undeclared name in
        // an item list becomes a global, so the number of items is the only thing wrong with this
        // program. The error expected for it is the missing closing bracket: the reader wants the
        // list to end before the 81st item.
        for (int i = 0; i < 81; ++i)
            many += QStringLiteral(", \"v\", v%1").arg(i);
        many += QStringLiteral(");\n");
        QTest::newRow("real in a radio item") << "double r;\nRadioDialog(\"t\", \"a\", r);\n"
                                              << "Boolean (true / false) variable expected";
        QTest::newRow("string in a radio item") << "string s;\nVariableRadioDialog(\"t\", \"a\", s, true);\n"
                                                << "Boolean (true / false) variable expected";
        QTest::newRow("array without index") << "double a[3];\nPoseDialog(\"t\", \"a\", a);\n"
                                             << "Numeric or string expression expected";
        // A constant is refused because an item has to be a variable that can take the answer
        // back.
        QTest::newRow("number as item") << "PoseDialog(\"t\", \"a\", 3);\n"
                                        << "Numeric or string expression expected";
        // Indices start at 0, so a[3] is the first one past an array of three.
        QTest::newRow("index outside") << "double a[3];\nPoseDialog(\"t\", \"a\", a[3]);\n"
                                       << "Array index out of range";
        QTest::newRow("81 items") << many << "\"]\" or \")\" expected";
        QTest::newRow("missing comma") << "PoseDialog(\"t\", \"a\" x);\n" << "\", \" expected";
        QTest::newRow("no closing parenthesis") << "double x;\nPoseDialog(\"t\", \"a\", x;\n"
                                                << "\"]\" or \")\" expected";
        QTest::newRow("number as choice answer") << "ChoiceDialog(\"p\", \"No\", \"Yes\", 3);\n"
                                                 << "Numeric variable expected";
    }

    void badItemListsShowNoDialog()
    {
        QFETCH(QString, program);
        QFETCH(QString, message);
        // The Escape is there in case a dialog does open, which would otherwise block the test.
        // The passing case is that it is never used.
        ModalAnswerer answers(300);
        answers.pressEscape();
        // The answerer is not passed to run(), which would report the unused answer as a failure.
        // The sum 1042 appears nowhere in the program text, so finding it in the output can only
        // mean that the run went on past the error.
        run(program + QStringLiteral("print(1000 + 6 * 7);\n"));
        answers.waitUntilDone(400);
        QCOMPARE(answers.answeredCount(), 0);
        QVERIFY2(output.contains(message), qPrintable(output));
        QVERIFY2(!output.contains(QLatin1String("1042")), qPrintable(output));
    }

    void undeclaredNamesBecomeGlobals()
    {
        QStringList shown;
        ModalAnswerer answers;
        // Answers are used in the order they were queued: this one meets the PoseDialog and the
        // plain one below meets the RadioDialog. The radio dialog adds nothing to the list, which
        // therefore holds one "0", the starting value of the new number.
        answers.clickButton(QStringLiteral("OK"), [&shown](QWidget *modal) {
            for (QLineEdit *edit : edits(modal))
                shown << edit->text();
        });
        answers.clickButton(QStringLiteral("OK"));
        run(QStringLiteral("PoseDialog(\"t\", \"a\", fresh);\nRadioDialog(\"t\", \"b\", flag);\n"), &answers);
        QCOMPARE(shown, QStringList { QStringLiteral("0") });
        QVERIFY(global(QStringLiteral("fresh")));
        // The kind of dialog decides the type of a name it creates: a number for PoseDialog, a
        // boolean for RadioDialog.
        QCOMPARE(global(QStringLiteral("fresh"))->type.code, qint32(VariableType::Double));
        QVERIFY(global(QStringLiteral("flag")));
        QCOMPARE(global(QStringLiteral("flag"))->type.code, qint32(VariableType::Bool));
        // The only radio button is checked, and accepting stores it.
        QCOMPARE(realOf(QStringLiteral("flag")), -1.0);
    }

    void variableDialogShowsIncludedItems()
    {
        QStringList labels;
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("OK"), [&labels](QWidget *modal) { labels = rowLabels(modal); });
        // Here each item has a third argument that says whether it is shown. The excluded item
        // stands in the middle, so the test also shows that the rows after it still appear.
        run(QStringLiteral("double a = 1, b = 2, c = 3;\n"
                           "VariableDialog(\"t\", \"first\", a, true, \"second\", b, false, \"third\", c, true);\n"),
            &answers);
        QCOMPARE(labels, (QStringList { QStringLiteral("first"), QStringLiteral("third") }));
    }

    void firstItemHasTheFocus_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("widgetClass");
        // The two rows pose the same items in opposite order. The focus must follow the position
        // in the list and not a preference for one kind of widget.
        QTest::newRow("real") << "double x; bool b;\nPoseDialog(\"t\", \"x\", x, \"b\", b);\n" << "QLineEdit";
        QTest::newRow("boolean") << "double x; bool b;\nPoseDialog(\"t\", \"b\", b, \"x\", x);\n" << "QCheckBox";
    }

    void firstItemHasTheFocus()
    {
        QFETCH(QString, program);
        QFETCH(QString, widgetClass);
        QString focused;
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("OK"), [&focused](QWidget *modal) {
            // Asks the dialog for its own focus widget and not the application, so the answer does
            // not depend on the window being active.
            QWidget *w = modal->focusWidget();
            focused = w ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("none");
        });
        run(program, &answers);
        QCOMPARE(focused, widgetClass);
    }

    void numbersComeBackAsTyped_data()
    {
        QTest::addColumn<QString>("declaration");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed"); // null: left as shown
        QTest::addColumn<double>("stored");
        // The field shows six significant digits. Reading that text back would store 1234570, so a
        // field that was not edited must leave its variable untouched.
        QTest::newRow("real untouched") << "double x = 1234567.891;" << "1.23457e+06" << QString() << 1234567.891;
        QTest::newRow("real typed") << "double x = 1;" << "1" << "-3.5e-2" << -0.035;
        QTest::newRow("integer half up") << "int x = 7;" << "7" << "2.5" << 3.0;
        // Halves go up, not away from zero: adding 0.5 and rounding down turns 2.5 into 3 and -2.5
        // into -2. Rounding away from zero would give -3 here.
        QTest::newRow("integer negative half") << "int x = 7;" << "7" << "-2.5" << -2.0;
        // Text that is no number keeps the old value; it neither stores 0 nor stops the run.
        QTest::newRow("integer not a number") << "int x = 7;" << "7" << "abc" << 7.0;
        QTest::newRow("real emptied") << "double x = 4;" << "4" << "" << 4.0;
    }

    void numbersComeBackAsTyped()
    {
        QFETCH(QString, declaration);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QString seen;
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("OK"), [&](QWidget *modal) {
            QLineEdit *edit = edits(modal).value(0);
            // Leaves the callback only, not the test. The OK click still has to close the dialog,
            // and the comparison of the shown text then fails as well.
            QVERIFY(edit);
            seen = edit->text();
            // Tests for null and not for empty, because one row empties the field on purpose and
            // that counts as typing.
            if (!typed.isNull())
                type(edit, typed);
        });
        run(declaration + QStringLiteral("\nPoseDialog(\"t\", \"x\", x);\n"), &answers);
        QCOMPARE(seen, shown);
        QCOMPARE(realOf(QStringLiteral("x")), stored);
    }

    void otherKindsComeInAndGoOut()
    {
        QStringList shownTexts;
        QList<bool> shownChecks;
        int editCount = 0;
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("OK"), [&](QWidget *modal) {
            const QList<QLineEdit *> fields = edits(modal);
            editCount = int(fields.size());
            for (QLineEdit *edit : fields)
                shownTexts << edit->text();
            const QList<QCheckBox *> boxes = form(modal)->ParameterList->findChildren<QCheckBox *>();
            for (QCheckBox *box : boxes) {
                shownChecks << box->isChecked();
                // Each box is inverted, so both directions are covered: b goes from true to false
                // and f[0] from false to true.
                box->setChecked(!box->isChecked());
            }
            // Guards the indexing below. With another number of fields nothing is typed, and the
            // count is reported by the check after the run.
            if (fields.size() == 3) {
                type(fields[0], QStringLiteral("new text"));
                type(fields[1], QStringLiteral("9.5"));
                type(fields[2], QStringLiteral("element"));
            }
        });
        // Each call covers one message, and the test fails if an expected message does not come.
        // Posing the series element sr[0] must therefore report the unknown type twice, and it
        // adds neither a line edit nor a check box.
        QTest::ignoreMessage(QtDebugMsg, "In PoseUserDialog: Unknown type");
        QTest::ignoreMessage(QtDebugMsg, "In PoseUserDialog: Unknown type");
        run(QStringLiteral("bool b = true; string s = \"old\"; double d[3]; bool f[2]; string list[2];\n"
                           "NewSeriesArray(sr, 4);\n"
                           "d[1] = 2; f[0] = false; list[1] = \"was\";\n"
                           "PoseDialog(\"t\", \"b\", b, \"s\", s, \"d\", d[1], \"f\", f[0], \"l\", list[1], \"sr\", sr[0]);\n"
                           "print(b, \"|\", s, \"|\", d[1], \"|\", f[0], \"|\", list[1]);\n"),
            &answers);
        QCOMPARE(editCount, 3);
        QCOMPARE(shownTexts, (QStringList { QStringLiteral("old"), QStringLiteral("2"), QStringLiteral("was") }));
        QCOMPARE(shownChecks, (QList<bool> { true, false }));
        // The program prints its own variables, which shows that the values reached them, array
        // elements included. Numbers and booleans are printed with a blank after them and strings
        // without, hence the uneven spacing.
        QVERIFY2(output.contains(QLatin1String("false |new text|9.5 |true |element")), qPrintable(output));
    }

    void cancelStopsTheRunQuietly()
    {
        ModalAnswerer answers;
        // Types a value before cancelling, to show that edits are dropped: x stays 1, not 5.
        answers.clickButton(QStringLiteral("Cancel"), [](QWidget *modal) { type(edits(modal).value(0), QStringLiteral("5")); });
        run(QStringLiteral("double x = 1;\nPoseDialog(\"t\", \"x\", x);\nprint(\"after\");\n"), &answers);
        QCOMPARE(realOf(QStringLiteral("x")), 1.0);
        // The output must be empty altogether. That rules out both the print after the dialog and
        // an error message for the cancelled run.
        QVERIFY2(output.trimmed().isEmpty(), qPrintable(output));
    }

    void modalProtocol()
    {
        bool flagSeen = false;
        QStringList stepsSeen;
        QStringList editItems;
        bool editEnabled = false;
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("OK"), [&](QWidget *modal) {
            // Flag and steps are copied while the dialog is up; by the time run() returns, the
            // flag is cleared and more steps have been recorded.
            flagSeen = calclayer::app()->dialogShowing;
            stepsSeen = busy.cursorSteps;
            const QList<QMenu *> menus = modal->findChildren<QMenu *>();
            for (QMenu *menu : menus) {
                if (menu->title() != QLatin1String("&Edit"))
                    continue;
                for (QAction *item : menu->actions()) {
                    editItems << item->text();
                    // Separators are left out because an action is enabled by default, separators
                    // included, and one of them would make the menu look usable. They do count
                    // among the seven items checked below.
                    editEnabled = editEnabled || (item->isEnabled() && !item->isSeparator());
                }
            }
        });
        run(QStringLiteral("double x;\nPoseDialog(\"t\", \"x\", x);\n"), &answers);
        QVERIFY(flagSeen);
        QVERIFY(!calclayer::app()->dialogShowing);
        QVERIFY2(stepsSeen.endsWith(QStringLiteral("pause")), qPrintable(stepsSeen.join(QLatin1Char(' '))));
        // Takes the last step seen while the dialog was up and the one recorded right after it.
        // With three steps seen, these are the third and fourth. Other steps may come before or
        // after, but none may come between pause and resume.
        QCOMPARE(busy.cursorSteps.mid(stepsSeen.size() - 1, 2),
                 (QStringList { QStringLiteral("pause"), QStringLiteral("resume") }));
        QCOMPARE(editItems.size(), 7);
        QVERIFY(!editEnabled);
    }

    void closeKeyRejects()
    {
        VesPoseDialog dialog;
        dialog.show();
        const QList<QShortcut *> shortcuts = dialog.findChildren<QShortcut *>();
        QCOMPARE(shortcuts.size(), 1);
        QCOMPARE(shortcuts[0]->key(), QKeySequence(QStringLiteral("Ctrl+W")));
        // Emits the signal directly, so the test needs neither an active window nor keyboard
        // focus. Which key belongs to the shortcut is checked separately above.
        emit shortcuts[0]->activated();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    void windowMenuBorrowsTheSharedItems()
    {
        VesCalcTextWindow *first = calclayer::newWindow();
        VesCalcTextWindow *second = calclayer::newWindow();
        QVERIFY(first && second);
        QMenu *shared = gWindowManager->getWindowMenu();
        QVERIFY(shared);
        {
            // The dialog lives in a block of its own, so it is destroyed before the checks on the
            // shared menu. If it took the shared items with it, no item with the key would be
            // found below.
            VesPoseDialog dialog;
            dialog.show();
            QMenu *own = nullptr;
            for (QMenu *menu : dialog.findChildren<QMenu *>())
                if (menu->title() == QLatin1String("Window"))
                    own = menu;
            QVERIFY(own);
            QVERIFY(own != shared);
            // The dialog's menu gets its items when it is about to open. Emitting the signal fills
            // it without a popup that would have to be closed again.
            emit own->aboutToShow();
            // Compares pointers: the menu must hold the very same actions, not copies with equal
            // texts.
            QCOMPARE(own->actions(), shared->actions());
        }
        // The shared menu is still the text window's own, and its keys work there.
        QVERIFY(shared->menuAction()->menu() == shared);
        // Both windows have to be exposed before the second is brought to the front, because a key
        // reaches a menu item's shortcut only in an active window.
        for (VesCalcTextWindow *window : { first, second }) {
            QVERIFY(QTest::qWaitForWindowExposed(window));
            window->activateWindow();
            QApplication::setActiveWindow(window);
        }
        gWindowManager->setFrontWindow(second);
        QVERIFY(QTest::qWaitForWindowActive(second));
        QAction *next = nullptr;
        for (QAction *item : shared->actions())
            if (item->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Apostrophe))
                next = item;
        QVERIFY(next);
        QSignalSpy triggered(next, &QAction::triggered);
        QTest::keyClick(second->editor, Qt::Key_Apostrophe, Qt::ControlModifier);
        // Exactly one trigger is wanted. Qt does not trigger an action whose key is ambiguous, so
        // a leftover second owner of this key would show as 0.
        QCOMPARE(triggered.count(), 1);
    }

    void alert_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("OK goes on") << false;
        QTest::newRow("Escape stops") << true;
    }

    void alert()
    {
        QFETCH(bool, escape);
        QString text;
        bool cancelShown = true;
        // Starts at a value the probe cannot produce, as cancelShown above starts true, so the
        // checks fail if no dialog was ever probed.
        int fields = -1;
        const auto probe = [&](QWidget *modal) {
            text = form(modal)->IntroText->text();
            cancelShown = form(modal)->cancel->isVisible();
            fields = int(form(modal)->ParameterList->findChildren<QWidget *>().size());
        };
        ModalAnswerer answers;
        if (escape)
            answers.pressEscape(probe);
        else
            answers.clickButton(QStringLiteral("OK"), probe);
        run(QStringLiteral("Alert(\"n = \", 3);\nprint(\"after\");\n"), &answers);
        // The arguments are joined into one text. The number brings the trailing blank that it has
        // when printed.
        QCOMPARE(text, QStringLiteral("n = 3 "));
        QVERIFY(!cancelShown);
        QCOMPARE(fields, 0);
        // Escape stops the run even though the alert has no visible Cancel button.
        QCOMPARE(output.contains(QLatin1String("after")), !escape);
    }

    void radioDialogs_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("checkedAtStart");
        QTest::addColumn<QString>("click"); // the button chosen before OK, or empty
        QTest::addColumn<QString>("after");
        // One button must be checked at the start, so with no true item the last one is taken, and
        // OK writes that choice back even though nothing was clicked.
        QTest::newRow("all false: the last") << "false, false, false" << "c" << "" << "false false true";
        // Only the first of two true items stays true; accepting the dialog sets b to false.
        QTest::newRow("first true wins") << "true, true, false" << "a" << "" << "true false false";
        QTest::newRow("a later true item") << "false, true, false" << "b" << "" << "false true false";
        QTest::newRow("a choice is written") << "true, false, false" << "a" << "b" << "false true false";
    }

    void radioDialogs()
    {
        QFETCH(QString, values);
        QFETCH(QString, checkedAtStart);
        QFETCH(QString, click);
        QFETCH(QString, after);
        QStringList checkedTexts;
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("OK"), [&](QWidget *modal) {
            for (QRadioButton *button : modal->findChildren<QRadioButton *>()) {
                // Must stand before the click, so that the button checked at the start is
                // recorded. In the last row "a" is noted and then "b" is clicked. A new row that
                // clicks a button ahead of the checked one would miss it, since the click unchecks
                // it before the loop gets there.
                if (button->isChecked())
                    checkedTexts << button->text();
                if (button->text() == click)
                    button->click();
            }
        });
        const QStringList v = values.split(QStringLiteral(", "));
        // The three items are a plain variable, an array element and an integer, which gets 5 for
        // true and 0 for false.
        run(QStringLiteral("bool a = %1; int n = %3; bool f[2];\nf[1] = %2;\n"
                           "RadioDialog(\"t\", \"a\", a, \"b\", f[1], \"c\", n);\n"
                           "print(a, \" \", f[1], \" \", n);\n")
                .arg(v[0], v[1], v[2] == QLatin1String("true") ? QStringLiteral("5") : QStringLiteral("0")),
            &answers);
        // The values carry trailing blanks of their own besides the printed ones, so runs of
        // blanks are reduced to one before the comparison.
        QVERIFY2(output.simplified().contains(after), qPrintable(output));
        QCOMPARE(checkedTexts, QStringList { checkedAtStart });
        // The integer item now holds a boolean.
        QCOMPARE(global(QStringLiteral("n"))->type.code, qint32(VariableType::Bool));
    }

    void radioWithoutCancel()
    {
        bool cancelShown = true;
        ModalAnswerer answers;
        // Without a Cancel button Escape does not stop the run, unlike in an alert: the print is
        // reached and both variables keep their values.
        answers.pressEscape([&cancelShown](QWidget *modal) { cancelShown = form(modal)->cancel->isVisible(); });
        run(QStringLiteral("bool a = false, b = true;\n"
                           "VariableRadioDialogNoCancel(\"t\", \"a\", a, true, \"b\", b, true);\nprint(\"after\");\n"),
            &answers);
        QVERIFY(!cancelShown);
        QVERIFY2(output.contains(QLatin1String("after")), qPrintable(output));
        QCOMPARE(realOf(QStringLiteral("a")), 0.0);
        QCOMPARE(realOf(QStringLiteral("b")), -1.0);
    }

    void radioCancelStops()
    {
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("Cancel"));
        run(QStringLiteral("bool a = false, b = true;\n"
                           "VariableRadioDialog(\"t\", \"a\", a, true, \"b\", b, true);\nprint(\"after\");\n"),
            &answers);
        // The same items as in radioWithoutCancel(), but this form has a Cancel button, and
        // choosing it ends the run.
        QVERIFY2(!output.contains(QLatin1String("after")), qPrintable(output));
    }

    void choiceDialog_data()
    {
        QTest::addColumn<QString>("answer"); // a button's text, or empty for Escape
        QTest::addColumn<QString>("printed");
        QTest::newRow("right-hand") << "Yes" << "true";
        QTest::newRow("left-hand") << "No" << "false";
        // Escape counts as the left-hand answer and the run goes on, so the print still happens.
        QTest::newRow("Escape") << "" << "false";
    }

    void choiceDialog()
    {
        QFETCH(QString, answer);
        QFETCH(QString, printed);
        bool okFocused = false;
        QString prompt;
        const auto probe = [&](QWidget *modal) {
            // The focus must be on the ok button from the start, in the Escape row too.
            okFocused = modal->focusWidget() == form(modal)->ok;
            prompt = form(modal)->IntroText->text();
        };
        ModalAnswerer answers;
        if (answer.isEmpty())
            answers.pressEscape(probe);
        else
            answers.clickButton(answer, probe);
        run(QStringLiteral("double c = 4;\nChoiceDialog(\"Go?\", \"No\", \"Yes\", c);\nprint(\"c=\", c);\n"),
            &answers);
        QVERIFY(okFocused);
        QCOMPARE(prompt, QStringLiteral("Go?"));
        QVERIFY2(output.contains(QStringLiteral("c=") + printed), qPrintable(output));
        // The answer replaces the variable's type as well as its value: c was the number 4 and is
        // a boolean afterwards, whichever way the dialog was closed.
        QCOMPARE(global(QStringLiteral("c"))->type.code, qint32(VariableType::Bool));
    }

    void positionIsRemembered()
    {
        gMacro->dialogLocation = QPoint(100, 100);
        ModalAnswerer answers;
        // Cancelling stops the run, but the place the dialog was moved to is kept all the same.
        answers.clickButton(QStringLiteral("Cancel"), [](QWidget *modal) { modal->move(150, 160); });
        run(QStringLiteral("double x;\nPoseDialog(\"t\", \"x\", x);\n"), &answers);
        QCOMPARE(gMacro->dialogLocation, QPoint(150, 160));

        QPoint opened;
        ModalAnswerer more;
        more.clickButton(QStringLiteral("OK"), [&opened](QWidget *modal) {
            // Read before the move. It shows that a radio dialog opens at the point left by the
            // cancelled PoseDialog, so the two kinds share it.
            opened = modal->pos();
            modal->move(170, 180);
        });
        more.clickButton(QStringLiteral("Yes"), [](QWidget *modal) { modal->move(20, 30); });
        run(QStringLiteral("RadioDialog(\"t\", \"a\", a);\nChoiceDialog(\"p\", \"No\", \"Yes\", c);\n"), &more);
        QCOMPARE(opened, QPoint(150, 160));
        // The choice dialog leaves the remembered point alone.
        QCOMPARE(gMacro->dialogLocation, QPoint(170, 180));
    }

    void modelessDialogRunsItsTextOnOk()
    {
        const QPoint remembered = gMacro->dialogLocation;
        // No answerer is needed, because a modeless dialog does not hold up Evaluate(). z is
        // assigned after the dialog opens and proves that the run went on.
        run(QStringLiteral("double x = 1;\n"
                           "PoseModelessDialog(\"y = x * 2;\", \"t\", \"x\", x);\nz = 5;\n"));
        // The run went on with the dialog open, the busy cursor stopped for it.
        QCOMPARE(realOf(QStringLiteral("z")), 5.0);
        QVERIFY(busy.cursorSteps.contains(QStringLiteral("stop")));
        QList<VesPoseDialog *> open = openModeless();
        QCOMPARE(open.size(), 1);
        QPointer<VesPoseDialog> dialog = open[0];
        type(edits(dialog).value(0), QStringLiteral("7"));
        dialog->move(30, 40);
        dialog->ok->click();
        QCOMPARE(realOf(QStringLiteral("x")), 7.0);
        // The items must be stored before the dialog's text runs: 7 * 2 gives 14, while the old x
        // would give 2.
        QCOMPARE(realOf(QStringLiteral("y")), 14.0);
        // The closed dialog is deleted later, not inside the click, so the guarded pointer turns
        // null only after this call.
        flushDeferredDeletes();
        QVERIFY(!dialog);
        // The dialog was moved to (30, 40), but modeless dialogs do not take part in remembering
        // the position.
        QCOMPARE(gMacro->dialogLocation, remembered);
    }

    void modelessDialogsKeepTheirOwnItems()
    {
        run(QStringLiteral("double a = 1, b = 2;\n"
                           "PoseModelessDialog(\"ran = 1;\", \"t\", \"a\", a);\n"
                           "PoseModelessDialog(\"ran = 2;\", \"t\", \"b\", b);\n"));
        const QList<VesPoseDialog *> open = openModeless();
        QCOMPARE(open.size(), 2);
        QPointer<VesPoseDialog> first = open[0];
        QPointer<VesPoseDialog> second = open[1];
        // The order of the open dialogs is not relied on here. The one showing "1" was posed with
        // a, and the other must be the one with b.
        if (edits(first).value(0)->text() != QLatin1String("1"))
            std::swap(first, second);
        type(edits(first).value(0), QStringLiteral("10"));
        type(edits(second).value(0), QStringLiteral("20"));
        first->cancel->click();
        // Cancel runs no text, and nothing else in the program creates this name, so it must not
        // exist yet.
        QVERIFY(!global(QStringLiteral("ran")));
        QCOMPARE(realOf(QStringLiteral("a")), 1.0);
        second->ok->click();
        QCOMPARE(realOf(QStringLiteral("b")), 20.0);
        // The value 2 comes from the second dialog's own text. Closing the first one has neither
        // replaced it nor mixed up the items.
        QCOMPARE(realOf(QStringLiteral("ran")), 2.0);
        flushDeferredDeletes();
        QVERIFY(!first && !second);
    }

    void modelessDialogSkipsWhatIsGone()
    {
        // A local of a procedure that has returned is skipped, though another
        // call's local now has its place; the globals are written.
        ModalAnswerer answers;
        // Runs while the alert inside q() is up, so q's local is alive and p's is gone when the
        // modeless dialog is accepted. Both fields are set to 9: g must take it, and mine must
        // still print 5.
        answers.clickButton(QStringLiteral("OK"), [](QWidget *) {
            const QList<VesPoseDialog *> open = openModeless();
            QCOMPARE(open.size(), 1);
            for (QLineEdit *edit : edits(open[0]))
                type(edit, QStringLiteral("9"));
            open[0]->ok->click();
        });
        run(QStringLiteral("double g = 1;\n"
                           "void p() { double loc; loc = 3; PoseModelessDialog(\"\", \"t\", \"loc\", loc, \"g\", g); }\n"
                           "void q() { double mine; mine = 5; Alert(\"go\"); print(\"mine=\", mine); }\n"
                           "p();\nq();\n"),
            &answers);
        QVERIFY2(output.contains(QLatin1String("mine=5")), qPrintable(output));
        QCOMPARE(realOf(QStringLiteral("g")), 9.0);
        QVERIFY(openModeless().isEmpty());
        flushDeferredDeletes();

        // After the globals are dropped, nothing is written.
        run(QStringLiteral("double h = 1;\nPoseModelessDialog(\"\", \"t\", \"h\", h);\n"));
        QList<VesPoseDialog *> open = openModeless();
        QCOMPARE(open.size(), 1);
        // Drops the globals while the dialog is still open. The next run then creates a new
        // global, and the 9 typed for h must not end up in it.
        gMacro->UnloadPlugIns();
        run(QStringLiteral("double other = 2;\n"));
        type(edits(open[0]).value(0), QStringLiteral("9"));
        open[0]->ok->click();
        QCOMPARE(realOf(QStringLiteral("other")), 2.0);
        QVERIFY(!global(QStringLiteral("h")));
        flushDeferredDeletes();
    }

    void modelessDialogClosesWithTheInterpreter()
    {
        run(QStringLiteral("PoseModelessDialog(\"print(99);\", \"t\", \"x\", x);\n"));
        const QList<VesPoseDialog *> open = openModeless();
        QCOMPARE(open.size(), 1);
        QPointer<VesPoseDialog> dialog = open[0];
        // Catches anything printed from here on. The dialog's text would print 99, and closing
        // along with the interpreter must not run it as OK would.
        testRuns::OutputCollector collector(*gMacro);
        gMacro->setBusyState(nullptr);
        delete gMacro;
        // cleanup() still runs after this test, so the global must not be left pointing at the
        // deleted interpreter.
        gMacro = nullptr;
        flushDeferredDeletes();
        QVERIFY(!dialog);
        QVERIFY(collector.text.isEmpty());
    }
};

VESPOLAR_CALC_TEST_MAIN(PoseDialogsTest)
#include "tst_posedialogs.moc"
