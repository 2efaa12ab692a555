// libFuzzer target: the Tecella TLC import. Arbitrary bytes are written to a file and read
// through readTecella; a result of 0 must give a consistent document.
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Variable.h"
#include "graph-import/tlc/TecellaImport.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

void ignoreMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

// Keeps the reader's rebuilding notice out of the fuzzer's output.
struct QuietStdout {
    QuietStdout()
    {
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    int saved = -1;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const bool quiet = [] {
        qInstallMessageHandler(ignoreMessage);
        return true;
    }();
    (void)quiet;
    if (!dir.isValid())
        return 0;

    QFile file(dir.filePath(QStringLiteral("input.tlc")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    if (!file.open(QIODevice::ReadOnly))
        return 0;

    GraphDocument document(fourCharCode("TLC "));
    int result = 0;
    {
        QuietStdout silence;
        result = readTecella(document, file);
    }
    if (result == 0) {
        if (document.columns.size() < 2 || document.xColumns.size() != 1)
            std::abort();
        for (const Column *column : document.columns) {
            if (int(column->dataArray->size()) != document.longestColumnLength)
                std::abort();
        }
    } else if (!document.columns.isEmpty()) {
        std::abort(); // a failed read adds nothing
    }
    return 0;
}
