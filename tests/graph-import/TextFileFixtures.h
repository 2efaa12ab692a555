#pragma once
// Text files written into a temporary folder and read back through the import dispatch,
// for the tests of the text readers and the text import dialog.

#include "data/Column.h"
#include "data/Variable.h"
#include "graph-import/GraphDocumentImport.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>

namespace textfixtures {

// Writes the bytes as "in.txt" in the folder and gives its path.
inline QString writeText(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// The reader's result for the file; -99 when it cannot be opened.
inline int readAs(GraphDocumentImport& document, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -99;
    return document.readData(file);
}

inline QList<double> valuesOf(const Column* column)
{
    QList<double> out;
    for (unsigned i = 0; i < column->dataArray->size(); ++i)
        out << column->dataArray->at(i);
    return out;
}

} // namespace textfixtures
