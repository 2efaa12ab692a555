#pragma once

// Small helpers of the reader tests: reading bytes through a reader, and what a document
// holds in a form that compares in one line.

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Variable.h"
#include "graph-import/GraphDocumentImport.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace importtest {

using Reader = int (GraphDocumentImport::*)(QFile&);

// Writes bytes to a file and gives read's result on it, open for reading; -100 when the
// file cannot be made.
inline int withReadableFile(const QByteArray& bytes, const std::function<int(QFile&)>& read)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("data"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return -100;
    file.close();
    if (!file.open(QIODevice::ReadOnly))
        return -100;
    return read(file);
}

// Writes bytes to a file and reads it with reader (readData by default); -100 when the
// file cannot be made.
inline int readBytes(GraphDocumentImport& document, const QByteArray& bytes, Reader reader = nullptr)
{
    return withReadableFile(bytes, [&](QFile& file) {
        return reader ? (document.*reader)(file) : document.readData(file);
    });
}

inline Variable* array(VariableType::Code kind, const QList<double>& values)
{
    auto* data = new Variable(VariableType(kind), unsigned(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        data->set(unsigned(i), values[i]);
    return data;
}

inline Column* column(const QString& title, Variable* data)
{
    auto* c = new Column(data);
    c->setTitleAndUnits(title);
    return c;
}

inline QList<double> valuesOf(const Column* column)
{
    QList<double> out;
    for (unsigned i = 0; column->dataArray && i < column->dataArray->size(); ++i)
        out << column->dataArray->at(i);
    return out;
}

// Full titles in column order, X columns marked with "*".
inline QStringList titles(const GraphDocument& document)
{
    QStringList out;
    for (const Column* c : document.columns)
        out << c->fullTitle() + (c->isAnXAxisColumn() ? "*" : "");
    return out;
}

} // namespace importtest
