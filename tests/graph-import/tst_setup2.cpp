/*
 * Checks the import of Setup2 recordings, which setup2::file builds in memory and
 * importtest::readBytes passes into a fresh document. The cases cover refused headers, the
 * spreading of interleaved 16-bit samples over columns, a partial last frame and channels without
 * labels. Warnings collect in a list that init empties before each test. The warning handler and
 * the preferences are process-wide, so cleanup puts them back for the next test.
 */
#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-import/GraphDocumentImport.h"
#include "ImportTestHelpers.h"
#include "Setup2Fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList gAlerts;

void recordAlert(const QString& caption, const QString& text)
{
    // One string per alert lets a test compare the whole list in one step, which checks the number
    // of alerts as well as their text.
    gAlerts << caption + QLatin1Char('|') + text;
}

using importtest::valuesOf;

} // namespace

class TestSetup2 : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        gAlerts.clear();
        GraphDocument::setWarningHandler(recordAlert);
        // With unit conversion off, the tests compare values in the units the file names.
        dataPreferences().autoSI = false;
    }
    void cleanup()
    {
        GraphDocument::setWarningHandler(nullptr);
        dataPreferences() = DataPreferences();
    }

    void headersThatFailTheirTest_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("511 bytes") << setup2::file(1, 1000, 0).left(511);
        QTest::newRow("no channels") << setup2::file(0, 1000, 20);
        QTest::newRow("65 channels") << setup2::file(65, 1000, 20);
        QTest::newRow("rate 0") << setup2::file(2, 0, 20);
        QTest::newRow("rate 40001") << setup2::file(2, 40001, 20);
        QTest::newRow("negative rate") << setup2::file(2, -5, 20);
        // Nine frames are refused while ten pass in incompleteLastFrameIsLeftOut. The extra 3 stay
        // below the 4 bytes of a two-channel frame, so they must not count as the tenth.
        QTest::newRow("9 points") << setup2::file(2, 1000, 9, {}, {}, 3);
    }

    void headersThatFailTheirTest()
    {
        QFETCH(QByteArray, bytes);
        GraphDocumentImport document(fourCharCode("RBIN"));
        QCOMPARE(importtest::readBytes(document, bytes), 4);
        QCOMPARE(gAlerts, QStringList{"Warning|The file 'data' could not be read.\n\nError while reading a Setup2 "
                                      "format file. \nThe file may be damaged or incomplete."});
        QVERIFY(document.columns.isEmpty());
    }

    void interleavedChannelsLandInTheirColumns()
    {
        GraphDocumentImport document(fourCharCode("RBIN"));
        // Sample i of channel c, both counted from 0, holds 100 * c + i. The patch below hits
        // channel 1 in frame 5, at byte 512 + 2 * (2 * 5 + 1) = 534, so row 5 of the second column
        // turns from 105 into 1000.
        QByteArray bytes = setup2::file(2, 500, 12, {"(V)", " Im"}, "cell 3 ok!");
        // A stored 1000 reads as 1000.
        qToLittleEndian<qint16>(1000, bytes.data() + 512 + 2 * (2 * 5 + 1));
        QCOMPARE(importtest::readBytes(document, bytes), 0);
        QVERIFY(gAlerts.isEmpty());
        QCOMPARE(document.comment, QStringLiteral("cell 3 ok"));
        QCOMPARE(document.columns.size(), 3);
        const XColumn* x = document.xColumns.value(0);
        QCOMPARE(x, document.columns[0]);
        QCOMPARE(x->fullTitle(), QStringLiteral("Time (s)"));
        QCOMPARE(x->dataArray->size(), 12u);
        // Time starts at one interval, not at 0: 1 / 500 = 0.002, and the twelfth row is 12 *
        // 0.002 = 0.024.
        QCOMPARE(x->dataArray->at(0), 0.002);
        QCOMPARE(x->dataArray->at(11), 0.024);
        QCOMPARE(document.longestColumnLength, 12);

        const Column* first = document.columns[1];
        // The label "(V)" has units but no title, so the title is empty; " Im" loses its leading
        // blank.
        QCOMPARE(first->getTitle(), QString());
        QCOMPARE(first->getUnits().convertToString(false), QStringLiteral("V"));
        QCOMPARE(first->dataArray->type.code, VariableType::ScaledShortArray);
        QCOMPARE(valuesOf(first), (QList<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        const Column* second = document.columns[2];
        QCOMPARE(second->getTitle(), QStringLiteral("Im"));
        QCOMPARE(valuesOf(second), (QList<double>{100, 101, 102, 103, 104, 1000, 106, 107, 108, 109, 110, 111}));
        QCOMPARE(document.traces.size(), 2);
        QCOMPARE(document.traces[1]->xColumn, x);
        QCOMPARE(document.traces[1]->yColumn, second);
    }

    void incompleteLastFrameIsLeftOut()
    {
        GraphDocumentImport document(fourCharCode("RBIN"));
        // A frame of three 16-bit samples takes 6 bytes, so the extra 5 must not give an eleventh
        // row.
        QCOMPARE(importtest::readBytes(document, setup2::file(3, 1000, 10, {}, {}, 5)), 0);
        for (const Column* column : std::as_const(document.columns))
            QCOMPARE(column->dataArray->size(), 10u);
        // Third channel, tenth frame: 100 * 2 + 9.
        QCOMPARE(document.columns[3]->dataArray->at(9), 209.0);
    }

    void channelsPastTheSixteenthHaveNoTitle()
    {
        QList<QByteArray> labels;
        for (int c = 1; c <= 16; ++c)
            labels << "c" + QByteArray::number(c);
        GraphDocumentImport document(fourCharCode("RBIN"));
        QCOMPARE(importtest::readBytes(document, setup2::file(20, 1000, 10, labels)), 0);
        QCOMPARE(document.columns.size(), 21);
        // Column 0 is the time, so channel c, counted from 1, is column c.
        for (int c = 1; c <= 20; ++c)
            QCOMPARE(document.columns[c]->getTitle(), c <= 16 ? QStringLiteral("c%1").arg(c) : QString());
        QCOMPARE(document.columns[20]->dataArray->at(0), 1900.0);
    }
};

QTEST_GUILESS_MAIN(TestSetup2)
#include "tst_setup2.moc"
