/*
 * Checks how GraphDocumentImport reads and writes KaleidaGraph tables. Tests either build a file
 * in memory with kaleida::file and pass it through readBytes, or save a document and read the
 * saved file back. Result 0 is success, 3 a refused header or column type, and 11 a file that ends
 * too early; after 3 or 11 the document must hold no columns. Global preferences steer the choice
 * of the X column, which the compared titles mark with an asterisk.
 */
#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/ImportPreferences.h"
#include "ImportTestHelpers.h"
#include "KaleidaGraphFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using TableColumn = kaleida::Column;

using importtest::array;
using importtest::titles;
using importtest::valuesOf;

int readBytes(GraphDocumentImport& document, const QByteArray& bytes)
{
    return importtest::readBytes(document, bytes, &GraphDocumentImport::readKaleidaGraph);
}

void add(GraphDocument& document, const QString& title, Variable* data)
{
    document.appendColumn(importtest::column(title, data));
}

// The initialisers give type code, numbers, texts and title in that order; type 1 takes its values
// from the texts, the other types used here from the numbers.
const TableColumn kTime{0, {0, 1, 2}, {}, "Time (s)"};
const TableColumn kVm{2, {-70, -60, -50}, {}, "Vm (mV)"};
// Shorter than the other two and placed last, so a longest length of 3 cannot simply be the length
// of the last column read.
const TableColumn kCount{4, {5, 6}, {}, "n"};

} // namespace

