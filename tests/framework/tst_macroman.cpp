/*
 * Checks Mac Roman encoding against fixed pairs of text and bytes, then round-trips byte values
 * through decoding and encoding.
 */
#include "framework/MacRoman.h"

#include <QtTest>

class TestMacRoman : public QObject
{
    Q_OBJECT

private slots:
    void encodesCharacters_data();
    void encodesCharacters();
    void everyPrintableByteSurvivesDecodeThenEncode();
};

void TestMacRoman::encodesCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("micro") << QStringLiteral("\u00B5V") << QByteArray("\xB5V");
    // The literal is split because C is a hex digit and would be read as part of the escape.
    QTest::newRow("degree") << QStringLiteral("\u00B0C") << QByteArray("\xA1" "C");
    QTest::newRow("e acute") << QStringLiteral("\u00E9") << QByteArray("\x8E");
    QTest::newRow("plus-minus") << QStringLiteral("\u00B1") << QByteArray("\xB1");
    QTest::newRow("infinity") << QStringLiteral("\u221E") << QByteArray("\xB0");
    QTest::newRow("missing character") << QStringLiteral("a\u4E2Db") << QByteArray("a?b");
    // This character is a surrogate pair, two QString units, yet must give one question mark.
    QTest::newRow("character beyond 16 bits is one mark") << QStringLiteral("x\U0001F600y")
                                                           << QByteArray("x?y");
}

void TestMacRoman::encodesCharacters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeMacRoman(text), bytes);
}

void TestMacRoman::everyPrintableByteSurvivesDecodeThenEncode()
{
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        const QByteArray one(1, char(byte));
        // A faithful round trip also shows that no two of these bytes decode to the same text.
        QCOMPARE(encodeMacRoman(decodeMacRoman(one)), one);
    }
}

QTEST_MAIN(TestMacRoman)
#include "tst_macroman.moc"
