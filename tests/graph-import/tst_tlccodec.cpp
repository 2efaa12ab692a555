/*
 * Checks the coding and decoding of single sample frames in both format versions, without a file
 * around them. Samples go through a fixture that owns the frame, its header and its lock, and the
 * coded bytes are compared with bits worked out by hand or decoded again. In version 0 a frame is
 * one continuous bit stream, while version 1 puts a table of sizes before byte-aligned sub-frames,
 * so layout tests are separate and round trips are shared. The remaining tests feed cut or damaged
 * bytes, which decode() must refuse without delivering more samples than were asked for.
 */
#include "graph-import/tlc/TlcCodec.h"
#include "graph-import/tlc/TlcReader.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using Samples = std::vector<short>;

// One frame object of a version, with its own header and lock.
struct FrameFixture {
    // The frame is given pointers to the header, mutex and condition of this same object, so the
    // header is filled in before the frame is made.
    explicit FrameFixture(int version, unsigned bits = 16)
    {
        header.version = std::uint8_t(version);
        header.bitsPerSample = std::uint8_t(bits);
        header.samplesPerFrame = 1 << 16;
        if (version == 0)
            frame = std::make_unique<tlc_v0_frame>(&header, &mutex, &condition);
        else
            frame = std::make_unique<tlc_v1_frame>(&header, &mutex, &condition);
    }

    // The samples must be set before encode(). The coded bytes are fetched through the concrete
    // class, and the static cast holds because the constructor makes one of just two types.
    Bytes encode(const Samples& samples)
    {
        frame->setSamples(samples);
        frame->encode();
        if (auto* v0 = dynamic_cast<tlc_v0_frame*>(frame.get()))
            return v0->codedBytes();
        return static_cast<tlc_v1_frame*>(frame.get())->codedBytes();
    }

    tlc_file_header header;
    boost::mutex mutex;
    boost::condition_variable condition;
    // Declared last and so destroyed first, while the header and lock it points to still exist.
    std::unique_ptr<tlc_frame> frame;
};

// The bits of bytes as text, most significant first, from bit `from` on.
QString bitText(const Bytes& bytes, int from, int count)
{
    // Bit i is in byte i / 8, shifted down by 7 - i % 8; bit 16 is the top bit of byte 2. There is
    // no range check, so from + count must stay within the bytes.
    QString text;
    for (int i = from; i < from + count; ++i)
        text += (bytes[size_t(i / 8)] >> (7 - i % 8)) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

Samples randomSamples(int n, int step, quint32 seed)
{
    // A fixed seed gives the same samples on each run, so a failing row can be repeated.
    QRandomGenerator random(seed);
    Samples samples(std::size_t(n), 0);
    int value = 0;
    for (short& s : samples) {
        // The upper bound of bounded() is exclusive, hence step + 1 for steps from -step to +step.
        // The running value is an int and is cut to 16 bits when stored.
        value += random.bounded(-step, step + 1);
        s = short(value); // a step of 65535 makes differences that overflow 16 bits
    }
    return samples;
}

} // namespace

Q_DECLARE_METATYPE(Samples)

class TestTlcCodec : public QObject {
    Q_OBJECT
private slots:
    void bitsNeeded_data();
    void bitsNeeded();
    void bitStreamLimits();
    void v0KnownFrameBits();
    void v0LengthCodes_data();
    void v0LengthCodes();
    void v1SubFrameLayout();
    void v1MinusOneIsOneBit();
    void roundTrip_data();
    void roundTrip();
    void methodIdBeforeSubFrameRejected();
    void truncatedFramesRejected_data();
    void truncatedFramesRejected();
    void damagedFramesRejected_data();
    void damagedFramesRejected();
};

// Widths are for two's complement: n bits reach from -2^(n-1) to 2^(n-1) - 1, so -4 fits in 3 bits
// and 4 needs 4. The two versions differ at 0, which takes one bit in version 0 and none in
// version 1.
void TestTlcCodec::bitsNeeded_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("bitsV1");
    QTest::newRow("0") << 0 << 1 << 0;
    QTest::newRow("-1") << -1 << 1 << 1;
    QTest::newRow("1") << 1 << 2 << 2;
    QTest::newRow("-2") << -2 << 2 << 2;
    QTest::newRow("2") << 2 << 3 << 3;
    QTest::newRow("3") << 3 << 3 << 3;
    QTest::newRow("-3") << -3 << 3 << 3;
    QTest::newRow("-4") << -4 << 3 << 3;
    QTest::newRow("4") << 4 << 4 << 4;
    QTest::newRow("32767") << 32767 << 16 << 16;
    QTest::newRow("-32768") << -32768 << 16 << 16;
}

void TestTlcCodec::bitsNeeded()
{
    QFETCH(int, value);
    QFETCH(int, bits);
    QFETCH(int, bitsV1);
    QCOMPARE(bits_needed(value), bits);
    QCOMPARE(bits_needed_v1(value), bitsV1);
}

