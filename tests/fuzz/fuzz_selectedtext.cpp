// libFuzzer target: the Selected Text menu's text work on pasted text.
#include "graph-window/TextTools.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Puts one Latin-1 text through line reading, table building, list reversal, transposing and
// clean-up, then takes the same bytes again as doubles for the column statistics. A result that
// breaks its rule ends in abort(); where the result is discarded, the call only has to return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));

    int count = 0;
    // The start can lie just outside the text, at -1 or at text.size(). A count of zero or less
    // advances by 1, so the loop still ends.
    for (int start = -1; start <= text.size(); start += count > 0 ? count : 1) {
        const QString line = TextTools::readLine(text, start, count);
        if (line.contains(QLatin1Char('\n')) || (count < 0 && start >= 0 && start < text.size()))
            std::abort();
    }

    QString table = text;
    TextTools::textToTable(table);
    if (!table.isEmpty() && !table.endsWith(QLatin1Char('\n')))
        std::abort();
    (void)TextTools::reverseLists(text);
    const QString transposed = TextTools::transposeTable(text);
    if (!transposed.endsWith(QLatin1Char('\n')))
        std::abort();

    // Cleaning only ever deletes whole lines.
    for (int passes = 0; passes < 16; ++passes) {
        TextTools::CleanUpOptions options;
        // Each bit of passes is one option: pass 5 (binary 0101) sets blankLines and columnTitles
        // only.
        options.blankLines = passes & 1;
        options.plainTextLines = passes & 2;
        options.columnTitles = passes & 4;
        options.mixedNumericText = passes & 8;
        if (TextTools::cleanUp(text, options).size() > text.size())
            std::abort();
    }

    // The bytes as numbers: the statistics stay finite for finite values.
    QList<double> values;
    for (size_t i = 0; i + sizeof(double) <= size; i += sizeof(double)) {
        double x = 0;
        memcpy(&x, data + i, sizeof(double));
        // Below 1e150 a square stays under 1e300, which leaves sums of squares room below the
        // double limit near 1.8e308.
        if (std::isfinite(x) && std::fabs(x) < 1e150)
            values << x;
    }
    const TextTools::ColumnStatistics statistics = TextTools::columnStatistics(values.constData(), values.size());
    if (std::isnan(statistics.standardError) || statistics.standardError < 0)
        std::abort();
    (void)TextTools::statisticsReport({text.left(8)}, {statistics}, 6);
    return 0;
}
