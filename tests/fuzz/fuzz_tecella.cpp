// libFuzzer target: the Tecella TLC import. Arbitrary bytes are written to a file and read
// through readTecella; a result of 0 must give a consistent document.
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Variable.h"
#include "graph-import/tlc/TecellaImport.h"
#include "ImportFuzzing.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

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
    QFile file;
    if (!importfuzz::inputFile(file, QStringLiteral("input.tlc"), data, size))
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