void TestTlcCodec::bitStreamLimits()
{
    const Bytes bytes = {0xF0, 0x0F, 0xAA, 0x55, 0x80};
    tlc_bit_unpacker in(bytes);
    unsigned value = 12345;
    // More than 32 bits at once is refused, and a refused read leaves the output variable as it
    // was.
    QVERIFY(!in.read_bits(&value, 33, true));
    QCOMPARE(value, 12345u);
    QVERIFY(in.read_bits(&value, 4, false)); // a peek leaves the bits in place
    QCOMPARE(value, 0xFu);
    int signedValue = 0;
    // Starts again at bit 0, since the peek did not advance. The next read takes bit 32, the top
    // bit of 0x80, and a single 1 bit extended by sign is -1.
    QVERIFY(in.read_bits_se(&signedValue, 32, true));
    QCOMPARE(signedValue, int(0xF00FAA55u));
    QVERIFY(in.read_bits_se(&signedValue, 1, true));
    QCOMPARE(signedValue, -1);
    value = 7;
    QVERIFY(!in.read_bits(&value, 8, true)); // 7 bits left
    QCOMPARE(value, 7u);
}

void TestTlcCodec::v0KnownFrameBits()
{
    FrameFixture f(0);
    const Samples samples = {100, 101, 103, 103};
    const Bytes bytes = f.encode(samples);
    QCOMPARE(bitText(bytes, 0, 16), QStringLiteral("0000000001100100"));
    // The differences 1, 2, 0 need 3 bits at most. The groups are method 0000, width less one
    // 0010, length code 00, count 0011, then 001, 010 and 000.
    QCOMPARE(bitText(bytes, 16, 23), QStringLiteral("00000010000011001010000"));
    QCOMPARE(bytes.size(), size_t(5)); // 39 bits
    // The bit left over in the last byte is filled with 0.
    QCOMPARE(bitText(bytes, 39, 1), QStringLiteral("0"));
    QVERIFY(f.frame->decode(bytes, 4));
    QCOMPARE(f.frame->samples(), samples);
}

// A two-bit code c says that the count takes 4(c + 1) bits. The rows sit on both sides of the
// limits for 4 and 12 bits.
void TestTlcCodec::v0LengthCodes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("code");
    QTest::newRow("15 in 4 bits") << 15 << QStringLiteral("00");
    QTest::newRow("16 in 8 bits") << 16 << QStringLiteral("01");
    QTest::newRow("4095 in 12 bits") << 4095 << QStringLiteral("10");
    QTest::newRow("4096 in 16 bits") << 4096 << QStringLiteral("11");
}

void TestTlcCodec::v0LengthCodes()
{
    QFETCH(int, count);
    QFETCH(QString, code);
    FrameFixture f(0);
    const Samples constant(size_t(count) + 1, 7); // count differences of 0, width 1
    const Bytes bytes = f.encode(constant);
    QCOMPARE(bitText(bytes, 16, 8), QStringLiteral("00000000")); // method 0, width 1
    QCOMPARE(bitText(bytes, 24, 2), code);
    // Code 01 is 1, so (1 + 1) × 4 = 8 bits, and a count of 16 reads 00010000.
    const int countBits = (code.toInt(nullptr, 2) + 1) * 4;
    QCOMPARE(bitText(bytes, 26, countBits), QString::number(count, 2).rightJustified(countBits, QLatin1Char('0')));
    QVERIFY(f.frame->decode(bytes, unsigned(count) + 1));
    QCOMPARE(f.frame->samples(), constant);
}

void TestTlcCodec::v1SubFrameLayout()
{
    FrameFixture f(1);
    // One sample more than a full sub-frame of 1024. The 1023 differences of the first make 128
    // blocks of up to 8, stored as 127, and the second is its first sample alone.
    const Samples constant(1025, -2);
    const Bytes bytes = f.encode(constant);
    // Size table 5 and 2; the full sub-frame is a head alone: -2, R - 1 = 0, 128 blocks of width 0.
    const Bytes expected = {0, 5, 0, 2, 0xFF, 0xFE, 0, 127, 0, 0xFF, 0xFE};
    QCOMPARE(bytes, expected);
    QVERIFY(f.frame->decode(bytes, 1025));
    QCOMPARE(f.frame->samples(), constant);
}

void TestTlcCodec::v1MinusOneIsOneBit()
{
    const int diffs[1] = {-1};
    // Preset to a pattern so that the unused seven bits are seen to be cleared: one difference of
    // -1 must leave exactly 0x80.
    char packed[1] = {0x55};
    packDiffs(packed, 1, diffs, 1);
    QCOMPARE(quint8(packed[0]), quint8(0x80));

    short samples[2] = {10, 0};
    // Unpacking adds to the sample just before the target, so the call passes samples + 1 with 10
    // in front of it: 10 - 1 = 9.
    QCOMPARE(unpackDiffs(reinterpret_cast<const unsigned char*>(packed), 1, samples + 1, 1), 1u);
    QCOMPARE(samples[1], short(9));
}

