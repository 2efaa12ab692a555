// libFuzzer target: the view-state block of a native graph file, read by a view bound to a
// fixed document of two groups. The first input byte chooses the document's format version
// (2 to 6); the rest is the block.
#include "data/GraphDocument.h"
#include "graph-view/GraphView.h"
#include "ViewStateFuzzing.h"

#include <QBuffer>
#include <QDataStream>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    viewstatefuzz::startApplication("fuzz_viewstate");
    if (size < 1)
        return 0;

    GraphDocument document(fourCharCode("vplx"));
    viewstatefuzz::fillDocument(document);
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
