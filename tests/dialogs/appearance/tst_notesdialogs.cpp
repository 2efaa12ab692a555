// The notes and event-marker dialogs through the view's commands: the notes as plain text
// and the size kept across openings; the event flags switched live, stored on OK only.

#include "ShownGraph.h"

#include "dialogs/appearance/AppearanceDialogs.h"
#include "dialogs/appearance/EventMarkersDialog.h"
#include "dialogs/appearance/NotesDialog.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/ViewDialogs.h"

#include "standin/GraphViewTestMain.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <memory>

namespace {

// Looks the box up by object name anywhere below the dialog. A missing box ends the whole run
// through qFatal, so callers use the result without a null check.
QCheckBox* box(QWidget* dialog, const char* name)
{
    auto* found = dialog->findChild<QCheckBox*>(QLatin1String(name));
    if (!found)
        qFatal("no check box %s", name);
    return found;
}

// Same contract as box(): a missing editor ends the run, so the returned pointer can be used at
// once.
QPlainTextEdit* editor(QWidget* dialog)
{
    auto* found = dialog->findChild<QPlainTextEdit*>(QStringLiteral("notes"));
    if (!found)
        qFatal("no notes editor");
    return found;
}

} // namespace

// The tests that run a view command queue their answers on a ModalAnswerer first, because the
// command returns after its dialog has closed. The callbacks just record what they see, and the
// checks follow the command: a failed QVERIFY inside a lambda would leave the lambda and not the
// test.
class NotesDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerAppearanceDialogs(); }
    // QtTest runs this before each test and each data row. The preferences are shared by the whole
    // process, so without the reset a default stored by one row would still be there in the next.
    void init() { graphPreferences() = GraphPreferences(); }

    void formsAsRegistered()
    {
        ShownGraph graph({1});
        // The factory is called directly and nothing is executed modally. The dialog has no parent
        // to delete it, as checked below, so the test has to own it.
        std::unique_ptr<QDialog> notes(viewDialogs().notes(graph.view));
        QVERIFY(qobject_cast<NotesDialog*>(notes.get()));
        QCOMPARE(notes->objectName(), QStringLiteral("Notes"));
        QVERIFY(!notes->parentWidget());
        QCOMPARE(notes->windowTitle(), QStringLiteral("Notes"));
        QCOMPARE(editor(notes.get())->toPlainText(), QStringLiteral("A Note"));
        QCOMPARE(editor(notes.get())->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(editor(notes.get())->font().pointSize(), 9);
        const auto* explanation = notes->findChild<QLabel*>(QStringLiteral("textLabel1_2"));
        // WindowText is the palette role a QLabel draws its text with, so this checks the visible
        // text colour, a dark blue.
        QCOMPARE(explanation->palette().color(QPalette::WindowText), QColor(0, 0, 128));

        std::unique_ptr<QDialog> markers(viewDialogs().eventMarkers(graph.view));
        QVERIFY(qobject_cast<EventMarkersDialog*>(markers.get()));
        QCOMPARE(markers->objectName(), QStringLiteral("EventMarkers"));
        QVERIFY(!markers->parentWidget());
        QCOMPARE(markers->windowTitle(), QStringLiteral("Event Markers"));
    }

    void notesStoredAsPlainText_data()
    {
        QTest::addColumn<QString>("typed");  // null: left as opened
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("displayed");
        // A null text means the editor is not touched. The tags, the tab, the blank line and the
        // trailing space would not all survive a round trip through rich text, so they show that
        // the notes stay plain.
        QTest::newRow("several lines kept") << QString() << "Bath: <b>ACSF</b>\n\tline two\n\nlast " << true;
        // An empty literal is not null, so this row really clears the editor. The stored text may
        // be null or empty, as QString compares the two as equal.
        QTest::newRow("emptied stays hidden") << QStringLiteral("") << QString() << false;
    }
    void notesStoredAsPlainText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, displayed);
        const QString original = QStringLiteral("Bath: <b>ACSF</b>\n\tline two\n\nlast ");
        ShownGraph graph({1});
        graph.document.notes = original;
        // On beforehand, so that the false expected by the emptied row can only come from pressing
        // OK on empty notes; the test never touches the check box itself.
        graph.view->notesDisplayed = true;
        QString opened;
        bool shownChecked = false;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            opened = editor(modal)->toPlainText();
            shownChecked = box(modal, "showNotesCheckBox")->isChecked();
            if (!typed.isNull())
                editor(modal)->setPlainText(typed);
        });
        graph.view->editNotes();
        // Checked before the recorded values: had no dialog come up, they would still hold their
        // start values and the failures below would mislead.
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(opened, original);
        QVERIFY(shownChecked);
        QCOMPARE(graph.document.notes, stored);
        QCOMPARE(graph.view->notesDisplayed, displayed);
        // OK counts one change in both rows, also where the text was left as it was.
        QCOMPARE(graph.document.changeCount(), 1);
    }

    // Cancel drops the typed text but keeps the size: the first opening is resized to 560 by 420
    // and cancelled, and the second must come up at that size with the notes still "kept".
    void reopensWithTheSizeItClosedWith()
    {
        ShownGraph graph({1});
        graph.document.notes = QStringLiteral("kept");
        QPoint firstPosition;
        QSize firstSize, secondSize;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
            firstPosition = modal->pos();
            firstSize = modal->size();
            editor(modal)->setPlainText(QStringLiteral("changed"));
            modal->resize(560, 420);
        });
        // Answers are used in the order they were queued, so this one meets the second
        // editNotes().
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) { secondSize = modal->size(); });
        graph.view->editNotes();
        graph.view->editNotes();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // A top-level window's position is in screen coordinates, so the expected point, the left
        // edge of the plot at the top of the view, has to be mapped from the view first.
        QCOMPARE(firstPosition, graph.view->mapToGlobal(QPoint(graph.view->plotLeft, 0)));
        QCOMPARE(firstSize, QSize(500, 500));
        QCOMPARE(secondSize, QSize(560, 420));
        QCOMPARE(graph.document.notes, QStringLiteral("kept"));
        QCOMPARE(graph.document.changeCount(), 0);
    }

    void eventNoteBoxesFollowTheMarkers()
    {
        ShownGraph graph({1});
        // Each start value is the opposite of what the checks below expect, so a callback that did
        // not run cannot pass.
        bool notesEnabled = true, cascadeEnabled = true;
        bool notesEnabledAfter = false, cascadeEnabledAfter = false, notesCheckedAfter = true;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
            notesEnabled = box(modal, "showEventNotes")->isEnabled();
            cascadeEnabled = box(modal, "cascadeEventNotes")->isEnabled();
            // click() toggles the box and emits clicked() as a user's click does; setChecked()
            // would emit no clicked().
            box(modal, "showEventMarkers")->click();
            notesEnabledAfter = box(modal, "showEventNotes")->isEnabled();
            cascadeEnabledAfter = box(modal, "cascadeEventNotes")->isEnabled();
            notesCheckedAfter = box(modal, "showEventNotes")->isChecked();
        });
        graph.view->eventMarkers();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(!notesEnabled);
        QVERIFY(!cascadeEnabled);
        QVERIFY(notesEnabledAfter);
        QVERIFY(cascadeEnabledAfter);
        QVERIFY(!notesCheckedAfter);
        // Applied live: Cancel does not take it back.
        QVERIFY(graph.view->eventsDisplayed);
        QVERIFY(!graphPreferences().eventsDisplayed);
    }

    void eachBoxSwitchesItsFlagAtOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("flag");  // 0 markers, 1 notes, 2 cascade
        QTest::newRow("markers") << "showEventMarkers" << 0;
        QTest::newRow("notes") << "showEventNotes" << 1;
        QTest::newRow("cascade") << "cascadeEventNotes" << 2;
    }
    void eachBoxSwitchesItsFlagAtOnce()
    {
        QFETCH(QString, name);
        QFETCH(int, flag);
        ShownGraph graph({1});
        // Pointers to members let one loop set and read the three flags. Their order has to match
        // the flag numbers in the data rows.
        bool GraphView::*flags[3] = {&GraphView::eventsDisplayed, &GraphView::eventNotesDisplayed,
                                     &GraphView::eventNotesCascade};
        // Switched on before the dialog opens, because click() does nothing on a disabled box and
        // the note boxes are disabled while the markers are off.
        for (bool GraphView::*f : flags)
            graph.view->*f = true;
        QList<bool> seen;
        bool redrawn = false;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
            // Cleared right before the click, so that a redraw still pending from showing the
            // graph is not taken for the click's own.
            graph.view->redrawPending = false;
            box(modal, qPrintable(name))->click();
            redrawn = graph.view->redrawPending;
            for (bool GraphView::*f : flags)
                seen << graph.view->*f;
        });
        graph.view->eventMarkers();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QList<bool> expected{true, true, true};
        // Only the clicked flag may change: for the markers row the result is false, true, true,
        // so hiding the markers leaves the two note flags as they were.
        expected[flag] = false;
        QCOMPARE(seen, expected);
        QVERIFY(redrawn);
    }

    // Markers on at first, then unchecked: OK makes it the default; Cancel leaves the
    // defaults and counts no change either way.
    void defaultsStoredOnOkOnly_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("defaultAfter");
        QTest::newRow("OK") << "OK" << false;
        QTest::newRow("Cancel") << "Cancel" << true;
    }
    void defaultsStoredOnOkOnly()
    {
        QFETCH(QString, button);
        QFETCH(bool, defaultAfter);
        ShownGraph graph({1});
        graph.view->eventsDisplayed = true;
        graph.view->eventNotesDisplayed = true;
        // Set to true so that the rows differ: OK overwrites it with the unchecked false, while
        // Cancel leaves it true.
        graphPreferences().eventsDisplayed = true;
        ModalAnswerer answerer;
        answerer.clickButton(button, [](QWidget* modal) { box(modal, "showEventMarkers")->click(); });
        graph.view->eventMarkers();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(!graph.view->eventsDisplayed);
        QCOMPARE(graphPreferences().eventsDisplayed, defaultAfter);
        // The notes box is not touched here, yet OK stores the view's true as the default too. So
        // OK saves the view's current flags and not just the one that was clicked.
        QCOMPARE(graphPreferences().eventNotesDisplayed, button == QLatin1String("OK"));
        QCOMPARE(graph.document.changeCount(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included after it.
VESPOLAR_GRAPHVIEW_TEST_MAIN(NotesDialogsTest)
#include "tst_notesdialogs.moc"
