#include "framework/TextFile.h"

#include <QTest>

// Decoding and line ends of text files: the one routine text windows, the
// program loader and the plug-in loader share.
class TestTextFile : public QObject
{
    Q_OBJECT

private slots:
    void decodesAndEndsLinesWithLineFeeds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("LF") << QByteArray("a\nb\nc") << QStringLiteral("a\nb\nc");
        QTest::newRow("CR") << QByteArray("a\rb\rc") << QStringLiteral("a\nb\nc");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\nc") << QStringLiteral("a\nb\nc");
        QTest::newRow("mixed") << QByteArray("a\r\nb\rc\n") << QStringLiteral("a\nb\nc\n");
        QTest::newRow("CR CR LF is two line ends") << QByteArray("a\r\r\nb") << QStringLiteral("a\n\nb");
        QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QStringLiteral("a\n\nb");
        QTest::newRow("CR at the very end") << QByteArray("a\r") << QStringLiteral("a\n");
        QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9\r\n") << QStringLiteral(u"café\n");
        QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBFx = 1") << QStringLiteral("x = 1");
        QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF") << QString();
        QTest::newRow("Mac OS Roman") << QByteArray("caf\x8E") << QStringLiteral(u"café");
        QTest::newRow("Mac OS Roman with CR") << QByteArray("\xB5V\r1\xA0") << QStringLiteral(u"µV\n1†");
        QTest::newRow("truncated UTF-8 sequence") << QByteArray("ab\xC3") << QStringLiteral(u"ab√");
        QTest::newRow("UTF-16 surrogate in UTF-8 form") << QByteArray("\xED\xA0\x80") << QStringLiteral(u"Ì†Ä");
        QTest::newRow("non-BMP character") << QByteArray("\xF0\x9D\x84\x9E") << QStringLiteral(u"\U0001D11E");
        QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QString(QStringLiteral("a")) + QChar(0) + u'b';
    }

    void decodesAndEndsLinesWithLineFeeds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(TextFile::decode(bytes), expected);
    }

    void everyByteOfAnInvalidFileSurvivesARoundTrip()
    {
        // Not UTF-8, so Mac OS Roman: every byte is a character of its own
        // and nothing becomes a replacement character.
        QByteArray bytes;
        for (int b = 0; b < 256; ++b) {
            if (b != '\r')
                bytes.append(char(b));
        }
        const QString text = TextFile::decode(bytes);
        QCOMPARE(text.size(), 255);
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
        QCOMPARE(TextFile::decode(TextFile::encode(text)), text);
    }

    void encodesAsUtf8()
    {
        QCOMPARE(TextFile::encode(QStringLiteral(u"café\nµ")), QByteArray("caf\xC3\xA9\n\xC2\xB5"));
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
