/*
 * Checks window arranging at three levels: the pure arithmetic of WindowGeometry::arrange(), the
 * window manager's layout slots acting on real text windows, and the dialog that picks a layout.
 * Tests with real windows start a layer first, in the single main window or with separate windows,
 * create windows through newWindows(), run a layout and compare placesOf() with corners and a size
 * given to rectsAt(). The dialog tests queue an answer before opening the modal dialog, because
 * the opening call blocks until the dialog closes. cleanup() tears the layer down after each test
 * and each data row, so a test has to set up its own windows and settings.
 */
#include "TestLayer.h"

#include "framework/ArrangeDialog.h"
#include "framework/WindowGeometry.h"
#include "framework/WindowMenu.h"

#include "support/ModalAnswerer.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

using WindowGeometry::Layout;

namespace {

// A window manager that records which layouts run instead of running them.
class SpyLayoutManager : public TopWindowManager
{
public:
    // The layouts called, in call order. The recorded strings equal the radio buttons' object
    // names in kButtonNames, so a test can compare this list directly with the button it clicked;
    // a renamed button needs the same new string here.
    QStringList ran;

    void pileWindows() override { ran.append(QStringLiteral("pile")); }
    void cascadeWindows() override { ran.append(QStringLiteral("cascade")); }
    void cascadeWindowsVertical() override { ran.append(QStringLiteral("cascadeVertical")); }
    void tileWindowsGrid() override { ran.append(QStringLiteral("tile")); }
    void tileWindowsHorizontal() override { ran.append(QStringLiteral("tileHorizontal")); }
    void tileWindowsVertical() override { ran.append(QStringLiteral("tileVertical")); }
    void pairWindowsHorizontal() override { ran.append(QStringLiteral("pairHorizontal")); }
    void pairWindowsVertical() override { ran.append(QStringLiteral("pairVertical")); }
};

// Pairs every corner with the one shared size and keeps the order, so the rectangle at index i
// belongs to window i. Rows with a single window filling the area list that rectangle directly
// instead.
QList<QRect> rectsAt(const QList<QPoint>& corners, const QSize& size)
{
    QList<QRect> rects;
    for (const QPoint& corner : corners)
        rects.append(QRect(corner, size));
    return rects;
}

// The order matters: the tool tips in arrangeDialogShowsTheEightLayouts() run parallel to it, and
// index 0 has to be the button checked when the dialog opens.
const QStringList kButtonNames = {"cascade",        "pile",         "tileHorizontal", "pairHorizontal",
                                  "pairVertical",   "tileVertical", "tile",           "cascadeVertical"};

} // namespace

// Lets a Layout travel through a QVariant, which the test data columns and QFETCH need. The macro
// has to stand at global scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Layout)

// The eight window layouts (as arithmetic, and applied to windows in both
// modes) and the arrange dialog that chooses one.
class TestArrange : public QObject
{
    Q_OBJECT

private:
    static TopApplication* app() { return TopApplication::instance(); }
    static TopWindowManager* manager() { return TopApplication::manager(); }

    // Creates the windows one by one and returns them in creation order, the order in which the
    // layouts are expected to place them. QPointer entries turn null if a window is deleted before
    // the list is used.
    static QList<QPointer<TextWindow>> newWindows(int count)
    {
        QList<QPointer<TextWindow>> windows;
        for (int i = 0; i < count; ++i) {
            app()->createTextWindow();
            // Windows are numbered from 1, so the one just created is found under the current
            // count: after the third creation this asks for window 3.
            windows.append(qobject_cast<TextWindow*>(gWindowManager->getNthWindow(gWindowManager->numberOfWindows())));
        }
        return windows;
    }

    // The frame's place and the size the layout gives: the workspace frame's
    // whole rectangle, or a top-level window's frame corner and client size.
    static QRect placeOf(QWidget* window)
    {
        // frameOf() gives the window itself when no workspace frame surrounds it, which is how the
        // two modes are told apart here.
        QWidget* frame = WindowManager::frameOf(window);
        if (frame != window)
            return frame->geometry();
        // This mixes two measures on purpose: the corner includes the window decoration, the size
        // does not. The result is therefore not the area covered on the screen, but it is directly
        // comparable with what a layout asks for.
        return QRect(window->frameGeometry().topLeft(), window->size());
    }

