// libFuzzer target: the delimited-text parser and the tab-text and ATF readers. The first
// byte chooses the parser's options, the rest is the text.
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "graph-import/DataExtractor.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/ImportPreferences.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// Sends one text through three routes: the column extractor, a document's own text extraction, and
// a file read back as three document kinds. The handlers and the preference are set once per
// process, before the first text is parsed. The parser options apply to the first two routes only.
// A document that reads without error must also write as ATF, or the run traps.
void ignoreAlert(const QString&, const QString&) { }

void ignoreMessage(QtMsgType, const QMessageLogContext&, const QString&) { }

// Byte 0x27 sets automatic and readTitles and gives delimiterType 1 + 3 = 4. The top bit sets both
// skip counts together.
TextImportOptions optionsFrom(quint8 bits)
{
    TextImportOptions options;
    options.automatic = bits & 0x01;
    options.delimiterType = 1 + ((bits >> 1) & 0x07); // 1 ... 8, 7 and 8 mean tab
    options.otherDelimiter = (bits & 0x10) ? QStringLiteral(":") : QString();
    options.readTitles = bits & 0x20;
    options.titlesWithUnits = bits & 0x40;
    options.skipLines = (bits & 0x80) ? 2 : 0;
    options.skipLinesAfterTitle = (bits & 0x80) ? 1 : 0;
    return options;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const bool quiet = [] {
        GraphDocument::setWarningHandler(ignoreAlert);
        qInstallMessageHandler(ignoreMessage);
        importPreferences().fBypassTextImportDialog = true;
        return true;
    }();
    (void)quiet;
    // Without a first byte there are no options to read; a single byte leaves an empty text.
    if (size == 0 || !dir.isValid())
        return 0;

    const TextImportOptions options = optionsFrom(data[0]);
    const QByteArray text(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    QList<Column*> columns;
    int length = 0;
    QString comment, notes;
    DataExtractor extractor;
    extractor.extractDataColumnsFromText(text, options, 200, 10, columns, length, comment, notes);
    // The extracted columns belong to this function and are deleted here.
    qDeleteAll(columns);

    GraphDocumentImport selected(fourCharCode("vplt"));
    selected.extractDataFromText(text, options, 50, 5);

    const QString input = dir.filePath(QStringLiteral("input.txt"));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        // The enclosing block closes the file, so its contents are flushed before the readers open
        // it.
        file.write(text);
    }
    // Each kind gets a newly opened file and a new document, so every read starts at the first
    // byte with nothing left from the one before.
    for (const quint32 kind : {fourCharCode("ATF "), fourCharCode("vplt"), fourCharCode("TEXT")}) {
        QFile file(input);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        GraphDocumentImport document(kind);
        if (document.readData(file) == 0) {
            // What was read must write.
            document.typeCode = fourCharCode("ATF ");
            QFile output(dir.filePath(QStringLiteral("output.atf")));
            if (output.open(QIODevice::WriteOnly | QIODevice::Truncate) && document.writeData(output) != 0)
                __builtin_trap();
        }
    }
    return 0;
}