class TestKaleidaGraph : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before and cleanup after each test function and each data row, so a
    // changed preference does not leak into the next row even when a failed comparison returns
    // early.
    void init() { dataPreferences().autoSI = false; }
    void cleanup()
    {
        dataPreferences() = DataPreferences();
        importPreferences() = ImportPreferences();
    }

    void writtenTableReadsBack()
    {
        GraphDocumentImport document(fourCharCode("QDAT"));
        add(document, "I (pA)", array(VariableType::ShortArray, {1, -2, 3}));
        // 100000 is too large for 16 bits but exact in a float, so it survives coming back as a
        // FloatArray.
        add(document, "n", array(VariableType::IntArray, {100000, 2, 3}));
        // The export leaves this column out: five columns go in and four come back, yet save still
        // returns 0.
        add(document, "flags", array(VariableType::BoolArray, {1, 0, 1}));
        // 1e-300 is below the range of a float, so it comes back only if the column is written and
        // read as doubles.
        add(document, "Vm (mV)", array(VariableType::DoubleArray, {-70.25, 1e-300, 20}));
        add(document, "t", array(VariableType::FloatArray, {0.5, 1.5}));
        QTemporaryDir dir;
        const QString path = dir.filePath("out.qda");
        // This also makes the message mandatory: the test fails if save does not print it.
        QTest::ignoreMessage(QtDebugMsg, "KaleidaGraph export of this array type is not supported");
        QCOMPARE(document.save(path), 0);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Big-endian 16-bit words: version 12, 4 columns (the boolean one is not counted), then
        // the 14 without which the reader refuses the file.
        QCOMPARE(bytes.left(12), QByteArray::fromHex("000c0004000e030200050001"));
        QVERIFY(file.seek(0));
        GraphDocumentImport back(fourCharCode("QDAT"));
        QCOMPARE(back.readKaleidaGraph(file), 0);
        QCOMPARE(titles(back), (QStringList{"I (pA)*", "n", "Vm (mV)", "t"}));
        QCOMPARE(back.columns[0]->dataArray->type.code, VariableType::FloatArray);
        QCOMPARE(back.columns[1]->dataArray->type.code, VariableType::FloatArray);
        QCOMPARE(back.columns[2]->dataArray->type.code, VariableType::DoubleArray);
        QCOMPARE(valuesOf(back.columns[0]), (QList<double>{1, -2, 3}));
        QCOMPARE(valuesOf(back.columns[1]), (QList<double>{100000, 2, 3}));
        QCOMPARE(valuesOf(back.columns[2]), (QList<double>{-70.25, 1e-300, 20}));
        QCOMPARE(valuesOf(back.columns[3]), (QList<double>{0.5, 1.5}));
        QCOMPARE(back.longestColumnLength, 3);
        QCOMPARE(back.traces.size(), 3);
    }

    void longTitlesAreCutInTheTableOnly()
    {
        GraphDocumentImport document(fourCharCode("QDAT"));
        const QString title = QString(50, 'T');
        add(document, title, array(VariableType::FloatArray, {1}));
        QTemporaryDir dir;
        QCOMPARE(document.save(dir.filePath("out.qda")), 0);
        QFile file(dir.filePath("out.qda"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The length table starts at 512. One column takes 4 bytes there and 2 more before its
        // title field, which therefore starts at 518.
        const qsizetype table = 512 + 4 + 2;
        QCOMPARE(bytes.mid(table, 40), QByteArray(39, 'T') + '\0');
        // The column's own block starts at 518 + 46 = 564 and holds the uncut title from its ninth
        // byte.
        const qsizetype block = table + 40 + 4 + 2;
        QCOMPARE(bytes.mid(block + 8, 51), QByteArray(50, 'T') + '\0');
        QCOMPARE(bytes.size(), block + 136);
        QVERIFY(file.seek(0));
        GraphDocumentImport back(fourCharCode("QDAT"));
        QCOMPARE(back.readKaleidaGraph(file), 0);
        // Index 1, because a lone column gets a generated X column in front of it.
        QCOMPARE(back.columns[1]->getTitle(), title);
    }

    void headersThatFailTheirTest_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Versions 4 and 13 lie just outside the accepted range; 5 and 12 are read successfully by
        // other tests.
        QTest::newRow("version 4") << kaleida::file(4, {kTime, kVm});
        QTest::newRow("version 13") << kaleida::file(13, {kTime, kVm});
        QTest::newRow("no columns") << kaleida::file(12, {});
        QTest::newRow("third word not 14") << kaleida::file(12, {kTime, kVm}, 13);
        // Five bytes cannot hold the three 16-bit header words, so the result is 3; from six bytes
        // on, a cut file gives 11 instead.
        QTest::newRow("five bytes") << kaleida::file(12, {kTime, kVm}).left(5);
    }

    void headersThatFailTheirTest()
    {
        QFETCH(QByteArray, bytes);
        GraphDocumentImport document(fourCharCode("QDAT"));
        QCOMPARE(readBytes(document, bytes), 3);
        QVERIFY(document.columns.isEmpty());
    }

    void titlesAndLengthsByVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("titles");
        // The table holds "table" for every column; the blocks hold the real titles.
        QTest::newRow("version 5: from the table") << 5 << QStringList{"table*", "table", "table"};
        QTest::newRow("version 6: from the blocks") << 6 << QStringList{"Time (s)*", "Vm (mV)", "n"};
        // Versions 9 and 10 lie on either side of the change in length width; reading with the
        // wrong width would misplace everything after the length table.
        QTest::newRow("version 9: 16-bit lengths") << 9 << QStringList{"Time (s)*", "Vm (mV)", "n"};
        QTest::newRow("version 10: 32-bit lengths") << 10 << QStringList{"Time (s)*", "Vm (mV)", "n"};
    }

    void titlesAndLengthsByVersion()
    {
        QFETCH(int, version);
        GraphDocumentImport document(fourCharCode("QDAT"));
        QCOMPARE(readBytes(document, kaleida::file(version, {kTime, kVm, kCount}, 14, "table")), 0);
        QTEST(titles(document), "titles");
        QCOMPARE(valuesOf(document.columns[1]), (QList<double>{-70, -60, -50}));
        QCOMPARE(valuesOf(document.columns[2]), (QList<double>{5, 6}));
        QCOMPARE(document.longestColumnLength, 3);
    }

    void xColumnChoice_data()
    {
        QTest::addColumn<int>("columnCount");
        QTest::addColumn<bool>("yVersusX");
        QTest::addColumn<int>("xNumber");
        QTest::addColumn<QStringList>("titles");
        // Even with yVersusX set, a lone column stays data and gets a generated X, so its title
        // and that of the X column look alike.
        QTest::newRow("single column gets an inserted X") << 1 << true << 1 << QStringList{"Time (s)*", "Time (s)"};
        QTest::newRow("Y only") << 2 << false << 1 << QStringList{"Time (s)*", "Time (s)", "Vm (mV)"};
        // Column numbers count from 1, so 2 picks Vm; 0 and 4 name no column of the three and fall
        // back to the first.
        QTest::newRow("second of three") << 3 << true << 2 << QStringList{"Time (s)", "Vm (mV)*", "n"};
        QTest::newRow("0 means the first") << 3 << true << 0 << QStringList{"Time (s)*", "Vm (mV)", "n"};
        QTest::newRow("past the last means the first") << 3 << true << 4 << QStringList{"Time (s)*", "Vm (mV)", "n"};
    }

    void xColumnChoice()
    {
        QFETCH(int, columnCount);
        QFETCH(bool, yVersusX);
        QFETCH(int, xNumber);
        importPreferences().yVersusX = yVersusX;
        dataPreferences().defaultXColumnNumber = xNumber;
        dataPreferences().yOnlySampleInterval = 0.1;
        GraphDocumentImport document(fourCharCode("QDAT"));
        QCOMPARE(readBytes(document, kaleida::file(12, QList<TableColumn>{kTime, kVm, kCount}.first(columnCount))), 0);
        QTEST(titles(document), "titles");
        QCOMPARE(document.xColumns.size(), 1);
        // A lone column gives 1 trace, two Y-only columns give 2 because their X is generated, and
        // three columns with X among them give 3 - 1 = 2.
        QCOMPARE(document.traces.size(), columnCount == 1 ? 1 : columnCount - int(yVersusX));
        if (!yVersusX || columnCount == 1) {
            // A generated X starts at one sample interval, not at 0.
            QCOMPARE(document.xColumns[0]->dataArray->at(0), 0.1);
            QCOMPARE(document.xColumns[0]->deltaX(), 0.1);
        }
    }

    // Blanks around a number are ignored, and text that is no number gives 0 rather than an error
    // or a shorter column.
    void textValuesAreNumbers()
    {
        // The last field fills all 51 bytes: its 51st character is not taken.
        const TableColumn text{1, {}, {"1.5", " 2e3 ", "abc", QByteArray("12345") + QByteArray(45, ' ') + "9"}, "typed"};
        GraphDocumentImport document(fourCharCode("QDAT"));
        QCOMPARE(readBytes(document, kaleida::file(8, {kTime, text})), 0);
        QCOMPARE(document.columns[1]->dataArray->type.code, VariableType::FloatArray);
        QCOMPARE(valuesOf(document.columns[1]), (QList<double>{1.5, 2000, 0, 12345}));
    }

    // A length of 0 is valid: the column keeps its place and title and gets an empty array.
    void emptyColumnIsRead()
    {
        const TableColumn empty{0, {}, {}, "empty"};
        GraphDocumentImport document(fourCharCode("QDAT"));
        QCOMPARE(readBytes(document, kaleida::file(12, {kTime, empty})), 0);
        QCOMPARE(titles(document), (QStringList{"Time (s)*", "empty"}));
        QCOMPARE(document.columns[1]->dataArray->size(), 0u);
    }

    void unknownColumnTypeStopsTheRead()
    {
        // The bad column comes second, so the final check also shows that the good column before
        // it is not kept.
        TableColumn odd = kVm;
        odd.type = 7;
        QTest::ignoreMessage(QtDebugMsg, "KaleidaGraph column type not recognized");
        QTest::ignoreMessage(QtDebugMsg, "Column type 7");
        GraphDocumentImport document(fourCharCode("QDAT"));
        QCOMPARE(readBytes(document, kaleida::file(12, {kTime, odd})), 3);
        QVERIFY(document.columns.isEmpty());
    }

    void truncatedFilesEndEarly_data()
    {
        QTest::addColumn<int>("version");
        // Version 5 takes titles from the table, 7 from blocks with 16-bit lengths and 12 from
        // blocks with 32-bit lengths, so the cuts pass through each layout.
        QTest::newRow("version 5") << 5;
        QTest::newRow("version 7") << 7;
        QTest::newRow("version 12") << 12;
    }

    void truncatedFilesEndEarly()
    {
        QFETCH(int, version);
        const TableColumn text{1, {}, {"1", "2"}, "typed"};
        const QByteArray whole = kaleida::file(version, {kTime, text, kVm});
        GraphDocumentImport complete(fourCharCode("QDAT"));
        QCOMPARE(readBytes(complete, whole), 0);
        // Every shorter file, whatever boundary it is cut at.
        QTemporaryDir dir;
        QFile file(dir.filePath("cut.qda"));
        for (qsizetype size = 6; size < whole.size(); ++size) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(whole.left(size));
            // Closing flushes the cut file and permits the next open, since QFile::open fails on a
            // file that is already open.
            file.close();
            QVERIFY(file.open(QIODevice::ReadOnly));
            GraphDocumentImport document(fourCharCode("QDAT"));
            QCOMPARE(document.readKaleidaGraph(file), 11);
            QVERIFY(document.columns.isEmpty());
            file.close();
        }
    }

    void negativeAndHugeLengthsEndEarly_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QByteArray>("length");
        // As signed big-endian numbers these are -2, -256 and 2147483647, the last far more points
        // than the file holds.
        QTest::newRow("negative 16-bit") << 6 << QByteArray::fromHex("fffe");
        QTest::newRow("negative 32-bit") << 11 << QByteArray::fromHex("ffffff00");
        QTest::newRow("huge 32-bit") << 11 << QByteArray::fromHex("7fffffff");
    }

    void negativeAndHugeLengthsEndEarly()
    {
        QFETCH(int, version);
        QFETCH(QByteArray, length);
        QByteArray bytes = kaleida::file(version, {kTime, kVm});
        // This overwrites the second column's length, at 514 for 16-bit entries and 516 for 32-bit
        // ones; the first column stays valid.
        bytes.replace(512 + length.size(), length.size(), length);
        GraphDocumentImport document(fourCharCode("QDAT"));
        QCOMPARE(readBytes(document, bytes), 11);
        QVERIFY(document.columns.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKaleidaGraph)
#include "tst_kaleidagraph.moc"
