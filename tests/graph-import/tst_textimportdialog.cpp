// The text import dialog: its slots, the load and store mapping, and the dialog posed by
// the reader of other delimited text.

#include "calculator/VesCalcApplication.h"
#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/GraphDocument.h"
#include "data/Variable.h"
#include "framework/FourCharCode.h"
#include "framework/WindowManagerApplication.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/ImportPreferences.h"
#include "graph-import/TextImport.h"

#include "support/ModalAnswerer.h"
#include "TextFileFixtures.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

// Registers the options struct with the meta-type system, which lets whole option sets travel as
// columns of the data-driven tests through addColumn and QFETCH. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(TextImportOptions)

using namespace textfixtures;

namespace {

// Looks a widget up by type and object name and ends the process when there is none. A QVERIFY
// could not be used here because it returns without a value, so callers may dereference the result
// unchecked.
template <typename T>
T* child(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// Every field, so that a failed comparison shows which one differs.
QString describe(const TextImportOptions& o)
{
    // Booleans come out as 0 or 1. The step is written with 17 significant digits, enough that two
    // different doubles never give the same text.
    return QStringLiteral("auto %1 delimiter %2 other '%3' skip %4 after %5 titles %6 units %7 yVsX %8 x %9 step %10")
        .arg(o.automatic)
        .arg(o.delimiterType)
        .arg(o.otherDelimiter)
        .arg(o.skipLines)
        .arg(o.skipLinesAfterTitle)
        .arg(o.readTitles)
        .arg(o.titlesWithUnits)
        .arg(o.yVersusX)
        .arg(o.xColumnNumber)
        .arg(o.xStep, 0, 'g', 17);
}

// Nothing left at its default, so a control that is not stored shows.
TextImportOptions edited()
{
    // Several rows below derive from these values. Titles are off here, so tests that need the
    // controls after the titles enabled have to turn readTitles on first.
    TextImportOptions o;
    o.automatic = false;
    o.delimiterType = 3;
    o.otherDelimiter = QStringLiteral(":");
    o.skipLines = 2;
    o.skipLinesAfterTitle = 1;
    o.readTitles = false;
    o.titlesWithUnits = false;
    o.yVersusX = true;
    o.xColumnNumber = 3;
    o.xStep = 0.0001;
    return o;
}

// The options arrive by value, so the change works on a copy and the base set can be reused for
// the next row.
TextImportOptions with(TextImportOptions o, const std::function<void(TextImportOptions&)>& change)
{
    change(o);
    return o;
}

} // namespace

class TextImportDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and after each data row. Preferences and significant figures
    // are global, so without this reset the values set for one dialog would show up in the next.
    void cleanup()
    {
        GraphDocument::setWarningHandler(nullptr);
        importPreferences() = ImportPreferences();
        dataPreferences() = DataPreferences();
        calcApp()->significantFigures = 6;
    }

    void automaticDisablesTheManualGroups()
    {
        TextImport dialog;
        auto* automatic = child<QCheckBox>(dialog, "Automatic");
        auto* delimiters = child<QGroupBox>(dialog, "delimiterGroup");
        auto* titles = child<QGroupBox>(dialog, "manualGroup");
        // Pins the starting state of a dialog nothing was loaded into, so that the click below is
        // known to switch Automatic on and not off.
        QVERIFY(delimiters->isEnabled() && titles->isEnabled());
        automatic->click();
        QVERIFY(!delimiters->isEnabled());
        QVERIFY(!titles->isEnabled());
        // isEnabled() is also false when an ancestor is disabled, so this covers a control inside
        // the groups as well as the groups themselves.
        QVERIFY(!child<QCheckBox>(dialog, "scanForUnits")->isEnabled());
        automatic->click();
        QVERIFY(delimiters->isEnabled() && titles->isEnabled());
    }

