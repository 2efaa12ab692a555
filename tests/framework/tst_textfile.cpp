/*
 * Feeds byte strings to TextFile and compares the text that comes out. Bytes that are valid UTF-8
 * are read as such and lose their leading byte-order marks; a single invalid sequence makes the
 * whole input Mac OS Roman. In both cases CR, LF and CR LF each become one line feed. Inputs of
 * over three megabytes must follow the same rules, readAll must return the bytes from the file's
 * position onwards, and encode writes UTF-8.
 */
#include "framework/TextFile.h"

#include <QTemporaryFile>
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
        // The first CR stands alone and the second pairs with the LF, which makes two line ends
        // and not three.
        QTest::newRow("CR CR LF is two line ends") << QByteArray("a\r\r\nb") << QStringLiteral("a\n\nb");
        QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QStringLiteral("a\n\nb");
        QTest::newRow("CR at the very end") << QByteArray("a\r") << QStringLiteral("a\n");
        QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9\r\n") << QStringLiteral(u"café\n");
        QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBFx = 1") << QStringLiteral("x = 1");
        QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF") << QString();
        // 0x8E is a continuation byte with no lead byte before it, hence not UTF-8.
        QTest::newRow("Mac OS Roman") << QByteArray("caf\x8E") << QStringLiteral(u"café");
        QTest::newRow("Mac OS Roman with CR") << QByteArray("\xB5V\r1\xA0") << QStringLiteral(u"µV\n1†");
        // 0xC3 announces a second byte that never comes, so it is read as the Mac OS Roman root
        // sign.
        QTest::newRow("truncated UTF-8 sequence") << QByteArray("ab\xC3") << QStringLiteral(u"ab√");
        // These bytes would give U+D800, a surrogate, which UTF-8 does not allow. They become
        // three separate characters.
        QTest::newRow("UTF-16 surrogate in UTF-8 form") << QByteArray("\xED\xA0\x80") << QStringLiteral(u"Ì†Ä");
        QTest::newRow("non-BMP character") << QByteArray("\xF0\x9D\x84\x9E") << QStringLiteral(u"\U0001D11E");
        // The length is passed because the constructor would otherwise stop at the NUL.
        QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QString(QStringLiteral("a")) + QChar(0) + u'b';
        // 0xC0 0xAF is a two-byte spelling of "/", which UTF-8 forbids because one byte is enough.
        QTest::newRow("overlong form") << QByteArray("a\xC0\xAF") << QStringLiteral(u"a¿Ø");
        // The four bytes work out to U+110000, one past the last code point.
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QStringLiteral(u"ÙêÄÄ");
        QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << QStringLiteral(u"aÄz");
        QTest::newRow("two byte-order marks dropped")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QStringLiteral("x");
        // The mark is dropped only from valid UTF-8. Here 0x8E spoils the text, so the three bytes
        // of the mark stay as characters.
        QTest::newRow("byte-order mark before Mac OS Roman")
            << QByteArray("\xEF\xBB\xBF\x8E") << QStringLiteral(u"Ôªøé");
    }

    void decodesAndEndsLinesWithLineFeeds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(TextFile::decode(bytes), expected);
    }

    // A large text is decoded as the small one is: one byte that is not UTF-8,
    // however far in, makes all of it Mac OS Roman.
    void largeTexts_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("expected");
        QTest::newRow("UTF-8") << QByteArray("\xC3\xA9\r") << QStringLiteral(u"é\n");
        QTest::newRow("Mac OS Roman") << QByteArray("\x8E\r") << QStringLiteral(u"é\n");
        QTest::newRow("cut UTF-8 sequence at the end")
            << QByteArray("\xC3") << QStringLiteral(u"√");
    }
    void largeTexts()
    {
        QFETCH(QByteArray, tail);
        QFETCH(QString, expected);
        QByteArray bytes;
        QString text;
        // Fills at least 3 MiB with valid UTF-8, so that the tail alone decides the encoding, far
        // behind the start.
        for (int line = 0; bytes.size() < (3 << 20); ++line) {
            bytes += "line " + QByteArray::number(line) + " \xE2\x80\xA0\r\n";
            text += QStringLiteral(u"line %1 †\n").arg(line);
        }
        const QString decoded = TextFile::decode(bytes + tail);
        // With an invalid tail the earlier daggers change too: their bytes E2 80 A0 are then read
        // one by one as three characters.
        if (tail.contains('\x8E') || tail == "\xC3")
            text.replace(QStringLiteral(u"†"), QStringLiteral(u"‚Ä†"));
        QCOMPARE(decoded.size(), text.size() + expected.size());
        // A plain comparison keeps megabytes of text out of the failure message; the sizes are
        // compared first to give a readable hint.
        QVERIFY(decoded == text + expected);
    }

    // From the file's position to its end, small or large.
    void readsTheRestOfAFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("position");
        QTest::newRow("small") << 100 << 7;
        QTest::newRow("large") << (3 << 20) + 1 << 0;
        QTest::newRow("large, from a position") << (3 << 20) + 1 << 4099;
        // The position equals the size, so the expected result is empty.
        QTest::newRow("large, from the end") << (3 << 20) << (3 << 20);
    }
    void readsTheRestOfAFile()
    {
        QFETCH(int, size);
        QFETCH(int, position);
        QByteArray bytes(size, Qt::Uninitialized);
        // i * 7 alone repeats every 256 bytes, so a misplaced block could go unnoticed. Adding i
        // >> 11 shifts the pattern every 2048 bytes: byte 0 is 0, byte 2048 is 1.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + (i >> 11));
        QTemporaryFile file;
        QVERIFY(file.open());
        QCOMPARE(file.write(bytes), qint64(size));
        QVERIFY(file.seek(position));
        QVERIFY(TextFile::readAll(file) == bytes.mid(position));
        // Reading must also leave the file at its end.
        QVERIFY(file.atEnd());
    }

    void everyByteOfAnInvalidFileSurvivesARoundTrip()
    {
        // Not UTF-8, so Mac OS Roman: every byte is a character of its own
        // and nothing becomes a replacement character.
        QByteArray bytes;
        // CR is left out because decode would turn it into a second line feed; the other 255
        // values give one character each.
        for (int b = 0; b < 256; ++b) {
            if (b != '\r')
                bytes.append(char(b));
        }
        const QString text = TextFile::decode(bytes);
        QCOMPARE(text.size(), 255);
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
        // The text makes the round trip, not the bytes: encode writes UTF-8, so the second decode
        // takes the UTF-8 path and must still give the same characters.
        QCOMPARE(TextFile::decode(TextFile::encode(text)), text);
    }

    void encodesAsUtf8()
    {
        // The line feed is written as it is, while é and µ take two bytes each.
        QCOMPARE(TextFile::encode(QStringLiteral(u"café\nµ")), QByteArray("caf\xC3\xA9\n\xC2\xB5"));
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
