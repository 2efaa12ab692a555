/*
 * Checks the in-place byte swapper, which walks a table of {kind, count} entries along a record
 * and reverses the bytes of each value it describes. The data rows pair a table with a record
 * before and after swapping, and also check the number of bytes the table covers as given by
 * swapTableLength(). The last test swaps a realistic big-endian record and reads the fields back
 * as native numbers, which assumes a little-endian machine.
 */
#include "framework/ByteSwap.h"

#include <QtTest>

#include <cstring>

using SwapTable = QList<SWAPDEFN>;
Q_DECLARE_METATYPE(SwapTable)

class TestByteSwap : public QObject
{
    Q_OBJECT

private slots:
    void swapsByTable_data();
    void swapsByTable();
    void aiffCommonChunkBecomesNative();
};

// "described" is the length the table covers. It can be shorter than the record, and the bytes
// beyond it must come out unchanged.
void TestByteSwap::swapsByTable_data()
{
    QTest::addColumn<SwapTable>("table");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<qsizetype>("described");

    // Each byte holds its own offset, so the swapped record shows directly where every byte came
    // from.
    const QByteArray twelve = QByteArray::fromHex("000102030405060708090a0b");
    QTest::newRow("three 16-bit values") << SwapTable{{1, 3}} << QByteArray::fromHex("000100020003")
                                        << QByteArray::fromHex("010002000300") << qsizetype(6);
    // Kind 0 passes over as many bytes as its count says. The 32-bit value then sits at offsets 2
    // to 5 and only those four are reversed; 2 + 4 = 6 bytes are described.
    QTest::newRow("skip 2 then one 32-bit value")
        << SwapTable{{0, 2}, {2, 1}} << QByteArray::fromHex("0001020304050607")
        << QByteArray::fromHex("0001050403020607") << qsizetype(6);
    QTest::newRow("kind 4 is 32-bit") << SwapTable{{4, 2}} << QByteArray::fromHex("0001020304050607")
                                      << QByteArray::fromHex("0302010007060504") << qsizetype(8);
    QTest::newRow("kind 3 is 64-bit") << SwapTable{{3, 1}} << QByteArray::fromHex("0001020304050607")
                                      << QByteArray::fromHex("0706050403020100") << qsizetype(8);
    // The skip at the end changes nothing in the record but still counts: 8 + 4 = 12.
    QTest::newRow("kind 5 is 64-bit") << SwapTable{{5, 1}, {0, 4}} << twelve
                                      << QByteArray::fromHex("07060504030201000809 0a0b") << qsizetype(12);
    // fromHex() ignores the spaces, which merely set apart the groups. Bytes 10 and 11 lie beyond
    // the value and stay.
    QTest::newRow("kind 6 reverses 10 bytes") << SwapTable{{6, 1}} << twelve
                                              << QByteArray::fromHex("0908070605040302 0100 0a0b")
                                              << qsizetype(10);
    QTest::newRow("kind 7 reverses 12 bytes") << SwapTable{{7, 1}} << twelve
                                              << QByteArray::fromHex("0b0a0908070605040302 0100")
                                              << qsizetype(12);
    // An unknown kind takes up no space whatever its count, so the 16-bit value after it still
    // starts at offset 0 and the length is 2.
    QTest::newRow("kind 9 neither changes nor moves")
        << SwapTable{{9, 4}, {1, 1}} << QByteArray::fromHex("00010203") << QByteArray::fromHex("01000203")
        << qsizetype(2);
    QTest::newRow("kind -1 neither changes nor moves")
        << SwapTable{{-1, 4}, {1, 1}} << QByteArray::fromHex("00010203") << QByteArray::fromHex("01000203")
        << qsizetype(2);
    QTest::newRow("count 0 does nothing") << SwapTable{{2, 0}, {1, 1}} << QByteArray::fromHex("00010203")
                                          << QByteArray::fromHex("01000203") << qsizetype(2);
    // A negative skip must not move backwards; the next value would otherwise be swapped in front
    // of the buffer.
    QTest::newRow("negative count does nothing") << SwapTable{{0, -2}, {1, 1}} << QByteArray::fromHex("00010203")
                                                 << QByteArray::fromHex("01000203") << qsizetype(2);
}

void TestByteSwap::swapsByTable()
{
    QFETCH(SwapTable, table);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(qsizetype, described);

    QByteArray record = before;
    // The return value is the number of table entries, and entries that do nothing are counted as
    // well.
    QCOMPARE(ByteSwapStructure(record.data(), table.constData(), unsigned(table.size())), unsigned(table.size()));
    QCOMPARE(record.toHex(' '), after.toHex(' '));
    QCOMPARE(swapTableLength(table.constData(), unsigned(table.size())), described);
}

void TestByteSwap::aiffCommonChunkBecomesNative()
{
    // channels int16, frames uint32, sample size int16, rate 80-bit real, big-endian.
    static const SWAPDEFN commTable[] = {{1, 1}, {2, 1}, {1, 1}, {6, 1}};
    // The fields take 2 + 4 + 2 + 10 = 18 bytes without padding, matching the table entry by
    // entry.
    QByteArray record = QByteArray::fromHex("0002 0001e240 0010 400eac44000000000000");
    QCOMPARE(swapTableLength(commTable, 4), record.size());

    ByteSwapStructure(record.data(), commTable, 4);
    qint16 channels = 0;
    quint32 frames = 0;
    qint16 sampleSize = 0;
    // Copying avoids reading through a misaligned pointer: the 32-bit frame count starts at offset
    // 2.
    std::memcpy(&channels, record.constData(), 2);
    std::memcpy(&frames, record.constData() + 2, 4);
    std::memcpy(&sampleSize, record.constData() + 6, 2);
    QCOMPARE(channels, qint16(2));
    QCOMPARE(frames, quint32(123456));
    QCOMPARE(sampleSize, qint16(16));
    QCOMPARE(record.mid(8).toHex(' '), QByteArray("00 00 00 00 00 00 44 ac 0e 40"));
#if defined(__x86_64__) || defined(__i386__)
    // On these processors long double has the 80-bit format with its 10 bytes at the front, so the
    // swapped bytes can be copied in directly. Elsewhere only the byte comparison above applies.
    long double rate = 0;
    std::memcpy(&rate, record.constData() + 8, 10);
    QCOMPARE(double(rate), 44100.0);
#endif
}

QTEST_GUILESS_MAIN(TestByteSwap)
#include "tst_byteswap.moc"
