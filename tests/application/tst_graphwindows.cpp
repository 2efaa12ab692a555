// Graph windows: the form, binding a document, closing and activation, menus, and every
// route that opens, imports or makes a graph.

#include "GraphTestApplication.h"
#include "application/VespolarApplication.h"
#include "calculator/ProgramManager.h"
#include "calculator/VesCalcTextWindow.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "framework/HelpMenu.h"
#include "framework/VesEditorEdit.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupTagButton.h"
#include "graph-view/GroupView.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/VespolarWindowManager.h"
#include "interpreter/Macro.h"

#include "GraphFixtures.h"
#include "GraphWindowList.h"
#include "support/Abf2Builder.h"
#include "support/CurrentFolderGuard.h"
#include "support/FakeFilePanel.h"
#include "support/LiveDialogAnswerer.h"
#include "support/ModalAnswerer.h"
#include "support/TestData.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Filled by recordAlert() once main() has installed it as the documents' warning handler, and
// emptied by init() before each test row. A test that expects a clean load checks that this list
// is empty, so an alert surfaces as a failure with its text.
QStringList alerts;  // the documents' alerts, in order

// Takes the place of an alert box, so a warning raised by a document does not block the run.
// Caption and text are joined by a bar, as in "Warning|The file 'random.abf' could not be
// read...", which lets one comparison cover both.
void recordAlert(const QString& caption, const QString& text)
{
    alerts << caption + QLatin1Char('|') + text;
}

// Counts the import programs run instead of running them.
class TestApplication : public VespolarApplication
{
public:
    using VespolarApplication::VespolarApplication;
    // One entry per run, in the order of the runs, holding the filter the run was given. Two files
    // chosen under the same import filter therefore leave two equal entries.
    QStringList importRuns;
    // Overrides the virtual of the application, so choose() goes through its normal import path up
    // to this point and no import program has to exist.
    void runImportProgram(const QString& filter) override { importRuns << filter; }
};

// The cast is unchecked. It holds because main() constructs a TestApplication as the one
// application object before any test runs.
TestApplication* app()
{
    return static_cast<TestApplication*>(vespolarApp());
}

// Leaves the log window open, since it belongs to the application and later tests read from it.
// The pointers are guarded because closing one window may delete others in the list.
void closeTextWindows()
{
    for (const QPointer<QWidget>& window : gWindowManager->textWindowList()) {
        if (window && window != app()->logWindow)
            window->close();
    }
    // Windows that delete themselves on close do so through a posted event. Delivering those
    // events here makes them go before the next test counts windows, instead of at some later turn
    // of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Makes a window the way the application does, but from a document built in memory: create, attach
// the document, then initialize with the file. The file supplies name and path and need not exist.
// The window owns the document from here on, as destructionFreesDocumentAndMenus() checks, so
// callers must not delete it.
GraphWindow* boundWindow(GraphDocumentAnalyzer* document, const QString& file = QStringLiteral("/tmp/bound.vplx"))
{
    GraphWindow* window = app()->createGraphWindow(QStringLiteral("bound"));
    window->setDocument(document);
    window->initializeGraphWindow(QFileInfo(file));
    return window;
}

// The source folder is compiled in as an absolute prefix, so a fixture is found even after opening
// a file has changed the current folder.
QString fixture(const QString& name)
{
    return QStringLiteral(VESPOLAR_SOURCE_DIR "/tests/application/fixtures/") + name;
}

// Replaces an existing file of that name. The path comes back so that a call can be used directly
// as a value, and an empty string means that the file could not be opened for writing.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return path;
}

// A native graph file of the given columns (the first is X).
QString writeNativeGraph(const QString& path, int yColumns)
{
    // The document lives on the stack and is gone when the function returns; what the tests open
    // is the saved file alone. Columns appended to it are handed over and are not deleted here.
    GraphDocumentAnalyzer document(fourCharCode("vplx"));
    auto* x = new XColumn(0.0, 1.0, 16);
    document.appendXColumn(x);
    // Each Y column has 16 values, the same count as the X column, so the columns pair up point by
    // point. With yColumns 2 the file holds three columns in all.
    for (int c = 0; c < yColumns; ++c)
        document.appendColumn(new Column(new Variable(VariableType(VariableType::DoubleArray), 16u)));
    // Traces come from Y columns and groups are made after the traces, so a document with X alone
    // gets neither.
    if (yColumns > 0) {
        document.createDefaultTraces();
        document.createDefaultGroups();
    }
    // A save returns 0 for success. Callers get an empty string on failure and can test for it
    // before they try to open the file.
    return document.save(path) == 0 ? path : QString();
}

} // namespace

class GraphWindowsTest : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run, shared by the tests and by openGraphFile_data(), so files stay
    // on disk until the test object is destroyed. New tests need file names that no other test
    // uses.
    QTemporaryDir folder;

