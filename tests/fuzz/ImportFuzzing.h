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

// The fuzzer's bytes in a file of the given name in a temporary folder, open for reading
// (the position at its start); false when the file cannot be made. Qt's messages are silenced.
inline bool inputFile(QFile& file, const QString& name, const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const bool quiet = [] {
        qInstallMessageHandler(ignoreMessage);
        return true;
    }();
    (void)quiet;
    if (!dir.isValid())
        return false;
    file.setFileName(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
    file.close();
    return written && file.open(QIODevice::ReadOnly);
}

inline int run(quint32 kind, int (GraphDocumentImport::*reader)(QFile&), const uint8_t* data, size_t size)
{
    QFile file;
    if (!inputFile(file, QStringLiteral("input"), data, size))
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
