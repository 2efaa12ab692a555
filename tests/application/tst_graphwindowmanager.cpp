// The graph program's window manager: room for the utility toolbars, the graph-window top,
// the graph-window arrangements, toolbar enabling and toggles, settings and the mode switch.

#include "graph-commands/GraphDocumentAnalyzer.h"

#include "GraphFixtures.h"
#include "GraphTestApplication.h"
#include "GraphWindowList.h"

#include "application/VespolarApplication.h"
#include "calculator/VesCalcTextWindow.h"
#include "framework/MainWindow.h"
#include "framework/Settings.h"
#include "framework/TestLayer.h"
#include "framework/WindowGeometry.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/GraphMacro.h"
#include "graph-commands/GraphMacroToolbar.h"
#include "graph-window/VespolarWindowManager.h"
#include "graph-window/VespolarWindowMenu.h"
#include "support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QToolBar>
#include <QtTest>

using WindowGeometry::Layout;

// QTest::addColumn and QFETCH carry values in a QVariant, so Layout has to be a known metatype
// before layouts_data can use it as a column.
Q_DECLARE_METATYPE(Layout)

namespace {

VespolarWindowManager* manager()
{
    return gVespolarWindowManager;
}

GraphWindow* newGraphWindow()
{
    // createGraphWindow is followed by showing the frame, not the window itself. frameOf gives the
    // window in separate windows and the surrounding sub-window in the all-in-one window, so the
    // same helper works in both modes.
    GraphWindow* window = vespolarApp()->createGraphWindow(vespolarApp()->newName());
    WindowManager::frameOf(window)->show();
    return window;
}

VesCalcTextWindow* newTextWindow()
{
    QString name = vespolarApp()->newName();
    auto* window = qobject_cast<VesCalcTextWindow*>(vespolarApp()->newTextWindow(name));
    WindowManager::frameOf(window)->show();
    return window;
}

QRect frameRect(QWidget* window)
{
    // A top-level window is its own frame, and frameGeometry adds the decoration to its client
    // area. A sub-window's geometry already includes its title bar, but is in workspace
    // coordinates. Rectangles from the two modes must therefore not be compared with each other.
    QWidget* frame = WindowManager::frameOf(window);
    return frame == window ? window->frameGeometry() : frame->geometry();
}

// Three plain toolbars floating beside the log window, as the program's own would.
void installToolbars(const QList<QPoint>& positions = {{10, 30}, {10, 420}, {10, 700}})
{
    // The three arrays run in parallel: index k picks the manager's pointer, the object name and
    // the position, so a caller has to pass at least three positions.
    QPointer<UtilityToolbarWidget>* pointers[] = {&manager()->analysisToolbar, &manager()->appearanceToolbar,
                                               &manager()->browseToolbar};
    const char* names[] = {"analysisToolbar", "appearanceToolbar", "browseToolbar"};
    for (int k = 0; k < 3; ++k) {
        // Qt::Tool makes the toolbar a window of its own although it has a parent, so the
        // positions are screen coordinates. The log window owns it until something gives it
        // another parent.
        auto* toolbar = new UtilityToolbarWidget(vespolarApp()->logWindow, Qt::Tool);
        toolbar->setObjectName(QLatin1String(names[k]));
        toolbar->setMinimumSize(40, 200);
        toolbar->move(positions.at(k));
        toolbar->show();
        *pointers[k] = toolbar;
    }
}

void removeToolbars()
{
    // The raw pointers are copied into the list before the first delete. Deleting null does
    // nothing, so this also works when a test installed no toolbars or removed one itself. The
    // manager's QPointers turn null by themselves.
    for (UtilityToolbarWidget* toolbar :
         {manager()->analysisToolbar.data(), manager()->appearanceToolbar.data(), manager()->browseToolbar.data()})
        delete toolbar;
}

// A graph window showing a small recording of two groups.
GraphWindow* newRecordingWindow(int k)
{
    const QString name = QStringLiteral("Recording %1").arg(k);
    // The name serves as window name, caption and last part of the path. QFileInfo just holds that
    // path, and nothing here creates a file under it; the content comes from documentWithGroups,
    // with groups of two and one.
    GraphWindow* window = vespolarApp()->createGraphWindow(name);
    window->setDocument(documentWithGroups({2, 1}));
    window->initializeGraphWindow(QFileInfo(QStringLiteral("/tmp/") + name));
    window->setCaption(name);
    window->createMenus();
    WindowManager::frameOf(window)->show();
    return window;
}

// The picture of the screen: every shown top-level window at its place.
QImage screenPicture()
{
    QImage picture(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
    picture.fill(QColor(0x50, 0x60, 0x70));
    QPainter painter(&picture);
    // Windows are painted in list order, so a later one covers an earlier one where they overlap.
    // isWindow leaves out windows embedded in the all-in-one window. grab renders the client area
    // without the decoration, which is why geometry and not frameGeometry gives the place.
    for (const QPointer<QWidget>& window : gWindowManager->windowList()) {
        if (window && window->isVisible() && window->isWindow())
            painter.drawPixmap(window->geometry().topLeft(), window->grab());
    }
    return picture;
}

QString screenshotPath(const QString& name)
{
    // The folder is made under the current working directory, so the pictures land wherever the
    // test is started. mkpath also succeeds when the folder already exists.
    QDir().mkpath(QStringLiteral("screenshots"));
    return QDir::current().absoluteFilePath(QStringLiteral("screenshots/") + name);
}

void clearStore()
{
    // This empties the same store that the manager reads and writes, and the local Settings object
    // is gone on return, before a caller opens the store again.
    Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
    settings.clear();
}

} // namespace

// The slots work on one live manager, whose mode, toolbar flags and windows outlast a test
// function, as does the settings store. A test that changes a flag has to put it back itself,
// because cleanup restores just the mode, the windows and the toolbars. A slot ending in _data
// supplies the rows for the slot of the same name, and cleanup runs after each row.
class GraphWindowManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A store left in all-in-one mode starts the program there.
        if (manager()->singleMainWindow)
            manager()->toggleUserInterface();
    }

    void cleanup()
    {
        // The mode goes back first, so that the windows are top-level again and the toolbars are
        // out of their dock bars before the steps below close and delete them.
        if (manager()->singleMainWindow)
            manager()->toggleUserInterface();
        closeAllGraphWindows();
        // The null check covers windows that vanished while others were being closed. The log
        // window stays open because later tests use it again, among other things as the parent of
        // the toolbars.
        for (const QPointer<QWidget>& window : manager()->windowList()) {
            if (window && window != vespolarApp()->logWindow)
                WindowManager::frameOf(window)->close();
        }
        // Closing a window may just queue its deletion, and no event loop runs here to carry that
        // out. Without this line old windows could still exist when the next test looks at the
        // window list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        removeToolbars();
    }

    // ---- geometry ----

    void marginsFromToolbarFrames_data()
    {
        QTest::addColumn<QList<QRect>>("frames");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        // This frame covers x 600 to 639 and changes neither margin, so rows can use it as a
        // toolbar that must be ignored.
        const QRect middle(600, 100, 40, 200);
        QTest::newRow("none") << QList<QRect>{} << 5 << 40;
        // QRect::right is left + width - 1, so this frame ends at 161 + 40 - 1 = 200, and the left
        // margin is five more, 205. Without a toolbar at that side the margins are 5 and 40.
        QTest::newRow("one ending at 200") << QList<QRect>{QRect(161, 30, 40, 200), middle, middle} << 205 << 40;
        QTest::newRow("all in the middle") << QList<QRect>{middle, middle, middle} << 5 << 40;
        QTest::newRow("widest at the left counts")
            << QList<QRect>{QRect(0, 0, 100, 50), QRect(0, 0, 250, 50)} << 254 << 40;
        // The right margin is 5 + screen width - frame left, here 5 + 1280 - 1200 = 85. For the
        // next row the sum is 5 + 1280 - 1250 = 35, less than the default, so 40 stays.
        QTest::newRow("starting at 1200") << QList<QRect>{QRect(1200, 30, 40, 200), middle} << 5 << 85;
        QTest::newRow("starting at 1250") << QList<QRect>{QRect(1250, 30, 20, 200)} << 5 << 40;
        QTest::newRow("both sides") << QList<QRect>{QRect(0, 0, 60, 50), QRect(1100, 0, 60, 50)} << 64 << 185;
    }

    void marginsFromToolbarFrames()
    {
        QFETCH(QList<QRect>, frames);
        QFETCH(int, left);
        QFETCH(int, right);
        // The screen's left edge is not part of the comparison.
        const UtilityToolbarMargins margins = utilityToolbarMargins(QRect(100, 20, 1280, 1000), frames);
        QCOMPARE(margins.left, left);
        QCOMPARE(margins.right, right);
    }

    void graphWindowTop_data()
    {
        QTest::addColumn<bool>("graph");
        QTest::addColumn<QSize>("decoration");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QSize>("client");
        const QSize none(0, 0);
        const QSize framed(10, 30);
        // Usable area (100, 50) to (899, 649).
        QTest::newRow("graph above") << true << none << QRect(200, 0, 300, 200) << QPoint(200, 74) << QSize(300, 200);
        QTest::newRow("graph above, framed")
            << true << framed << QRect(200, 0, 310, 230) << QPoint(200, 74) << QSize(300, 200);
        QTest::newRow("text above") << false << none << QRect(200, 0, 300, 200) << QPoint(200, 50) << QSize(300, 200);
        QTest::newRow("graph too large")
            << true << none << QRect(0, 0, 2000, 2000) << QPoint(100, 74) << QSize(800, 576);
        // The client starts as 1990 by 1970, the frame less its decoration, and is cut to 800 by
        // 576, the same size as in the row without decoration.
        QTest::newRow("graph too large, framed")
            << true << framed << QRect(0, 0, 2000, 2000) << QPoint(100, 74) << QSize(800, 576);
        QTest::newRow("graph inside") << true << framed << QRect(300, 300, 310, 230) << QPoint(300, 300)
                                      << QSize(300, 200);
    }

    void graphWindowTop()
    {
        QFETCH(bool, graph);
        QFETCH(QSize, decoration);
        QFETCH(QRect, frame);
        QFETCH(QPoint, position);
        QFETCH(QSize, client);
        const QRect usable(100, 50, 800, 600);
        // keepOnscreen takes the outer frame and the client size separately and returns a frame
        // position together with a client size. The graph flag enters through onscreenArea alone,
        // which lowers the top of the allowed area.
        const WindowGeometry::Placement placement =
            WindowGeometry::keepOnscreen(frame, frame.size() - decoration, onscreenArea(usable, graph));
        QCOMPARE(placement.framePosition, position);
        QCOMPARE(placement.clientSize, client);
    }

    void layouts_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<QRect>>("rects");
        QTest::addColumn<int>("front");
        // Usable (100, 50, 900 x 630): T = 80, W = 900, H = 600.
        QTest::newRow("pile 2") << Layout::Pile << 2 << QList<QRect>{{100, 80, 900, 600}, {100, 80, 900, 600}} << -1;
        QTest::newRow("grid 1 is the pile") << Layout::TileGrid << 1 << QList<QRect>{{100, 80, 900, 600}} << -1;
        // Two windows become full-width strips, not a grid. A strip takes its share of the height
        // less 20 pixels: 600 / 2 - 20 = 280, with tops 300 apart. The three strips further down
        // follow the same sum, 600 / 3 - 20 = 180.
        QTest::newRow("grid 2 is the strips")
            << Layout::TileGrid << 2 << QList<QRect>{{100, 80, 900, 280}, {100, 380, 900, 280}} << -1;
        // The grid is square, with the smallest side whose square holds n windows. Three windows
        // need side 2, so a cell is 900 / 2 by 600 / 2 and the fourth stays empty.
        QTest::newRow("grid 3")
            << Layout::TileGrid << 3
            << QList<QRect>{{100, 80, 450, 300}, {550, 80, 450, 300}, {100, 380, 450, 300}} << -1;
        // Five windows need side 3. The cell height is 600 / 3 = 200 although the third row stays
        // empty, so the windows do not fill the area.
        QTest::newRow("grid 5") << Layout::TileGrid << 5
                                << QList<QRect>{{100, 80, 300, 200},
                                                {400, 80, 300, 200},
                                                {700, 80, 300, 200},
                                                {100, 280, 300, 200},
                                                {400, 280, 300, 200}}
                                << -1;
        QList<QRect> grid10;
        // Ten windows need side 4, with cells of 225 by 150. k % 4 is the column and k / 4 the
        // row, so the last window, k = 9, lies at (325, 380).
        for (int k = 0; k < 10; ++k)
            grid10 << QRect(100 + 225 * (k % 4), 80 + 150 * (k / 4), 225, 150);
        QTest::newRow("grid 10") << Layout::TileGrid << 10 << grid10 << -1;
        // Each step is 25 pixels right and down, and the size gives up the three steps: 900 - 75 =
        // 825 and 600 - 75 = 525. The last window thus ends exactly at the edges of the area.
        // Front is its index, 3; -1 in other rows means that the front window is left alone.
        QTest::newRow("cascade 4") << Layout::Cascade << 4
                                   << QList<QRect>{{100, 80, 825, 525},
                                                   {125, 105, 825, 525},
                                                   {150, 130, 825, 525},
                                                   {175, 155, 825, 525}}
                                   << 3;
        // The vertical cascade shifts down only, so the width stays 900 and the height loses two
        // steps of 25, giving 550.
        QTest::newRow("vertical cascade 3")
            << Layout::CascadeVertical << 3
            << QList<QRect>{{100, 80, 900, 550}, {100, 105, 900, 550}, {100, 130, 900, 550}} << 2;
        QTest::newRow("strips 3")
            << Layout::TileHorizontal << 3
            << QList<QRect>{{100, 80, 900, 180}, {100, 280, 900, 180}, {100, 480, 900, 180}} << -1;
        QTest::newRow("columns 3")
            << Layout::TileVertical << 3
            << QList<QRect>{{100, 80, 300, 600}, {400, 80, 300, 600}, {700, 80, 300, 600}} << -1;
        // Pairs split the area in two whatever n is, and the places repeat: the third window lies
        // exactly on the first.
        QTest::newRow("horizontal pairs 3")
            << Layout::PairHorizontal << 3
            << QList<QRect>{{100, 80, 900, 300}, {100, 380, 900, 300}, {100, 80, 900, 300}} << -1;
        QTest::newRow("vertical pairs 3")
            << Layout::PairVertical << 3
            << QList<QRect>{{100, 80, 450, 600}, {550, 80, 450, 600}, {100, 80, 450, 600}} << -1;
    }

    void layouts()
    {
        QFETCH(Layout, layout);
        QFETCH(int, n);
        QFETCH(QList<QRect>, rects);
        QFETCH(int, front);
        // arrangementArea takes 30 pixels off the top of the usable rectangle, from y 50 and
        // height 630 to y 80 and height 600, which are the numbers behind the expected rectangles.
        const WindowGeometry::Arrangement arrangement =
            WindowGeometry::arrange(layout, arrangementArea(QRect(100, 50, 900, 630)), n, true);
        QCOMPARE(arrangement.rects, rects);
        QCOMPARE(arrangement.front, front);
    }

    // ---- windows ----

    void graphWindowsStayBelowTheTop()
    {
        GraphWindow* graph = newGraphWindow();
        VesCalcTextWindow* text = newTextWindow();
        const QRect usable = manager()->maxUsableRect();
        // Both windows begin 100 pixels above the usable top. The graph window comes down to 24
        // pixels below it, the text window to the top itself, and a size that fits is kept.
        for (QWidget* window : {static_cast<QWidget*>(graph), static_cast<QWidget*>(text)}) {
            window->resize(400, 200);
            window->move(300, usable.top() - 100);
            manager()->forceOnscreen(window);
        }
        QCOMPARE(graph->frameGeometry().top(), usable.top() + 24);
        QCOMPARE(text->frameGeometry().top(), usable.top());
        QCOMPARE(graph->size(), QSize(400, 200));
        // There is nothing to compare for a null window; the call just has to return.
        manager()->forceOnscreen(nullptr);

        // A dialog beside the all-in-one window keeps to the screen.
        manager()->toggleUserInterface();
        QWidget dialog(nullptr, Qt::Dialog);
        dialog.resize(200, 100);
        dialog.move(-500, -500);
        manager()->forceOnscreen(&dialog);
        QCOMPARE(dialog.frameGeometry().topLeft(), manager()->maxUsableScreen().topLeft());
    }

    void arrangementsMoveGraphWindowsOnly_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("cascade");
        QTest::addColumn<bool>("allInOne");
        // The slot column holds the method name that the test later invokes by name. The two modes
        // double the rows, and the cascade column says whether the front window is expected to
        // change.
        for (bool allInOne : {false, true}) {
            const char* mode = allInOne ? " all-in-one" : "";
            QTest::addRow("pile%s", mode) << "pileWindows" << false << allInOne;
            QTest::addRow("tile%s", mode) << "tileWindowsGrid" << false << allInOne;
            QTest::addRow("strips%s", mode) << "tileWindowsHorizontal" << false << allInOne;
            QTest::addRow("vertical pairs%s", mode) << "pairWindowsVertical" << false << allInOne;
            QTest::addRow("cascade%s", mode) << "cascadeWindows" << true << allInOne;
            QTest::addRow("vertical cascade%s", mode) << "cascadeWindowsVertical" << true << allInOne;
        }
    }

    void arrangementsMoveGraphWindowsOnly()
    {
        QFETCH(QString, slot);
        QFETCH(bool, cascade);
        QFETCH(bool, allInOne);
        // The mode is switched before the windows are made, so in the all-in-one rows they are
        // created inside the workspace and not moved there later.
        if (allInOne)
            manager()->toggleUserInterface();
        GraphWindow* first = newGraphWindow();
        VesCalcTextWindow* text = newTextWindow();
        GraphWindow* second = newGraphWindow();
        GraphWindow* third = newGraphWindow();
        // A text window is put in front first, so that the test can tell an arrangement that
        // raises a graph window from one that leaves the front alone. Activation goes through the
        // event loop, hence the retrying compare.
        manager()->setFrontWindow(text);
        QTRY_COMPARE(manager()->getFrontWindow(), text);
        const QRect textBefore = frameRect(text);
        const QRect logBefore = frameRect(vespolarApp()->logWindow);

        // invokeMethod returns false when no invokable method has that name, so a misspelt row
        // fails here. Manager and test share a thread, so the call has finished when the line
        // returns.
        QVERIFY(QMetaObject::invokeMethod(manager(), slot.toLatin1().constData()));
        QTRY_COMPARE(manager()->getFrontWindow(), cascade ? static_cast<QWidget*>(third) : text);
        QCOMPARE(frameRect(text), textBefore);
        QCOMPARE(frameRect(vespolarApp()->logWindow), logBefore);
        // The first graph window starts 30 pixels below the usable top.
        const QRect usable = manager()->maxUsableRect();
        QCOMPARE(frameRect(first).topLeft(), QPoint(usable.left(), usable.top() + 30));
        // The second window is compared with the third because with three windows in pairs the
        // third shares its place with the first, not the second. In a pile they coincide by
        // design.
        QVERIFY(frameRect(second) != frameRect(third) || slot == QLatin1String("pileWindows"));
    }

    void tileWithoutGraphWindowsMovesNothing()
    {
        VesCalcTextWindow* text = newTextWindow();
        const QRect before = frameRect(text);
        // With no graph window to arrange, neither a tiling nor a cascade may fall back to the
        // text window, move it or take it from the front.
        manager()->tileWindowsGrid();
        manager()->cascadeWindows();
        QCOMPARE(frameRect(text), before);
        QTRY_COMPARE(manager()->getFrontWindow(), text);
    }

    void arrangeDialogRunsGraphLayouts()
    {
        GraphWindow* first = newGraphWindow();
        VesCalcTextWindow* text = newTextWindow();
        GraphWindow* second = newGraphWindow();
        const QRect textBefore = frameRect(text);
        ModalAnswerer answerer;
        // The answer has to be prepared before arrangeWindows, since that call blocks until its
        // dialog is closed. The callback picks the layout, and then OK is clicked.
        answerer.clickButton(QStringLiteral("OK"), [](QWidget* dialog) {
            dialog->findChild<QRadioButton*>(QStringLiteral("pairVertical"))->setChecked(true);
        });
        manager()->arrangeWindows();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        const QRect usable = manager()->maxUsableRect();
        QCOMPARE(first->frameGeometry().topLeft(), QPoint(usable.left(), usable.top() + 30));
        // The second graph window belongs in the right half. If the text window, created between
        // the two, counted as well, this one would be third and return to the left half.
        QCOMPARE(second->frameGeometry().left(), usable.left() + usable.width() / 2);
        QCOMPARE(frameRect(text), textBefore);
    }

    // ---- toolbars ----

    void marginsFollowTheToolbars()
    {
        const QRect screen = manager()->maxScreen();
        // maxUsableScreen also works out the margins again, so the calls that drop its result are
        // there to bring leftScreenMargin and rightScreenMargin up to date.
        manager()->maxUsableScreen();
        QCOMPARE(manager()->leftScreenMargin(), 5);
        QCOMPARE(manager()->rightScreenMargin(), 40);

        // One toolbar stands at the left, one in the middle and one 100 pixels from the right
        // edge. The outer two set the margins and the middle one has no effect.
        installToolbars({{10, 30}, {900, 420}, {screen.right() - 100, 700}});
        const QRect usable = manager()->maxUsableScreen();
        const int left = 5 + manager()->analysisToolbar->frameGeometry().right();
        QCOMPARE(manager()->leftScreenMargin(), left);
        QCOMPARE(manager()->rightScreenMargin(),
                 5 + screen.width() - manager()->browseToolbar->frameGeometry().left());
        QCOMPARE(usable.left(), screen.left() + left);

        // A hidden toolbar and a closed one still exist but no longer take up room, so both
        // margins drop back to their defaults.
        manager()->analysisToolbar->hide();
        manager()->browseToolbar->close();
        manager()->maxUsableScreen();
        QCOMPARE(manager()->leftScreenMargin(), 5);
        QCOMPARE(manager()->rightScreenMargin(), 40);

        // Without a toolbar the last margins stay.
        manager()->analysisToolbar->show();
        manager()->maxUsableScreen();
        // Deleting one toolbar turns its QPointer null. The analysis toolbar then moves to x 800,
        // where it would no longer widen the left margin, so finding the old value shows that the
        // margins were not worked out again.
        delete manager()->browseToolbar.data();
        manager()->analysisToolbar->move(800, 30);
        manager()->maxUsableScreen();
        QCOMPARE(manager()->leftScreenMargin(), left);
    }

    void activationEnablesToolbars()
    {
        GraphWindow* graph = newGraphWindow();
        VesCalcTextWindow* text = newTextWindow();
        installToolbars();
        const auto enabled = [] {
            return manager()->analysisToolbar->isEnabled() && manager()->appearanceToolbar->isEnabled() &&
                   manager()->browseToolbar->isEnabled();
        };
        // This is not simply the opposite of enabled: it demands that the three toolbars are off
        // together, so a state with one left on fails both checks.
        const auto disabled = [] {
            return !manager()->analysisToolbar->isEnabled() && !manager()->appearanceToolbar->isEnabled() &&
                   !manager()->browseToolbar->isEnabled();
        };
        manager()->setFrontWindow(graph);
        QTRY_VERIFY(enabled());
        manager()->setFrontWindow(text);
        QTRY_VERIFY(disabled());
        manager()->setFrontWindow(graph);
        QTRY_VERIFY(enabled());
        QApplication::setActiveWindow(manager()->browseToolbar);
        // The toolbars are already enabled, so a retrying check would pass before the activation
        // had been handled. The fixed wait gives it time to arrive, and the toolbars must still be
        // on after it.
        QTest::qWait(20);
        QVERIFY(enabled());

        // All in one: through the workspace, a spreadsheet there, and no window left.
        manager()->toggleUserInterface();
        QMdiArea* workspace = gMainWindow->workspace;
        // A plain widget stands in the workspace as a window that is not a graph window, so
        // activating its frame has to switch the toolbars off.
        auto* sheet = new QWidget;
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sheetFrame = workspace->addSubWindow(sheet);
        sheetFrame->show();
        workspace->setActiveSubWindow(sheetFrame);
        QTRY_VERIFY(disabled());
        manager()->setFrontWindow(graph);
        QTRY_VERIFY(enabled());
        sheetFrame->close();
        closeAllGraphWindows();
        WindowManager::frameOf(text)->close();
        WindowManager::frameOf(vespolarApp()->logWindow)->hide();
        // The graph and text windows are closed and the log window is hidden, not closed, because
        // later tests need it. Passing null directly reports that no window is active, without
        // waiting for an event.
        manager()->windowActivated(nullptr);
        QVERIFY(disabled());
    }

    void toolbarMenuFollowsToolbars()
    {
        installToolbars();
        auto* menu = qobject_cast<VespolarWindowMenu*>(manager()->getWindowMenu());
        QVERIFY(menu);
        manager()->appearanceToolbar->close();
        // The menu is not opened; emitting aboutToShow by hand makes it refresh its check marks,
        // and the closed appearance toolbar must lose its mark.
        emit menu->aboutToShow();
        QVERIFY(menu->analysisToolbarItem->isChecked());
        QVERIFY(!menu->appearanceToolbarItem->isChecked());

        // The flag is cleared so that the trigger has to set it along with showing the toolbar.
        // Afterwards the flag, the visibility and the check mark must agree.
        manager()->fAppearanceToolbarActive = false;
        menu->appearanceToolbarItem->trigger();
        QVERIFY(manager()->appearanceToolbar->isVisible());
        QVERIFY(manager()->fAppearanceToolbarActive);
        QVERIFY(menu->appearanceToolbarItem->isChecked());
        menu->analysisToolbarItem->trigger();
        QVERIFY(!manager()->analysisToolbar->isVisible());
        QVERIFY(!manager()->fAnalysisToolbarActive);
        QVERIFY(!menu->analysisToolbarItem->isChecked());
        // This second trigger switches the analysis toolbar on again, so that its flag does not
        // stay false for later tests.
        menu->analysisToolbarItem->trigger();

        delete manager()->browseToolbar.data();
        // With the toolbar gone, the item has nothing to show: it stays unchecked, and the active
        // flag keeps its value of true.
        menu->browseToolbarItem->trigger();
        QVERIFY(!menu->browseToolbarItem->isChecked());
        QVERIFY(manager()->fBrowseToolbarActive);
    }

    void visibilityRecordAndProgramToolbar()
    {
        installToolbars();
        // A toolbar whose flag is off stays hidden even when the toolbars as a whole are made
        // visible. The flag is set back further down because the manager outlives this test.
        manager()->fBrowseToolbarActive = false;
        manager()->setToolbarVisibility(true);
        manager()->doSetToolbarVisibility();
        QVERIFY(manager()->analysisToolbar->isVisible());
        QVERIFY(manager()->browseToolbar->isHidden());
        manager()->setToolbarVisibility(false);
        manager()->doSetToolbarVisibility();
        QVERIFY(manager()->analysisToolbar->isHidden());
        manager()->fBrowseToolbarActive = true;

        vespolarApp()->createGraphMacroToolbars();
        QWidget* program = gGraphMacro->toolbarWindow;
        QVERIFY(program);
        // Showing the toolbar first gives the toggles a known start: the first one hides it and
        // clears its flag, the second undoes both.
        program->show();
        manager()->toggleProgramToolbar();
        QVERIFY(program->isHidden());
        QVERIFY(!manager()->fGraphMacroToolbarActive);
        manager()->toggleProgramToolbar();
        QVERIFY(program->isVisible());
        QVERIFY(manager()->fGraphMacroToolbarActive);
    }

    void settingsRoundTrip_data()
    {
        QTest::addColumn<bool>("allInOne");
        QTest::newRow("separate windows") << false;
        QTest::newRow("all in one") << true;
    }

    void settingsRoundTrip()
    {
        QFETCH(bool, allInOne);
        clearStore();
        {
            // The inner block destroys this Settings object before the new manager below reads the
            // store in its constructor.
            Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
            settings.write(QStringLiteral("/fSingleMainWindow"), allInOne);
        }
        {
            // With nothing but the mode stored, a second manager shows the defaults: a size of 760
            // by 530 and four active toolbars. The first window position depends on the mode, and
            // the block ends this manager before the live one is tested.
            VespolarWindowManager fresh;
            QCOMPARE(fresh.newGraphWindowSize, QSize(760, 530));
            QVERIFY(fresh.fAnalysisToolbarActive && fresh.fAppearanceToolbarActive && fresh.fBrowseToolbarActive &&
                    fresh.fGraphMacroToolbarActive);
            const QRect usable = fresh.maxUsableRect();
            QCOMPARE(fresh.getNextWindowPosition(),
                     allInOne ? QPoint(-8, -8) : QPoint(usable.left(), usable.top() + 20));
        }
        clearStore();

        installToolbars();
        if (allInOne)
            manager()->toggleUserInterface();
        newGraphWindow();
        GraphWindow* second = newGraphWindow();
        WindowManager::frameOf(second)->resize(second->size());
        second->resize(700, 500);
        manager()->fBrowseToolbarActive = false;
        // The frame is read now because in separate windows the toolbar no longer exists after
        // logWindowClosing, while its top is still needed for the stored y position.
        const QRect analysis = manager()->analysisToolbar->frameGeometry();
        // logWindowClosing clears the manager's own pointers, so these copies are the way to see
        // what became of the toolbars: deleted in separate windows, still docked in the all-in-one
        // window.
        const QList<QPointer<UtilityToolbarWidget>> toolbars = {
            manager()->analysisToolbar, manager()->appearanceToolbar, manager()->browseToolbar};
        manager()->logWindowClosing();
        for (const QPointer<UtilityToolbarWidget>& toolbar : toolbars) {
            QCOMPARE(bool(toolbar), allInOne);
            QCOMPARE(bool(toolbar && VespolarWindowManager::dockBarOf(toolbar)), allInOne);
        }
        QVERIFY(!manager()->analysisToolbar);

        Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
        QCOMPARE(settings.readInt(QStringLiteral("/NewGraphWindowWidth"), 0), 700);
        QCOMPARE(settings.readInt(QStringLiteral("/NewGraphWindowHeight"), 0), 500);
        QVERIFY(!settings.readBool(QStringLiteral("/fBrowseToolbarActive"), true));
        QVERIFY(settings.readBool(QStringLiteral("/fAnalysisToolbarActive"), false));
        // Desktop positions are written on closing in separate windows only; in the all-in-one
        // window the toolbars are docked and these keys must be absent.
        QCOMPARE(settings.contains(QStringLiteral("/AnalysisToolbar-xPos")), !allInOne);
        QCOMPARE(settings.contains(QStringLiteral("/BrowseToolbar-yPos")), !allInOne);
        if (!allInOne)
            QCOMPARE(settings.readInt(QStringLiteral("/AnalysisToolbar-yPos"), 0), analysis.top());

        VespolarWindowManager reader;
        QCOMPARE(reader.newGraphWindowSize, QSize(700, 500));
        QVERIFY(!reader.fBrowseToolbarActive);
        QVERIFY(reader.fAppearanceToolbarActive);
        manager()->fBrowseToolbarActive = true;
        // Handed back so that the cleanup undocks and deletes them.
        manager()->analysisToolbar = toolbars.at(0);
        manager()->appearanceToolbar = toolbars.at(1);
        manager()->browseToolbar = toolbars.at(2);
    }

    void storedSizesThatAreNotPositive_data()
    {
        QTest::addColumn<QString>("stored");
        // The values are stored as text. Zero and a negative number are no usable size and "wide"
        // is no number, so each row must give the default 760 by 530.
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-5";
        QTest::newRow("text") << "wide";
    }

    void storedSizesThatAreNotPositive()
    {
        QFETCH(QString, stored);
        clearStore();
        {
            Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
            settings.write(QStringLiteral("/NewGraphWindowWidth"), stored);
            settings.write(QStringLiteral("/NewGraphWindowHeight"), stored);
        }
        VespolarWindowManager reader;
        QCOMPARE(reader.newGraphWindowSize, QSize(760, 530));
        clearStore();
    }

    void modeSwitch()
    {
        GraphWindow* graph = newGraphWindow();
        VesCalcTextWindow* text = newTextWindow();
        // The heights are deliberately out of order, 700, 30 and 420, so that the dock order can
        // be told apart from the order in which the toolbars were made.
        installToolbars({{10, 700}, {10, 30}, {10, 420}});
        vespolarApp()->createGraphMacroToolbars();
        QWidget* program = gGraphMacro->toolbarWindow;
        QVERIFY(program);
        graph->move(300, 200);
        QTest::qWait(10);
        const QPoint graphBefore = graph->frameGeometry().topLeft();
        const QPoint textBefore = text->frameGeometry().topLeft();
        // The usable screen is taken before the switch because docking the toolbars changes the
        // margins it depends on.
        const QRect screen = manager()->maxUsableScreen();
        auto* menu = qobject_cast<VespolarWindowMenu*>(manager()->getWindowMenu());
        manager()->toggleUserInterface();
        QVERIFY(manager()->singleMainWindow);
        QVERIFY(gMainWindow->isVisible());
        QCOMPARE(menu->toggleItem->text(), QStringLiteral("Separate Windows"));
        // Positions become relative to the usable screen, plus 4 pixels down. With a usable screen
        // starting at (50, 20), a frame at (300, 200) would lie at (250, 184) inside the
        // workspace.
        QCOMPARE(frameRect(graph).topLeft(), graphBefore - screen.topLeft() + QPoint(0, 4));
        QCOMPARE(frameRect(text).topLeft(), textBefore - screen.topLeft() + QPoint(0, 4));
        // The main window places its dock bars while handling events, so their y values can be
        // compared only after this wait.
        QTest::qWait(20);
        QToolBar* bars[] = {VespolarWindowManager::dockBarOf(manager()->analysisToolbar),
                            VespolarWindowManager::dockBarOf(manager()->appearanceToolbar),
                            VespolarWindowManager::dockBarOf(manager()->browseToolbar)};
        for (QToolBar* bar : bars) {
            QVERIFY(bar);
            QCOMPARE(gMainWindow->toolBarArea(bar), Qt::LeftToolBarArea);
        }
        // Ordered by their height on the desktop: appearance, browse, analysis.
        QVERIFY(bars[1]->y() < bars[2]->y() && bars[2]->y() < bars[0]->y());
        QToolBar* programBar = VespolarWindowManager::dockBarOf(program);
        QVERIFY(programBar);
        QCOMPARE(gMainWindow->toolBarArea(programBar), Qt::BottomToolBarArea);

        // Saving now writes the offsets under the y keys only.
        clearStore();
        manager()->saveVespolarSingleMainWindowManagerSettings();
        const int offsets[] = {VespolarWindowManager::dockOffsetOf(manager()->analysisToolbar),
                               VespolarWindowManager::dockOffsetOf(manager()->appearanceToolbar),
                               VespolarWindowManager::dockOffsetOf(manager()->browseToolbar)};
        {
            Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
            // Exactly three keys in a store that was just cleared show that no x position is
            // written. The appearance bar comes first in the dock, so its offset is 0.
            QCOMPARE(settings.allKeys().size(), 3);
            QCOMPARE(settings.readInt(QStringLiteral("/AnalysisToolbar-yPos"), -1), offsets[0]);
            QCOMPARE(settings.readInt(QStringLiteral("/AppearanceToolbar-yPos"), -1), offsets[1]);
            QCOMPARE(settings.readInt(QStringLiteral("/BrowseToolbar-yPos"), -1), offsets[2]);
            QCOMPARE(offsets[1], 0);
        }

        const QPoint graphInside = frameRect(graph).topLeft();
        manager()->toggleUserInterface();
        QVERIFY(!manager()->singleMainWindow);
        QVERIFY(!gMainWindow->isVisible());
        QCOMPARE(menu->toggleItem->text(), QStringLiteral("All-In-One Window"));
        const QRect screenAfter = manager()->maxUsableScreen();
        // The way back adds 18 pixels, not the 4 of the way in. In the example above, (250, 184)
        // would return to (300, 222), so the two switches together do not restore the old height.
        // The usable screen is read anew because the toolbars have left the dock.
        QCOMPARE(graph->frameGeometry().topLeft(), graphInside + screenAfter.topLeft() + QPoint(0, 18));
        UtilityToolbarWidget* toolbars[] = {manager()->analysisToolbar, manager()->appearanceToolbar,
                                            manager()->browseToolbar};
        for (int k = 0; k < 3; ++k) {
            QVERIFY(toolbars[k]->isWindow());
            QVERIFY(toolbars[k]->isVisible());
            QCOMPARE(toolbars[k]->parentWidget(), manager()->windowList().first().data());
            // A toolbar's old desktop place is not restored: it goes to x 0 and to its dock offset
            // plus 42. The appearance toolbar, with offset 0, therefore ends up at y 42.
            QCOMPARE(toolbars[k]->frameGeometry().topLeft(), QPoint(0, offsets[k] + 42));
        }
        QVERIFY(program->isWindow());
        QVERIFY(program->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(program->pos(), vespolarApp()->macroToolbarPosition());
        clearStore();
    }

    // Four graph windows after "Tile" in separate windows and after "Cascade" in the all-in-one window.
    void screenshotsOfArrangements()
    {
        QList<GraphWindow*> graphs;
        for (int k = 1; k <= 4; ++k)
            graphs << newRecordingWindow(k);
        manager()->tileWindowsGrid();
        QTest::qWait(100);
        const QRect usable = manager()->maxUsableRect();
        // The fourth of four windows takes the lower right cell of a two by two grid.
        // QRect::bottom is top + height - 1, so bottom - top - 29 is the height less 30; for a
        // height of 630 half of it is 300.
        QCOMPARE(graphs.at(3)->frameGeometry().topLeft(),
                 QPoint(usable.left() + usable.width() / 2, usable.top() + 30 + (usable.bottom() - usable.top() - 29) / 2));
        QVERIFY(screenPicture().save(screenshotPath(QStringLiteral("tile-separate-windows.png"))));

        manager()->toggleUserInterface();
        // The main window's menus are in place before the user picks "Cascade".
        QTest::qWait(100);
        manager()->cascadeWindows();
        QTest::qWait(100);
        QTRY_COMPARE(manager()->getFrontWindow(), graphs.at(3));
        // The fourth window is three cascade steps of 25 pixels from the first, and its bottom
        // edge meets the bottom of the usable area.
        QCOMPARE(frameRect(graphs.at(3)).topLeft() - frameRect(graphs.at(0)).topLeft(), QPoint(75, 75));
        QCOMPARE(frameRect(graphs.at(3)).bottom(), manager()->maxUsableRect().bottom());
        QVERIFY(gMainWindow->grab().save(screenshotPath(QStringLiteral("cascade-all-in-one.png"))));
    }
};

int main(int argc, char** argv)
{
    // The screen setup has to come before the application object, since Qt creates its screens
    // while that is constructed. Once it exists the file is no longer needed. The test functions
    // rely on the global manager and log window, so qExec runs last, and its result becomes the
    // exit code.
    testlayer::useLargeOffscreenScreen();
    VespolarApplication application(QStringLiteral("Vespolar"), argc, argv);
    testlayer::removeLargeOffscreenScreenFile();
    setUpGraphTestApplication(application);
    GraphWindowManagerTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphwindowmanager.moc"
