#pragma once

// Shared body of the fuzz targets of the import readers: arbitrary bytes are written to a
// file and read by one reader of GraphDocumentImport; the document must stay consistent.

#include "data/Column.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-import/GraphDocumentImport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace importfuzz {

inline void ignoreMessage(QtMsgType, const QMessageLogContext&, const QString&) { }

inline int run(quint32 kind, int (GraphDocumentImport::*reader)(QFile&), const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const bool quiet = [] {
        qInstallMessageHandler(ignoreMessage);
        return true;
    }();
    (void)quiet;
    if (!dir.isValid())
        return 0;
    QFile file(dir.filePath(QStringLiteral("input")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    if (!file.open(QIODevice::ReadOnly))
        return 0;

    GraphDocumentImport document(kind);
    const int result = (document.*reader)(file);
    if (result != 0) {
        if (!document.columns.isEmpty())
            std::abort(); // a failed read adds nothing
        return 0;
    }
    if (document.xColumns.isEmpty() || document.traces.isEmpty())
        std::abort();
    for (const Trace* trace : std::as_const(document.traces)) {
        if (!document.columns.contains(trace->yColumn) || !document.columns.contains(trace->xColumn))
            std::abort();
    }
    for (const Column* column : std::as_const(document.columns)) {
        if (!column->dataArray || int(column->dataArray->size()) > document.longestColumnLength)
            std::abort();
    }
    return 0;
}

} // namespace importfuzz
