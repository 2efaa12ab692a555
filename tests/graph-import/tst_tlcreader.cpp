// The TLC reader: files built field by field from the layout, and files made by the encoders.
#include "TlcTestFiles.h"

#include "graph-import/tlc/TlcReader.h"

#include <QtEndian>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// Asks the reader for the sample count of each frame in its index, so a comparison covers the
// number of frames as well as their lengths.
QList<quint32> frameCounts(const tlc_reader& reader)
{
    QList<quint32> counts;
    for (size_t f = 0; f < reader.frameIndex().size(); ++f)
        counts << reader.frameSampleCount(f);
    return counts;
}

// Returns the buffer whether or not the read succeeded. Callers interested in failure pass ok; the
// others notice it by the samples not matching.
std::vector<short> readAll(tlc_reader& reader, int channel, quint64 first, unsigned count, bool* ok = nullptr)
{
    std::vector<short> out(count, 0);
    const bool done = reader.read(channel, first, count, out.data());
    if (ok)
        *ok = done;
    return out;
}

// Overwrites sizeof(T) bytes in place, so the file keeps its length. Callers name T explicitly,
// because it decides how many bytes of the field are replaced.
template <typename T>
void patch(QByteArray& bytes, qsizetype position, T value)
{
    char raw[sizeof(T)];
    qToLittleEndian<T>(value, raw);
    bytes.replace(position, qsizetype(sizeof raw), raw, qsizetype(sizeof raw));
}

// No bounds check: position + 4 must lie within the bytes.
quint32 u32At(const QByteArray& bytes, qint64 position)
{
    return qFromLittleEndian<quint32>(bytes.constData() + position);
}

// Runs work with the standard output going to a file and gives what was written.
template <typename Work>
QByteArray capturedStdout(Work work)
{
    QTemporaryFile capture;
    if (!capture.open())
        return {};
    // Text buffered earlier is pushed out first, or it would end up in the capture file.
    std::fflush(stdout);
    // Keeps a duplicate of the real output, because dup2 closes what the descriptor pointed to
    // before.
    const int saved = dup(STDOUT_FILENO);
    dup2(capture.handle(), STDOUT_FILENO);
    work();
    // Must come before the descriptor is switched back, otherwise text still in the buffer would
    // go to the real output and be lacking in the result.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    capture.seek(0);
    return capture.readAll();
}

} // namespace

class TestTlcReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void handBuiltFileIsRead_data();
    void handBuiltFileIsRead();
    void framesHoldTheirSamples_data();
    void framesHoldTheirSamples();
    void partialReadDecodesOnlyItsFrames();
    void channelsOfOneFrameDecodeSeparatelyAndOnce();
    void unfinalisedFileRebuildsIndex_data();
    void unfinalisedFileRebuildsIndex();
    void damagedHeaderOpensEmpty_data();
    void damagedHeaderOpensEmpty();
    void badFrameBoundsFailWithZeros_data();
    void badFrameBoundsFailWithZeros();

private:
    // Rows that use the same name write the same path again, so a reader should be finished with
    // the file before the next row.
    QString file(const QString& name, const QByteArray& bytes) { return tlctest::write(m_dir, name, bytes); }

    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestTlcReader::handBuiltFileIsRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("samplesPerFrame");
    QTest::addColumn<QList<quint32>>("frames");
    QTest::addColumn<std::vector<short>>("channel0");
    QTest::addColumn<std::vector<short>>("channel1");

    // Five samples per channel, cut after the third: frame 0 ends at 101 and 5, and frame 1 starts
    // at -300 and 7.
    QTest::newRow("version 0, frames of 3 and 2") << tlctest::handBuiltVersion0() << 3u << QList<quint32> {3, 2}
                                                  << std::vector<short> {100, 103, 101, -300, -310}
                                                  << std::vector<short> {-2, -2, 5, 7, 7};

    QTest::newRow("version 1, one frame of 10")
        << tlctest::handBuiltVersion1() << 10u << QList<quint32> {10}
        << std::vector<short> {1000, 1001, 1003, 1006, 1010, 1015, 1021, 1028, 1036, 1035}
        << std::vector<short>(10, -5);
}

