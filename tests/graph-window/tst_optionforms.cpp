// The option forms of preferences, export, copy, page layout and clean-up: their controls as
// the commands find them, the export format rules and the copy form's groups.

#include "application/VespolarPreferencesDialog.h"
#include "graph-window/CleanUpDialog.h"
#include "graph-window/CopyGraphDialog.h"
#include "graph-window/ExportDialogs.h"
#include "graph-window/PageLayoutDialog.h"

#include <QtTest>

#include <memory>

namespace {

// Builds a form from its class name, without a parent, and hands ownership to the caller. An
// unknown name gives null, which the callers use without a check, so a new form has to be added
// here before a test row can name it.
std::unique_ptr<QDialog> makeForm(const QString& form)
{
    if (form == QLatin1String("VespolarPreferencesDialog"))
        return std::make_unique<VespolarPreferencesDialog>();
    if (form == QLatin1String("ModernExportDialog"))
        return std::make_unique<ModernExportDialog>();
    if (form == QLatin1String("ExportVectorImageDialog"))
        return std::make_unique<ExportVectorImageDialog>();
    if (form == QLatin1String("CopyGraphDialog"))
        return std::make_unique<CopyGraphDialog>();
    if (form == QLatin1String("LayoutDialog"))
        return std::make_unique<LayoutDialog>();
    if (form == QLatin1String("CleanText"))
        return std::make_unique<CleanText>();
    return nullptr;
}

// The export format list of a graph window, optionally with two plug-in export programs, as
// the combo shows it.
QStringList shownFormats(bool plugIns)
{
    // Each format name ends in a blank, and the tests look entries up by exact text, so the blank
    // belongs in the test rows too. An empty string marks a separator. The order matters: the
    // first entry is at index 0 and the ABF entry at 6, followed by a separator.
    QStringList items{QStringLiteral("Vespolar "),        QStringLiteral("KaleidaGraph "),
                      QStringLiteral("Igor Experiment "), QStringLiteral("Igor Binary Wave "),
                      QStringLiteral("Tab-Delimited Text "), QStringLiteral("Axon Text Format ATF "),
                      QStringLiteral("pClamp ABF ")};
    // The plug-in programs come with a separator of their own and push the picture formats down by
    // three: the SVG entry moves from index 9 to 12. Rules that depended on fixed positions past
    // the ABF entry would fail with one of the two lists.
    if (plugIns)
        items << QString() << QStringLiteral("Spike Times ") << QStringLiteral("Event List ");
    items << QString() << QStringLiteral("Drawing PICT ") << QStringLiteral("Illustrator SVG ")
          << QStringLiteral("Snapshot PNG ") << QStringLiteral("Snapshot JPEG ") << QStringLiteral("Snapshot BMP ")
          << QStringLiteral("Snapshot PPM ");
    return items;
}

} // namespace