private slots:
    // Runs before every data row, not just once per function. It puts back each application
    // setting that a test here may change, so that rows do not depend on their order.
    void init()
    {
        alerts.clear();
        app()->importRuns.clear();
        // This is the first entry of openFilterList. The filter steers how openGraphFile() reads a
        // file, and chooseClassic() expects to find this very text preselected in the panel.
        app()->gSelectedFileOpenFilter = QStringLiteral("Vespolar (*.vplx *.vplt *.vpld)");
        app()->fClassicFileDialogs = false;
        app()->fBypassTextImportDialog = false;
    }

    // Runs after every row, also after a failed one, so windows left by an early return do not
    // reach the next test. The final check turns a graph window that survives its close into a
    // failure of the row that made it.
    void cleanup()
    {
        closeAllGraphWindows();
        closeTextWindows();
        QVERIFY(graphWindows().isEmpty());
    }

    // ---- the form ----

    void formWidgets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        const QList<QPair<const char*, const char*>> rows = {
            {"groupComboBox", "QComboBox"},       {"titleRegion", "QFrame"},
            {"fileNameButtonStack", "QStackedWidget"}, {"fileNameShownPage", "QWidget"},
            {"fileNameShownButton", "QToolButton"},   {"fileNameHiddenPage", "QWidget"},
            {"fileNameHiddenButton", "QToolButton"},  {"fileName", "QLabel"},
            {"comment", "QLineEdit"},             {"episodeCounter", "QLabel"},
            {"showGraphInformationButton", "QToolButton"}, {"showSpreadsheetButton", "QToolButton"},
            {"graphView", "GraphView"},           {"groupTags", "QFrame"},
            {"hideButton", "QToolButton"},        {"GraphLayoutLayout", "QGridLayout"},
            {"titleRegionLayout", "QHBoxLayout"}, {"groupTagsLayout", "QVBoxLayout"},
        };
        // The object name doubles as the row name, so a failing row says which widget is missing
        // or has the wrong class.
        for (const auto& row : rows)
            QTest::newRow(row.first) << QString::fromLatin1(row.first) << QString::fromLatin1(row.second);
    }

    void formWidgets()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        GraphLayout form;
        // Searches for QObject rather than QWidget because some of the rows name layouts, which
        // are objects but not widgets.
        QObject* found = form.findChild<QObject*>(name);
        QVERIFY2(found, qPrintable(name));
        // Subclasses pass too, so a widget may be replaced by a derived class without touching the
        // table. On failure the actual class is printed.
        QVERIFY2(found->inherits(kind.toLatin1().constData()), found->metaObject()->className());
    }

    void formSettings()
    {
        // A bare form without window logic or document. The five groups and the comment text
        // checked below are placeholders that come with the form itself.
        GraphLayout form;
        QCOMPARE(form.objectName(), QStringLiteral("GraphLayout"));
        QCOMPARE(form.minimumSize(), QSize(362, 151));
        // The size is checked as a lower bound, unlike the exact minimum size above it.
        QVERIFY(form.width() >= 647 && form.height() >= 557);
        QCOMPARE(form.windowTitle(), QStringLiteral("Vespolar - 1"));
        QCOMPARE(form.fileNameShownButton->toolTip(),
                 QStringLiteral("Show / hide the file name when printing or exporting"));
        QCOMPARE(form.fileNameHiddenButton->toolTip(),
                 QStringLiteral("Show/hide the file name when printing or exporting"));
        QCOMPARE(form.groupComboBox->toolTip(),
                 QStringLiteral("Bring the selected group of traces to the front   (type 'n' for next group, "
                                "'p' for previous group)"));
        QCOMPARE(form.hideButton->toolTip(), QStringLiteral("Hide a group of traces by dragging its tag here. Or "
                                                            "click here to reveal hidden groups."));
        QVERIFY(!form.groupComboBox->isEditable());
        QCOMPARE(form.groupComboBox->maxCount(), 5001);
        QCOMPARE(form.groupComboBox->maxVisibleItems(), 40);
        QCOMPARE(form.groupComboBox->count(), 5);
        QCOMPARE(form.groupComboBox->itemText(4), QStringLiteral("Group 888"));
        QCOMPARE(form.comment->text(), QStringLiteral("A comment"));
        QCOMPARE(form.fileName->text(), QStringLiteral("File Name :"));
        QCOMPARE(form.hideButton->text(), QStringLiteral("Hide"));
        // The Hide button has to stay the last item of the column; the index count() - 1 addresses
        // the last item of a layout.
        QCOMPARE(form.groupTagsLayout->itemAt(form.groupTagsLayout->count() - 1)->widget(), form.hideButton);

        // The expected message must be registered before the click that causes it, and the test
        // fails if it does not arrive. In the bare form these slots only warn; the working switch
        // is tested on a GraphWindow in fileNameSwitch().
        QTest::ignoreMessage(QtWarningMsg, "GraphLayout::showFileName(): Not implemented yet");
        form.fileNameHiddenButton->click();
        QTest::ignoreMessage(QtWarningMsg, "GraphLayout::hideFileName(): Not implemented yet");
        form.fileNameShownButton->click();
    }

    // ---- the window ----

    void fileNameSwitch_data()
    {
        QTest::addColumn<bool>("preference");
        QTest::newRow("shown by default") << true;
        QTest::newRow("hidden by default") << false;
    }

    void fileNameSwitch()
    {
        QFETCH(bool, preference);
        // Must be set before the window is made, because a new view takes its starting state from
        // this preference.
        app()->graphFileNameDisplayed = preference;
        GraphWindow* window = boundWindow(documentWithGroups({1}));
        // isVisible() is true only when the widget's window is shown too, so without this call the
        // third part of the state would be false in both rows.
        window->show();
        // Three things have to agree: the flag in the view, the page of the button stack and the
        // visibility of the label. Comparing them as one list catches a switch that updates only
        // some of them.
        const auto state = [window] {
            return QList<bool>{window->graphView->fileNameDisplayed,
                               window->fileNameButtonStack->currentWidget() == window->fileNameShownPage,
                               window->fileName->isVisible()};
        };
        QCOMPARE(state(), QList<bool>(3, preference));
        // The button to press is the one on the page now showing. With the preference true that is
        // fileNameShownButton, whose click hides the name and brings up the other page, so the
        // second click needs the other button.
        QToolButton* first = preference ? window->fileNameShownButton : window->fileNameHiddenButton;
        first->click();
        QCOMPARE(state(), QList<bool>(3, !preference));
        QToolButton* second = preference ? window->fileNameHiddenButton : window->fileNameShownButton;
        second->click();
        QCOMPARE(state(), QList<bool>(3, preference));
    }

    void commentEditsTheDocumentUncounted()
    {
        GraphWindow* window = boundWindow(documentWithGroups({1}));
        // Binding may already have counted changes, so the count is zeroed first. It must still be
        // 0 after six typed characters: editing the comment reaches the document at once but does
        // not mark it as changed.
        window->document->setChangeCount(0);
        window->comment->clear();
        QTest::keyClicks(window->comment, QStringLiteral("cell 3"));
        QCOMPARE(window->document->comment, QStringLiteral("cell 3"));
        QCOMPARE(window->document->changeCount(), 0);
    }

    // An ATF header's quoted comment record shows whole in the field, without its quotes; a
    // comment too long for the field shows from its start.
    void commentFieldShowsTheWholeComment()
    {
        // Opening a graph file makes its folder the current one, as openGraphFile() checks. Tests
        // that open files hold this guard for that reason.
        CurrentFolderGuard guard;
        QTemporaryDir folder;
        const QString record = QStringLiteral("AcquisitionMode=Episodic Stimulation");
        // The second line of an ATF file gives the number of optional header records and of
        // columns: here 1 record, the quoted comment, and 2 columns. The titles follow, then a
        // single row of data.
        const QString path = writeFile(folder.filePath("comment.atf"),
                                       "ATF\t1.0\n1\t2\n\"" + record.toLatin1() + "\"\n\"Time (s)\"\t\"I (pA)\"\n0\t1\n");
        QVERIFY(app()->openGraphFile(path));
        GraphWindow* window = graphWindows().first();
        // Widths are final only after the layout has run for a window on screen, so the comparison
        // of text and field width has to wait for this.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QLineEdit* field = window->comment;
        QCOMPARE(field->text(), record);
        QVERIFY2(field->fontMetrics().horizontalAdvance(record) < field->width(),
                 qPrintable(QString::number(field->width())));

        // The record has 36 characters, so this makes 288, more than the field can show.
        const QString longComment = record.repeated(8);
        field->setText(longComment);
        QCOMPARE(window->document->comment, longComment);
        // QLineEdit::setText() leaves the cursor at the end, which would scroll a long text to its
        // tail. Position 0 shows that the window moves the cursor back to the start.
        QCOMPARE(field->cursorPosition(), 0);
        // The field grows with its comment only up to a limit; otherwise a long comment would
        // force the whole window to the width of its text.
        QVERIFY(field->minimumWidth() < field->fontMetrics().horizontalAdvance(longComment));

        // An ABF comment is 56 blanks when none was typed: the field stays as narrow as empty.
        field->setText(QString());
        // The width for an empty comment is measured, not written down as a number, because it
        // depends on font and style.
        const int empty = field->minimumWidth();
        field->setText(QString(56, QLatin1Char(' ')));
        QCOMPARE(field->minimumWidth(), empty);
    }

    void binding_data()
    {
        // One number per group, its count of traces: QList<int>(4, 1) is four groups of one trace,
        // while {150} is one group of 150.
        QTest::addColumn<QList<int>>("traces");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("displayed");
        QTest::addColumn<bool>("verticalTitles");
        QTest::addColumn<bool>("piled");
        QTest::addColumn<QString>("name");
        // The rows sit on both sides of each switch. All of 150 episodes show but only the first
        // of 201; titles are vertical with 4 groups and not with 5; panels are piled with 9 groups
        // and not with 8. An RBIN document is not piled even with 12 groups.
        QTest::newRow("150 episodes") << QList<int>{150} << "vplx" << 150 << true << false << "bound";
        QTest::newRow("201 episodes") << QList<int>{201} << "vplx" << 1 << true << false << "bound";
        QTest::newRow("4 groups") << QList<int>(4, 1) << "vplx" << 1 << true << false << "bound";
        QTest::newRow("5 groups") << QList<int>(5, 1) << "vplx" << 1 << false << false << "bound";
        QTest::newRow("8 groups") << QList<int>(8, 1) << "vplx" << 1 << false << false << "bound";
        QTest::newRow("9 groups") << QList<int>(9, 1) << "vplx" << 1 << false << true << "bound";
        QTest::newRow("RBIN 12 groups") << QList<int>(12, 1) << "RBIN" << 1 << false << false << "bound";
        QTest::newRow("recorded copy") << QList<int>{2} << "vpld" << 2 << true << false << "bound Copy";
    }

    void binding()
    {
        QFETCH(QList<int>, traces);
        QFETCH(QString, kind);
        QFETCH(int, displayed);
        QFETCH(bool, verticalTitles);
        QFETCH(bool, piled);
        QFETCH(QString, name);
        // With the preference off, titles would be horizontal for any number of groups and the
        // rows could not show the effect of the group count.
        app()->verticalYTitles = true;
        // The file ends in vpld in every row while the type code varies, so the checks on the copy
        // below prove that it depends on the document's type and not on the extension.
        GraphWindow* window =
            boundWindow(documentWithGroups(traces, fourCharCodeFromString(kind)), "/tmp/bound.vpld");
        GraphView* view = window->graphView;
        // Only the display is limited for large documents. The checks that follow require the
        // first episode to show, every episode to be selected and none to be masked, however many
        // are displayed.
        QCOMPARE(int(view->episodesDisplayed.count(true)), displayed);
        QVERIFY(view->episodesDisplayed.value(0));
        QVERIFY(!view->episodesSelected.contains(false));
        QVERIFY(!view->episodesMasked.contains(true));
        QCOMPARE(view->verticalYTitles, verticalTitles);
        // Piled panels all have the relative height 1.0. A lone panel could satisfy that as well,
        // and all_of() is true for an empty list, hence the size test in the next comparison.
        const bool allPiled = std::all_of(view->groupViews.cbegin(), view->groupViews.cend(),
                                          [](const GroupView* panel) { return panel->relativeHeight == 1.0; });
        QCOMPARE(allPiled && view->groupViews.size() > 1, piled);
        QCOMPARE(window->name, name);
        QCOMPARE(window->windowTitle(), name);
        QCOMPARE(window->fileName->text(), name);
        // A vpld document becomes a converted copy and its window name gains " Copy", but the full
        // path keeps naming the file it was read from.
        QCOMPARE(window->document->convertedCopy, kind == QLatin1String("vpld"));
        QCOMPARE(window->fullPath, QStringLiteral("/tmp/bound.vpld"));
    }

    void pickingRefusesCloseAndActivation_data()
    {
        // An index into the flags array of the test below, so the rows and that array must keep
        // the same order.
        QTest::addColumn<int>("state");
        QTest::newRow("range") << 0;
        QTest::newRow("location") << 1;
        QTest::newRow("point") << 2;
        QTest::newRow("mouse measurement") << 3;
    }

    void pickingRefusesCloseAndActivation()
    {
        QFETCH(int, state);
        // A guarded pointer, since the test has to notice whether the window was deleted.
        QPointer<GraphWindow> window = boundWindow(documentWithGroups({1}));
        window->show();
        GraphView* view = window->graphView;
        // Pointers to the four flags let one body set and clear whichever the row names; state 2,
        // for instance, is pointMeasureActive.
        bool* flags[] = {&view->cursorMeasureActive, &view->locationMeasureActive, &view->pointMeasureActive,
                         &view->mouseMeasureActive};
        *flags[state] = true;
        // Serves as a marker. A normal activation clears the modifier keys, so finding this flag
        // still set further down shows that setActiveWindow() did nothing while a pick was under
        // way.
        view->shiftDown = true;
        QVERIFY(!window->close());
        window->setActiveWindow();
        // Had the close been accepted, the deletion would still be waiting in the event queue.
        // Delivering it now makes the check of the guarded pointer meaningful.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window);
        QVERIFY(view->shiftDown);
        QVERIFY(gVespolarWindowManager->isAGraphWindow(window));

        *flags[state] = false;
        // The Shift flag is still set from the first half, so all four keys are down when the
        // activation is expected to clear them.
        view->controlDown = view->commandDown = view->optionDown = true;
        window->setActiveWindow();
        QVERIFY(!view->shiftDown && !view->controlDown && !view->commandDown && !view->optionDown);
        QVERIFY(window->close());
        // An accepted close leaves the lists at once, before the deletion.
        QVERIFY(!gVespolarWindowManager->isAGraphWindow(window));
        // The window number 0 stands for a window that is not in the list.
        QCOMPARE(gWindowManager->getWindowNumberFromWindow(window), 0);
    }

    void groupPopup()
    {
        GraphWindow* window = boundWindow(documentWithGroups({1, 1, 1, 1}));
        GraphView* view = window->graphView;
        // Index 1 is the group labelled "Group #2". Labels keep the original numbering, so hiding
        // it leaves a gap instead of renumbering the others.
        view->groupViews.at(1)->hidden = true;
        window->setupGroupPopup();
        QStringList texts;
        for (int i = 0; i < window->groupComboBox->count(); ++i)
            texts << window->groupComboBox->itemText(i);
        QCOMPARE(texts, (QStringList{"Group #1", "Group #3", "Group #4"}));
        // The window was not shown, so isVisible() would be false for any child. isHidden() tells
        // whether the button itself was hidden.
        QVERIFY(!view->groupViews.at(0)->tagButton->isHidden());

        // The argument is a group number counted from 1, not a position in the box. Number 3
        // selects "Group #3", which is at index 1 because Group 2 has no entry.
        window->updateGroupPopup(3);
        QCOMPARE(window->groupComboBox->currentText(), QStringLiteral("Group #3"));
        // Group 2 is hidden and cannot be selected by its label. The selection goes to index 2,
        // the last entry, which is "Group #4".
        window->updateGroupPopup(2);
        QCOMPARE(window->groupComboBox->currentIndex(), 2);
    }

    void resizeAndActivation()
    {
        GraphWindow* window = boundWindow(documentWithGroups({1}));
        window->show();
        // The manager keeps the size of the last resized graph window. The window has to be shown
        // first, since a hidden widget receives its resize event only when it is shown.
        window->resize(701, 433);
        QCOMPARE(gVespolarWindowManager->newGraphWindowSize, QSize(701, 433));

        // Hidden on purpose, so that the last check can show that activating a graph window brings
        // the toolbar back.
        gVespolarWindowManager->setToolbarVisibility(false);
        window->activateWindow();
        // Activation is granted by the window system some time after the request, so the front
        // window cannot be checked right away.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(gWindowManager->getFrontWindow(), window);
        QVERIFY(gVespolarWindowManager->toolbarVisibility);
    }

    void programMenusBeforeWindowAndHelp()
    {
        QTemporaryDir plugIns;
        // A plug-in folder whose name starts with "#Menu " becomes a menu titled with the rest of
        // the name, here "Analysis".
        QDir(plugIns.path()).mkpath(QStringLiteral("#Menu Analysis"));
        writeFile(plugIns.path() + QStringLiteral("/#Menu Analysis/a.vptx"),
                  "LocalLanguage Pascal\nprogram Alpha;\nbegin\nend;\n");
        // LoadPlugIns() takes its folder from this variable, so the variable must be set before
        // the call.
        qputenv("VESPOLAR_PLUGIN_FOLDER", plugIns.path().toLocal8Bit());
        gProgramManager->LoadPlugIns();

        GraphWindow* window = boundWindow(documentWithGroups({1}));
        window->createMenus();
        // Reads the bar anew on each call, so the same lambda shows the titles before and after
        // the second load.
        const auto titles = [window] {
            QStringList result;
            for (QAction* action : window->menuBar()->actions())
                result << action->text();
            return result;
        };
        QStringList bar = titles();
        QCOMPARE(bar.mid(bar.size() - 3), (QStringList{"Analysis", "&Window", "&Help"}));

        // Added while the window is already open, and createMenus() is not called again. Loading
        // must itself update the bars of open windows and insert the new menu before Window and
        // Help, not append it at the end.
        QDir(plugIns.path()).mkpath(QStringLiteral("#Menu Extra"));
        writeFile(plugIns.path() + QStringLiteral("/#Menu Extra/b.vptx"),
                  "LocalLanguage Pascal\nprogram Beta;\nbegin\nend;\n");
        gProgramManager->LoadPlugIns();
        bar = titles();
        QCOMPARE(bar.mid(bar.size() - 4), (QStringList{"Analysis", "Extra", "&Window", "&Help"}));
        // The temporary folder goes away with this test. Dropping the variable and loading again
        // removes the menus of its programs, so that later windows do not show them.
        qunsetenv("VESPOLAR_PLUGIN_FOLDER");
        gProgramManager->LoadPlugIns();
    }

    void destructionFreesDocumentAndMenus()
    {
        QPointer<GraphWindow> window = boundWindow(documentWithGroups({2}));
        window->createMenus();
        // These guarded pointers turn null when their objects are destroyed, which is how the test
        // sees that the window took its document and Help menu with it.
        QPointer<GraphDocumentAnalyzer> document = window->document;
        QPointer<QObject> help = window->helpMenu;
        QVERIFY(help);
        // Deletes the window directly, without a close. The destructor alone must therefore take
        // it off both window lists; the last check finds only text windows left in the count.
        delete window.data();
        QVERIFY(!document);
        QVERIFY(!help);
        QVERIFY(graphWindows().isEmpty());
        QCOMPARE(gWindowManager->numberOfWindows(), int(gWindowManager->textWindowList().size()));
    }

    // ---- commands forwarded to the view ----

    void forwardingSlots()
    {
        // Connections made from strings are resolved at run time, and a misspelt or renamed slot
        // gives only a warning and a dead menu item. The loop therefore looks up each signature,
        // written in normalized form without a space after a comma.
        GraphWindow* window = boundWindow(documentWithGroups({3}));
        // The menus connect these by name.
        for (const char* slot : {"reviewEpisodesViaDialog()", "maskDisplayed()", "maskSelected()", "groupTraces()",
                                 "hideTracesOrGroups()", "deleteTracesOrGroups()", "mergeTraces()", "separateTraces()",
                                 "showAllTraces()", "editNotes()", "editText()", "showSpreadsheet()",
                                 "spreadsheetValueChanged(int,int)", "spreadsheetDestroyed()", "showGraphInformation()",
                                 "changeColor()", "changeSymbol()", "changeSymbolSize()", "incrementSymbolSize()",
                                 "decrementSymbolSize()", "changeLineThickness()", "changePlotType()", "linearToLog()",
                                 "axisAndScaleBar()", "copyAxisStyle()", "pasteAxisStyle()", "showSymbolLegend()",
                                 "assignXYColumns()", "assignErrorBarColumns()", "eventMarkers()", "symbolsAndLines()",
                                 "intervalBars()", "extractStimulusProtocol()"})
            QVERIFY2(window->metaObject()->indexOfSlot(slot) >= 0, slot);

        // From here a sample of the slots is called, and the effect is read from the view, not
        // from the window, to show that the call was passed on.
        GraphView* view = window->graphView;
        window->linearToLog();
        QVERIFY(view->yLogAxis && !view->xLogAxis);
        const QColor before = view->getFrontEpisode()->color;
        window->changeColor();
        QVERIFY(view->getFrontEpisode()->color != before);
        const bool legend = view->legendDisplayed;
        window->showSymbolLegend();
        QCOMPARE(view->legendDisplayed, !legend);
        window->editText();
        QVERIFY(view->findChild<QTextEdit*>(QStringLiteral("textEdit")));
        // One group of three traces gives three episodes, so both lists get three entries. With
        // only the first displayed, maskDisplayed() must mask entry 0 and leave entry 1 alone.
        view->episodesDisplayed = {true, false, false};
        view->episodesMasked = {false, false, false};
        window->maskDisplayed();
        QCOMPARE(view->episodesMasked.value(0), true);
        QCOMPARE(view->episodesMasked.value(1), false);
    }

    void cursorMeasureForwards()
    {
        GraphWindow* window = boundWindow(documentWithGroups({2}));
        for (const char* slot : {"cursorMeasure()", "cursorMeasureNoBypass()"})
            QVERIFY2(window->metaObject()->indexOfSlot(slot) >= 0, slot);
        // The menu item poses the options.
        ModalAnswerer options;
        // The answer has to be queued before the call, because the modal dialog keeps the call
        // from returning until it is dismissed.
        options.clickButton(QStringLiteral("Cancel"),
                            [](QWidget* dialog) { QCOMPARE(dialog->objectName(), QStringLiteral("CursorMeasure")); });
        window->cursorMeasureNoBypass();
        // Without this check the test would also pass if no dialog had come up at all.
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        // The toolbar with the bypass goes straight to the range dialog over the window's view.
        const bool bypass = graphPreferences().bypassCursorMeasureDialog;
        // The preference is shared by the whole application, so its old value is kept above and
        // put back after the call. The bypass is tested together with the toolbar flag, which is
        // likewise reset.
        graphPreferences().bypassCursorMeasureDialog = true;
        window->setFromToolbar(true);
        QWidget* parent = nullptr;
        LiveDialogAnswerer range;
        // The parent is noted while the dialog is up, since the dialog may be gone by the time
        // cursorMeasure() returns. It must be this window's view, so that the range is picked in
        // the right graph.
        range.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("cancel"),
                     [&](QWidget* dialog) { parent = dialog->parentWidget(); });
        window->cursorMeasure();
        window->setFromToolbar(false);
        graphPreferences().bypassCursorMeasureDialog = bypass;
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        QCOMPARE(parent, window->graphView);
    }

    void nativeFileOpensWithItsSavedView_data()
    {
        QTest::addColumn<int>("yColumns");
        QTest::addColumn<bool>("kept");
        QTest::newRow("several columns") << 2 << true;
    }

    void nativeFileOpensWithItsSavedView()
    {
        QFETCH(int, yColumns);
        QFETCH(bool, kept);
        CurrentFolderGuard guard;
        const QString path = writeNativeGraph(folder.filePath(QStringLiteral("saved.vplx")), yColumns);
        QVERIFY(!path.isEmpty());
        QVERIFY(app()->openGraphFile(path));
        // The extra column is X, which the helper writes in front of the Y columns.
        QCOMPARE(graphWindows().first()->document->columns.size(), yColumns + 1);
        // The setting is flipped relative to its initial value, so the test does not depend on
        // what the default is.
        const bool initial = graphWindows().first()->graphView->horizontalMajorGridDisplayed;
        graphWindows().first()->graphView->horizontalMajorGridDisplayed = !initial;
        QCOMPARE(graphWindows().first()->document->save(path), 0);
        // The file must be closed before it is read back, because opening a path that is already
        // open is refused.
        closeAllGraphWindows();
        QVERIFY(app()->openGraphFile(path));
        QCOMPARE(graphWindows().first()->graphView->horizontalMajorGridDisplayed, kept ? !initial : initial);
    }

    void extractStimulusProtocolOfAnABFWindow()
    {
        const QString path = QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf/05210017_vc_abf1.abf");
        if (!QFileInfo::exists(path))
            SKIP_WITHOUT_TESTDATA("sample recordings absent");
        CurrentFolderGuard guard;
        QVERIFY(app()->openGraphFile(path));
        QCOMPARE(graphWindows().size(), 1);
        // The protocol does not replace the recording but gets a window of its own, named after
        // the recording with " Protocol" added.
        graphWindows().first()->extractStimulusProtocol();
        QCOMPARE(graphWindows().size(), 2);
        QStringList names;
        // Names are gathered and searched, so the test does not depend on which of the two windows
        // comes first in the list.
        for (GraphWindow* w : graphWindows())
            names << w->name;
        QVERIFY2(names.contains(QStringLiteral("05210017_vc_abf1 Protocol")), qPrintable(names.join(',')));
        QVERIFY2(alerts.isEmpty(), qPrintable(alerts.join('\n')));
    }

    // ---- opening files ----

    void openGraphFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("filter");     // remembered open filter entry; -1 the default
        QTest::addColumn<QString>("answer");     // button of the box that shows, if any
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("graphs");
        QTest::addColumn<int>("texts");
        QTest::addColumn<QString>("kind");

        // The rows run after this function has returned, so the files go into the shared folder
        // and not into a local temporary one.
        const QString dir = folder.path();
        const QString numbers = writeFile(dir + "/numbers.txt", "1\t2\n3\t4\n5\t6\n");
        // Neither the extension nor the 64 equal letters tell what the file is, which leads to the
        // box that asks how to open it.
        const QString odd = writeFile(dir + "/odd.zzq", QByteArray(64, 'q'));
        const QString native = writeNativeGraph(dir + "/single.vplx", 1);
        // The row for the intact file still needs the original, so the one to be cut is a copy.
        QFile::copy(native, dir + "/cut.vplx");
        // Cut inside the header: nothing can be read.
        QFile::resize(dir + "/cut.vplx", 2);

        QTest::newRow("ATF") << fixture("small-step.atf") << "" << "" << true << 1 << 0 << "ATF ";
        // The same file gives a text window or a graph, depending only on the remembered filter.
        // The number is an index into openFilterList, kept as a string so that empty can mean
        // "leave the default of init()".
        QTest::newRow("numeric text as Text Edit") << numbers << "1" << "" << true << 0 << 1 << "";
        QTest::newRow("numeric text as Other Text Data") << numbers << "8" << "" << true << 1 << 0 << "vplt";
        QTest::newRow("undecided, not opened") << odd << "" << "Don't Open" << false << 0 << 0 << "";
        QTest::newRow("undecided, as text") << odd << "" << "Open in Text Editor" << true << 0 << 1 << "";
        // Missing files and folders are reported in a box with an OK button, not through the
        // documents' warning handler, so the list of alerts stays empty for them.
        QTest::newRow("missing") << dir + "/missing.atf" << "" << "OK" << false << 0 << 0 << "";
        QTest::newRow("folder") << dir << "" << "OK" << false << 0 << 0 << "";
        QTest::newRow("one-column native") << native << "" << "" << true << 1 << 0 << "vplx";
        // The reverse case: the document itself finds the damage while reading, so one alert is
        // recorded and no box needs an answer.
        QTest::newRow("truncated native") << dir + "/cut.vplx" << "" << "" << false << 0 << 0 << "";
    }

    void openGraphFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, filter);
        QFETCH(QString, answer);
        QFETCH(bool, result);
        QFETCH(int, graphs);
        QFETCH(int, texts);
        QFETCH(QString, kind);
        CurrentFolderGuard guard;
        if (!filter.isEmpty())
            app()->gSelectedFileOpenFilter = app()->openFilterList.at(filter.toInt());
        // Other text data is read with the saved import options, without their dialog.
        app()->fBypassTextImportDialog = true;
        // The log window is in the list as well, so the test compares the difference and not the
        // absolute count.
        const int textsBefore = int(gWindowManager->textWindowList().size());

        ModalAnswerer answerer;
        if (!answer.isEmpty())
            answerer.clickButton(answer);
        QCOMPARE(app()->openGraphFile(path), result);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(int(graphWindows().size()), graphs);
        QCOMPARE(int(gWindowManager->textWindowList().size()) - textsBefore, texts);
        if (QTest::currentDataTag() == QLatin1String("truncated native"))
            QCOMPARE(alerts.size(), 1);
        else
            QVERIFY2(alerts.isEmpty(), qPrintable(alerts.join('\n')));
        // Rows that end in a text window or in nothing have no graph window to examine.
        if (graphs == 0)
            return;

        GraphWindow* window = graphWindows().first();
        const QFileInfo info(path);
        // The base name keeps inner dots and loses only the last extension.
        QCOMPARE(window->name, info.completeBaseName());
        QCOMPARE(window->fullPath, info.absoluteFilePath());
        QCOMPARE(window->document->typeCode, fourCharCodeFromString(kind));
        // Reading a file must not count as editing it, or closing an untouched graph would treat
        // it as changed.
        QCOMPARE(window->document->changeCount(), 0);
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Loaded document '%1'").arg(window->name));
        QCOMPARE(QDir::currentPath(), info.absolutePath());
        QCOMPARE(gWindowManager->getFrontWindow(), window);
        QVERIFY(window->isVisible());
    }

    void openingTwiceWarns()
    {
        const QString path = fixture("small-step.atf");
        CurrentFolderGuard guard;
        QVERIFY(app()->openGraphFile(path));
        GraphWindow* first = graphWindows().first();
        // Puts another window in front. Only then does the last check show that the refused open
        // brings the first window forward again.
        app()->newGraphWindow();
        QString text;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&text](QWidget* box) {
            // This is the object name Qt gives to the text label inside a message box. The text is
            // copied while the box still exists.
            text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        });
        QVERIFY(!app()->openGraphFile(path));
        QVERIFY(answerer.allAnswered());
        QCOMPARE(text, QStringLiteral("The file 'small-step' is already open."));
        // The opened file and the new graph; the second attempt must not add a third.
        QCOMPARE(graphWindows().size(), 2);
        QCOMPARE(gWindowManager->getFrontWindow(), first);
    }

    void sampleRecordings_data()
    {
        QTest::addColumn<QString>("path");
        const QDir samples(QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf"));
        if (!samples.exists()) {
            // One row with an empty path, which makes the test report itself as skipped on a
            // machine without the recordings.
            QTest::newRow("absent") << QString();
            return;
        }
        for (const QFileInfo& file : samples.entryInfoList({"*.abf", "*.atf"}, QDir::Files))
            QTest::newRow(qPrintable(file.fileName())) << file.absoluteFilePath();
    }

    void sampleRecordings()
    {
        QFETCH(QString, path);
        if (path.isEmpty())
            SKIP_WITHOUT_TESTDATA("sample recordings absent");
        CurrentFolderGuard guard;
        QVERIFY(app()->openGraphFile(path));
        QVERIFY2(alerts.isEmpty(), qPrintable(alerts.join('\n')));
        QCOMPARE(graphWindows().size(), 1);
        GraphWindow* window = graphWindows().first();
        // Only the start is compared, because a window name may carry an addition such as " Copy".
        QVERIFY(window->name.startsWith(QFileInfo(path).completeBaseName()));
        if (!path.endsWith(QLatin1String(".atf")))
            return;
        // What the file states: its column count and the first column's title and units.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Skips the signature line. The next line holds the number of header records and the
        // number of columns, separated by a tab that simplified() turns into a space; "1\t2" gives
        // 2 at index 1.
        file.readLine();
        const QList<QByteArray> counts = file.readLine().simplified().split(' ');
        QCOMPARE(window->document->typeCode, fourCharCode("ATF "));
        QCOMPARE(window->document->columns.size(), counts.value(1).toInt());
        QByteArray line;
        // Passes over the header records up to the line of column titles. A blank line still
        // contains its line end and does not stop the loop; an empty result means the end of the
        // file, and the check below then fails.
        while (!(line = file.readLine()).isEmpty() && !line.startsWith("\"Time")) {
        }
        QVERIFY(line.startsWith("\"Time (s)\""));
        const Column* x = window->document->columns.first();
        QCOMPARE(x->getTitle(), QStringLiteral("Time"));
        QCOMPARE(x->getUnits().unit, QStringLiteral("s"));
    }

    void commandLinePathsOpenInOrder()
    {
        CurrentFolderGuard guard;
        const QString dir = folder.path();
        const QString first = writeNativeGraph(dir + "/first.vplx", 1);
        const QString second = writeNativeGraph(dir + "/second.vplx", 1);
        const QString third = writeNativeGraph(dir + "/third.vplx", 1);
        // Opened in advance, so the list below contains one file that has to be refused with a box
        // while the files after it still open.
        QVERIFY(app()->openGraphFile(second));
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"));
        // The argument that starts with a dash is passed over like an option: it gives no window
        // and no box, as the single queued answer shows.
        app()->openGraphDocuments({first, QStringLiteral("-platform"), second, third});
        QVERIFY(answerer.allAnswered());
        QStringList names;
        for (GraphWindow* window : graphWindows())
            names << window->name;
        // The windows are listed in the order they were opened: the one from before, then the
        // remaining two as given.
        QCOMPARE(names, (QStringList{"second", "first", "third"}));
    }

    // Each bad path on the command line is named with its cause and opens nothing; the good
    // files still open, and a short recording says in the log what it lacks.
    void badCommandLineFilesAreNamedAndTheOthersOpen()
    {
        CurrentFolderGuard guard;
        const QString dir = folder.path();
        // A folder with the extension of a recording, so the name alone cannot tell it from a
        // file.
        QVERIFY(QDir(dir).mkpath("folder.abf"));
        const QString empty = writeFile(dir + "/empty.abf", QByteArray());
        QByteArray noise(4096, '\0');
        // A fixed seed gives the same bytes on every run. The unsigned arithmetic wraps at 32
        // bits, and each byte is taken from the top of the state.
        quint32 seed = 12345;
        for (char& byte : noise)
            byte = char((seed = seed * 1103515245u + 12345u) >> 24);
        const QString random = writeFile(dir + "/random.abf", noise);
        abf2::Builder recording;
        recording.episodes = 3;
        // Keeps everything before the samples plus 250 samples of two bytes. With 100 samples in
        // each sweep of 0.01 s that is two whole sweeps and 50 samples of the third, hence the
        // 0.005 s in the log message below.
        const QString cut = writeFile(dir + "/short.abf", recording.build().left(int(recording.dataOffset()) + 250 * 2));
        const QString good = writeNativeGraph(dir + "/good.vplx", 1);

        QStringList boxes;
        const auto record = [&boxes](QWidget* box) {
            boxes << box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        };
        ModalAnswerer answerer;
        // Exactly three boxes are expected, for the missing file, the folder and the empty file.
        // The random bytes go to the warning handler instead, and the short recording opens with
        // only a note in the log.
        answerer.clickButton(QStringLiteral("OK"), record).clickButton(QStringLiteral("OK"), record)
            .clickButton(QStringLiteral("OK"), record);
        app()->openGraphDocuments({dir + "/missing.abf", dir + "/folder.abf", empty, random, cut, good});
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(boxes, (QStringList{"The file 'missing.abf' does not exist.", "'folder.abf' is a folder, not a file.",
                                     "The file 'empty.abf' is empty."}));
        QCOMPARE(alerts, QStringList{"Warning|The file 'random.abf' could not be read: it is not an ABF recording.\n\n"
                                     "Error while reading an ABF format file. \nThe file may be damaged or incomplete."});
        QStringList files;
        for (GraphWindow* window : graphWindows())
            files << QFileInfo(window->fullPath).fileName();
        QCOMPARE(files, (QStringList{"short.abf", "good.vplx"}));
        QVERIFY(app()->logWindow->editor->toPlainText().contains(
            "short.abf: the file ends 0.005 s into sweep 3 of 3 sweeps of 0.01 s; the rest is missing"));
    }

    void newGraphWindowTwice()
    {
        GraphWindow* first = app()->newGraphWindow();
        GraphWindow* second = app()->newGraphWindow();
        const QString prefix = QStringLiteral("Vespolar - ");
        QVERIFY(first->name.startsWith(prefix));
        // The counter runs on through the whole process, so the number of the first window depends
        // on earlier tests. Only the step of one between the two is fixed.
        QCOMPARE(second->name, prefix + QString::number(first->name.mid(prefix.size()).toInt() + 1));
        for (GraphWindow* window : {first, second}) {
            GraphDocument* document = window->document;
            QCOMPARE(document->columns.size(), 2);
            auto* x = document->xColumns.first();
            QCOMPARE(x->getTitle(), QStringLiteral("Time"));
            QCOMPARE(x->getUnits().unit, QStringLiteral("s"));
            QCOMPARE(x->dataArray->size(), 1000u);
            // The times start one step after zero: index 0 is 0.0001 and index 999 is 1000 steps,
            // or 0.1. The last value is compared with a tolerance because the step has no exact
            // binary form.
            QCOMPARE(x->dataArray->at(0), 0.0001);
            QVERIFY(std::abs(x->dataArray->at(999) - 0.1) < 1e-12);
            const Column* y = document->columns.at(1);
            QCOMPARE(y->getTitle(), QStringLiteral("Volts"));
            QCOMPARE(y->getUnits().unit, QStringLiteral("V"));
            QCOMPARE(y->dataArray->size(), 1000u);
            // Index 200 is at 0.0201 s. The expected value 0.02 / e is about 0.0074, and the
            // tolerance of 0.001 absorbs the difference of one step from 0.02.
            QVERIFY(std::abs(y->dataArray->at(200) - 0.02 / std::exp(1.0)) < 0.001);
            // Unlike an opened file, a new graph starts as changed and has no path, since it
            // exists nowhere on disk.
            QVERIFY(document->changeCount() > 0);
            QVERIFY(window->fullPath.isEmpty());
            QVERIFY(window->isVisible());
        }
    }

    // ---- File > Open and Import ----

    void chooseClassic()
    {
        CurrentFolderGuard guard;
        app()->fClassicFileDialogs = true;
        // Stands in for the installed import programs. The panel must list these filters after the
        // regular ones, behind an entry that is just a dash.
        app()->importFilterSource = [] { return QStringList{"Lab A (*.laba)", "Lab B (*.labb)"}; };
        FakeFilePanel panel;
        const QString chosen = app()->openFilterList.at(7);
        panel.answer(QStringList{fixture("small-step.atf")}, chosen);
        QVERIFY(app()->choose());
        // Reset before the checks that follow, since a failing check leaves the function at once
        // and the source would remain for later tests.
        app()->importFilterSource = {};
        QCOMPARE(panel.requests().size(), 1);
        const FilePanelRequest& request = panel.requests().first();
        QVERIFY(request.classic);
        QCOMPARE(request.caption, QStringLiteral("Open (one or more files)"));
        QCOMPARE(request.nameFilters.join(";;"),
                 app()->openFilterList.join(";;") + ";;-;;Lab A (*.laba);;Lab B (*.labb)");
        // The panel opens with the filter remembered from before; the one picked in it is
        // remembered only afterwards, as the next check shows.
        QCOMPARE(request.selectedFilter, QStringLiteral("Vespolar (*.vplx *.vplt *.vpld)"));
        QCOMPARE(app()->gSelectedFileOpenFilter, chosen);
        QCOMPARE(graphWindows().size(), 1);
    }

    void chooseNativeOpensInOrder()
    {
        CurrentFolderGuard guard;
        const QString a = writeNativeGraph(folder.path() + "/a1.vplx", 1);
        const QString b = writeNativeGraph(folder.path() + "/b2.vplx", 2);
        FakeFilePanel panel;
        // Given in reverse alphabetical order, so the window order below proves that files open as
        // the panel returned them and are not sorted.
        panel.answer(QStringList{b, a});
        QVERIFY(app()->choose());
        QVERIFY(!panel.requests().first().classic);
        QCOMPARE(app()->gSelectedFileOpenFilter, app()->openFilterList.first());
        QCOMPARE(graphWindows().size(), 2);
        QCOMPARE(graphWindows().at(0)->name, QStringLiteral("b2"));
        QCOMPARE(graphWindows().at(1)->name, QStringLiteral("a1"));
        // A cancelled panel makes choose() return false.
        panel.cancel();
        QVERIFY(!app()->choose());
    }

    void chooseUnderAnImportFilter()
    {
        CurrentFolderGuard guard;
        const QString importFilter = QStringLiteral("Lab A (*.laba)");
        // The content does not matter, because the import programs are counted and not run.
        const QString one = writeFile(folder.path() + "/one.laba", "x");
        const QString two = writeFile(folder.path() + "/two.laba", "y");
        app()->fClassicFileDialogs = true;
        FakeFilePanel panel;
        panel.answer(QStringList{one, two}, importFilter);
        QVERIFY(app()->choose());
        // The program runs once for each file, not once for the whole selection.
        QCOMPARE(app()->importRuns, QStringList(2, importFilter));
        QCOMPARE(graphWindows().size(), 2);
        // A window made for an import keeps the extension in its name, while an opened file loses
        // it. Its document has no traces yet, because filling it is left to the import program.
        QCOMPARE(graphWindows().at(0)->name, QStringLiteral("one.laba"));
        QCOMPARE(graphWindows().at(0)->document->traces.size(), 0);
        QCOMPARE(graphWindows().at(1)->statusBar()->currentMessage(), QStringLiteral("Importing document 'two.laba'"));

        // Already open: no window, and no program reads into the window in front.
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"));
        panel.answer(QStringList{one}, importFilter);
        app()->choose();
        QVERIFY(answerer.allAnswered());
        // The count stays at 2. A third run would read data into whichever graph window happened
        // to be in front.
        QCOMPARE(app()->importRuns.size(), 2);
        QCOMPARE(graphWindows().size(), 2);
    }

    void importGraph()
    {
        CurrentFolderGuard guard;
        FakeFilePanel panel;
        ModalAnswerer cancel;
        // Dismisses the dialog that asks for the kind of file. The file panel must not be
        // requested after that.
        cancel.pressEscape();
        QVERIFY(!app()->importGraph());
        QVERIFY(cancel.allAnswered());
        QVERIFY(panel.requests().isEmpty());

        ModalAnswerer accept;
        accept.clickButton(QStringLiteral("Import"), [](QWidget* dialog) {
            auto* kinds = dialog->findChild<QComboBox*>();
            // Matched by its beginning, because the entry goes on with the file patterns.
            kinds->setCurrentIndex(kinds->findText(QStringLiteral("Axon Text Data"), Qt::MatchStartsWith));
        });
        panel.answer(fixture("small-step.atf"));
        QVERIFY(app()->importGraph());
        QVERIFY(accept.allAnswered());
        QCOMPARE(panel.requests().size(), 1);
        QCOMPARE(panel.requests().first().caption, QStringLiteral("Import (one or more files)"));
        // Only the chosen kind is offered in the panel, in contrast to File > Open, which lists
        // every filter.
        QCOMPARE(panel.requests().first().nameFilters, QStringList{app()->openFilterList.at(7)});
        QCOMPARE(graphWindows().size(), 1);
    }

    // A picture of a text import, written into the build tree.
    void screenshotOfATextImport()
    {
        CurrentFolderGuard guard;
        // The larger recording is used when it is there; otherwise the fixture is, so a picture is
        // made on every machine.
        const QString sample = QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf/18702001-step.atf");
        QVERIFY(app()->openGraphFile(QFileInfo::exists(sample) ? sample : fixture("small-step.atf")));
        GraphWindow* window = graphWindows().first();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Exposure means only that the window has reached the screen. The pause lets pending
        // layout and painting finish before the picture is taken.
        QTest::qWait(200);
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        QVERIFY(window->grab().save(folder + QStringLiteral("/graphwindow.png")));
    }

    void logWindowOpenReachesTheGraphProgram()
    {
        QVERIFY(app()->logWindow);
        QAction* open = nullptr;
        // The action has no pointer to reach it by, so it is found by its text, which includes the
        // ampersand of the shortcut and the three dots.
        for (QAction* action : app()->logWindow->findChildren<QAction*>()) {
            if (action->text() == QLatin1String("&Open..."))
                open = action;
        }
        QVERIFY(open);
        FakeFilePanel panel;
        open->trigger();
        QCOMPARE(panel.requests().size(), 1);
        // The filters prove the route: the log window's own menu item leads to the graph program's
        // open panel and not to one for text files alone.
        QCOMPARE(panel.requests().first().nameFilters, app()->openFilterList);
    }
};

int main(int argc, char** argv)
{
    // Has to exist before the setup and before any test, since app() casts the running application
    // to this class.
    TestApplication application(QStringLiteral("Vespolar"), argc, argv);
    setUpGraphTestApplication(application);
    // Installed before the first test, so no document alert can put up a box that nothing would
    // answer.
    GraphDocument::setWarningHandler(recordAlert);
    GraphWindowsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphwindows.moc"