void TestTlcReader::handBuiltFileIsRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, samplesPerFrame);
    QFETCH(QList<quint32>, frames);
    QFETCH(std::vector<short>, channel0);
    QFETCH(std::vector<short>, channel1);
    // The constructor opens and parses the file, so the header and index can be examined straight
    // away.
    tlc_reader reader(QFile::encodeName(file(QStringLiteral("hand.tlc"), bytes)));
    const tlc_file_header& h = reader.header();
    QCOMPARE(h.channelCount, quint16(2));
    QCOMPARE(h.rateFlag, quint8(0));
    QCOMPARE(h.intervalOrRate, 1e-4);
    QCOMPARE(h.bitsPerSample, quint8(16));
    // The total counts the samples of one channel, not of both together.
    QCOMPARE(h.totalSamples, quint64(channel0.size()));
    QCOMPARE(h.samplesPerFrame, samplesPerFrame);
    QCOMPARE(h.freeBlock, QByteArray("fb"));
    QCOMPARE(h.scales, (std::vector<double> {1e-12, 1e-3}));
    QCOMPARE(h.labels, (std::vector<std::string> {"I", "Vm"}));
    QCOMPARE(frameCounts(reader), frames);
    QCOMPARE(readAll(reader, 0, 0, unsigned(channel0.size())), channel0);
    QCOMPARE(readAll(reader, 1, 0, unsigned(channel1.size())), channel1);
    // A run that starts inside the first frame and ends in the last.
    QCOMPARE(readAll(reader, 1, 1, unsigned(channel1.size() - 2)),
             std::vector<short>(channel1.begin() + 1, channel1.end() - 1));
}

void TestTlcReader::framesHoldTheirSamples_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<quint32>>("frames");
    for (int version : {0, 1}) {
        const QByteArray v = "v" + QByteArray::number(version) + " ";
        // The remainder makes a short last frame: 2500 = 1000 + 1000 + 500. The exact multiple in
        // the next row must not add an empty one.
        QTest::newRow(v + "2500 in frames of 1000") << version << 2500 << QList<quint32> {1000, 1000, 500};
        QTest::newRow(v + "exact multiple") << version << 2000 << QList<quint32> {1000, 1000};
    }
}

void TestTlcReader::framesHoldTheirSamples()
{
    QFETCH(int, version);
    QFETCH(int, total);
    QFETCH(QList<quint32>, frames);
    const tlctest::Channels data = tlctest::channels(total, 2);
    tlc_reader reader(QFile::encodeName(file(QStringLiteral("frames.tlc"),
                                             encodeTlcFile(tlctest::header(version, 1000), data, true))));
    QCOMPARE(reader.header().totalSamples, quint64(total));
    QCOMPARE(frameCounts(reader), frames);
    for (int c = 0; c < 2; ++c)
        QCOMPARE(readAll(reader, c, 0, unsigned(total)), data[size_t(c)]);
    // The counter goes up once per frame and channel, so three frames of two channels give 6.
    QCOMPARE(reader.framesDecoded, unsigned(2 * frames.size()));
}

void TestTlcReader::partialReadDecodesOnlyItsFrames()
{
    const tlctest::Channels data = tlctest::channels(2500, 2);
    tlc_reader reader(QFile::encodeName(file(QStringLiteral("partial.tlc"),
                                             encodeTlcFile(tlctest::header(1, 1000), data, true))));
    // Samples 900 to 1099 take 100 from the end of frame 0 and 100 from the start of frame 1. Two
    // decodes mean that frame 2 and the other channel were left alone.
    const std::vector<short> expected(data[1].begin() + 900, data[1].begin() + 1100);
    QCOMPARE(readAll(reader, 1, 900, 200), expected);
    QCOMPARE(reader.framesDecoded, 2u);
}

