/*
 * Checks a dialog as its constructor leaves it, then runs it modally to see which result each way
 * of closing returns. The first slot reads the widget members directly, uses the focus chain
 * helper for the tab order, and shows the dialog only to check positions. The second slot runs
 * once for each row of its data slot, with a fresh dialog each time.
 */
#include "framework/TextFormatDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The next widget that Tab reaches.
QWidget* nextTabStop(QWidget* widget)
{
    QWidget* next = widget->nextInFocusChain();
    // The focus chain is a ring that also holds widgets Tab skips, so those without the TabFocus
    // bit are stepped over. Coming round to the start ends the loop, and the widget itself is
    // returned if nothing else takes Tab.
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

} // namespace

// The "Text Appearance" form: its widgets, their texts and first states,
// the tab order, and how it closes.
class TestTextFormatDialog : public QObject
{
    Q_OBJECT

private slots:
    void formHoldsItsWidgets()
    {
        TextFormatDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("TextFormatDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Text Appearance"));
        QVERIFY(dialog.minimumSize().width() >= 223 && dialog.minimumSize().height() >= 249);

        QCOMPARE(dialog.buttonGroup2->title(), QStringLiteral("Tab Width"));
        QCOMPARE(dialog.textLabel1->text(), QStringLiteral("Tab \u2248"));
        QCOMPARE(dialog.tabWidth->text(), QStringLiteral("8"));
        QCOMPARE(dialog.tabWidth->maxLength(), 2);
        QCOMPARE(dialog.tabWidth->minimumWidth(), 30);
        QCOMPARE(dialog.tabWidth->maximumWidth(), 30);
        QCOMPARE(dialog.textLabel1_2->text(), QStringLiteral("spaces"));
        // The casts give the braced list a single element type, which a mix of QLabel and
        // QLineEdit pointers would not.
        for (QWidget* widget : {static_cast<QWidget*>(dialog.textLabel1), static_cast<QWidget*>(dialog.tabWidth),
                                static_cast<QWidget*>(dialog.textLabel1_2)})
            QCOMPARE(widget->parentWidget(), dialog.buttonGroup2);

        QCOMPARE(dialog.buttonGroup4->title(), QStringLiteral("Text"));
        QCOMPARE(dialog.lineWrap->text(), QStringLiteral("Line wrap"));
        QVERIFY(!dialog.lineWrap->isChecked());
        QCOMPARE(dialog.autoIndent->text(), QStringLiteral("Auto indent while typing"));
        QVERIFY(dialog.autoIndent->isChecked());
        QVERIFY(!dialog.autoIndent->isTristate());
        QCOMPARE(dialog.lineWrap->parentWidget(), dialog.buttonGroup4);
        QCOMPARE(dialog.autoIndent->parentWidget(), dialog.buttonGroup4);

        QCOMPARE(dialog.defaultSettings->text(), QStringLiteral("Use these settings\nfor new text windows"));
        QVERIFY(dialog.defaultSettings->isChecked());
        QCOMPARE(dialog.defaultSettings->font().pointSize(), 12);
        QCOMPARE(dialog.cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.ok->text(), QStringLiteral("OK"));
        QVERIFY(dialog.ok->isDefault());

        QCOMPARE(nextTabStop(dialog.tabWidth), dialog.lineWrap);
        QCOMPARE(nextTabStop(dialog.lineWrap), dialog.autoIndent);
        QCOMPARE(nextTabStop(dialog.autoIndent), dialog.cancel);
        QCOMPARE(nextTabStop(dialog.cancel), dialog.ok);

        // The buttons sit at the right, Cancel before OK.
        dialog.show();
        // Positions are compared only once the window is exposed, since geometry may not be final
        // before that.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.cancel->x() < dialog.ok->x());
        QVERIFY(dialog.ok->geometry().right() > dialog.width() / 2);

        TextFormatDialog named(nullptr, "textFormat", true);
        QCOMPARE(named.objectName(), QStringLiteral("textFormat"));
        QVERIFY(named.isModal());
    }

    void closing_data()
    {
        // A key of 0 means no key press: the row then gives the object name of the button to
        // click.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << QString() << int(QDialog::Rejected);
        QTest::newRow("Return") << int(Qt::Key_Return) << QString() << int(QDialog::Accepted);
        QTest::newRow("Cancel") << 0 << "cancel" << int(QDialog::Rejected);
        QTest::newRow("OK") << 0 << "ok" << int(QDialog::Accepted);
    }

    void closing()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(int, result);
        TextFormatDialog dialog;
        // exec() blocks, so the input is queued first and arrives once the dialog's event loop
        // runs. Keys go to the line edit and must travel up from there to the dialog.
        QTimer::singleShot(0, &dialog, [&] {
            if (key)
                QTest::keyClick(dialog.tabWidth, Qt::Key(key));
            else
                dialog.findChild<QPushButton*>(button)->click();
        });
        // -1 is neither Rejected (0) nor Accepted (1), so a dialog left open fails its row. With
        // the dialog as context, the timer is dropped when the dialog is destroyed.
        QTimer::singleShot(5000, &dialog, [&dialog] { dialog.done(-1); });  // never hang
        QCOMPARE(dialog.exec(), result);
    }
};

QTEST_MAIN(TestTextFormatDialog)
#include "tst_textformatdialog.moc"
