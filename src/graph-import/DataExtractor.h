#pragma once

// Turns a block of delimited numeric text into data columns: finds the line end, the ATF
// and PAF header blocks, the delimiter and the title lines (from the options or from the
// text), keeps the lines before the data as comment and notes, and fills one double column
// per text column. Works on bytes; positions index into the text.

#include "graph-import/TextImportOptions.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Column;

class DataExtractor : public QObject {
    Q_OBJECT
public:
    DataExtractor() = default;

    // 0 when columns were appended to `columns`; -1 when the text holds no data (after the
    // not-text warning) or its columns do not fit in memory (after the memory alert).
    // `length`, `comment` and `notes` change only on success; comment and notes only when
    // the text has lines for them. `options.titlesWithUnits` is used as given. writtenUnits,
    // when given, receives each new column's units as its title wrote them (before the
    // conversion to base units; empty without units). headerRecords, when given, receives
    // the header lines before the titles as they are.
    int extractDataColumnsFromText(const QByteArray& text, const TextImportOptions& options,
                                   int scanLines, int runLength, QList<Column*>& columns,
                                   int& length, QString& comment, QString& notes,
                                   QStringList* writtenUnits = nullptr,
                                   QList<QByteArray>* headerRecords = nullptr);

    // Where the text holds its first byte that is not text (NUL and the other control bytes
    // but tab, line and page ends); -1 when it has none.
    static qsizetype firstNonTextByte(const QByteArray& text);

    // One line from position up to the line end (a NUL byte ends it early); position moves
    // past the line end, or becomes -1 when asked at or after the end of the text.
    static QByteArray readLine(const QByteArray& text, qsizetype& position, char lineEnd);
    // One field up to the delimiter or the line end, whichever comes first.
    static QByteArray readWord(const QByteArray& text, qsizetype& position, char lineEnd,
                               char delimiter);

    void notTextData();

private:
    // The memory alert of the base table ("Error", alert 6).
    void notEnoughMemory();
};
