// The update after each edit of a live dialog: nothing while loading, one change counted,
// a redraw only after a quick drawing.

#include "framework/FourCharCode.h"
#include "graph-view/GraphView.h"
#include "graph-view/LiveUpdate.h"

#include "standin/GraphViewTestMain.h"
#include "standin/SyntheticGraph.h"

#include <QDialog>

// Lets QTest keep the enum in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(LiveRedraw)

class LiveUpdateTest : public QObject
{
    Q_OBJECT

private slots:
    void countsAndRedraws_data()
    {
        QTest::addColumn<int>("drawingTime");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<LiveRedraw>("redraw");
        QTest::addColumn<int>("changes");
        QTest::addColumn<bool>("redrawn");
        // The limit lies between 499 and 500: a last drawing of 499 still counts as quick and asks
        // for a redraw, one of 500 does not. The change is counted in both cases.
        QTest::newRow("quick, resize") << 499 << false << LiveRedraw::Resize << 1 << true;
        QTest::newRow("quick, full") << 499 << false << LiveRedraw::Full << 1 << true;
        QTest::newRow("slow") << 500 << false << LiveRedraw::Resize << 1 << false;
        // A drawing time of 0 would allow a redraw, so this row shows that loading alone holds
        // everything back.
        QTest::newRow("loading") << 0 << true << LiveRedraw::Resize << 0 << false;
    }
    void countsAndRedraws()
    {
        QFETCH(int, drawingTime);
        QFETCH(bool, loading);
        QFETCH(LiveRedraw, redraw);
        QFETCH(int, changes);
        QFETCH(bool, redrawn);
        GraphDocument document{fourCharCode("vplx")};
        fillSyntheticGraph(document, {1});
        GraphView view;
        view.initializeGraphView(nullptr, &document);
        view.createGroupViewsFromGroupList();
        view.resize(300, 200);
        view.lastDrawingTime = drawingTime;
        // Clears what the set-up may have requested, so a pending redraw afterwards comes from
        // liveUpdate.
        view.redrawPending = false;
        QDialog dialog;
        // Blocked signals on the dialog are what liveUpdate takes as the sign that it is still
        // loading.
        dialog.blockSignals(loading);
        liveUpdate(&dialog, &view, redraw);
        QCOMPARE(document.changeCount(), changes);
        QCOMPARE(view.redrawPending, redrawn);
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(LiveUpdateTest)
#include "tst_liveupdate.moc"
