// A whole graph drawn for output onto a picture recording device: the picture reads back with
// the panels' comments and their text as picture text at the panels' places.

#include "framework/FourCharCode.h"
#include "framework/PictRecordingDevice.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"

#include "framework/PictOpcodeReader.h"
#include "standin/GraphViewTestMain.h"
#include "standin/SyntheticGraph.h"

#include <QPainter>

// Draws a two-panel graph through a QPainter onto a recording device, then parses the recorded
// bytes and checks the operations. The test brackets the drawing with its own begin and end
// comments, so these must come first and last in the result. The view has no host and is never
// shown; its size is set by hand.
class PictOutputTest : public QObject
{
    Q_OBJECT

private slots:
    void graphRecordsCommentsAndTextAtPanelPlaces()
    {
        GraphDocument document{fourCharCode("vplx")};
        GraphView view;
        fillSyntheticGraph(document, {1, 1});
        view.initializeGraphView(nullptr, &document);
        view.createGroupViewsFromGroupList();
        view.resize(400, 300);

        // Shared state, raised before drawing and lowered once the painter has ended.
        outputState().recordingPict = true;
        PictRecordingDevice device(QRect(0, 0, 400, 300), 300);
        QPainter painter(&device);
        PictRecorder& recorder = PictRecorder::of(&painter);
        // The recorder found through the painter must be the device itself, or the comments would
        // land elsewhere.
        QCOMPARE(&recorder, static_cast<PictRecorder*>(&device));
        recorder.comment(PictRecorder::kBeginPicture);
        view.drawForOutput(painter);
        recorder.comment(PictRecorder::kEndPicture);
        painter.end();
        outputState().recordingPict = false;

        const pict::Picture picture = pict::read(device.picture());
        QVERIFY2(picture.error.isEmpty(), qPrintable(picture.error));

        QList<int> comments;
        for (const pict::Op& op : picture.ops)
            if (op.code == 0x00A0)
                comments.append(pict::s16(op.data, 0));
        QVERIFY(comments.size() > 2);
        QCOMPARE(comments.first(), 130);
        QCOMPARE(comments.last(), 131);
        int depth = 0;
        // 140 opens and any other kind closes. With depth held to 0 or 1 the inner comments must
        // alternate, as in 140, x, 140, x, giving depths 1, 0, 1, 0.
        for (int kind : comments.mid(1, comments.size() - 2)) {
            depth += kind == 140 ? 1 : -1;
            QVERIFY(depth >= 0 && depth <= 1);
        }
        QCOMPARE(depth, 0);

        // Each panel's labels are text at rows within that panel: the translation reached them.
        QList<int> textRows;
        for (const pict::Op& op : picture.ops)
            if (op.code == 0x0028)
                textRows.append(pict::pointAt(op.data, 0).y());
        QVERIFY(!textRows.isEmpty());
        for (GroupView* panel : std::as_const(view.groupViews)) {
            // A row equal to the panel's top does not count, one equal to top plus height does.
            const bool inPanel = std::any_of(textRows.begin(), textRows.end(), [panel](int row) {
                return row > panel->top() && row <= panel->top() + panel->height();
            });
            QVERIFY(inPanel);
        }
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(PictOutputTest)
#include "tst_pictoutput.moc"
