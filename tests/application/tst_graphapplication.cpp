// The graph application's busy state, graph-window placement, program toolbar position,
// results log, zoom cursor and output state.

#include "application/VespolarApplication.h"
#include "application/VespolarTextBuffer.h"
#include "graph-view/ViewEnvironment.h"
#include "graph-window/VespolarWindowManager.h"
#include "interpreter/Macro.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QtTest>

namespace {

// The stop button of a program toolbar, where a test puts it.
class TestApplication : public VespolarApplication
{
public:
    using VespolarApplication::VespolarApplication;
    // An empty rectangle, the default, contains no point, so no mouse press counts as a stop until
    // a test sets it.
    QRect stopButton;
    QRect stopButtonRect() const override { return stopButton; }
    // Hands an event straight to the application's filter without an event loop. The result is the
    // filter's own: true means the event is swallowed, false that it would travel on to its
    // receiver.
    bool filter(QEvent* event) { return eventFilter(this, event); }
};

// The cast holds because main below creates a TestApplication and no other application.
TestApplication* app()
{
    return static_cast<TestApplication*>(vespolarApp());
}

// Records what the results log appends instead of buffering it.
class RecordingBuffer : public VespolarTextBuffer
{
public:
    // One entry for each append, as "lines before|lines after|text", so the spacing is compared
    // along with the words.
    QStringList lines;

protected:
    void appendLines(short linesBefore, short linesAfter, QString& text) override
    {
        lines << QStringLiteral("%1|%2|%3").arg(linesBefore).arg(linesAfter).arg(text);
    }
};

} // namespace

// The tests share one application and one gMacro. Those that change the run nesting, the dialog
// flag, the stop button or the suppress flags set them back at their end, because later rows and
// tests count on the defaults.
class GraphApplicationTest : public QObject
{
    Q_OBJECT

private slots:
    void graphWindowPlacement_data()
    {
        QTest::addColumn<QPoint>("last");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("next");
        const QRect area(100, 50, 1000, 700);  // right 1099, bottom 749
        // Each new window goes 20 right and 20 down from the last one.
        QTest::newRow("steps right and down") << QPoint(100, 70) << area << QPoint(120, 90);
        // An exact fit still counts: 240 + 760 = 1000 equals the width and 170 + 530 = 700 equals
        // the height.
        QTest::newRow("fits the extent") << QPoint(220, 150) << area << QPoint(240, 170);
        // 260 + 760 = 1020 > width 1000, though the right edge 1099 would still hold it.
        QTest::newRow("past the width") << QPoint(240, 100) << area << QPoint(100, 70);
        // Here 180 + 530 = 710 exceeds the height 700, so the cascade starts again at the area's
        // left edge and 20 below its top, which is (100, 70).
        QTest::newRow("past the height") << QPoint(120, 160) << area << QPoint(100, 70);
    }

    void graphWindowPlacement()
    {
        QFETCH(QPoint, last);
        QFETCH(QRect, area);
        QFETCH(QPoint, next);
        QCOMPARE(nextGraphWindowPosition(last, QSize(760, 530), area), next);
    }

    void graphWindowsAreRegisteredApart()
    {
        VespolarWindowManager manager;
        QWidget first;
        QWidget second;
        manager.newGraphWindowToManage(&first);
        manager.newGraphWindowToManage(&second);
        QCOMPARE(manager.numberOfWindows(), 2);
        QCOMPARE(manager.graphWindows().size(), 2);
        QVERIFY(manager.isAGraphWindow(&second));
        QVERIFY(!manager.isATextWindow(&second));
        QVERIFY(!manager.isAGraphWindow(nullptr));
        // Signing off a window that was never registered must leave the list alone.
        QWidget stranger;
        manager.graphWindowClosing(&stranger);
        QCOMPARE(manager.graphWindows().size(), 2);
        // A graph window stands in two registers, the general one and that of graph windows, and
        // each has its own sign-off. Both calls are needed before the window is gone from both.
        manager.windowClosing(&first);
        manager.graphWindowClosing(&first);
        QVERIFY(!manager.isAGraphWindow(&first));
        QCOMPARE(manager.numberOfWindows(), 1);
    }

