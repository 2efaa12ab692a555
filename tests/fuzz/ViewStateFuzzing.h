#pragma once

// Shared setting of the view-state fuzz targets: an offscreen application and a fixed
// document of two groups of two traces each.

#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "data/XColumn.h"

#include <QApplication>

namespace viewstatefuzz {

inline void ignoreMessage(QtMsgType, const QMessageLogContext&, const QString&) { }

// Made once, with Qt's messages silenced.
inline void startApplication(const char* programName)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(programName), nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    static const bool quiet = [] {
        qInstallMessageHandler(ignoreMessage);
        return true;
    }();
    (void)quiet;
}

// An X column and two groups of two traces each; zeroRange: the traces span no X range.
inline void fillDocument(GraphDocument& document, bool zeroRange = false)
{
    auto* x = new XColumn(0.0, 0.1, 8);
    document.appendXColumn(x);
    for (int number = 1; number <= 4; ++number) {
        auto* y = new XColumn(-1.0, 0.5, 8);
        document.appendColumn(y);
        auto* trace = new Trace(number, x, y);
        trace->groupNumber = (number + 1) / 2;
        trace->xMaximum = zeroRange ? 0.0 : 0.7;
        document.traces.append(trace);
    }
    document.createGroupsFromTraceGroupNumbers();
}

} // namespace viewstatefuzz