    void readTitlesOffDisablesTheAfterTitleControls()
    {
        TextImport dialog;
        auto* readTitles = child<QCheckBox>(dialog, "readTitles");
        // The four widgets that make sense only when a title line is read. They are checked
        // together in both directions below, and the object name is printed for the one that
        // fails.
        const QList<QWidget*> afterTitle = {child<QLabel>(dialog, "thenSkip"),
                                            child<QLineEdit>(dialog, "skipLinesAfterTitle"),
                                            child<QLabel>(dialog, "additionalLines"),
                                            child<QCheckBox>(dialog, "scanForUnits")};
        readTitles->click();
        for (QWidget* widget : afterTitle)
            QVERIFY2(!widget->isEnabled(), qPrintable(widget->objectName()));
        // The first skip count applies with or without titles, so the slot must not simply disable
        // the whole group.
        QVERIFY(child<QLineEdit>(dialog, "skipLines")->isEnabled());
        readTitles->click();
        for (QWidget* widget : afterTitle)
            QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName()));
    }

    // The field keeps the X column number it showed and OK takes it as the interval.
    void yOnlyRelabelsAndStoresTheFieldAsInterval()
    {
        TextImport dialog;
        TextImportOptions options = edited();
        // Loaded in Y versus X mode, so the shared line edit shows column 3, while the step of
        // 0.0001 is held in the options and not displayed.
        loadTextImportDialog(dialog, options, 6);
        auto* label = child<QLabel>(dialog, "xColumnText");
        QCOMPARE(label->text(), QStringLiteral("X Column Number"));
        child<QRadioButton>(dialog, "YOnly")->click();
        QCOMPARE(label->text(), QStringLiteral("X Sample Interval"));
        QCOMPARE(child<QLineEdit>(dialog, "xColumnNumber")->text(), QStringLiteral("3"));
        // Setting the texts again must keep the label that belongs to the chosen mode, not fall
        // back to the column wording.
        dialog.languageChange();
        QCOMPARE(label->text(), QStringLiteral("X Sample Interval"));

        // The text "3" now counts as the interval: xStep goes from 0.0001 to 3.0, while
        // xColumnNumber keeps the 3 it already had in the options.
        storeTextImportDialog(dialog, options);
        QVERIFY(!options.yVersusX);
        QCOMPARE(options.xStep, 3.0);
        QCOMPARE(options.xColumnNumber, 3);
    }

    void loadAndStore_data()
    {
        QTest::addColumn<TextImportOptions>("loaded");
        QTest::addColumn<QString>("field");  // the line edit typed into, none when empty
        QTest::addColumn<QString>("typed");
        QTest::addColumn<TextImportOptions>("stored");

        // In this mode the line edit named xColumnNumber holds the interval, which is why the
        // interval rows below type into that field and expect a changed xStep.
        const TextImportOptions yOnly = with(edited(), [](auto& o) { o.yVersusX = false; });
        QTest::newRow("Y versus X unchanged") << edited() << "" << "" << edited();
        QTest::newRow("Y only unchanged") << yOnly << "" << "" << yOnly;
        QTest::newRow("first-start preferences unchanged")
            << TextImportOptions{true, 1, {}, 0, 0, true, true, true, 1, 1.0} << "" << ""
            << TextImportOptions{true, 1, {}, 0, 0, true, true, true, 1, 1.0};
        // No radio button stands for 9, so none is checked after loading, and storing has to leave
        // the number in the options alone.
        const TextImportOptions type9 = with(edited(), [](auto& o) { o.delimiterType = 9; });
        QTest::newRow("delimiter type out of range kept") << type9 << "" << "" << type9;
        // Text that is not a number is stored as 0. The previous count of 2 does not survive.
        QTest::newRow("letters in Skip")
            << edited() << "skipLines" << "abc" << with(edited(), [](auto& o) { o.skipLines = 0; });
        QTest::newRow("blanks after the titles")
            << edited() << "skipLinesAfterTitle" << "  " << with(edited(), [](auto& o) { o.skipLinesAfterTitle = 0; });
        // The text must be a number as a whole: "12abc" gives 0, not the leading 12.
        QTest::newRow("part of a number in the X field")
            << edited() << "xColumnNumber" << "12abc" << with(edited(), [](auto& o) { o.xColumnNumber = 0; });
        // Here the typed text is empty but the field name is not, so the line edit really is
        // cleared, and an empty field is stored as 0.
        QTest::newRow("empty interval")
            << yOnly << "xColumnNumber" << "" << with(yOnly, [](auto& o) { o.xStep = 0; });
        // The decimal separator is the point. With a comma the whole text is refused and gives 0,
        // not 0.5.
        QTest::newRow("interval with a decimal comma")
            << yOnly << "xColumnNumber" << "0,5" << with(yOnly, [](auto& o) { o.xStep = 0; });
        QTest::newRow("interval in exponent form")
            << yOnly << "xColumnNumber" << "2.5e-3" << with(yOnly, [](auto& o) { o.xStep = 0.0025; });
        // Negative numbers pass through the dialog unchanged, with no clamping to 0. The next row
        // shows the same for a column number that was loaded and not typed.
        QTest::newRow("negative count kept")
            << edited() << "skipLines" << "-3" << with(edited(), [](auto& o) { o.skipLines = -3; });
        QTest::newRow("negative X column kept")
            << with(edited(), [](auto& o) { o.xColumnNumber = -2; }) << "" << ""
            << with(edited(), [](auto& o) { o.xColumnNumber = -2; });
        QTest::newRow("empty other delimiter")
            << edited() << "otherDelimiter" << "" << with(edited(), [](auto& o) { o.otherDelimiter.clear(); });
        // U+2192 is 8594, which does not fit in one byte, so this fails if the delimiter is
        // narrowed to an 8-bit character on the way.
        QTest::newRow("other delimiter above 255")
            << edited() << "otherDelimiter" << QStringLiteral("\u2192")
            << with(edited(), [](auto& o) { o.otherDelimiter = QStringLiteral("\u2192"); });
    }

    void loadAndStore()
    {
        QFETCH(TextImportOptions, loaded);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(TextImportOptions, stored);

        TextImport dialog;
        loadTextImportDialog(dialog, loaded, 6);
        // Types 1 to 6 have a radio button. For other values delimiterType() is expected to answer
        // 0, meaning that none is checked.
        const int expectedRadio = loaded.delimiterType >= 1 && loaded.delimiterType <= 6 ? loaded.delimiterType : 0;
        QCOMPARE(dialog.delimiterType(), expectedRadio);
        if (expectedRadio == 0) {
            for (QRadioButton* radio : child<QGroupBox>(dialog, "delimiterGroup")->findChildren<QRadioButton*>())
                QVERIFY2(!radio->isChecked(), qPrintable(radio->objectName()));
        }
        // The field name decides whether anything is typed. An empty typed text with a field name
        // given clears that line edit.
        if (!field.isEmpty())
            child<QLineEdit>(dialog, qPrintable(field))->setText(typed);

        // Stored over options that differ everywhere, so nothing passes by being left alone.
        TextImportOptions out{!loaded.automatic, 7, QStringLiteral("#"), 9, 9, !loaded.readTitles,
                              !loaded.titlesWithUnits, !loaded.yVersusX, 99, 99.0};
        // The line edit serves one of two members, depending on the mode, and storing leaves the
        // other one untouched. That other member is preset to the expected value, or its 99 would
        // fail the comparison. For edited(), the column must change from 99 to 3, while xStep
        // starts out as 0.0001.
        if (loaded.yVersusX)
            out.xStep = stored.xStep;
        else
            out.xColumnNumber = stored.xColumnNumber;
        // With no radio button checked the type is not written either, so the 7 is replaced by the
        // loaded value, which has to come through unchanged.
        if (expectedRadio == 0)
            out.delimiterType = loaded.delimiterType;
        storeTextImportDialog(dialog, out);
        QCOMPARE(describe(out), describe(stored));
    }

    void initialStates_data()
    {
        QTest::addColumn<TextImportOptions>("loaded");
        QTest::addColumn<int>("figures");
        QTest::addColumn<bool>("manual");      // both groups enabled
        QTest::addColumn<bool>("afterTitle");  // the controls after the titles enabled
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("field");

        // edited() with titles on, so the controls after the titles are enabled unless a row says
        // otherwise.
        const TextImportOptions manual = with(edited(), [](auto& o) { o.readTitles = true; });
        // Manual is false while afterTitle is true: Automatic disables the group, but the state
        // that readTitles gives to the controls inside it is kept.
        QTest::newRow("automatic") << with(manual, [](auto& o) { o.automatic = true; }) << 6 << false << true
                                   << "X Column Number" << "3";
        QTest::newRow("no titles") << edited() << 6 << true << false << "X Column Number" << "3";
        QTest::newRow("Y only") << with(manual, [](auto& o) { o.yVersusX = false; }) << 6 << true << true
                                << "X Sample Interval" << "0.0001";
        // The figures argument limits the digits shown: 0.123456 appears as 0.123 with three
        // figures.
        QTest::newRow("Y only, three figures")
            << with(manual, [](auto& o) { o.yVersusX = false; o.xStep = 0.123456; }) << 3 << true << true
            << "X Sample Interval" << "0.123";
        QTest::newRow("negative X column") << with(manual, [](auto& o) { o.xColumnNumber = -2; }) << 6 << true
                                           << true << "X Column Number" << "-2";
    }

    void initialStates()
    {
        QFETCH(TextImportOptions, loaded);
        QFETCH(int, figures);
        TextImport dialog;
        loadTextImportDialog(dialog, loaded, figures);
        QTEST(child<QGroupBox>(dialog, "delimiterGroup")->isEnabled(), "manual");
        QTEST(child<QGroupBox>(dialog, "manualGroup")->isEnabled(), "manual");
        // Within their group, which Automatic disables as a whole.
        auto* titleGroup = child<QGroupBox>(dialog, "manualGroup");
        // isEnabledTo() ignores the state of the group itself. In the automatic row isEnabled()
        // would be false here although the expected flag is true.
        QTEST(child<QLineEdit>(dialog, "skipLinesAfterTitle")->isEnabledTo(titleGroup), "afterTitle");
        QTEST(child<QLabel>(dialog, "thenSkip")->isEnabledTo(titleGroup), "afterTitle");
        QTEST(child<QLabel>(dialog, "xColumnText")->text(), "label");
        QTEST(child<QLineEdit>(dialog, "xColumnNumber")->text(), "field");
    }

    // The default asker poses the dialog; OK reads with what was chosen and keeps it.
    void okReadsWithTheEditedOptionsAndStoresThem()
    {
        // Starts with delimiter type 1 and the Y only mode, so the test can see the type change to
        // 3, and the line edit shows the sample interval.
        importPreferences().autoText = false;
        importPreferences().delimiterType = 1;
        dataPreferences().yOnlySampleInterval = 0.123456;
        importPreferences().yVersusX = false;
        calcApp()->significantFigures = 3;
        QTemporaryDir dir;
        const QString path = writeText(dir, "a;b\n1;2\n3;4\n");

        QString seen;
        // The answer has to be queued before readAs(), because that call does not return until its
        // modal dialog has been closed.
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            auto* dialog = qobject_cast<TextImport*>(modal);
            // For a dialog of another class seen stays empty, and the comparison after the import
            // fails.
            if (!dialog)
                return;
            // Recorded while the dialog is still up. The fields are object name, title, absence of
            // a parent, the application's dialog flag, a size of at least 846 by 235, and the text
            // of the interval field.
            seen = QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(dialog->objectName(), dialog->windowTitle())
                       .arg(dialog->parentWidget() == nullptr)
                       .arg(wmApp()->dialogShowing)
                       .arg(dialog->width() >= 846 && dialog->height() >= 235)
                       .arg(child<QLineEdit>(*dialog, "xColumnNumber")->text());
            // Chosen before OK is pressed, so the same import must already split at semicolons,
            // not just a later one.
            child<QRadioButton>(*dialog, "semicolon")->click();
        });
        GraphDocumentImport document(fourCharCode("TEXT"));
        QCOMPARE(readAs(document, path), 0);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(seen, QStringLiteral("textImportDialog|Import Text Data|1|1|1|0.123"));
        QVERIFY(!wmApp()->dialogShowing);

        QCOMPARE(importPreferences().delimiterType, 3);
        // What is kept is the number as displayed, so the stored interval becomes 0.123 and the
        // further digits of 0.123456 are gone.
        QCOMPARE(dataPreferences().yOnlySampleInterval, 0.123);
        QCOMPARE(document.columns.size(), 3);  // the made X column and a, b
        // The made X column starts at one interval, not at zero: row 1 is 1 × 0.123 and row 2 is 2
        // × 0.123.
        QCOMPARE(valuesOf(document.columns[0]), (QList<double>{0.123, 0.246}));
        QCOMPARE(valuesOf(document.columns[2]), (QList<double>{2, 4}));
    }

    void cancelOpensNothingAndStoresNothing()
    {
        QTemporaryDir dir;
        const QString path = writeText(dir, "1,2\n3,4\n");
        bool flagUp = false;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
            // Kept in a variable and checked after readAs(), since the flag has to be up during
            // the dialog and down again once it has closed.
            flagUp = wmApp()->dialogShowing;
            // Both edits differ from the default preferences, so a store on Cancel would show
            // below as autoText off or a skip count of 4.
            child<QCheckBox>(*modal, "Automatic")->click();
            child<QLineEdit>(*modal, "skipLines")->setText(QStringLiteral("4"));
        });
        GraphDocumentImport document(fourCharCode("txt "));
        QCOMPARE(readAs(document, path), -1);
        QVERIFY(flagUp);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(!wmApp()->dialogShowing);
        // After a cancelled import the document carries the type vplt, not the "txt " it was
        // constructed with, and it has no columns.
        QCOMPARE(document.typeCode, fourCharCode("vplt"));
        QVERIFY(document.columns.isEmpty());
        QVERIFY(importPreferences().autoText);
        QCOMPARE(importPreferences().skipLines, 0);
    }
};

int main(int argc, char** argv)
{
    // A main of its own, because the tests reach calcApp() and wmApp(), which need this
    // application class. It is built before the test object and outlives it.
    VesCalcApplication app(QStringLiteral("Vespolar"), argc, argv);
    // A closed dialog is often the last window. Without this its closing would ask the application
    // to quit in the middle of the run.
    app.setQuitOnLastWindowClosed(false);
    TextImportDialogTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_textimportdialog.moc"