    static QList<QRect> placesOf(const QList<QPointer<TextWindow>>& windows)
    {
        QList<QRect> places;
        for (const QPointer<TextWindow>& window : windows)
            places.append(placeOf(window));
        return places;
    }

    static void startSingle()
    {
        // The setting is written before the layer starts, so that the layer comes up with the
        // single main window.
        testlayer::writeSetting(QStringLiteral("/fSingleMainWindow"), true);
        testlayer::startLayer();
    }

    // Sizes the main window so that the workspace's usable area is 1000 x 800.
    static bool sizeWorkspaceForTheTable()
    {
        gMainWindow->show();
        QWidget* viewport = gMainWindow->workspace->viewport();
        // The usable area lies 4 pixels inside the viewport on every side, so 1000 x 800 needs a
        // viewport of 1008 x 808.
        const QSize wanted(1008, 808);
        // The viewport can't be sized directly, so the main window grows or shrinks by the
        // viewport's error. With a window 1200 wide and a viewport 1190 wide, the next width is
        // 1200 + 1008 - 1190 = 1018. A resize may take effect only once events are processed,
        // hence the wait and up to five attempts.
        for (int attempt = 0; attempt < 5 && viewport->size() != wanted; ++attempt) {
            gMainWindow->resize(gMainWindow->size() + wanted - viewport->size());
            QTest::qWait(20);
        }
        // False means the size was not reached; the caller must check this, since its expected
        // rectangles hold for this area alone.
        return gWindowManager->maxUsableRect() == QRect(4, 4, 1000, 800);
    }

private slots:
    // Qt Test calls this after every test function and data row, also when one fails and also
    // after the arithmetic rows, which start no layer.
    void cleanup() { testlayer::tearDownLayer(); }

    // "separate" says whether the windows are top-level ones; strips then lose 20 pixels of height
    // each. "front" is the index of the window to bring forward, or -1 when the layout names none.
    void layoutTable_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<QList<QRect>>("expected");
        QTest::addColumn<int>("front");