void TestTlcReader::channelsOfOneFrameDecodeSeparatelyAndOnce()
{
    const QByteArray bytes = encodeTlcFile(tlctest::header(0, 1000), tlctest::channels(2500, 2), true);
    tlc_reader reader(QFile::encodeName(file(QStringLiteral("channels.tlc"), bytes)));
    const qint64 frame = qint64(reader.frameIndex().at(0));
    // A frame begins with one 32-bit end offset per channel, counted from the start of the frame.
    // With two channels the coded data begin at byte 8.
    const quint32 channel0End = u32At(bytes, frame);
    const quint32 channel1End = u32At(bytes, frame + 4);

    QVERIFY(reader.read_frame(0, 0));
    // The offset table is not counted, so the first read costs the coded bytes of channel 0 alone.
    QCOMPARE(reader.frameBytesRead, quint64(channel0End - 8));
    QVERIFY(reader.read_frame(0, 1));
    // The counter is a running total. Channel 1 adds channel1End - channel0End, which brings the
    // sum to channel1End - 8.
    QCOMPARE(reader.frameBytesRead, quint64(channel1End - 8));
    // Both channels are already decoded, so repeating them in either order must leave both
    // counters where they are.
    QVERIFY(reader.read_frame(0, 1));
    QVERIFY(reader.read_frame(0, 0));
    QCOMPARE(reader.framesDecoded, 2u);
    QCOMPARE(reader.frameBytesRead, quint64(channel1End - 8));
}

void TestTlcReader::unfinalisedFileRebuildsIndex_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("fourthFrameCut");
    QTest::newRow("v0 three frames") << 0 << false;
    QTest::newRow("v1 three frames") << 1 << false;
    QTest::newRow("v0 fourth frame cut short") << 0 << true;
    QTest::newRow("v1 fourth frame cut short") << 1 << true;
}

void TestTlcReader::unfinalisedFileRebuildsIndex()
{
    QFETCH(int, version);
    QFETCH(bool, fourthFrameCut);
    // 2000 samples make four frames of 500 and 1500 make three. After the cut into the fourth
    // frame, both cases must come down to three frames and 1500 samples.
    const tlctest::Channels data = tlctest::channels(fourthFrameCut ? 2000 : 1500, 2);
    // The last argument false leaves the file unfinished, as if writing had stopped before the
    // index was completed.
    QByteArray bytes = encodeTlcFile(tlctest::header(version, 500), data, false);
    if (fourthFrameCut)
        bytes.chop(5);
    const QString path = file(QStringLiteral("unfinalised.tlc"), bytes);

    std::unique_ptr<tlc_reader> reader;
    // The notice is printed while the reader is being constructed, so that has to happen inside
    // the capture. The pointer lets the reader live on after it.
    const QByteArray notice = capturedStdout([&] { reader = std::make_unique<tlc_reader>(QFile::encodeName(path)); });
    QCOMPARE(notice, "TLC file " + QFile::encodeName(path) + " not finalized properly.  Rebuilding index.\n");
    QCOMPARE(reader->frameIndex().size(), size_t(3));
    QCOMPARE(reader->header().totalSamples, quint64(1500));
    // In the cut case the data hold 2000 samples, so the expectation stops at the end of the third
    // frame.
    const std::vector<short> expected(data[1].begin(), data[1].begin() + 1500);
    QCOMPARE(readAll(*reader, 1, 0, 1500), expected);
}

void TestTlcReader::damagedHeaderOpensEmpty_data()
{
    const QByteArray sound = encodeTlcFile(tlctest::header(0, 100), tlctest::channels(250, 2), true);
    // The header has the position of the index at byte 31. The index itself is a 32-bit count
    // followed by one 64-bit position per frame.
    const qsizetype indexOffset = qsizetype(qFromLittleEndian<quint64>(sound.constData() + 31));
    QTest::addColumn<QByteArray>("bytes");
    // Each row damages a fresh copy of the sound file, so a row shows the effect of its own change
    // alone.
    auto row = [&](const char* name, auto change) {
        QByteArray bytes = sound;
        change(bytes);
        QTest::newRow(name) << bytes;
    };
    row("wrong signature", [](QByteArray& b) { b[3] = 'A'; });
    row("version 2", [](QByteArray& b) { b[6] = 2; });
    row("no header", [](QByteArray& b) { b.truncate(20); });
    // A size this close to the 32-bit limit also catches a check that adds an offset to it in 32
    // bits and wraps around.
    row("free block past end", [](QByteArray& b) { patch<quint32>(b, 39, 0xFFFFFFF0u); });
    row("more channels than the file holds", [](QByteArray& b) { patch<quint16>(b, 7, 60000); });
    row("samples per frame 0", [](QByteArray& b) { patch<quint32>(b, 27, 0); });
    row("version 0 with 17 bits", [](QByteArray& b) { b[18] = 17; });
    row("version 0 with 0 bits", [](QByteArray& b) { b[18] = 0; });
    // The size of the file is the first position outside it, the smallest offset that must be
    // refused.
    row("index offset past end", [&](QByteArray& b) { patch<quint64>(b, 31, quint64(b.size())); });
    row("index count past end", [&](QByteArray& b) { patch<quint32>(b, indexOffset, 0x10000000u); });
    // The first frame position comes right after the 4 bytes of the count.
    row("index position past end", [&](QByteArray& b) { patch<quint64>(b, indexOffset + 4, quint64(b.size())); });
    // 250 samples in frames of 100 give three frames, which can hold at most 300 samples, so 301
    // is the first impossible total.
    row("total beyond the index", [](QByteArray& b) { patch<quint64>(b, 19, 301); });
    // The samples per frame are raised too, so that three frames could cover the total by count.
    // It then has to be refused for what the size of the file allows.
    row("total beyond what the file holds", [&](QByteArray& b) {
        patch<quint64>(b, 19, quint64(b.size()) * 8);
        patch<quint32>(b, 27, 0xFFFFFFFFu);
    });
}

