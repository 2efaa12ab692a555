// The named-colour chooser: its standard set, inserted entries, the "Other..." entry
// answered through the colour-dialog seam, and which selections emit.

#include "dialogs/appearance/ColorComboBox.h"
#include "framework/EditorDialogs.h"

#include "standin/GraphViewTestMain.h"

#include <QSignalSpy>

namespace {

// Installs a colour dialog that answers with the given colour (invalid: cancelled).
struct ColorAnswer {
    // Holds the runner that was in place before, as returned by setColorRunner, so the destructor
    // can put it back and a later test does not meet this one's answer.
    EditorDialogs::ColorRunner previous;
    int asked = 0;
    explicit ColorAnswer(const QColor& answer)
    {
        // The lambda captures this to count the calls, so the object must stay alive and in place
        // as long as the runner is installed. The parent widget and initial colour passed in are
        // ignored.
        previous = EditorDialogs::setColorRunner([this, answer](const QColor&, QWidget*) {
            ++asked;
            return answer;
        });
    }
    ~ColorAnswer() { EditorDialogs::setColorRunner(previous); }
};

} // namespace

class ColorComboBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void standardSetAndCurrentSetting()
    {
        ColorComboBox box;
        box.setStandardColors();
        QCOMPARE(box.colorCount(), 17);
        QCOMPARE(box.color(0), QColor(Qt::black));
        QVERIFY(box.findText(QStringLiteral("Dark Yellow")) >= 0);
        QVERIFY(!box.itemIcon(5).isNull());
        box.setColorDialogEnabled(true);
        QCOMPARE(box.itemText(box.count() - 1), QStringLiteral("Other..."));
        QVERIFY(!box.color(box.count() - 1).isValid());

        box.insertColor(QColor(10, 20, 30), QStringLiteral("Current setting"), 0);
        QCOMPARE(box.itemText(0), QStringLiteral("Current setting"));
        QCOMPARE(box.color(0), QColor(10, 20, 30));
        QCOMPARE(box.color(1), QColor(Qt::black));
        box.removeColor(0);
        QCOMPARE(box.color(0), QColor(Qt::black));
        // An index past the colours still lands before "Other...".
        box.insertColor(QColor(1, 2, 3), QStringLiteral("late"), 99);
        // The index is cut down to the number of colours: with 17 left after the removal, 99
        // becomes 17 and "Other..." moves to 18, the last row.
        QCOMPARE(box.itemText(box.count() - 2), QStringLiteral("late"));
        QCOMPARE(box.itemText(box.count() - 1), QStringLiteral("Other..."));
    }

    void selectionInCodeEmitsNothing()
    {
        ColorComboBox box;
        box.setStandardColors();
        QSignalSpy spy(&box, &ColorComboBox::activated);
        box.setCurrentIndex(3);
        box.setCurrentColor(Qt::red);
        QCOMPARE(box.currentColor(), QColor(Qt::red));
        // A colour outside the standard set is shown under its hex name, so 0x12, 0x34, 0x56 reads
        // "#123456".
        box.setCurrentColor(QColor(0x12, 0x34, 0x56));
        QCOMPARE(box.currentText(), QStringLiteral("#123456"));
        QCOMPARE(spy.count(), 0);

        // The base class signal is emitted by hand because setting the index in code does not send
        // it. The box turns row 5 into that row's colour.
        emit box.QComboBox::activated(5);  // as the popup does for a user's pick
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QColor>(), box.color(5));
    }

    void otherEntry_data()
    {
        QTest::addColumn<QColor>("answer");
        QTest::newRow("accepted") << QColor(0xab, 0xcd, 0xef);
        QTest::newRow("cancelled") << QColor();
    }
    void otherEntry()
    {
        QFETCH(QColor, answer);
        ColorComboBox box;
        box.setStandardColors();
        box.setColorDialogEnabled(true);
        // Row 7 is the selection that a cancelled dialog must bring back, although the index has
        // moved to "Other..." by the time the dialog is asked.
        box.setCurrentIndex(7);
        const int colors = box.colorCount();
        ColorAnswer dialog(answer);
        QSignalSpy spy(&box, &ColorComboBox::activated);
        const int other = box.count() - 1;
        box.setCurrentIndex(other);
        emit box.QComboBox::activated(other);
        QCOMPARE(dialog.asked, 1);
        if (answer.isValid()) {
            QCOMPARE(box.colorCount(), colors + 1);
            // The accepted colour takes the row just after the old colours, index 17 for 17 of
            // them, and pushes "Other..." down by one.
            QCOMPARE(box.currentIndex(), colors);
            QCOMPARE(box.currentText(), QStringLiteral("#abcdef"));
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).value<QColor>(), answer);
            QCOMPARE(box.itemText(box.count() - 1), QStringLiteral("Other..."));
        } else {
            QCOMPARE(box.colorCount(), colors);
            QCOMPARE(box.currentIndex(), 7);
            // A cancelled dialog is not a selection, so nothing is emitted even though the index
            // went to "Other..." and back.
            QCOMPARE(spy.count(), 0);
        }
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(ColorComboBoxTest)
#include "tst_colorcombobox.moc"