        const QRect u(0, 0, 1000, 800);
        const QSize full(1000, 800);
        QTest::newRow("pile") << Layout::Pile << u << 3 << true << rectsAt({{0, 0}, {0, 0}, {0, 0}}, full) << -1;
        QTest::newRow("tile, 1 fills U") << Layout::TileGrid << u << 1 << true << QList<QRect>{u} << -1;
        // Two windows in a grid become two full-width strips: 800 / 2 = 400 apart, and 400 - 20 =
        // 380 high when separate.
        QTest::newRow("tile, 2 strips, separate")
            << Layout::TileGrid << u << 2 << true << rectsAt({{0, 0}, {0, 400}}, {1000, 380}) << -1;
        QTest::newRow("tile, 2 strips, single")
            << Layout::TileGrid << u << 2 << false << rectsAt({{0, 0}, {0, 400}}, {1000, 400}) << -1;
        // From three windows on it is a real grid, and the 20 pixels are not taken off although
        // the windows are separate.
        QTest::newRow("tile, 3 in 2x2") << Layout::TileGrid << u << 3 << true
                                        << rectsAt({{0, 0}, {500, 0}, {0, 400}}, {500, 400}) << -1;
        // The grid has as many rows as columns, even if the last row stays empty: five windows
        // need 3 columns, so the height is 800 / 3 = 266 and not 400. Integer division leaves the
        // odd pixels unused at the right and bottom.
        QTest::newRow("tile, 5 in 3 columns")
            << Layout::TileGrid << u << 5 << false
            << rectsAt({{0, 0}, {333, 0}, {666, 0}, {0, 266}, {333, 266}}, {333, 266}) << -1;
        // Ten windows need 4 columns, giving cells of 800 / 4 = 200 by 400 / 4 = 100. The area's
        // own corner (5, 7) is added to every cell.
        QTest::newRow("tile, 10 in 4 columns, offset area")
            << Layout::TileGrid << QRect(5, 7, 800, 400) << 10 << false
            << rectsAt({{5, 7}, {205, 7}, {405, 7}, {605, 7}, {5, 107}, {205, 107}, {405, 107}, {605, 107},
                        {5, 207}, {205, 207}},
                       {200, 100})
            << -1;
        // Each window is 25 pixels further right and down than the one before. The common size
        // leaves room for the last offset: 3 * 25 = 75, so 1000 - 75 = 925 and 800 - 75 = 725. The
        // last window, index 3, comes to the front.
        QTest::newRow("cascade, 4") << Layout::Cascade << u << 4 << true
                                    << rectsAt({{0, 0}, {25, 25}, {50, 50}, {75, 75}}, {925, 725}) << 3;
        QTest::newRow("cascade, 1") << Layout::Cascade << QRect(5, 5, 600, 500) << 1 << true
                                    << QList<QRect>{QRect(5, 5, 600, 500)} << 0;
        // Only the top moves, so the width stays 1000 while the height still gives up 75.
        QTest::newRow("cascade vertical, 4") << Layout::CascadeVertical << u << 4 << false
                                             << rectsAt({{0, 0}, {0, 25}, {0, 50}, {0, 75}}, {1000, 725}) << 3;
        QTest::newRow("horizontal strips, separate")
            << Layout::TileHorizontal << u << 4 << true
            << rectsAt({{0, 0}, {0, 200}, {0, 400}, {0, 600}}, {1000, 180}) << -1;
        QTest::newRow("horizontal strips, single")
            << Layout::TileHorizontal << u << 4 << false
            << rectsAt({{0, 0}, {0, 200}, {0, 400}, {0, 600}}, {1000, 200}) << -1;
        QTest::newRow("horizontal strip, 1") << Layout::TileHorizontal << u << 1 << false << QList<QRect>{u} << -1;
        QTest::newRow("vertical strips") << Layout::TileVertical << u << 3 << true
                                         << rectsAt({{0, 0}, {333, 0}, {666, 0}}, {333, 800}) << -1;
        // Windows alternate between the upper and lower half, so the first, third and fifth share
        // one place. The halves keep their full 400 pixels even for separate windows.
        QTest::newRow("horizontal pairs, 5")
            << Layout::PairHorizontal << u << 5 << true
            << rectsAt({{0, 0}, {0, 400}, {0, 0}, {0, 400}, {0, 0}}, {1000, 400}) << -1;
        QTest::newRow("vertical pairs, 5")
            << Layout::PairVertical << u << 5 << false
            << rectsAt({{0, 0}, {500, 0}, {0, 0}, {500, 0}, {0, 0}}, {500, 800}) << -1;
        // A lone window still gets just half of the area, and the odd width is rounded down: 1001
        // / 2 = 500.
        QTest::newRow("vertical pairs, 1") << Layout::PairVertical << QRect(4, 4, 1001, 800) << 1 << false
                                           << QList<QRect>{QRect(4, 4, 500, 800)} << -1;
    }

    void layoutTable()
    {
        QFETCH(Layout, layout);
        QFETCH(QRect, area);
        QFETCH(int, n);
        QFETCH(bool, separate);
        QFETCH(QList<QRect>, expected);
        QFETCH(int, front);
        const WindowGeometry::Arrangement arrangement = WindowGeometry::arrange(layout, area, n, separate);
        // The lists must agree in length and order as well as in values, because position in the
        // list decides which window gets which rectangle.
        QCOMPARE(arrangement.rects, expected);
        QCOMPARE(arrangement.front, front);
    }

    void crowdedLayoutsKeepEveryWindowAtLeastOnePixel_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::newRow("pile") << Layout::Pile;
        QTest::newRow("cascade") << Layout::Cascade;
        QTest::newRow("cascade vertical") << Layout::CascadeVertical;
        QTest::newRow("tile") << Layout::TileGrid;
        QTest::newRow("horizontal") << Layout::TileHorizontal;
        QTest::newRow("vertical") << Layout::TileVertical;
        QTest::newRow("horizontal pairs") << Layout::PairHorizontal;
        QTest::newRow("vertical pairs") << Layout::PairVertical;
    }

    // With 400 windows in 300 x 200 the plain arithmetic breaks down: a horizontal strip would be
    // 200 / 400 = 0 high before the 20 pixels come off, and a cascade would need 399 * 25 = 9975
    // pixels for its offsets. Sizes must be held at 1 or more.
    void crowdedLayoutsKeepEveryWindowAtLeastOnePixel()
    {
        QFETCH(Layout, layout);
        // No windows must give an empty list; a division by the window count would fail here.
        QVERIFY(WindowGeometry::arrange(layout, QRect(0, 0, 300, 200), 0, true).rects.isEmpty());
        const WindowGeometry::Arrangement arrangement = WindowGeometry::arrange(layout, QRect(0, 0, 300, 200), 400, true);
        QCOMPARE(arrangement.rects.size(), 400);
        for (const QRect& rect : arrangement.rects)
            QVERIFY(rect.width() >= 1 && rect.height() >= 1);
    }

    // Runs the layout slots on an empty window list. The test is mainly that no call crashes or
    // divides by zero; the count afterwards shows that none of them made a window.
    void layoutsWithoutWindowsDoNothing()
    {
        testlayer::startLayer();
        gWindowManager->pileWindows();
        gWindowManager->cascadeWindows();
        gWindowManager->cascadeWindowsVertical();
        gWindowManager->tileWindowsGrid();
        gWindowManager->tileWindowsHorizontal();
        gWindowManager->tileWindowsVertical();
        gWindowManager->pairWindowsHorizontal();
        gWindowManager->pairWindowsVertical();
        QCOMPARE(gWindowManager->numberOfWindows(), 0);
    }

    void workspaceFramesFollowTheTable()
    {
        startSingle();
        // The usable area starts at (4, 4), so the rectangles expected below are those of an area
        // at the origin, shifted by 4 both ways.
        QVERIFY(sizeWorkspaceForTheTable());
        const QList<QPointer<TextWindow>> windows = newWindows(4);

        // Triggering the menu item instead of calling the slot also covers the connection between
        // the two.
        gWindowManager->getWindowMenu()->cascadeItem->trigger();
        QCOMPARE(placesOf(windows), rectsAt({{4, 4}, {29, 29}, {54, 54}, {79, 79}}, {925, 725}));
        QCOMPARE(gWindowManager->getFrontWindow(), windows.last().data());

        // The cascade has just left the last window in front. Choosing the second one makes it
        // visible whether tiling keeps the user's front window or merely leaves the last one
        // there.
        gWindowManager->setFrontWindow(windows.at(1));
        QCOMPARE(gWindowManager->getFrontWindow(), windows.at(1).data());
        gWindowManager->getWindowMenu()->tileItem->trigger();
        QCOMPARE(placesOf(windows), rectsAt({{4, 4}, {504, 4}, {4, 404}, {504, 404}}, {500, 400}));
        QCOMPARE(gWindowManager->getFrontWindow(), windows.at(1).data());

        // In the workspace the frames fill the strips exactly.
        gWindowManager->tileWindowsHorizontal();
        QCOMPARE(placesOf(windows), rectsAt({{4, 4}, {4, 204}, {4, 404}, {4, 604}}, {1000, 200}));
    }

    void separateWindowsGetTheirClientSizes()
    {
        testlayer::startLayer();
        // Fixes the area the layouts work in, so the expected numbers don't depend on the screen
        // the test runs on. It has to be set before a layout is run.
        manager()->usableRectOverride = QRect(100, 50, 1000, 800);
        const QList<QPointer<TextWindow>> windows = newWindows(3);

        gWindowManager->tileWindowsHorizontal();
        // Strips for three separate windows: 800 / 3 = 266 apart, starting at 50, and 266 - 20 =
        // 246 high.
        QCOMPARE(placesOf(windows), rectsAt({{100, 50}, {100, 316}, {100, 582}}, {1000, 246}));

        gWindowManager->cascadeWindows();
        QCOMPARE(placesOf(windows), rectsAt({{100, 50}, {125, 75}, {150, 100}}, {950, 750}));
        // Top-level windows may be activated with a delay by the window system, so this check
        // retries instead of comparing once.
        QTRY_COMPARE(gWindowManager->getFrontWindow(), windows.last().data());
    }

    // "slot" holds a method name that is looked up at run time. "lastInFront" is true for the two
    // cascades, which need their last window on top to look like a cascade.
    void everyLayoutButTheCascadesRestoresTheFrontWindow_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("lastInFront");
        QTest::newRow("pile") << QStringLiteral("pileWindows") << false;
        QTest::newRow("cascade") << QStringLiteral("cascadeWindows") << true;
        QTest::newRow("cascade vertical") << QStringLiteral("cascadeWindowsVertical") << true;
        QTest::newRow("tile") << QStringLiteral("tileWindowsGrid") << false;
        QTest::newRow("horizontal") << QStringLiteral("tileWindowsHorizontal") << false;
        QTest::newRow("vertical") << QStringLiteral("tileWindowsVertical") << false;
        QTest::newRow("horizontal pairs") << QStringLiteral("pairWindowsHorizontal") << false;
        QTest::newRow("vertical pairs") << QStringLiteral("pairWindowsVertical") << false;
    }

    // Puts the first of three windows in front, so that "front window kept" and "last window
    // raised" give different answers. Calling by name works only while the layouts stay slots or
    // invokable methods with these names; an unknown name makes invokeMethod() return false and
    // fails the row.
    void everyLayoutButTheCascadesRestoresTheFrontWindow()
    {
        QFETCH(QString, slot);
        QFETCH(bool, lastInFront);
        startSingle();
        const QList<QPointer<TextWindow>> windows = newWindows(3);
        gWindowManager->setFrontWindow(windows.first());
        QCOMPARE(gWindowManager->getFrontWindow(), windows.first().data());

        // The test layer's own pile only counts, so the base one runs here.
        if (slot == QLatin1String("pileWindows"))
            gWindowManager->WindowManager::pileWindows();
        else
            QVERIFY(QMetaObject::invokeMethod(gWindowManager, qPrintable(slot)));
        QCOMPARE(gWindowManager->getFrontWindow(), lastInFront ? windows.last().data() : windows.first().data());
    }

    void arrangeDialogShowsTheEightLayouts()
    {
        ArrangeDialog dialog(nullptr, "Arrange Dialog", true);
        QCOMPARE(dialog.objectName(), QStringLiteral("Arrange Dialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Arrange Windows"));
        QVERIFY(dialog.isModal());
        auto* group = dialog.findChild<QGroupBox*>(QStringLiteral("buttonGroup2"));
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("Screen Layout"));

        // Same order as kButtonNames: the tip at index i belongs to the button at index i.
        const QStringList tips = {"Cascade Windows",
                                  "Pile Windows (overlay)",
                                  "Tile Windows (horizontal)",
                                  "Tile Windows (horizontal pairs)",
                                  "Tile Windows (vertical pairs)",
                                  "Tile Windows (vertical)",
                                  "Tile Windows (grid)",
                                  "Cascade Windows Vertical"};
        QList<QRadioButton*> radios;
        for (qsizetype i = 0; i < kButtonNames.size(); ++i) {
            auto* radio = group->findChild<QRadioButton*>(kButtonNames.at(i));
            QVERIFY2(radio, qPrintable(kButtonNames.at(i)));
            QCOMPARE(radio->toolTip(), tips.at(i));
            // The buttons carry a picture and no text, so the icon and the tool tip are all that
            // tells the layouts apart.
            QCOMPARE(radio->text(), QString());
            QVERIFY(!radio->icon().isNull());
            // Only the first button, "cascade", is checked in a fresh dialog; confirming without a
            // choice therefore means cascade.
            QCOMPARE(radio->isChecked(), i == 0);
            radios.append(radio);
        }
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("ok"));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancel"));
        QVERIFY(ok && cancel);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));

        // Exclusive: checking one unchecks the others.
        radios.at(6)->click();
        for (qsizetype i = 0; i < radios.size(); ++i)
            QCOMPARE(radios.at(i)->isChecked(), i == 6);
        // Goes back to the opening choice, so the saved picture shows the dialog as a user first
        // sees it.
        radios.at(0)->click();

        // For a reviewer: each picture should show its layout.
        dialog.show();
        // The dialog must be on the screen before it is grabbed, or the picture could miss its
        // final layout.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The picture lands beside the test program and replaces that of an earlier run. The
        // folder must be writable, or save() fails the test.
        const QString png = QCoreApplication::applicationDirPath() + QStringLiteral("/arrange-dialog.png");
        QVERIFY(dialog.grab().save(png));
        qInfo("arrange dialog picture: %s", qPrintable(png));
    }

    void arrangeRunsTheChosenLayoutOnly_data()
    {
        QTest::addColumn<QString>("button");
        for (const QString& name : kButtonNames)
            QTest::newRow(qPrintable(name)) << name;
    }

    // Puts a spy in place of the window manager, chooses one layout in the real dialog and checks
    // that exactly the matching method was called.
    void arrangeRunsTheChosenLayoutOnly()
    {
        QFETCH(QString, button);
        // No layer is started here, so the global manager is set by hand and its window menu is
        // created explicitly.
        gWindowManager = new SpyLayoutManager;
        gWindowManager->createWindowMenu();
        // gWindowManager has the base type; the cast is valid because the object was created as a
        // spy two lines up.
        auto* spy = static_cast<SpyLayoutManager*>(gWindowManager);

        bool dialogShowingDuring = false;
        QString name;
        ModalAnswerer answerer;
        // The callback runs while the dialog is open and before OK is clicked, which is the one
        // moment to read its name and the dialogShowing flag. Clicking "cascade", which is already
        // checked, leaves it checked.
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            name = modal->objectName();
            dialogShowingDuring = app()->dialogShowing;
            if (auto* radio = modal->findChild<QRadioButton*>(button))
                radio->click();
        });
        gWindowManager->arrangeWindows();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(name, QStringLiteral("Arrange Dialog"));
        QVERIFY(dialogShowingDuring);
        // The flag must be down again once the dialog is gone, not merely have been up during it.
        QVERIFY(!app()->dialogShowing);
        // Comparing the whole list catches a wrong layout, a missing call and a second call alike.
        // A button that was not found would show up here too, as the default layout would have
        // run.
        QCOMPARE(spy->ran, QStringList({button}));
    }

    // Chooses a layout that would move the windows and then cancels. The second half repeats the
    // choice with OK, which proves that the unchanged places came from cancelling and not from a
    // choice without effect.
    void cancelledArrangeChangesNothing()
    {
        testlayer::startLayer();
        const QList<QPointer<TextWindow>> windows = newWindows(3);
        const QList<QRect> before = placesOf(windows);

        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [](QWidget* modal) {
            if (auto* radio = modal->findChild<QRadioButton*>(QStringLiteral("tile")))
                radio->click();
        });
        gWindowManager->getWindowMenu()->arrangeItem->trigger();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(placesOf(windows), before);
        QVERIFY(!app()->dialogShowing);

        // And OK with the same choice does arrange them.
        ModalAnswerer tile;
        tile.clickButton(QStringLiteral("OK"), [](QWidget* modal) {
            if (auto* radio = modal->findChild<QRadioButton*>(QStringLiteral("tile")))
                radio->click();
        });
        gWindowManager->arrangeWindows();
        QVERIFY2(tile.allAnswered(), qPrintable(tile.failure()));
        QVERIFY(placesOf(windows) != before);
    }
};

VESPOLAR_FRAMEWORK_TEST_MAIN(TestArrange)
#include "tst_arrange.moc"