void TestTlcReader::damagedHeaderOpensEmpty()
{
    QFETCH(QByteArray, bytes);
    tlc_reader reader(QFile::encodeName(file(QStringLiteral("damaged.tlc"), bytes)));
    // Some of the damage lies behind a channel count that reads correctly, yet the header must
    // still come out empty, not half filled.
    QCOMPARE(reader.header().channelCount, quint16(0));
    QCOMPARE(reader.header().totalSamples, quint64(0));
    QVERIFY(reader.frameIndex().empty());
    short sample = 0;
    // An empty reader is still usable: a read reports failure.
    QVERIFY(!reader.read(0, 0, 1, &sample));
}

void TestTlcReader::badFrameBoundsFailWithZeros_data()
{
    QTest::addColumn<int>("damage");
    QTest::newRow("end offset below its start") << 0;
    QTest::newRow("end offset past the file") << 1;
    QTest::newRow("coded data that do not decode") << 2;
}

void TestTlcReader::badFrameBoundsFailWithZeros()
{
    QFETCH(int, damage);
    const tlctest::Channels data = tlctest::channels(250, 2);
    QByteArray bytes = encodeTlcFile(tlctest::header(1, 100), data, true);
    // Position 31 leads to the index; adding 4 skips the count and 8 the entry of frame 0, which
    // leaves the position of frame 1.
    const qsizetype frame = qsizetype(qFromLittleEndian<quint64>(
        bytes.constData() + qFromLittleEndian<quint64>(bytes.constData() + 31) + 4 + 8)); // frame 1
    // The end of channel 0 is also the start of channel 1, so the first case places that start one
    // byte beyond the end of channel 1. The last case overwrites the first size entry of channel 1
    // with 65535 and leaves the offsets intact.
    if (damage == 0)
        patch<quint32>(bytes, frame, u32At(bytes, frame + 4) + 1); // channel 0 ends after channel 1
    else if (damage == 1)
        patch<quint32>(bytes, frame + 4, 0x7FFFFFFFu);
    else
        bytes.replace(frame + u32At(bytes, frame), 2, "\xff\xff", 2); // sub-frame size past the frame
    tlc_reader reader(QFile::encodeName(file(QStringLiteral("bounds.tlc"), bytes)));

    // Preset to true, so the false checked below has to come from the read.
    bool ok = true;
    // Samples 50 to 149 lie half in the intact frame 0 and half in the damaged frame 1.
    const std::vector<short> samples = readAll(reader, 1, 50, 100, &ok);
    QVERIFY(!ok);
    // The call fails as a whole, but the samples taken from the intact frame before the failure
    // are delivered.
    QCOMPARE(std::vector<short>(samples.begin(), samples.begin() + 50),
             std::vector<short>(data[1].begin() + 50, data[1].begin() + 100));
    QCOMPARE(std::vector<short>(samples.begin() + 50, samples.end()), std::vector<short>(50, 0));
    // The failed frame leaves nothing behind that a later read of frame 0 could take.
    QCOMPARE(readAll(reader, 1, 0, 100), std::vector<short>(data[1].begin(), data[1].begin() + 100));
}

// The reader needs no windows, so the tests run on a core application without a display.
QTEST_GUILESS_MAIN(TestTlcReader)
#include "tst_tlcreader.moc"
