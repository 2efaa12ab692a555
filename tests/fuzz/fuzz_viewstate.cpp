// libFuzzer target: the view-state block of a native graph file, read by a view bound to a
// fixed document of two groups. The first input byte chooses the document's format version
// (2 to 6); the rest is the block.
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>

#include <cstddef>
#include <cstdint>

namespace {

void ignoreMessage(QtMsgType, const QMessageLogContext&, const QString&) { }

QApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz_viewstate";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// An X column and two groups of two traces each.
void fillDocument(GraphDocument& document)
{
    auto* x = new XColumn(0.0, 0.1, 8);
    document.appendXColumn(x);
    for (int number = 1; number <= 4; ++number) {
        auto* y = new XColumn(-1.0, 0.5, 8);
        document.appendColumn(y);
        auto* trace = new Trace(number, x, y);
        trace->groupNumber = (number + 1) / 2;
        trace->xMaximum = 0.7;
        document.traces.append(trace);
    }
    document.createGroupsFromTraceGroupNumbers();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        application();
        qInstallMessageHandler(ignoreMessage);
        return true;
    }();
    (void)ready;
    if (size < 1)
        return 0;

    GraphDocument document(fourCharCode("vplx"));
    fillDocument(document);
    document.fileVersion = 2 + data[0] % 5;
    GraphView view(nullptr);
    view.resize(400, 300);
    view.initializeGraphView(nullptr, &document);
    view.createGroupViewsFromGroupList();

    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_3_3);
    view.read(stream);

    // What was read writes out again.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QDataStream written(&out);
    written.setVersion(QDataStream::Qt_3_3);
    view.write(written);
    return 0;
}