    void eventFilter_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("nesting");
        QTest::addColumn<bool>("ignoreEscape");
        QTest::addColumn<bool>("swallowed");
        QTest::addColumn<bool>("aborts");
        QTest::addColumn<int>("lastKey");
        QTest::addColumn<int>("keyDown");
        QTest::addColumn<int>("recordedModifiers");
        const int press = QEvent::KeyPress;
        const int none = Qt::NoModifier;
        // In a run, Escape and the period are swallowed, recorded and raise the abort flag. Any
        // other printing key is swallowed and recorded only, for the program to read.
        QTest::newRow("escape in a run") << press << int(Qt::Key_Escape) << "\x1b" << none << 1 << false << true << true << 27 << 27 << none;
        QTest::newRow("period in a run") << press << int(Qt::Key_Period) << "." << none << 1 << false << true << true << 46 << 46 << none;
        QTest::newRow("space in a run") << press << int(Qt::Key_Space) << " " << none << 1 << false << true << false << 32 << 32 << none;
        // With a nesting of 0 no program is running, and then a space aborts too; in the row
        // above, at nesting 1, it does not.
        QTest::newRow("space outside a run") << press << int(Qt::Key_Space) << " " << none << 0 << false << true << true << 32 << 32 << none;
        // ignoreEscapeKey holds back only the abort. The key is still swallowed, and 27 is still
        // recorded.
        QTest::newRow("escape ignored") << press << int(Qt::Key_Escape) << "\x1b" << none << 1 << true << true << false << 27 << 27 << none;
        // Keys that carry no text, such as arrows and function keys, go through to the application
        // and leave no trace in lastKey or keyDown.
        QTest::newRow("arrow passes") << press << int(Qt::Key_Left) << "" << none << 1 << false << false << false << 0 << 0 << none;
        QTest::newRow("function key passes") << press << int(Qt::Key_F5) << "" << none << 1 << false << false << false << 0 << 0 << none;
        QTest::newRow("shift A") << press << int(Qt::Key_A) << "A" << int(Qt::ShiftModifier) << 1 << false << true << false << 65 << 65 << int(Qt::ShiftModifier);
        QTest::newRow("release passes") << int(QEvent::KeyRelease) << int(Qt::Key_A) << "a" << none << 1 << false << false << false << 0 << 0 << none;
    }

    void eventFilter()
    {
        QFETCH(int, type);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(int, nesting);
        QFETCH(bool, ignoreEscape);
        QFETCH(bool, swallowed);
        QFETCH(bool, aborts);
        QFETCH(int, lastKey);
        QFETCH(int, keyDown);
        QFETCH(int, recordedModifiers);
        // Rows expecting 0 and no abort follow rows that recorded 27 or 32 and aborted. They pass
        // only because the start and stop around each row clear what the last one left.
        app()->startSpinCursor();
        gMacro->runNesting = nesting;
        app()->ignoreEscapeKey = ignoreEscape;
        QKeyEvent event(QEvent::Type(type), key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(app()->filter(&event), swallowed);
        QCOMPARE(app()->userAbort, aborts);
        QCOMPARE(app()->lastKey, lastKey);
        QCOMPARE(app()->keyDown, keyDown);
        QCOMPARE(int(app()->modifierState), recordedModifiers);
        app()->ignoreEscapeKey = false;
        gMacro->runNesting = 0;
        app()->stopSpinCursor();
    }

    void releaseClearsTheKeyDown()
    {
        app()->startSpinCursor();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
        // The press is swallowed but the release passes. The release resets keyDown, which tells
        // what is held now, while lastKey keeps the character for a program that asks later.
        QVERIFY(app()->filter(&press));
        QCOMPARE(app()->keyDown, int('b'));
        QVERIFY(!app()->filter(&release));
        QCOMPARE(app()->keyDown, 0);
        QCOMPARE(app()->lastKey, int('b'));
        app()->stopSpinCursor();
    }

    void mousePresses_data()
    {
        QTest::addColumn<QRect>("stopButton");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("lastKey");
        // A press on the stop button is recorded as a space, 32. The button spans x 10 to 49 and y
        // 10 to 29, so (20, 20) hits it and (80, 20) misses.
        QTest::newRow("inside the stop button") << QRect(10, 10, 40, 20) << QPoint(20, 20) << 32;
        QTest::newRow("outside it") << QRect(10, 10, 40, 20) << QPoint(80, 20) << 0;
        QTest::newRow("no stop button") << QRect() << QPoint(0, 0) << 0;
    }

    void mousePresses()
    {
        QFETCH(QRect, stopButton);
        QFETCH(QPoint, at);
        QFETCH(int, lastKey);
        app()->stopButton = stopButton;
        app()->startSpinCursor();
        // Nesting 1 matters for the abort check below: the press stands for a space, and a space
        // aborts only outside a run.
        gMacro->runNesting = 1;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(at), QPointF(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::ControlModifier);
        QVERIFY(app()->filter(&press));
        QVERIFY(app()->mouseDown);
        QCOMPARE(app()->lastKey, lastKey);
        QCOMPARE(app()->keyDown, lastKey);
        QVERIFY(!app()->userAbort);
        QCOMPARE(app()->modifierState, Qt::KeyboardModifiers(Qt::ControlModifier));
        gMacro->runNesting = 0;
        app()->stopSpinCursor();
        app()->stopButton = QRect();
    }

    void everythingPassesWhileADialogShows()
    {
        app()->startSpinCursor();
        // While a dialog is up the filter must let everything through, or its fields and buttons
        // would get no input. Escape then belongs to the dialog, so neither an abort nor a last
        // key may be noted.
        app()->dialogShowing = true;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!app()->filter(&escape));
        QVERIFY(!app()->filter(&press));
        QVERIFY(!app()->userAbort);
        QCOMPARE(app()->lastKey, 0);
        app()->dialogShowing = false;
        app()->stopSpinCursor();
    }

    void macroToolbarPosition_data()
    {
        QTest::addColumn<int>("toolbars");
        QTest::addColumn<bool>("atBottom");
        QTest::addColumn<QPoint>("position");
        // The bottom of the screen is 899. Without toolbars the position is 5 above it, 894; three
        // toolbars raise it by 90, that is 30 each, to 804. The left edge 20 plus 6 gives 26.
        QTest::newRow("3 at the bottom") << 3 << true << QPoint(26, 804);
        QTest::newRow("0 at the bottom") << 0 << true << QPoint(26, 894);
        // At the top the position is 2 below the screen's upper edge, 40 + 2, even though the row
        // has three toolbars.
        QTest::newRow("at the top") << 3 << false << QPoint(26, 42);
    }

    void macroToolbarPosition()
    {
        QFETCH(int, toolbars);
        QFETCH(bool, atBottom);
        QFETCH(QPoint, position);
        // Built from two corners, which QRect treats as inclusive, so bottom() is exactly 899.
        // Giving a width and height here instead would shift the expected numbers.
        const QRect screen(QPoint(20, 40), QPoint(1279, 899));
        QCOMPARE(macroToolbarPositionIn(screen, toolbars, atBottom), position);
    }

    void resultsLog_data()
    {
        QTest::addColumn<bool>("suppressNames");
        QTest::addColumn<bool>("suppressTypes");
        // Calls: "F name|type" or "H header"; what was appended: "before|after|text".
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("lines");
        // The second call for the same file drops the name but writes the type again. Since that
        // put a new line in the log, the unchanged column header is repeated beneath it.
        QTest::newRow("same file twice") << false << false
            << QStringList{"F f|Peak", "H a\tb", "F f|Peak", "H a\tb"}
            << QStringList{"1|1|f :  Peak", "0|1|a\tb", "1|1|Peak", "0|1|a\tb"};
        // With types suppressed the second call for f has nothing to write. No line came between,
        // so the same header is dropped as well, and only the different header c appears.
        QTest::newRow("types suppressed") << false << true
            << QStringList{"F f|Peak", "H a\tb", "F f|Peak", "H a\tb", "H c"}
            << QStringList{"1|1|f", "0|1|a\tb", "0|1|c"};
        // The type is written for each call, even when it equals the one before.
        QTest::newRow("names suppressed") << true << false
            << QStringList{"F f|Peak", "F g|Peak"}
            << QStringList{"1|1|Peak", "1|1|Peak"};
        // File calls write nothing at all here, so a header is repeated only when its text
        // changes.
        QTest::newRow("both suppressed") << true << true
            << QStringList{"F f|Peak", "H a", "H a", "H b"}
            << QStringList{"0|1|a", "0|1|b"};
        // Without a type the separator " :  " is left out too, and the repeated call adds no empty
        // line.
        QTest::newRow("empty type") << false << false
            << QStringList{"F f|", "F f|"}
            << QStringList{"1|1|f"};
        // The trailing tab is cut off, which leaves an empty header; it is still appended as a
        // line.
        QTest::newRow("one tab") << false << false
            << QStringList{"H \t"}
            << QStringList{"0|1|"};
        // Only the latest file name is remembered, not all names seen, so A is written out again
        // after B.
        QTest::newRow("A, B, A") << false << false
            << QStringList{"F A|X", "F B|X", "F A|X"}
            << QStringList{"1|1|A :  X", "1|1|B :  X", "1|1|A :  X"};
    }

    void resultsLog()
    {
        QFETCH(bool, suppressNames);
        QFETCH(bool, suppressTypes);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, lines);
        app()->fSuppressFileNames = suppressNames;
        app()->fSuppressAnalysisType = suppressTypes;
        // A fresh buffer for each row starts without a remembered file name or header.
        RecordingBuffer buffer;
        for (const QString& call : calls) {
            if (call.startsWith(QLatin1Char('F'))) {
                // mid(2) skips the letter and the space. split keeps empty parts, so "f|" yields
                // two and at(1) is valid for the row with an empty type.
                const QStringList parts = call.mid(2).split(QLatin1Char('|'));
                QString name = parts.at(0);
                QString type = parts.at(1);
                buffer.writeFileNameToBuffer(name, type);
            } else {
                QString header = call.mid(2);
                buffer.writeColumnHeaderToBuffer(header);
            }
        }
        QCOMPARE(buffer.lines, lines);
        app()->fSuppressFileNames = false;
        app()->fSuppressAnalysisType = false;
    }

    void headerLosesItsTrailingTabInTheCallersString()
    {
        RecordingBuffer buffer;
        // The method changes the string it is given, so callers must pass a variable and must
        // expect it to come back without the tab.
        QString header = QStringLiteral("a\tb\t");
        buffer.writeColumnHeaderToBuffer(header);
        QCOMPARE(header, QStringLiteral("a\tb"));
        QCOMPARE(buffer.lines, QStringList{QStringLiteral("0|1|a\tb")});
    }

    void zoomCursorReachesTheGraphView()
    {
        // Asked through the view environment, the way the graph view gets it. A stock cursor shape
        // has no bitmap, so the size check also shows that a drawn cursor arrived.
        const QCursor cursor = viewEnvironment().zoomCursor();
        QCOMPARE(cursor.hotSpot(), QPoint(13, 13));
        QCOMPARE(cursor.bitmap().size(), QSize(32, 32));
    }

    void globalDefaultsResetTheOutputState()
    {
        // Compares addresses: the graph view's output state has to be the application's own member
        // and not a copy, or the reset below would never reach the drawing code.
        QCOMPARE(&outputState(), &app()->output);
        app()->output.outputScale = 4.0;
        app()->output.printingOutput = true;
        app()->output.writingSvg = true;
        app()->setGlobalDefaults();
        QCOMPARE(outputState().outputScale, 1.0);
        QVERIFY(!outputState().printingOutput);
        QVERIFY(!outputState().writingSvg);
    }
};

int main(int argc, char** argv)
{
    TestApplication application(QStringLiteral("Vespolar"), argc, argv);
    application.setQuitOnLastWindowClosed(false);
    // The event tests write to gMacro directly, so the interpreter has to exist before the first
    // of them runs.
    application.createInterpreter();
    GraphApplicationTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphapplication.moc"