void TestTlcCodec::roundTrip_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<Samples>("samples");
    for (int version : {0, 1}) {
        const QByteArray v = "v" + QByteArray::number(version) + " ";
        QTest::newRow(v + "one sample") << version << Samples {-32768};
        // The difference is -65535, too wide for 16 bits. Wrapped it is 1, and 32767 + 1 wraps
        // back to -32768.
        QTest::newRow(v + "two samples") << version << Samples {32767, -32768};
        QTest::newRow(v + "small noise 5000") << version << randomSamples(5000, 3, 1);
        QTest::newRow(v + "mixed widths 1025") << version << randomSamples(1025, 300, 2);
        QTest::newRow(v + "16-bit overflow 3000") << version << randomSamples(3000, 65535, 3);
        // Steps of at most 1, with a jump of 20000 up and back every 97 samples, force the width
        // to change often.
        Samples bursts = randomSamples(4000, 1, 4);
        for (size_t i = 0; i < bursts.size(); i += 97)
            bursts[i] = short(bursts[i] + 20000);
        QTest::newRow(v + "bursts") << version << bursts;
        // 69999 differences are more than a 16-bit count can hold, so version 0 has to split even
        // a flat run.
        QTest::newRow(v + "long flat run 70000") << version << Samples(70000, 5);
    }
}

void TestTlcCodec::roundTrip()
{
    QFETCH(int, version);
    QFETCH(Samples, samples);
    FrameFixture encoder(version);
    const Bytes bytes = encoder.encode(samples);
    // A second fixture decodes, so nothing the encoder kept in its own frame can help.
    FrameFixture decoder(version);
    QVERIFY(decoder.frame->decode(bytes, unsigned(samples.size())));
    QCOMPARE(decoder.frame->samples(), samples);
    QVERIFY(decoder.frame->decoded());
}

void TestTlcCodec::methodIdBeforeSubFrameRejected()
{
    FrameFixture f(0);
    // The high half of 0x30 sits where the method belongs, right after the 16 bits of the first
    // sample, with no sub-frame before it.
    const Bytes bytes = {0x00, 0x64, 0x30, 0x00, 0x00}; // first sample 100, then method 3
    QVERIFY(!f.frame->decode(bytes, 4));
}

void TestTlcCodec::truncatedFramesRejected_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<Samples>("samples");
    QTest::newRow("v0") << 0 << randomSamples(600, 200, 5);
    QTest::newRow("v1") << 1 << randomSamples(2100, 200, 6);
}

void TestTlcCodec::truncatedFramesRejected()
{
    QFETCH(int, version);
    QFETCH(Samples, samples);
    FrameFixture f(version);
    const Bytes whole = f.encode(samples);
    // Tries each length up to 8 bytes, then steps about an eighth further each time. The full
    // length is never reached, so each cut must be refused.
    for (size_t cut = 0; cut < whole.size(); cut += 1 + cut / 8) {
        const Bytes shortened(whole.begin(), whole.begin() + qsizetype(cut)); // exact capacity for ASan
        QVERIFY2(!f.frame->decode(shortened, unsigned(samples.size())), qPrintable(QString::number(cut)));
        QVERIFY(f.frame->samples().size() <= samples.size());
    }
}

void TestTlcCodec::damagedFramesRejected_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<int>("count");
    // 100, then one sub-frame of width 1 and count 15: more than the 4 samples asked for.
    QTest::newRow("v0 count overshoots") << 0 << Bytes {0x00, 0x64, 0x00, 0x3C, 0x00, 0x00} << 4;
    // After the size 7 and first sample 1 come one run, one block and its width. A difference of
    // 16-bit samples cannot take 17 bits.
    QTest::newRow("v1 width 17") << 1 << Bytes {0, 7, 0, 1, 0, 0, 17, 0xFF, 0xFF} << 9;
    // The run count less one is 5, which announces six runs, but the sub-frame has room for one.
    QTest::newRow("v1 run entries beyond sub-frame") << 1 << Bytes {0, 5, 0, 1, 5, 0, 1} << 9;
    // One block of 8 differences at width 4 needs 4 bytes, and a single one is there.
    QTest::newRow("v1 block beyond sub-frame") << 1 << Bytes {0, 6, 0, 1, 0, 0, 4, 0xFF} << 9;
    QTest::newRow("v1 size beyond frame") << 1 << Bytes {0, 9, 0, 1, 0, 0, 0} << 9;
    // 20 samples have 19 differences and need three blocks, while the runs describe one.
    QTest::newRow("v1 runs end early") << 1 << Bytes {0, 5, 0, 1, 0, 0, 0} << 20;
}

void TestTlcCodec::damagedFramesRejected()
{
    QFETCH(int, version);
    QFETCH(Bytes, bytes);
    QFETCH(int, count);
    FrameFixture f(version);
    QVERIFY(!f.frame->decode(bytes, unsigned(count)));
    QVERIFY(f.frame->samples().size() <= size_t(count));
}

// These tests need no application object, so none is created.
QTEST_APPLESS_MAIN(TestTlcCodec)
#include "tst_tlccodec.moc"