// The table-driven tests reach controls by object name through findChild, while the others use the
// forms' public members. Every test builds fresh forms, so no state passes from one row to the
// next.
class OptionFormsTest : public QObject
{
    Q_OBJECT

private slots:
    // Object names are case-sensitive and differ between forms: the default button is "ok" in
    // three of them and "OK" in the other three. The caption, minimum and defaultText columns are
    // not fetched in the test, because QTEST looks them up by column name.
    void formFrames_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<QString>("defaultText");
        QTest::newRow("preferences") << "VespolarPreferencesDialog" << "Vespolar Preferences" << QSize(417, 586)
                                     << "ok" << "OK";
        QTest::newRow("modern export") << "ModernExportDialog" << "Export" << QSize(230, 436) << "OK" << "Export";
        QTest::newRow("vector question") << "ExportVectorImageDialog" << "" << QSize(218, 147) << "OK" << "OK";
        QTest::newRow("copy") << "CopyGraphDialog" << "Copy Graph" << QSize(246, 346) << "ok" << "OK";
        QTest::newRow("page layout") << "LayoutDialog" << "Page Layout" << QSize(374, 268) << "ok" << "OK";
        QTest::newRow("clean up") << "CleanText" << "Clean Up" << QSize(240, 180) << "OK" << "OK";
    }
    void formFrames()
    {
        QFETCH(QString, form);
        QFETCH(QString, defaultButton);
        std::unique_ptr<QDialog> dialog = makeForm(form);
        // A form built without arguments carries its class name as object name; one built by a
        // factory may carry another, as factoriesBuildTheForms shows.
        QCOMPARE(dialog->objectName(), form);
        QTEST(dialog->windowTitle(), "caption");
        QTEST(dialog->minimumSize(), "minimum");
        QVERIFY(dialog->isModal());
        // No title bar, but for the preferences.
        if (form != QLatin1String("VespolarPreferencesDialog")) {
            // CustomizeWindowHint switches off the window system's default decorations, so the
            // title bar stays away as long as WindowTitleHint is not set as well.
            QVERIFY(dialog->windowFlags().testFlag(Qt::CustomizeWindowHint));
            QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowTitleHint));
        }
        auto* button = dialog->findChild<QPushButton*>(defaultButton);
        // findChild gives null when no push button has the name, so this has to pass before the
        // button is used.
        QVERIFY(button);
        QVERIFY(button->isDefault());
        QTEST(button->text(), "defaultText");
        // Counts the default buttons over the whole form, since finding the expected one does not
        // rule out a second that would compete for the Enter key.
        int defaults = 0;
        for (QPushButton* each : dialog->findChildren<QPushButton*>())
            defaults += each->isDefault() ? 1 : 0;
        QCOMPARE(defaults, 1);
        // The vector question cannot be cancelled.
        QCOMPARE(dialog->findChildren<QPushButton*>().size(), form == QLatin1String("ExportVectorImageDialog") ? 1 : 2);
    }

    // The vector question has a row for its OK button alone, as it has no second button to press.
    void buttonsAcceptAndReject_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("preferences ok") << "VespolarPreferencesDialog" << "ok" << int(QDialog::Accepted);
        QTest::newRow("preferences cancel") << "VespolarPreferencesDialog" << "cancel" << int(QDialog::Rejected);
        QTest::newRow("export OK") << "ModernExportDialog" << "OK" << int(QDialog::Accepted);
        QTest::newRow("export cancel") << "ModernExportDialog" << "cancel" << int(QDialog::Rejected);
        QTest::newRow("vector OK") << "ExportVectorImageDialog" << "OK" << int(QDialog::Accepted);
        QTest::newRow("copy ok") << "CopyGraphDialog" << "ok" << int(QDialog::Accepted);
        QTest::newRow("copy cancel") << "CopyGraphDialog" << "cancel" << int(QDialog::Rejected);
        QTest::newRow("layout ok") << "LayoutDialog" << "ok" << int(QDialog::Accepted);
        QTest::newRow("layout cancel") << "LayoutDialog" << "cancel" << int(QDialog::Rejected);
        QTest::newRow("clean-up OK") << "CleanText" << "OK" << int(QDialog::Accepted);
        QTest::newRow("clean-up Cancel") << "CleanText" << "Cancel" << int(QDialog::Rejected);
    }
    void buttonsAcceptAndReject()
    {
        QFETCH(QString, form);
        QFETCH(QString, button);
        std::unique_ptr<QDialog> dialog = makeForm(form);
        // A new QDialog already has the result 0, which equals Rejected, so a cancel button that
        // did nothing would pass. Starting from -1, which is neither Accepted nor Rejected, proves
        // that the click set the result.
        dialog->setResult(-1);
        // click() works although the form was never shown, because it needs an enabled button and
        // not a visible one.
        dialog->findChild<QPushButton*>(button)->click();
        QTEST(dialog->result(), "result");
    }

    // One row per control, describing the state of a newly built form. The text column means the
    // caption of a button, label or group box or the contents of a line edit, and stays empty for
    // combo boxes and plain frames. Tool tips are compared too, so an empty one asserts that the
    // control has none.
    void controls_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<int>("checked"); // -1: not checkable

        const QString prefs = QStringLiteral("VespolarPreferencesDialog");
        // The common ending of two tool tips; each row puts its own opening words in front, as in
        // "Suppressing file name " + logTip. The sentence starts in lower case for that reason.
        const QString logTip = QStringLiteral(
            "may make it easier to build up a table of results in the log. Consider using \"Selected Text -> Clean "
            "Up\" instead.");
        QTest::newRow("toolbar group") << prefs << "group_toolbar" << "QGroupBox" << "Program Toolbars" << "" << -1;
        QTest::newRow("at bottom") << prefs << "toolBarsAtBottom" << "QCheckBox" << "Position at bottom of screen"
                                   << "Consider placing the OS X dock at the side of the screen to avoid conflict "
                                      "with the default toolbar location."
                                   << 0;
        QTest::newRow("toolbar label") << prefs << "textLabel1" << "QLabel" << "Number of toolbars"
                                       << "Program toolbars are used to run plug-in programs. Increase the number of "
                                          "toolbars when many plug-in programs are in active use."
                                       << -1;
        QTest::newRow("toolbar count") << prefs << "numberOfToolbars" << "QComboBox" << "" << "" << -1;
        QTest::newRow("colour group") << prefs << "group_color" << "QGroupBox" << "Color"
                                      << "Customize the default colors in graph and text windows" << -1;
        // For the colour buttons the object name serves as the row name too. They are tool buttons
        // that cannot be checked, hence -1 in each row.
        const struct {
            const char* name;
            const char* text;
        } colours[] = {{"traceColor", "Graph Trace"},       {"paperColor", "Graph Paper"},
                       {"axisLineColor", "Axis Lines"},     {"axisLabelColor", "Axis Labels"},
                       {"exponentialFitColor", "Exponential Fit"}, {"titleColor", "Graph Title"},
                       {"notesColor", "Graph Notes"},       {"linearFitColor", "Linear Fit"},
                       {"generalFitColor", "General Fit"}};
        for (const auto& colour : colours)
            QTest::newRow(colour.name) << prefs << colour.name << "QToolButton" << colour.text << "" << -1;
        QTest::newRow("axis titles group") << prefs << "group_axis_titles" << "QGroupBox" << "Axis Titles" << ""
                                           << -1;
        // The test library reads these literals as UTF-8, so the micro sign here and the ≥ sign in
        // the next row match only while the source file is kept in that encoding.
        QTest::newRow("auto SI") << prefs << "autoSI" << "QCheckBox"
                                 << "Automatic SI unit conversion in axis title  ( µV -> mV )" << "" << 0;
        QTest::newRow("threshold label") << prefs << "label_1" << "QLabel" << "Convert units when axis range ≥" << ""
                                         << -1;
        // For a line edit the text is its initial value, so this row fixes the starting threshold
        // and not a caption.
        QTest::newRow("threshold") << prefs << "autoSI_threshold" << "QLineEdit" << "1000" << "" << -1;
        QTest::newRow("auto time") << prefs << "autoTime" << "QCheckBox"
                                   << "Automatic time conversion ( sec -> min -> hour )" << "" << 0;
        QTest::newRow("log group") << prefs << "group_log_output" << "QGroupBox" << "Log Output" << "" << -1;
        QTest::newRow("file names") << prefs << "suppressFileNames" << "QCheckBox" << "Suppress name of analyzed file"
                                    << "Suppressing file name " + logTip << 0;
        QTest::newRow("analysis type") << prefs << "suppressAnalysisType" << "QCheckBox"
                                       << "Suppress type of analysis" << "Suppressing analysis type " + logTip << 0;
        QTest::newRow("figures label") << prefs << "label_2" << "QLabel" << "Significant figures for results"
                                       << "Number of significant figures to present when presenting numeric results"
                                       << -1;
        QTest::newRow("significant figures") << prefs << "significantFigures" << "QComboBox" << "" << "" << -1;
        QTest::newRow("file dialogs group") << prefs << "buttonGroup5" << "QGroupBox" << "Open and Save File Dialogs"
                                            << "" << -1;
        QTest::newRow("classic dialogs") << prefs << "classicFileDialogs" << "QCheckBox"
                                         << "'Classic' style incorporating a file format popup menu" << "" << 0;
        QTest::newRow("preferences cancel") << prefs << "cancel" << "QPushButton" << "Cancel" << "" << -1;

        const QString modern = QStringLiteral("ModernExportDialog");
        // Both tips are shared by three forms, the export form, the vector question and the copy
        // form, which offer the same pair of radio buttons. A changed wording has to be made in
        // all three forms to keep their rows passing.
        const QString optimizedTip = QStringLiteral(
            "Reduced file size, with loss of information only noticeable when zooming in a drawing program.");
        const QString everyTip = QStringLiteral("Larger file but zooming works better in a drawing program.");
        QTest::newRow("export label") << modern << "exportLabel" << "QLabel" << "File Format" << "" << -1;
        QTest::newRow("export combo") << modern << "exportFormatCombo" << "QComboBox" << "" << "" << -1;
        QTest::newRow("ABF group") << modern << "ABFFormatGroup" << "QGroupBox" << "pClamp (ABF) format" << "" << -1;
        // Of each pair of radio buttons in this form one starts checked and the other not, and the
        // rows state both, so a changed default shows up in two rows.
        QTest::newRow("ABF float")
            << modern << "ABFFloat" << "QRadioButton" << "Floating point"
            << "More accurate, but some 3rd party programs can't import this format." << 1;
        QTest::newRow("ABF integer") << modern << "ABFInteger" << "QRadioButton" << "Integer"
                                     << "Less accurate - potential small loss of information." << 0;
        QTest::newRow("SVG group") << modern << "SVGFormatGroup" << "QGroupBox" << "Large graph options" << "" << -1;
        QTest::newRow("export optimized") << modern << "optimizedLineDrawing" << "QRadioButton"
                                          << "Optimized line drawing" << optimizedTip << 1;
        QTest::newRow("export every point") << modern << "drawEveryDataPoint" << "QRadioButton"
                                            << "Draw every data point" << everyTip << 0;
        QTest::newRow("range group") << modern << "exportGroup" << "QGroupBox" << "Export" << "" << -1;
        QTest::newRow("all data") << modern << "allGraphData" << "QRadioButton" << "All graph data" << "" << 0;
        // The comparison is exact, including the blank that ends this tool tip.
        QTest::newRow("displayed data")
            << modern << "onlyDisplayedData" << "QRadioButton" << "Only displayed data"
            << "Do not export data that is beyond the visible x-axis range. Data beyond the visible y-axis range is "
               "still exported. "
            << 1;
        QTest::newRow("options group") << modern << "exportOptionsGroup" << "QGroupBox" << "" << "" << -1;
        // Both boxes start checked. writeToDiskGovernsOpenInNewWindow relies on this for the
        // second one: unchecking it there has to be a real change for its signal to be sent.
        QTest::newRow("open new window") << modern << "showExportedGraph" << "QCheckBox" << "Open in a new window"
                                         << "Display the exported data in a new graph window" << 1;
        QTest::newRow("write to disk") << modern << "saveExportedGraph" << "QCheckBox" << "Write to disk"
                                       << "To generate a temporary work window, turn this option off." << 1;
        QTest::newRow("export cancel") << modern << "cancel" << "QPushButton" << "Cancel" << "" << -1;

        const QString vector = QStringLiteral("ExportVectorImageDialog");
        QTest::newRow("vector group") << vector << "buttonGroup1" << "QGroupBox" << "Exporting a large line plot"
                                      << "" << -1;
        // The same object names occur in the export and copy forms, so a name identifies a control
        // only together with its form.
        QTest::newRow("vector optimized") << vector << "optimizedLineDrawing" << "QRadioButton"
                                          << "Optimized line drawing" << optimizedTip << 1;
        QTest::newRow("vector every point") << vector << "drawEveryDataPoint" << "QRadioButton"
                                            << "Draw every data point" << everyTip << 0;

        const QString copy = QStringLiteral("CopyGraphDialog");
        QTest::newRow("copy group") << copy << "buttonGroup1" << "QGroupBox" << "Clipboard format" << "" << -1;
        // The drawing format is the one chosen at the start, and the two radio buttons after it
        // are off. copyFormatShowsItsGroups therefore has to leave it before it can choose it
        // again.
        QTest::newRow("drawing") << copy << "drawing" << "QRadioButton" << "Drawing"
                                 << "Saves the graph as a set of draw commands (vector graphic) - use when pasting "
                                    "to a drawing program (Illustrator, Canvas, PowerPoint, etc.)"
                                 << 1;
        QTest::newRow("snapshot") << copy << "snapshot" << "QRadioButton" << "Snapshot"
                                  << "Saves a high resolution snapshot of the graph (a pixmap) - use when pasting "
                                     "into a painting program (Photoshop, etc.)"
                                  << 0;
        QTest::newRow("tab text") << copy << "tabText" << "QRadioButton" << "Tab-text data"
                                  << "Save the displayed graph data in tab-delimited text format - use when pasting "
                                     "into a spreadsheet"
                                  << 0;
        QTest::newRow("tab text group") << copy << "tabTextGroup" << "QGroupBox" << "" << "" << -1;
        QTest::newRow("column titles") << copy << "includeColumnTitles" << "QCheckBox" << "Include column titles"
                                       << "When copying tab-delimited text, include column titles" << 1;
        QTest::newRow("figures label") << copy << "textLabel1" << "QLabel" << "Significant figures" << "" << -1;
        // A line edit here, whereas the control of the same name in the preferences is a combo
        // box; the kind column tells them apart.
        QTest::newRow("figures") << copy << "significantFigures" << "QLineEdit" << "7"
                                 << "Significant figures for numeric values when copying tab-delimited text" << -1;
        QTest::newRow("vector export group") << copy << "vectorExportGroup" << "QGroupBox"
                                             << "Exporting a large line plot" << "" << -1;
        QTest::newRow("copy optimized") << copy << "optimizedLineDrawing" << "QRadioButton"
                                        << "Optimized line drawing" << optimizedTip << 1;
        QTest::newRow("copy every point") << copy << "drawEveryDataPoint" << "QRadioButton"
                                          << "Draw every data point" << everyTip << 0;
        QTest::newRow("copy cancel") << copy << "cancel" << "QPushButton" << "Cancel" << "" << -1;

        const QString layout = QStringLiteral("LayoutDialog");
        QTest::newRow("layout frame") << layout << "frame16" << "QFrame" << "" << "" << -1;
        // The line breaks are part of the text, as is the blank before the first of them, and have
        // to match the label character by character.
        QTest::newRow("layout text")
            << layout << "textLabel1_2" << "QLabel"
            << "When a graph is printed or copied to the clipboard, \nits size is adjusted to a fraction of one "
               "printed page.\n\nUse \"Page Setup\" to select page size and orientation.\n\nUse the following "
               "settings to define the size of the\ngraph relative to one printed page."
            << "" << -1;
        QTest::newRow("fraction group") << layout << "buttonGroup6" << "QGroupBox" << "Fraction of a Page" << ""
                                        << -1;
        // Both fractions start at 100; layoutDetails changes one of them to see that the change is
        // kept.
        QTest::newRow("vertical") << layout << "vertical" << "QLineEdit" << "100" << "" << -1;
        QTest::newRow("horizontal") << layout << "horizontal" << "QLineEdit" << "100" << "" << -1;
        QTest::newRow("layout cancel") << layout << "cancel" << "QPushButton" << "Cancel" << "" << -1;

        const QString clean = QStringLiteral("CleanText");
        QTest::newRow("clean group") << clean << "buttonGroup9" << "QGroupBox" << "Delete from selected text" << ""
                                     << -1;
        // This is the one kind of line the form deletes by default; the other three boxes start
        // unchecked.
        QTest::newRow("blank lines") << clean << "blankLines" << "QCheckBox" << "Blank lines"
                                     << "Delete empty lines, and lines containing only spaces or tabs" << 1;
        QTest::newRow("plain lines") << clean << "plainTextLines" << "QCheckBox" << "Plain-text lines"
                                     << "Delete 'comment' lines that contain text, but no tabs, brackets or numbers"
                                     << 0;
        QTest::newRow("title lines")
            << clean << "columnTitles" << "QCheckBox" << "Column title lines"
            << "Delete column titles containing text with tabs or brackets, and possibly numbers" << 0;
        QTest::newRow("mixed lines") << clean << "mixedNumericText" << "QCheckBox" << "Mixed numeric and text lines"
                                     << "Delete lines containing both numbers and non-numeric text" << 0;
        QTest::newRow("clean cancel") << clean << "Cancel" << "QPushButton" << "Cancel" << "" << -1;
    }
    void controls()
    {
        QFETCH(QString, form);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(int, checked);
        std::unique_ptr<QDialog> dialog = makeForm(form);
        // The search goes through all levels of the form, so a size of 1 proves both that the
        // control exists and that its name is unique within the form. It also makes first() below
        // valid, since a failed comparison leaves the test.
        const QList<QWidget*> found = dialog->findChildren<QWidget*>(name);
        QCOMPARE(found.size(), 1);
        QWidget* widget = found.first();
        // className() gives the exact class, so a control replaced by a subclass with its own
        // Q_OBJECT fails here even though the casts below would still accept it.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
        // Stays empty when no cast fits, which is the case for the combo boxes and for the plain
        // frame of the page layout form; their rows hold an empty text.
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            text = group->title();
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            text = edit->text();
        QTEST(text, "text");
        QTEST(widget->toolTip(), "toolTip");
        auto* button = qobject_cast<QAbstractButton*>(widget);
        // Maps the state to the three values of the column: a checked radio button gives 1, an
        // unchecked box 0, and a push button that cannot be checked -1. A group box is not an
        // abstract button and gives -1 as well.
        QCOMPARE(button && button->isCheckable() ? int(button->isChecked()) : -1, checked);
    }

    void preferencesDetails()
    {
        VespolarPreferencesDialog dialog;
        QStringList toolbars;
        // Compares the whole list in order, so the index of an item equals the number of toolbars
        // it offers.
        for (int i = 0; i < dialog.numberOfToolbars->count(); ++i)
            toolbars << dialog.numberOfToolbars->itemText(i);
        QCOMPARE(toolbars, QStringList({"0", "1", "2", "3", "4"}));
        // The count and both ends are checked: index 0 holds 2 and index 14 holds 16, which fits
        // fifteen whole numbers in a row. An index is thus two less than its number of figures.
        QCOMPARE(dialog.significantFigures->count(), 15);
        QCOMPARE(dialog.significantFigures->itemText(0), QStringLiteral("2"));
        QCOMPARE(dialog.significantFigures->itemText(14), QStringLiteral("16"));
        QVERIFY(dialog.significantFigures->minimumWidth() >= 58);
        QCOMPARE(dialog.autoSI_threshold->maximumWidth(), 50);
        // The colour buttons in rows of three.
        auto* grid = qobject_cast<QGridLayout*>(dialog.group_color->layout());
        // The cast gives null for any other kind of layout, and the cell positions below exist
        // only in a grid.
        QVERIFY(grid);
        // Written as the form looks on screen, first index the row and second the column: the cell
        // in row 1, column 2 holds linearFitColor.
        const char* order[3][3] = {{"traceColor", "axisLineColor", "exponentialFitColor"},
                                   {"paperColor", "axisLabelColor", "linearFitColor"},
                                   {"titleColor", "notesColor", "generalFitColor"}};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                QLayoutItem* item = grid->itemAtPosition(row, column);
                // itemAtPosition gives null for an empty cell, and an item may hold a layout or a
                // spacer in place of a widget, so both are checked before the name is read.
                QVERIFY(item && item->widget());
                QCOMPARE(item->widget()->objectName(), QLatin1String(order[row][column]));
            }
        }
        // A language change keeps the chosen items.
        dialog.numberOfToolbars->setCurrentIndex(3);
        dialog.significantFigures->setCurrentIndex(5);
        // The method is called directly, with no translator installed. If it refilled a combo box
        // and left the selection at the first item, the index would come back as 0 and not as 3 or
        // 5.
        dialog.languageChange();
        QCOMPARE(dialog.numberOfToolbars->currentIndex(), 3);
        QCOMPARE(dialog.significantFigures->currentIndex(), 5);
    }

    void layoutDetails()
    {
        LayoutDialog dialog;
        // Dark blue text, read from the label's palette; a colour set through a style sheet would
        // not necessarily show up here.
        QCOMPARE(dialog.textLabel1_2->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        QCOMPARE(dialog.frame16->frameShadow(), QFrame::Sunken);
        QCOMPARE(dialog.vertical->maximumWidth(), 35);
        QCOMPARE(dialog.horizontal->maximumWidth(), 35);
        // The loaded values survive a language change.
        dialog.vertical->setText(QStringLiteral("50"));
        // The value 50 differs from the initial 100, so a language change that wrote the initial
        // text again would be noticed.
        dialog.languageChange();
        QCOMPARE(dialog.vertical->text(), QStringLiteral("50"));
    }

    void factoriesBuildTheForms()
    {
        // Declared before the forms on purpose of lifetime: locals are destroyed in reverse order,
        // so each form is deleted by its own pointer and leaves the parent's list of children
        // first. With the parent destroyed first, the forms would be deleted twice.
        QWidget parent;
        // factory() returns a callable, which for the export forms takes a form name besides the
        // parent. The name "ExportDialog" selects the modern form and becomes its object name, in
        // place of the class name it has when built directly.
        std::unique_ptr<QDialog> modern(ExportDialogs::factory()(&parent, QStringLiteral("ExportDialog")));
        // qobject_cast gives null for another class, so this checks which form was built and not
        // merely that there is one.
        QVERIFY(qobject_cast<ModernExportDialog*>(modern.get()));
        QCOMPARE(modern->objectName(), QStringLiteral("ExportDialog"));
        QCOMPARE(modern->parentWidget(), &parent);
        std::unique_ptr<QDialog> vector(ExportDialogs::factory()(&parent, QStringLiteral("ExportVectorImageDialog")));
        QVERIFY(qobject_cast<ExportVectorImageDialog*>(vector.get()));
        // The copy, page layout and clean-up factories each build a single form and need no name,
        // just the parent.
        std::unique_ptr<QDialog> copy(CopyGraphDialog::factory()(&parent));
        QVERIFY(qobject_cast<CopyGraphDialog*>(copy.get()));
        std::unique_ptr<QDialog> layout(PageLayoutDialog::factory()(&parent));
        QVERIFY(qobject_cast<LayoutDialog*>(layout.get()));
        std::unique_ptr<QDialog> clean(CleanUpDialog::factory()(&parent));
        QVERIFY(qobject_cast<CleanText*>(clean.get()));
        // Like the export form, this one gets an object name from its factory that differs from
        // its class name.
        QCOMPARE(clean->objectName(), QStringLiteral("cleanUpDialog"));
    }

    // Runs the entries through both lists and both drawing modes: eight rows for each combination
    // and a ninth when there are plug-ins, 34 in all. The letters in the shown column name the
    // parts of the form that are expected to be visible, and a missing letter asserts that its
    // part is hidden.
    void formatRules_data()
    {
        QTest::addColumn<bool>("plugIns");
        QTest::addColumn<bool>("optimized");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("shown"); // W write to disk, A ABF, E export range, O options, S large graph
        for (bool plugIns : {false, true}) {
            for (bool optimized : {false, true}) {
                // Gives row names such as "plug-ins, optimized: Snapshot PNG ", which keeps the
                // names of the four combinations apart.
                const QByteArray tag = QByteArray(plugIns ? "plug-ins" : "standard") + (optimized ? ", optimized" : "");
                // An empty entry would leave the row name without an ending, so it is called
                // "separator" there, while the data still holds the empty string.
                const auto row = [&](const char* entry, const char* shown) {
                    QTest::newRow((tag + ": " + (*entry ? entry : "separator")).constData())
                        << plugIns << optimized << QString::fromLatin1(entry) << QString::fromLatin1(shown);
                };
                // The first entry is the one format that shows the write-to-disk box; the text
                // formats below it lose that box, and some of them lose the export options as
                // well.
                row("Vespolar ", "WEO");
                row("KaleidaGraph ", "EO");
                row("Igor Binary Wave ", "E");
                row("pClamp ABF ", "AEO");
                // The separator can be looked up like any entry and shows none of the parts. With
                // plug-ins the list has two separators, and the lookup finds the one at index 7.
                row("", "");
                // The large graph options appear for the two drawing formats, and for these only
                // with optimized drawing; a snapshot never shows them.
                row("Drawing PICT ", optimized ? "S" : "");
                row("Illustrator SVG ", optimized ? "S" : "");
                row("Snapshot PNG ", "");
                // This entry exists only in the longer list, so a row for it without plug-ins
                // would fail at the lookup.
                if (plugIns)
                    row("Spike Times ", "");
            }
        }
    }
    void formatRules()
    {
        QFETCH(bool, plugIns);
        QFETCH(bool, optimized);
        QFETCH(QString, entry);
        QFETCH(QString, shown);
        const QStringList items = shownFormats(plugIns);
        const int index = int(items.indexOf(entry));
        // A misspelled entry gives -1, which the rules accept as no entry chosen. Without this
        // check such a row would test that case unnoticed.
        QVERIFY(index >= 0);
        // The rules are a plain function of the index, the list and the drawing mode, so they are
        // checked first without a form and then serve as the expected values for the form below.
        const ExportFormatVisibility rules = exportFormatVisibility(index, items, optimized);
        QCOMPARE(rules.writeToDisk, shown.contains(QLatin1Char('W')));
        QCOMPARE(rules.abfFormat, shown.contains(QLatin1Char('A')));
        QCOMPARE(rules.dataRange, shown.contains(QLatin1Char('E')));
        QCOMPARE(rules.exportOptions, shown.contains(QLatin1Char('O')));
        QCOMPARE(rules.largeGraphOptions, shown.contains(QLatin1Char('S')));
        // Any entry but the first asks for the write-to-disk box to be checked. For these the box
        // is hidden, so its state could not be corrected by hand.
        QCOMPARE(rules.checkWriteToDisk, index != 0);

        // The form applies the same rules to its combo.
        ModernExportDialog dialog;
        // Set before the format is activated, because the visibility worked out at that moment
        // depends on it.
        dialog.usesOptimizedLineDrawing = optimized;
        dialog.exportFormatCombo->addItems(items);
        // The box starts checked, so it is cleared first: if it is checked again afterwards for
        // index 6, say, the rules did it, and for index 0 it has to stay cleared.
        dialog.saveExportedGraph->setChecked(false);
        dialog.exportFormatCombo->setCurrentIndex(index);
        // Setting the index from code does not send activated(), which QComboBox keeps for choices
        // made by the user, so the signal is sent by hand to stand for such a choice.
        emit dialog.exportFormatCombo->activated(index);
        // The form is never shown, so isVisible() would be false for every control. isVisibleTo()
        // tells whether the control would be visible once the form is.
        QCOMPARE(dialog.saveExportedGraph->isVisibleTo(&dialog), rules.writeToDisk);
        QCOMPARE(dialog.saveExportedGraph->isChecked(), index != 0);
        QCOMPARE(dialog.ABFFormatGroup->isVisibleTo(&dialog), rules.abfFormat);
        QCOMPARE(dialog.exportGroup->isVisibleTo(&dialog), rules.dataRange);
        QCOMPARE(dialog.exportOptionsGroup->isVisibleTo(&dialog), rules.exportOptions);
        QCOMPARE(dialog.SVGFormatGroup->isVisibleTo(&dialog), rules.largeGraphOptions);
    }

    void formatRulesWithoutAnAbfEntry()
    {
        const QStringList items{QStringLiteral("Vespolar "), QStringLiteral("KaleidaGraph "), QString(),
                                QStringLiteral("Illustrator SVG ")};
        // In the full list the first entry does not show the ABF group; here, with no ABF entry in
        // the list, it is expected to show that group along with the range, the options and the
        // write-to-disk box.
        const ExportFormatVisibility first = exportFormatVisibility(0, items, true);
        QVERIFY(first.abfFormat && first.dataRange && first.exportOptions && first.writeToDisk);
        // The second entry shows none of these parts here, although the same text shows the range
        // and the options in the full list. The outcome thus depends on the list as a whole and
        // not on the entry's text alone.
        const ExportFormatVisibility second = exportFormatVisibility(1, items, true);
        QVERIFY(!second.abfFormat && !second.dataRange && !second.exportOptions && !second.writeToDisk);
        // The SVG entry keeps its large graph options at index 3, so they do not depend on an ABF
        // entry being present.
        QVERIFY(exportFormatVisibility(3, items, true).largeGraphOptions);
        // No entry chosen at all shows nothing.
        QCOMPARE(exportFormatVisibility(-1, items, true), (ExportFormatVisibility{false, true}));
    }

    void writeToDiskGovernsOpenInNewWindow()
    {
        ModernExportDialog dialog;
        // Cleared first, while writing to disk is still on, so that the check mark found after the
        // next step must have been set by the form.
        dialog.showExportedGraph->setChecked(false);
        // Without a file the new window is the only place left for the exported data, so the form
        // checks that box and locks it.
        dialog.saveExportedGraph->setChecked(false);
        QVERIFY(dialog.showExportedGraph->isChecked());
        QVERIFY(!dialog.showExportedGraph->isEnabled());
        // Turning the file back on unlocks the other box but leaves it checked; the cleared state
        // from before is not restored.
        dialog.saveExportedGraph->setChecked(true);
        QVERIFY(dialog.showExportedGraph->isChecked());
        QVERIFY(dialog.showExportedGraph->isEnabled());
    }

    // The tab text group follows the format alone. The vector group needs both the drawing format
    // and optimized drawing, so the drawing format has a row for each mode.
    void copyFormatShowsItsGroups_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("optimized");
        QTest::addColumn<bool>("tabTextShown");
        QTest::addColumn<bool>("vectorShown");
        QTest::newRow("tab text") << "tabText" << true << true << false;
        QTest::newRow("drawing, optimized") << "drawing" << true << false << true;
        QTest::newRow("drawing, plain") << "drawing" << false << false << false;
        QTest::newRow("snapshot") << "snapshot" << true << false << false;
    }
    void copyFormatShowsItsGroups()
    {
        QFETCH(QString, format);
        QFETCH(bool, optimized);
        CopyGraphDialog dialog;
        // Set before any format is toggled, since the choice of groups depends on it as well as on
        // the format.
        dialog.usesOptimizedLineDrawing = optimized;
        // Start from another format so the chosen one toggles on.
        (format == QLatin1String("snapshot") ? dialog.tabText : dialog.snapshot)->setChecked(true);
        // The radio button is found by the name in the row and clicked, which goes through the
        // same signals as a click by the user. The button chosen before is unchecked by this, so
        // its group has to disappear.
        dialog.findChild<QRadioButton*>(format)->click();
        QTEST(dialog.tabTextGroup->isVisibleTo(&dialog), "tabTextShown");
        QTEST(dialog.vectorExportGroup->isVisibleTo(&dialog), "vectorShown");
    }

    // Pictures of the forms beside the executable, in "screenshots".
    void screenshotsOfTheForms()
    {
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        // mkpath() also succeeds when the folder is already there, so repeated runs pass and write
        // over the earlier pictures.
        QVERIFY(QDir().mkpath(shots));
        // The checks inside return from this lambda and not from the test: a form that fails is
        // recorded, stays open until it is destroyed, and the next one is still tried.
        const auto save = [&](QDialog& dialog, const char* file) {
            // show() returns at once even for a modal form, whereas exec() would wait for a user.
            // The picture is taken after the window is exposed, when its layout has its final
            // size.
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            // The file's suffix selects the picture format, and save() gives false when the file
            // cannot be written.
            QVERIFY(dialog.grab().save(shots + QLatin1Char('/') + QLatin1String(file)));
            dialog.hide();
        };
        VespolarPreferencesDialog preferences;
        save(preferences, "preferences.png");
        ModernExportDialog modern;
        // The form does not fill its format list by itself; the code that opens it has to, as
        // formatRules does too.
        modern.exportFormatCombo->addItems(shownFormats(false));
        const int abf = int(shownFormats(false).indexOf(QStringLiteral("pClamp ABF ")));
        modern.exportFormatCombo->setCurrentIndex(abf);
        // Called directly, since setCurrentIndex() alone would leave the groups as they were. At
        // index 6 the picture then shows the ABF group, the range and the options.
        modern.fileFormatChanged(abf);
        save(modern, "export-pclamp-abf.png");
        CopyGraphDialog copy;
        // Leaves the initial drawing format, so the picture shows the tab text group.
        copy.tabText->setChecked(true);
        save(copy, "copy-graph.png");
        LayoutDialog layout;
        save(layout, "page-layout.png");
        CleanText clean;
        save(clean, "clean-up.png");
    }
};

// The main function made here creates the application object before the first test runs, which Qt
// requires before any widget is built.
QTEST_MAIN(OptionFormsTest)
#include "tst_optionforms.moc"
