// Option dialogs run by the program's rule, and the dialog factory's stand-ins.

#include "data/Trace.h"
#include "graph-view/GraphView.h"
#include "graph-view/OptionDialog.h"
#include "graph-view/ViewDialogs.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"
#include "support/ModalAnswerer.h"

#include <memory>

using Placement = OptionDialogPlacement;

// The macro specialises a Qt template and so has to stand at global scope, ahead of the anonymous
// namespace. The table columns need it to carry these enums.
Q_DECLARE_METATYPE(OptionDialogPlacement::Store)
Q_DECLARE_METATYPE(OptionDialogPlacement::Origin)

namespace {

// Counts the calls and leaves the dialog where the helper put it.
class CountingWindowManager : public WindowManager
{
public:
    int forceOnscreenCalls = 0;
    void forceOnscreen(QWidget*) override { ++forceOnscreenCalls; }
};

} // namespace

class OptionDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every data row, so each row starts from default
    // preferences.
    void init() { graphPreferences() = GraphPreferences(); }
    void cleanup()
    {
        graphPreferences() = GraphPreferences();
        StandInViewDialog::setScript({});
    }

    // The columns set up the placement, the position kept in the preferences and the button
    // pressed. "anywhere" means the position is not checked, and stored says whether the
    // preferences must hold the new position afterwards.
    void placesRunsAndStores_data()
    {
        QTest::addColumn<bool>("pair");
        QTest::addColumn<Placement::Origin>("origin");
        QTest::addColumn<Placement::Store>("store");
        QTest::addColumn<QPoint>("kept");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shownAt");   // "kept", "window", "view" or "anywhere"
        QTest::addColumn<bool>("stored");

        const auto parent = Placement::Origin::ParentWidget;
        const auto view = Placement::Origin::View;
        const auto always = Placement::Store::Always;
        QTest::newRow("kept position") << true << parent << always << QPoint(200, 150) << "OK" << "kept" << true;
        // A kept position of (0, 0) stands for never placed, so the dialog is expected beside the
        // window or the view, shifted right by plotLeft.
        QTest::newRow("never placed, beside the window") << true << parent << always << QPoint() << "OK" << "window"
                                                         << true;
        QTest::newRow("never placed, beside the view") << true << view << always << QPoint() << "OK" << "view"
                                                       << true;
        // The preferences hold (200, 150), but the placement has no pointers to them, so the
        // position is neither used nor overwritten.
        QTest::newRow("no position pair") << false << parent << always << QPoint(200, 150) << "OK" << "anywhere"
                                          << false;
        QTest::newRow("stored always, cancelled") << true << parent << always << QPoint(200, 150) << "Cancel"
                                                  << "kept" << true;
        QTest::newRow("stored after OK, cancelled") << true << parent << Placement::Store::AfterOk
                                                    << QPoint(200, 150) << "Cancel" << "kept" << false;
        QTest::newRow("stored after OK, accepted") << true << parent << Placement::Store::AfterOk
                                                   << QPoint(200, 150) << "OK" << "kept" << true;
        QTest::newRow("never stored") << true << parent << Placement::Store::Never << QPoint(200, 150) << "OK"
                                      << "kept" << false;
    }

    void placesRunsAndStores()
    {
        QFETCH(bool, pair);
        QFETCH(Placement::Origin, origin);
        QFETCH(Placement::Store, store);
        QFETCH(QPoint, kept);
        QFETCH(QString, button);
        QFETCH(QString, shownAt);
        QFETCH(bool, stored);

        StandInGraphHost host;
        host.move(100, 80);
        host.show();
        // The host has to be on screen first, because its position and the view's global position
        // are the expected values further down.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        GraphView* view = host.view;
        graphPreferences().peakDialogLocationX = kept.x();
        graphPreferences().peakDialogLocationY = kept.y();
        Placement placement;
        if (pair) {
            placement.locationX = &GraphPreferences::peakDialogLocationX;
            placement.locationY = &GraphPreferences::peakDialogLocationY;
        }
        placement.origin = origin;
        placement.store = store;

        CountingWindowManager windowManager;
        WindowManager* saved = gWindowManager;
        // The pointer refers to a local object until it is put back after the run. No QVERIFY or
        // QCOMPARE may stand in between, as they return on failure and would leave it dangling.
        gWindowManager = &windowManager;
        std::unique_ptr<QDialog> dialog(viewDialogs().notes(view));
        // Differs from both kept values, (200, 150) and (0, 0), so a stored position cannot be
        // mistaken for an untouched one.
        const QPoint moved(240, 170);
        QPoint shown;
        bool flagRaised = false;
        ModalAnswerer answerer;
        // Set up before runOptionDialog(), which returns only when the dialog is done. The
        // callback reads the position before moving the dialog, so shown is the helper's placement
        // and moved is what may be stored.
        answerer.clickButton(button, [&](QWidget* modal) {
            shown = modal->pos();
            flagRaised = wmApp()->dialogShowing;
            modal->move(moved);
        });
        const int result = runOptionDialog(dialog.get(), view, placement);
        gWindowManager = saved;
        // The on-screen correction is expected once when a position pair is given and not at all
        // otherwise.
        QCOMPARE(windowManager.forceOnscreenCalls, pair ? 1 : 0);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(result, button == QLatin1String("OK") ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // The flag must be up while the dialog is open and down again after the run, also when it
        // was cancelled.
        QVERIFY(flagRaised);
        QVERIFY(!wmApp()->dialogShowing);

        if (shownAt == QLatin1String("kept"))
            QCOMPARE(shown, kept);
        else if (shownAt == QLatin1String("window"))
            QCOMPARE(shown, host.pos() + QPoint(view->plotLeft, 0));
        else if (shownAt == QLatin1String("view"))
            QCOMPARE(shown, view->mapToGlobal(QPoint(0, 0)) + QPoint(view->plotLeft, 0));

        const QPoint after(graphPreferences().peakDialogLocationX, graphPreferences().peakDialogLocationY);
        QCOMPARE(after, stored ? moved : kept);
    }

    void factoryGivesNamedModalStandIns()
    {
        GraphView view;
        ViewDialogs& dialogs = viewDialogs();
        const QList<QPair<QDialog*, QString>> made = {
            {dialogs.axisRange(&view, true), QStringLiteral("AxisRangeDialog")},
            {dialogs.axisAndScaleBar(&view), QStringLiteral("AxisAndScaleBar")},
            {dialogs.intervalBar(&view, 6), QStringLiteral("IntervalBarDialog")},
            {dialogs.symbolAndLine(&view), QStringLiteral("symbolDialog")},
            {dialogs.group(&view), QStringLiteral("GroupDialog")},
            {dialogs.hide(&view), QStringLiteral("HideDialog")},
            {dialogs.deleteTraces(&view), QStringLiteral("DeleteDialog")},
            {dialogs.notes(&view), QStringLiteral("Notes")},
            {dialogs.eventMarkers(&view), QStringLiteral("EventMarkers")},
            {dialogs.reviewEpisodes(&view), QStringLiteral("ReviewEpisodesDialog")},
            {dialogs.maskSelected(&view), QStringLiteral("MaskSelectedDialog")},
        };
        for (const auto& [dialog, name] : made) {
            QCOMPARE(dialog->objectName(), name);
            QVERIFY(dialog->isModal());
            // The caller owns what the factory returns; deleting here happens before the view goes
            // out of scope.
            delete dialog;
        }
    }

    void replacedEntryAndScriptedStandIn()
    {
        // Declared before the host, so it is destroyed after the view that was given its address.
        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, {3});
        StandInGraphHost host;
        host.view->initializeGraphView(&host, &document);
        host.view->createGroupViewsFromGroupList();
        GraphView* view = host.view;

        // The stand-in deletes the front trace through the view before it closes.
        StandInViewDialog::setScript([](StandInViewDialog* dialog, int result) {
            // The script gets the dialog's result and leaves the document alone on Cancel.
            if (result == QDialog::Accepted)
                dialog->view->deleteTrace(dialog->view->getFrontTrace(), true);
        });
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"));
        std::unique_ptr<QDialog> dialog(viewDialogs().deleteTraces(view));
        runOptionDialog(dialog.get(), view, Placement{&GraphPreferences::deleteDialogLocationX,
                                                      &GraphPreferences::deleteDialogLocationY});
        QVERIFY(answerer.allAnswered());
        // One of the three traces is gone, so the script ran, and ran once.
        QCOMPARE(document.traces.size(), 2);

        // A dialog library replaces an entry at run time.
        const ViewDialogs::Factory saved = viewDialogs().notes;
        viewDialogs().notes = [](GraphView*) -> QDialog* {
            auto* replacement = new QDialog;
            replacement->setObjectName(QStringLiteral("Notes"));
            replacement->setProperty("replaced", true);
            return replacement;
        };
        std::unique_ptr<QDialog> notes(viewDialogs().notes(view));
        QVERIFY(notes->property("replaced").toBool());
        // viewDialogs() hands out one shared table, so later callers would get the replacement
        // without this.
        viewDialogs().notes = saved;
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(OptionDialogTest)
#include "tst_optiondialog.moc"
