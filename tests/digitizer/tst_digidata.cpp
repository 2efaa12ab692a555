// The Digidata 1320 series on the fake device: the device layer's commands,
// chunks and byte layouts, the digitizer's set-ups, sweeps and immediate
// operations, and the Linux transport against a fake sysfs tree.

#include "DigitizerFixture.h"
#include "digitizer/digidata1320/AxonDevice.h"
#include "digitizer/digidata1320/DD1320_Digitizer.h"
#include "digitizer/digidata1320/SgIoTransport.h"
#include "support/FakeDigidata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace digidata;

namespace {

// Collects what is printed to standard output while alive.
class StdoutCapture
{
public:
    // Flushing first sends text already buffered to the old destination, so the capture starts
    // empty. Descriptor 1 is then pointed at a temporary file, with a duplicate of the old one
    // kept to put back.
    StdoutCapture()
    {
        std::fflush(stdout);
        m_file = std::tmpfile();
        m_saved = ::dup(1);
        ::dup2(::fileno(m_file), 1);
    }
    // Calls text() for its side effect: a test that leaves early through a failed QCOMPARE still
    // gets its standard output back.
    ~StdoutCapture() { text(); }
    // Ends the capture on the first call: restores descriptor 1, reads the file into m_text and
    // closes it. Later calls, including the destructor's, find m_saved at -1 and return the kept
    // text.
    QByteArray text()
    {
        if (m_saved >= 0) {
            // Must come before descriptor 1 is switched back, otherwise text still in the stdio
            // buffer would go to the real output and be lost to the capture.
            std::fflush(stdout);
            ::dup2(m_saved, 1);
            ::close(m_saved);
            m_saved = -1;
            // The duplicated descriptor shares its file offset with m_file, so after the printing
            // the position is at the end; reading has to start from the beginning.
            std::rewind(m_file);
            char buffer[4096];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
                m_text.append(buffer, qsizetype(n));
            std::fclose(m_file);
        }
        return m_text;
    }

private:
    std::FILE *m_file = nullptr;
    // Duplicate of the original standard output while the capture runs, -1 once it has been put
    // back.
    int m_saved = -1;
    QByteArray m_text;
};

// Makes a file of the given length through resize, without writing any content, since the tests
// compare chunk sizes and not bytes. Returns the encoded path, or an empty array on failure, which
// callers check with isEmpty().
QByteArray sizedFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    return QFile::encodeName(path);
}

// Builds an answer with check condition for one command with this opcode. The sense data is in the
// fixed SCSI format: response code 0x70, key in byte 2, additional code in byte 12, qualifier in
// byte 13. The device's own text, if given, follows from byte 18.
FakeDigidata::Injection failing(
    int opcode, int key, int code, int qualifier, const QByteArray &text = {})
{
    FakeDigidata::Injection injection;
    injection.opcode = opcode;
    injection.status = ScsiTransport::kCheckCondition;
    QByteArray sense(18, '\0');
    sense[0] = char(0x70);
    sense[2] = char(key);
    sense[12] = char(code);
    sense[13] = char(qualifier);
    injection.sense = sense + text;
    return injection;
}

// Counts the commands logged by the fake whose first byte, the SCSI opcode, matches. The log is
// cumulative, so a test that wants a fresh count clears fake->commands first.
int countCommands(const FakeDigidata &fake, int opcode)
{
    return int(std::count_if(fake.commands.begin(), fake.commands.end(),
        [opcode](const auto &c) { return c[0] == opcode; }));
}

} // namespace

// Qt Test runs the private slots in order, with init() and cleanup() around each test and each
// data row. The device layer tests drive an AxonDevice directly, the digitizer tests go through
// DD1320_Digitizer, and both end at the same FakeDigidata, whose logs of commands, lengths and
// FIFO contents are then compared. The transport tests use SgIoTransport on temporary folders
// instead.
class DigidataTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // device layer
    void firmwareChunks_data();
    void firmwareChunks();
    void setUpLimits();
    void fifoChunks_data();
    void fifoChunks();
    void trailerOnlyReceiveIsRetried();
    void descriptorsOfACountedSetUp();
    void inquiryAndDiagnosticParsing_data();
    void inquiryAndDiagnosticParsing();
    void refusedWriteAndDeviceText();

    // digitizer
    void initialisationDownloadsFirmware();
    void initialisationFailures();
    void sequenceTables_data();
    void sequenceTables();
    void rateBelowTheMinimum();
    void readADCInputRestoresTheSetUp();
    void failedDiagnosticLeavesAUsableDevice();
    void singleSweepLoopsBack();
    void singleSweepErrors();
    void externalTriggerStopsOnAKey();
    void triggeredSweepAcrossTheWrap();
    void triggeredSweepReadFailure();
    void continuousRunPlaysCyclically();
    void immediateOperations();
    void nothingSelected();

    // transport
    void sysfsDiscovery();
    void sgIoHeaders_data();
    void sgIoHeaders();
    void twoDevicesShareOneHandle();

private:
    // An open, initialised device record on the fake.
    void openDevice(AxonDevice &device)
    {
        device.transport = fake.get();
        device.path = fake->deviceList[0].path;
        QCOMPARE(Digidata_Open(&device), 0);
        QCOMPARE(Digidata_Initialize(&device, firmware), 0);
    }
    // A digitizer found and initialised on the fake.
    std::unique_ptr<DD1320_Digitizer> initialised()
    {
        // The digitizer shares ownership of the fake, so a test can change the fake's settings and
        // read its logs while the digitizer is in use and after it is gone.
        auto digitizer = std::make_unique<DD1320_Digitizer>(fake);
        digitizer->setKeySource(&keys);
        int count = 0;
        DigitizerDescription table[20];
        // The search has to come before the initialisation, which takes an index into the list the
        // search filled; without it initializeDigitizer(0) returns -99.
        digitizer->searchForDigidata1320Digitizers(count, table);
        const QByteArray path = QFile::encodeName(firmware);
        // The path is passed with its length and must be set before the initialisation, which
        // downloads the file when the device asks for firmware.
        digitizer->setFirmwarePathName(int(path.size()), path.constData());
        // Returns null unless exactly one device was listed and it initialised, so each caller
        // checks the pointer before using it.
        if (count != 1 || digitizer->initializeDigitizer(0) != 0)
            return nullptr;
        return digitizer;
    }

    InstalledClock clock;
    // Not owned: init() takes it from clock.start(), and it is used until cleanup() stops the
    // clock.
    SteppingClock *stepping = nullptr;
    // The digitizer polls this while it waits for data. Zero means no key; a test sets another
    // value to end a sweep.
    TestKeys keys;
    std::shared_ptr<FakeDigidata> fake;
    std::unique_ptr<QTemporaryDir> folder;
    // Path of the firmware file handed to each device. A test may clear it to show that the file
    // is not needed.
    QString firmware;
};

void DigidataTest::init()
{
    // One test object serves all tests, so the clock, the key, the fake and the folder are set
    // anew here; a key or an injected failure from one test would otherwise reach the next.
    stepping = clock.start();
    stepping->step = 10000;
    keys.key = 0;
    fake = std::make_shared<FakeDigidata>();
    folder = std::make_unique<QTemporaryDir>();
    firmware = folder->filePath(QStringLiteral("ram.bin"));
    // 40000 bytes is more than one 32768-byte chunk, so an ordinary initialisation already covers
    // a download in two parts.
    QVERIFY(!sizedFile(firmware, 40000).isEmpty());
}

void DigidataTest::cleanup()
{
    // Runs after the test's local digitizers have been destroyed, and also when the test failed.
    // The fake goes before the clock is stopped.
    fake.reset();
    folder.reset();
    clock.stop();
}

void DigidataTest::firmwareChunks_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("chunks");
    // 15 × 32768 + 32767 = 524287 bytes, the largest size accepted here: sixteen chunks of which
    // the last is one byte short of full.
    QList<int> sixteen(15, 32768);
    sixteen << 32767;
    QTest::newRow("524287 bytes") << qint64(524287) << 0 << sixteen;
    // When the size is a multiple of 32768 an empty chunk follows, so a download that sends
    // anything finishes with a chunk shorter than 32768. An empty file sends no chunk at all.
    QTest::newRow("two whole chunks") << qint64(65536) << 0 << QList<int> { 32768, 32768, 0 };
    QTest::newRow("small") << qint64(100) << 0 << QList<int> { 100 };
    QTest::newRow("empty") << qint64(0) << 0 << QList<int> {};
    // One byte more, 16 × 32768, is refused before any chunk is sent.
    QTest::newRow("too large") << qint64(524288) << kFirmwareTooLarge << QList<int> {};
    // A size of -1 tells the test not to create the file.
    QTest::newRow("missing") << qint64(-1) << kFirmwareUnreadable << QList<int> {};
}

void DigidataTest::firmwareChunks()
{
    QFETCH(qint64, size);
    QFETCH(int, result);
    QFETCH(QList<int>, chunks);
    const QString path = folder->filePath(QStringLiteral("firmware.bin"));
    if (size >= 0)
        QVERIFY(!sizedFile(path, size).isEmpty());
    AxonDevice device;
    device.transport = fake.get();
    device.path = fake->deviceList[0].path;
    // The device is opened but not initialised, because Digidata_Initialize would download the
    // firmware from init() and add its chunks to the log compared below.
    QCOMPARE(Digidata_Open(&device), 0);
    QCOMPARE(DownloadRamware(&device, path), result);
    QCOMPARE(int(fake->firmwareChunks.size()), chunks.size());
    for (int i = 0; i < chunks.size(); ++i) {
        // The first member is the chunk's number, counted from 0 without gaps, and the second its
        // length in bytes.
        QCOMPARE(fake->firmwareChunks[std::size_t(i)].first, i);
        QCOMPARE(fake->firmwareChunks[std::size_t(i)].second, chunks[i]);
    }
}

void DigidataTest::setUpLimits()
{
    // Set before the device is opened, so that the record takes 40 ticks as its minimum; 39 is
    // refused further down and 200 accepted.
    fake->minimumTicks = 40;
    AxonDevice device;
    openDevice(device);
    const std::uint32_t entries[2] = { 0x00010001, 0x50010101 };
    // The set-up calls return 1 when they accept and 0 when they refuse, unlike the calls that
    // return a status, where 0 is success.
    QCOMPARE(Digidata_SetSequence(&device, 2, entries), 1);
    QCOMPARE(int(device.loadedSequenceLength), 2);
    // One entry with an output is enough: the upper half of the first entry is 0x0001, DAC 0,
    // while the 0x5001 of the second stands for no output.
    QVERIFY(device.outputInUse);
    std::vector<std::uint32_t> many(257, 0x0001);
    QCOMPARE(Digidata_SetSequence(&device, 257, many.data()), 0);
    // A refused sequence also drops the one loaded before, so the length goes from 2 to 0 and a
    // new sequence must be set before acquiring.
    QCOMPARE(int(device.loadedSequenceLength), 0);

    QCOMPARE(Digidata_SetSamplingInterval(&device, 200), 1);
    const std::vector<std::uint8_t> before = device.inputODR;
    // A refused interval, unlike a refused sequence, changes nothing: the 200 ticks and the
    // prepared input descriptor stay as they were.
    QCOMPARE(Digidata_SetSamplingInterval(&device, 39), 0);
    QCOMPARE(device.currentTicks, 200u);
    QVERIFY(device.inputODR == before);
    // A counted stop needs a count above zero; the same call with 300 is accepted in
    // descriptorsOfACountedSetUp.
    QCOMPARE(Digidata_SetAcquistionStopMode(&device, 1, true, 0), 0);

    // Nothing runs before the firmware does.
    AxonDevice closed;
    QCOMPARE(Digidata_SetSequence(&closed, 1, entries), 0);
    QCOMPARE(Digidata_InitializeAcquisition(&closed), kNotReady);
    QCOMPARE(Digidata_Start(&closed, true), kNotReady);
}

void DigidataTest::fifoChunks_data()
{
    QTest::addColumn<int>("values");
    QTest::addColumn<QList<int>>("reads");
    QTest::addColumn<QList<int>>("writes");
    // Sizes are in bytes, two per value. 16371 values are 32742 bytes, and with the 24-byte
    // trailer 32766, which still travels as one read.
    QTest::newRow("16371") << 16371 << QList<int> { 32742 } << QList<int> { 32742 };
    // 32744 bytes and the trailer make exactly 32768. A write may be that long but a read may not,
    // so the read is split into half plus 2 bytes and the rest: 16372 + 2 = 16374, then 16370.
    QTest::newRow("16372") << 16372 << QList<int> { 16374, 16370 } << QList<int> { 32744 };
    // 32768 bytes without the trailer are too long for either direction, so both split alike:
    // 16384 + 2 = 16386, then 16382.
    QTest::newRow("16384") << 16384 << QList<int> { 16386, 16382 } << QList<int> { 16386, 16382 };
    QTest::newRow("one") << 1 << QList<int> { 2 } << QList<int> { 2 };
}

void DigidataTest::fifoChunks()
{
    QFETCH(int, values);
    QFETCH(QList<int>, reads);
    QFETCH(QList<int>, writes);
    const std::vector<int> readSizes = readChunks(values), writeSizes = writeChunks(values);
    QCOMPARE(QList<int>(readSizes.begin(), readSizes.end()), reads);
    QCOMPARE(QList<int>(writeSizes.begin(), writeSizes.end()), writes);

    // Through the fake, each chunk travels with the 24-byte trailer after it.
    AxonDevice device;
    openDevice(device);
    const std::uint32_t entry = 0x00010001;
    Digidata_SetSequence(&device, 1, &entry);
    std::vector<short> data(std::size_t(values), 7);
    QCOMPARE(Digidata_WriteFIFO(&device, values, data.data()), 0);
    // The count and the last value show that the trailer of each write is not taken for samples.
    QCOMPARE(int(fake->outputFifo.size()), values);
    QCOMPARE(fake->outputFifo.back(), short(7));
    QCOMPARE(Digidata_InitializeAcquisition(&device), 0);
    QCOMPARE(Digidata_Start(&device, false), 0);
    // The fake logs each receive, so the comparison of the lengths holds only if no chunk has to
    // be asked for again; the clock moves in larger steps for the read.
    stepping->step = 1000000;
    QCOMPARE(Digidata_ReadFIFO(&device, values, data.data()), 0);
    QCOMPARE(int(fake->sendLengths.size()), writes.size());
    for (int i = 0; i < writes.size(); ++i)
        QCOMPARE(fake->sendLengths[std::size_t(i)], writes[i] + kTrailerSize);
    QCOMPARE(int(fake->receiveLengths.size()), reads.size());
    for (int i = 0; i < reads.size(); ++i)
        QCOMPARE(fake->receiveLengths[std::size_t(i)], reads[i] + kTrailerSize);
}

void DigidataTest::trailerOnlyReceiveIsRetried()
{
    AxonDevice device;
    openDevice(device);
    const std::uint32_t entry = 0x00010001;
    Digidata_SetSequence(&device, 1, &entry);
    QCOMPARE(Digidata_InitializeAcquisition(&device), 0);
    QCOMPARE(Digidata_Start(&device, false), 0);
    std::vector<std::uint8_t> buffer(200 + kTrailerSize);
    // An answer holding the trailer and no samples, for the read opcode 0x08: the command
    // succeeds, but there is nothing to deliver yet.
    FakeDigidata::Injection trailerOnly;
    trailerOnly.opcode = 0x08;
    trailerOnly.transferCount = kTrailerSize;
    fake->injections = { trailerOnly };
    QCOMPARE(Receive(&device, 1, int(buffer.size()), buffer.data()), kNoData);

    // ReadFIFO retries the chunk, and asks the abort check between tries.
    fake->injections = { trailerOnly, trailerOnly };
    int asked = 0;
    std::vector<short> values(100);
    QCOMPARE(Digidata_ReadFIFO(&device, 100, values.data(), [&asked] { return ++asked > 5; }), 0);
    // One question before each of the two retries. The check would abort at its sixth call, which
    // is never reached.
    QCOMPARE(asked, 2);
    // One read from the direct Receive above and three from ReadFIFO, two empty and one with data.
    QCOMPARE(countCommands(*fake, 0x08), 4);
    // The telegraph values arrive in the trailer, so a completed read refreshes them; the fake
    // reports 300 for this channel.
    QCOMPARE(device.telegraph[2], short(300));

    // Counts beyond the request, or short of the trailer, never move data past the buffer.
    FakeDigidata::Injection tooMany = trailerOnly;
    tooMany.transferCount = 1 << 30;
    tooMany.status = 0;
    // Keeps the fake's real samples and falsifies only the count, so that the clamping of the
    // count is what gets tested.
    tooMany.keepAnswer = true;
    fake->injections = { tooMany };
    int got = -1;
    QCOMPARE(Digidata_ReadFIFOWhenAvailable(&device, 100, values.data(), got), 0);
    QVERIFY(got > 0 && got <= 100);
    FakeDigidata::Injection tooFew = trailerOnly;
    // Three bytes cannot hold the 24-byte trailer; taken as a data length, the count less the
    // trailer would be negative.
    tooFew.transferCount = 3;
    fake->injections = { tooFew };
    QCOMPARE(Receive(&device, 1, int(buffer.size()), buffer.data()), kNoData);
    fake->injections = { tooFew, tooFew, tooFew };
    // With no data and an abort check that agrees at once, the read ends as aborted, and got is
    // reset to 0 instead of keeping the count of the read before.
    QCOMPARE(Digidata_ReadFIFOWhenAvailable(&device, 100, values.data(), got, [] { return true; }),
        kAborted);
    QCOMPARE(got, 0);
}

void DigidataTest::descriptorsOfACountedSetUp()
{
    AxonDevice device;
    openDevice(device);
    // The lower half of each entry is the input side and the upper half the output side; here both
    // sides hold 0x0001, 0x0101 and 0x4001.
    const std::uint32_t entries[3] = { 0x00010001, 0x01010101, 0x40014001 };
    QCOMPARE(Digidata_SetSequence(&device, 3, entries), 1);
    QCOMPARE(Digidata_SetSamplingInterval(&device, 200), 1);
    QCOMPARE(Digidata_SetAcquistionStopMode(&device, 1, true, 300), 1);
    QCOMPARE(Digidata_SetTriggerMode(&device, 2), 1);
    QCOMPARE(Digidata_InitializeAcquisition(&device), 0);

    // Builds the expected descriptor for either side. Byte 4 is the trigger mode set above, the
    // interval of 200 ticks (0xC8) starts at byte 8, the stop count at byte 16 with its low byte
    // first, and the sequence at byte 28. Only two bytes of the stop count are written, enough for
    // counts up to 65535.
    const auto expected = [](std::uint32_t stop, const QByteArray &sequence) {
        QByteArray odr(kDescriptorSize, '\0');
        odr[0] = 1;
        odr[2] = 1;
        odr[3] = char(0x81);
        odr[4] = 2;
        odr[8] = char(0xC8);
        odr[16] = char(stop & 0xFF);
        odr[17] = char(stop >> 8);
        odr.replace(28, sequence.size(), sequence);
        return odr;
    };
    // Bit 15 marks the last entry of each half.
    QCOMPARE(fake->inputODR.toHex(), expected(301, QByteArray::fromHex("0100010101c0")).toHex());
    QCOMPARE(fake->outputODR.toHex(), expected(300, QByteArray::fromHex("0100010101c0")).toHex());
}

void DigidataTest::inquiryAndDiagnosticParsing_data()
{
    QTest::addColumn<QByteArray>("patch"); // "offset:hex" pairs applied to a zeroed diagnostic
    QTest::addColumn<bool>("passed");
    QTest::addColumn<float>("gain0");
    QTest::addColumn<int>("offset0");
    QTest::addColumn<float>("gain1");
    QTest::addColumn<int>("offset1");
    // The trailing space separates the flags from the items a row adds. A row must not end in a
    // space itself, because the split would then yield an empty item without a second part.
    const QByteArray flags
        = "1:01 3:01 5:01 7:01 9:01 11:01 13:01 15:01 17:01 73:01 115:01 125:01 ";
    // Words are big-endian. For DAC 0, fff6 is offset -10 and the gain is 04b0 / 03e8 = 1200 /
    // 1000 = 1.2; for DAC 1 the offset is 5 and the gain 03e8 / 07d0 = 1000 / 2000 = 0.5.
    QTest::newRow("calibrated") << flags + "116:fff6 120:03e8 122:04b0 126:0005 130:07d0 132:03e8"
                                << true << 1.2f << -10 << 0.5f << 5;
    // A zero in either gain word, the upper one for DAC 1 or the lower one for DAC 0, makes the
    // whole calibration of that DAC fall back to gain 1 and offset 0; the offsets 7 and 3 are
    // dropped too.
    QTest::newRow("zero gain words")
        << flags + "116:0007 120:03e8 122:0000 126:0003 130:0000 132:03e8" << true << 1.0f << 0
        << 1.0f << 0;
    // One missing flag fails the diagnostic. The gains and offsets of this row are not compared,
    // since the test reads them only after a pass.
    QTest::newRow("flag 125 failed")
        << QByteArray("1:01 3:01 5:01 7:01 9:01 11:01 13:01 15:01 17:01 73:01 115:01") << false
        << 1.0f << 0 << 1.0f << 0;
}

void DigidataTest::inquiryAndDiagnosticParsing()
{
    QFETCH(QByteArray, patch);
    QFETCH(bool, passed);
    QByteArray diagnostic(kDiagnosticSize, '\0');
    for (const QByteArray &item : patch.split(' ')) {
        const QList<QByteArray> parts = item.split(':');
        // Two hex digits make one byte, so "116:fff6" overwrites bytes 116 and 117 and the buffer
        // keeps its size.
        diagnostic.replace(parts[0].toInt(), parts[1].size() / 2, QByteArray::fromHex(parts[1]));
    }
    const Diagnostic result
        = parseDiagnostic(reinterpret_cast<const std::uint8_t *>(diagnostic.constData()));
    QCOMPARE(result.passed, passed);
    if (passed) {
        QTEST(result.dacGain[0], "gain0");
        QTEST(int(result.dacOffset[0]), "offset0");
        QTEST(result.dacGain[1], "gain1");
        QTEST(int(result.dacOffset[1]), "offset1");
    }

    QByteArray inquiry(kInquirySize, '\0');
    inquiry.replace(16, 16, "Digidata 1321A  ");
    // 0x02d3 is 723, and 723 / 4 gives 180 thousand samples with the remainder dropped.
    inquiry.replace(98, 2, QByteArray::fromHex("02d3"));
    // 0x0032 is the minimum of 50 ticks, and the four bytes at 108, 0x000186a0, the maximum of
    // 100000.
    inquiry.replace(106, 2, QByteArray::fromHex("0032"));
    inquiry.replace(108, 4, QByteArray::fromHex("000186a0"));
    inquiry[196] = char(0xAA);
    const Inquiry parsed
        = parseInquiry(reinterpret_cast<const std::uint8_t *>(inquiry.constData()));
    QCOMPARE(parsed.fifoThousands, 180);
    QCOMPARE(int(parsed.minimumTicks), 50);
    QCOMPARE(parsed.maximumTicks, 100000u);
    QCOMPARE(int(parsed.firmwareState), 0xAA);
    QCOMPARE(deviceKindOfProduct(parsed.product), 5);
    QVERIFY(isDigidataProduct(parsed.product));
    QVERIFY(!isDigidataProduct("GenePix 4000    "));
    // The family name alone is not enough: a 1440A is a Digidata but not of the series this code
    // drives.
    QVERIFY(!isDigidataProduct("Digidata 1440A  "));
}

void DigidataTest::refusedWriteAndDeviceText()
{
    AxonDevice device;
    openDevice(device);
    fake->refuseWrites = true;
    short values[10] = {};
    QCOMPARE(Digidata_WriteFIFO(&device, 10, values), kFifoRefused);
    // The message is the device's text followed by sense key, additional code and qualifier in
    // decimal, so 0x13 shows as 19. Key 2 with code 4 and this qualifier is what turns a refused
    // write into kFifoRefused.
    QCOMPARE(QByteArray(device.errorText), QByteArray("FIFO full 2, 4, 19."));

    // A text that fills the sense buffer to its end, without a NUL, is cut to fit.
    fake->refuseWrites = false;
    fake->injections = { failing(0x0A, 2, 4, 0x13, QByteArray(300, 'x')) };
    QCOMPARE(Digidata_WriteFIFO(&device, 10, values), kFifoRefused);
    // The text alone takes the 119 characters there is room for, so the three numbers do not
    // appear.
    QCOMPARE(qstrlen(device.errorText), 119u);
    QCOMPARE(QByteArray(device.errorText), QByteArray(119, 'x'));

    // Any other refusal is a device error.
    fake->injections = { failing(0x0A, 4, 0, 0, "broken") };
    QCOMPARE(Digidata_WriteFIFO(&device, 10, values), kDeviceError);
    QCOMPARE(QByteArray(device.errorText), QByteArray("broken 4, 0, 0."));
}

void DigidataTest::initialisationDownloadsFirmware()
{
    auto digitizer = initialised();
    QVERIFY(digitizer);
    // 40000 bytes: a whole chunk and the rest; the unit attention after the start is accepted.
    QCOMPARE(
        fake->firmwareChunks, (std::vector<std::pair<int, int>> { { 0, 32768 }, { 1, 7232 } }));
    QCOMPARE(digitizer->digitizerKind, 1320);
    QCOMPARE(digitizer->digitizerModel, 1320);
    QCOMPARE(digitizer->numberOfADCChannels, 16);
    QCOMPARE(digitizer->numberOfDACChannels, 2);
    QCOMPARE(digitizer->fifoSize, 180000);
    QVERIFY(digitizer->currentDevice);
    QCOMPARE(QByteArray(digitizer->devices[0].path.toUtf8()), QByteArray("/dev/fake-sg0"));

    // Firmware already running: nothing is downloaded.
    digitizer.reset();
    fake->firmwareChunks.clear();
    fake->firmwareNeeded = false;
    // With the path gone a download could not succeed, so the second initialisation passes only
    // because the device reports its firmware as running.
    firmware.clear();
    QVERIFY(initialised());
    QVERIFY(fake->firmwareChunks.empty());
}

void DigidataTest::initialisationFailures()
{
    auto digitizer = std::make_unique<DD1320_Digitizer>(fake);
    // Nothing has been searched for yet, so even index 0 is outside the list.
    QCOMPARE(digitizer->initializeDigitizer(0), -99);
    int count = 0;
    DigitizerDescription table[20];
    digitizer->searchForDigidata1320Digitizers(count, table);
    QCOMPARE(count, 1);
    QCOMPARE(QByteArray(table[0].name), QByteArray("Digidata 132x : target 3"));
    QCOMPARE(table[0].digitizerKind, 1320);
    QCOMPARE(table[0].boardType, 1320);
    QCOMPARE(table[0].deviceIndex, 0);
    // One device is listed, which makes 0 the only valid index.
    QCOMPARE(digitizer->initializeDigitizer(1), -99);
    // No firmware file.
    QCOMPARE(digitizer->initializeDigitizer(0), kDeviceError);
    // A failed initialisation must leave no current device behind.
    QVERIFY(!digitizer->currentDevice);

    // Another product is never listed and gets no vendor command.
    digitizer.reset();
    fake->commands.clear();
    fake->deviceList[0].model = "Scanner";
    digitizer = std::make_unique<DD1320_Digitizer>(fake);
    digitizer->searchForDigidata1320Digitizers(count, table);
    QCOMPARE(count, 0);
    // Still the single open made for the first digitizer: a model name that does not match rules
    // the device out without opening it.
    QCOMPARE(fake->opens, 1);
    QVERIFY(fake->commands.empty());
    // Without a model from the system, the inquiry decides, and the device is closed again.
    fake->deviceList[0].model.clear();
    fake->product = "Scanner";
    digitizer->searchForDigidata1320Digitizers(count, table);
    QCOMPARE(count, 0);
    QCOMPARE(countCommands(*fake, 0x12), 1);
    // The standard inquiry, opcode 0x12, is the only command sent to a device that may belong to
    // something else.
    QCOMPARE(int(fake->commands.size()), 1);
    QVERIFY(!fake->isOpen);
    // A matching device another program holds is not listed.
    fake->product = "Digidata 1320A";
    fake->refuseOpen = true;
    digitizer->searchForDigidata1320Digitizers(count, table);
    QCOMPARE(count, 0);
}

void DigidataTest::sequenceTables_data()
{
    QTest::addColumn<QList<int>>("adcs");
    QTest::addColumn<QList<int>>("dacs");
    QTest::addColumn<bool>("digitalIn");
    QTest::addColumn<bool>("digitalOut");
    // Each entry pairs an input in its lower half with an output in its upper half. An ADC or DAC
    // channel n is n × 256 + 1, so ADC 15 is 0x0F01; the digital word is 0x4001.
    QTest::addColumn<QList<uint>>("table");
    QTest::newRow("one ADC, one DAC")
        << QList<int> { 0 } << QList<int> { 0 } << false << false << QList<uint> { 0x00010001 };
    // The table is as long as the longer side. Missing outputs are filled with 0x5001, and in the
    // row with outputs only, missing inputs with the digital word 0x4001.
    QTest::newRow("two ADCs, no output") << QList<int> { 0, 1 } << QList<int> {} << false << false
                                         << QList<uint> { 0x50010001, 0x50010101 };
    QTest::newRow("digital both ways") << QList<int> { 15 } << QList<int> { 1 } << true << true
                                       << QList<uint> { 0x01010F01, 0x40014001 };
    QTest::newRow("outputs only") << QList<int> {} << QList<int> { 0, 1 } << false << false
                                  << QList<uint> { 0x00014001, 0x01014001 };
}

void DigidataTest::sequenceTables()
{
    QFETCH(QList<int>, adcs);
    QFETCH(QList<int>, dacs);
    QFETCH(bool, digitalIn);
    QFETCH(bool, digitalOut);
    QFETCH(QList<uint>, table);
    auto digitizer = initialised();
    QVERIFY(digitizer);
    bool adc[16] = {}, dac[4] = {}, in[16] = {}, out[16] = {};
    for (int i : adcs)
        adc[i] = true;
    for (int d : dacs)
        dac[d] = true;
    // A single line is enough to bring in the digital word, which adds one entry however many
    // lines are selected.
    in[3] = digitalIn;
    out[5] = digitalOut;
    double rate = 1000.0;
    digitizer->setSampleRateAndChannels(rate, adc, dac, in, out, -1);
    QCOMPARE(digitizer->sequenceSize, int(table.size()));
    QCOMPARE(QList<uint>(digitizer->sequenceTable, digitizer->sequenceTable + table.size()), table);
    QCOMPARE(int(digitizer->currentDevice->loadedSequenceLength), int(table.size()));
    // At 1000 Hz one pass through the table lasts 10000 ticks of 0.1 µs, shared by its entries:
    // 10000 ticks for one entry, 5000 for two.
    QCOMPARE(digitizer->sampleInterval, std::uint32_t(10000 / table.size()));
}

void DigidataTest::rateBelowTheMinimum()
{
    fake->minimumTicks = 100;
    auto digitizer = initialised();
    QVERIFY(digitizer);
    // 1 MHz would need 10 ticks, below the minimum of 100, so the interval is raised to 100 ticks
    // and the caller gets back the real rate, 10000000 / 100 = 100000 Hz.
    const double rate = selectChannels(*digitizer, { { 0 }, {}, {}, {} }, 1.0e6);
    QCOMPARE(digitizer->sampleInterval, 100u);
    QCOMPARE(rate, 100000.0);
    QCOMPARE(digitizer->currentDevice->currentTicks, 100u);
}

void DigidataTest::readADCInputRestoresTheSetUp()
{
    // A step at sample 0 gives a constant input of 3277 counts, about 1 V on the scale of 10 V to
    // 32767 counts.
    fake->stepSample = 0;
    fake->stepHeight = 3277;
    auto digitizer = initialised();
    QVERIFY(digitizer);
    selectChannels(*digitizer, { { 0 }, { 0 }, {}, {} }, 2000.0);
    const std::uint32_t configured = digitizer->sampleInterval;
    double volts = 0.0;
    digitizer->readADCInput(3, volts);
    QCOMPARE(volts, 3277 * 10.0 / 32767.0);
    const QByteArray used = fake->loadedInputODRs.back();
    // The single read ran on a sequence of its own: channel 3 is 0x0301, and bit 15 marks it as
    // the last entry. It took 200 ticks per sample, and the stop count of 201 is one above the 200
    // samples.
    QCOMPARE(FakeDigidata::sequenceOf(used), (std::vector<std::uint16_t> { 0x8301 }));
    QCOMPARE(getLE32(reinterpret_cast<const std::uint8_t *>(used.constData()) + 8), 200u);
    QCOMPARE(getLE32(reinterpret_cast<const std::uint8_t *>(used.constData()) + 16), 201u);
    // The next acquisition loads the configured sequence and interval again.
    QCOMPARE(Digidata_InitializeAcquisition(digitizer->currentDevice), 0);
    const QByteArray back = fake->loadedInputODRs.back();
    QCOMPARE(FakeDigidata::sequenceOf(back), (std::vector<std::uint16_t> { 0x8001 }));
    QCOMPARE(getLE32(reinterpret_cast<const std::uint8_t *>(back.constData()) + 8), configured);
    QCOMPARE(FakeDigidata::sequenceOf(fake->outputODR), (std::vector<std::uint16_t> { 0x8001 }));

    // Channels outside 0 to 15 read nothing from the device.
    const std::size_t commands = fake->commands.size();
    volts = 1.0;
    digitizer->readADCInput(16, volts);
    QCOMPARE(volts, 0.0);
    // The count of commands taken before both calls covers 16 and -1 together.
    digitizer->readADCInput(-1, volts);
    QCOMPARE(fake->commands.size(), commands);
}

void DigidataTest::failedDiagnosticLeavesAUsableDevice()
{
    fake->diagnosticPasses = false;
    // Calibration words that would give an offset of 9 and another gain. They must be ignored when
    // the diagnostic fails, leaving gain 1 and offset 0.
    fake->dacWords[0][0] = 9;
    fake->dacWords[0][2] = 2000;
    fake->stepSample = 0;
    fake->stepHeight = 100;
    // Has to exist before the initialisation, which prints the message being checked. text() also
    // puts standard output back before the remaining checks.
    StdoutCapture output;
    auto digitizer = initialised();
    QCOMPARE(output.text(), QByteArray("\nDigidata_SelfDiagnostic returned error -7\n"));
    QVERIFY(digitizer);
    // Four times the 180000 samples that the same device reports when its diagnostic passes.
    QCOMPARE(digitizer->fifoSize, 720000);
    QCOMPARE(digitizer->currentDevice->dacGain[0], 1.0f);
    QCOMPARE(int(digitizer->currentDevice->dacOffset[0]), 0);
    double volts = 0.0;
    digitizer->readADCInput(0, volts);
    QCOMPARE(volts, 100 * 10.0 / 32767.0);
}

void DigidataTest::singleSweepLoopsBack()
{
    // A FIFO of 1000 samples: the sweep of 2000 two-slot samples needs top-ups.
    fake->fifoWord = 4;
    fake->dacWords[1][0] = 10; // DAC 1 offset 10, gain 1
    auto digitizer = initialised();
    QVERIFY(digitizer);
    QCOMPARE(digitizer->fifoSize, 1000);
    // Two inputs and two outputs give a table of two entries, so the sweep moves 4000 values each
    // way through a FIFO of 1000 and the output has to be refilled while it runs.
    selectChannels(*digitizer, { { 0, 1 }, { 0, 1 }, {}, {} }, 5000.0);
    const int n = 2000;
    std::vector<short> ramps[2] = { std::vector<short>(n), std::vector<short>(n) };
    for (int k = 0; k < n; ++k) {
        ramps[0][std::size_t(k)] = short(k * 7 - 5000);
        ramps[1][std::size_t(k)] = short(-k * 3);
    }
    bool dac[4] = { true, true };
    bool out[16] = {};
    short *arrays[4] = { ramps[0].data(), ramps[1].data() };
    short levels[16] = {};
    std::vector<short> stimulus(std::size_t(digitizer->outputSignalConversions(n)));
    digitizer->convertStimulus(dac, out, n, arrays, nullptr, levels, stimulus.data());
    // The stimulus interleaves the DACs, so index 1 is the first sample of DAC 1: 0 counts less
    // its offset of 10.
    QCOMPARE(stimulus[1], short(0 - 10));

    std::vector<short> data(std::size_t(digitizer->inputSignalConversions(n)));
    // The time is both request and result. Going in, -2.0 starts the sweep at once and -1.0 waits
    // for the external trigger; coming out, a positive value is success, -2.0 a stop by key and
    // -3.0 a device error.
    double time = -2.0;
    digitizer->acquireSingleTrace(n, time, data.data(), stimulus.data());
    QVERIFY(time > 0.0);
    // The fake returns the output as input, so the data must match the converted stimulus, offset
    // included, value for value. A late or misplaced refill would shift everything after it.
    QVERIFY(std::equal(data.begin(), data.end(), stimulus.begin()));
    QCOMPARE(int(fake->outputFifo.size()), 2 * n);
    // More than one send shows that the output was topped up during the sweep and not written in
    // one piece.
    QVERIFY(fake->sendLengths.size() > 1);
    QCOMPARE(int(fake->inputODR[4]), 2);
    QVERIFY(!fake->running);
}

void DigidataTest::singleSweepErrors()
{
    auto digitizer = initialised();
    QVERIFY(digitizer);
    selectChannels(*digitizer, { { 0 }, { 0 }, {}, {} });
    std::vector<short> stimulus(std::size_t(digitizer->outputSignalConversions(100)));
    std::vector<short> data(100);
    // Fails the first read of a sweep that has already started, so the error path also has to stop
    // the device.
    fake->injections = { failing(0x08, 4, 0x44, 0) };
    StdoutCapture output;
    double time = -2.0;
    digitizer->acquireSingleTrace(100, time, data.data(), stimulus.data());
    QCOMPARE(output.text(),
        QByteArray("\nError in acquireSingleTrace() : error from Digidata_ReadFIFOWhenAvailable, "
                   "status = -1"));
    QCOMPARE(time, -3.0);
    QVERIFY(!fake->running);

    // Opcode 0x0E is the start command, so this sweep fails before any data is read.
    fake->injections = { failing(0x0E, 4, 0, 0) };
    StdoutCapture second;
    time = -2.0;
    digitizer->acquireSingleTrace(100, time, data.data(), stimulus.data());
    QCOMPARE(second.text(),
        QByteArray("\nError in acquireSingleTrace() : error from Digidata_Start, status = -1"));
    QCOMPARE(time, -3.0);
}

void DigidataTest::externalTriggerStopsOnAKey()
{
    auto digitizer = initialised();
    QVERIFY(digitizer);
    selectChannels(*digitizer, { { 0 }, { 0 }, {}, {} });
    std::vector<short> stimulus(std::size_t(digitizer->outputSignalConversions(100)));
    std::vector<short> data(100);
    // The key is already down when the sweep begins. No trigger comes, so the wait ends through
    // the key and the time returns as -2.0.
    keys.key = 27;
    double time = -1.0;
    digitizer->acquireSingleTrace(100, time, data.data(), stimulus.data());
    QCOMPARE(time, -2.0);
    QCOMPARE(int(fake->inputODR[4]), 1);
    QVERIFY(!fake->running);
    // Every retry asked for at least one sequence.
    QVERIFY(std::all_of(fake->receiveLengths.begin(), fake->receiveLengths.end(),
        [](int length) { return length >= 2 + kTrailerSize; }));
}

void DigidataTest::triggeredSweepAcrossTheWrap()
{
    // The step is at ring position 5 of the third block; the crossing is the last sample
    // below the threshold, and the 20 samples before it wrap to the ring's end.
    fake->stepSample = 205;
    fake->stepHeight = 5000;
    auto digitizer = initialised();
    QVERIFY(digitizer);
    selectChannels(*digitizer, { { 0 }, {}, {}, {} });
    std::vector<short> data(100, -1);
    double time = 0.0;
    digitizer->acquireTriggeredTrace(100, time, 20, 0, 1000, 1, data.data());
    QVERIFY(time > 0.0);
    for (int k = 0; k < 100; ++k)
        QCOMPARE(data[std::size_t(k)], short(k <= 20 ? 0 : 5000));
    QVERIFY(!fake->running);
    // The low bit of this byte is clear, where the counted set-up in descriptorsOfACountedSetUp
    // has 0x81.
    QCOMPARE(quint8(fake->inputODR[3]), quint8(0x80));
}

void DigidataTest::triggeredSweepReadFailure()
{
    auto digitizer = initialised();
    QVERIFY(digitizer);
    selectChannels(*digitizer, { { 0 }, {}, {}, {} });
    std::vector<short> data(100);
    fake->injections = { failing(0x08, 4, 0, 0) };
    double time = 0.0;
    digitizer->acquireTriggeredTrace(100, time, 20, 0, 1000, 1, data.data());
    QCOMPARE(time, -3.0);
    QVERIFY(!fake->running);
    // No crossing ever: a key ends the search.
    keys.key = 1;
    digitizer->acquireTriggeredTrace(100, time, 20, 0, 1000, 1, data.data());
    QCOMPARE(time, -2.0);
}

void DigidataTest::continuousRunPlaysCyclically()
{
    // Gives a FIFO of 1000 samples, less than the run of 1500, so the last 500 have to be supplied
    // by updateContinuous.
    fake->fifoWord = 4;
    auto digitizer = initialised();
    QVERIFY(digitizer);
    selectChannels(*digitizer, { { 0 }, { 0 }, {}, {} });
    const int cycle = 70, total = 1500;
    std::vector<short> wave(cycle);
    for (int k = 0; k < cycle; ++k)
        wave[std::size_t(k)] = short(k * 100 + 1);
    bool dac[4] = { true };
    bool out[16] = {};
    short *arrays[4] = { wave.data() };
    short levels[16] = {};
    std::vector<short> stimulus(std::size_t(digitizer->outputSignalConversions(cycle)));
    digitizer->convertStimulus(dac, out, cycle, arrays, nullptr, levels, stimulus.data());

    double time = -2.0;
    digitizer->acquireContinuous(total, cycle, time, stimulus.data());
    QVERIFY(time > 0.0);
    // Starting the run fills the FIFO completely. That is 14 cycles of 70 and 20 samples more, so
    // the next refill has to go on at position 20 of the stimulus.
    QCOMPARE(digitizer->continuousDelivered, 1000);
    QCOMPARE(digitizer->stimulusPosition, 1000 % cycle);
    std::vector<short> received;
    short chunk[64];
    int newSamples = 0;
    // A call may bring no new samples, so the number of turns is bounded; a run that never
    // finishes then fails the test instead of hanging it.
    for (int turns = 0; turns < 1000; ++turns) {
        digitizer->updateContinuous(newSamples, chunk, 64, stimulus.data());
        // -1 reports the end of the run and comes without samples, so it must be tested before the
        // chunk is appended.
        if (newSamples < 0)
            break;
        received.insert(received.end(), chunk, chunk + newSamples);
    }
    QCOMPARE(newSamples, -1);
    QCOMPARE(int(received.size()), total);
    for (int k = 0; k < total; ++k)
        QCOMPARE(received[std::size_t(k)], wave[std::size_t(k % cycle)]);
    QCOMPARE(int(fake->outputFifo.size()), total);
    digitizer->stopContinuous();
    QVERIFY(!fake->running);
}

void DigidataTest::immediateOperations()
{
    auto digitizer = initialised();
    QVERIFY(digitizer);
    selectChannels(*digitizer, { { 0 }, { 0 }, {}, {} });
    double volts = 1.0;
    digitizer->readTelegraphChannel(2, volts);
    // No read has been made yet, so there is no trailer to take a value from and the result is 0,
    // replacing the 1.0 put in beforehand.
    QCOMPARE(volts, 0.0);

    // A DAC level loops back; the telegraphs come from the trailer of the last read.
    digitizer->writeDACOutput(1, 2.0);
    // The level is written as 200 equal samples through the FIFO, with a sequence for this DAC
    // alone: 0x0101 with bit 15 set is 0x8101.
    QCOMPARE(fake->outputFifo.size(), std::size_t(200));
    QCOMPARE(fake->outputFifo.back(), Digitizer::voltsToCounts(2.0));
    QCOMPARE(FakeDigidata::sequenceOf(fake->outputODR), (std::vector<std::uint16_t> { 0x8101 }));
    digitizer->readTelegraphChannel(2, volts);
    QCOMPARE(volts, 300 * 10.0 / 32767.0);
    digitizer->readTelegraphChannel(4, volts);
    // A channel without a telegraph gives 0 and not an error.
    QCOMPARE(volts, 0.0);
    const std::size_t sent = fake->outputFifo.size();
    digitizer->writeDACOutput(2, 1.0);
    // There are DACs 0 and 1 only; a request for DAC 2 sends nothing.
    QCOMPARE(fake->outputFifo.size(), sent);

    // Levels: 512 sequences of DAC 0, DAC 1 and the word.
    short dacLevels[2] = { 1234, -99 };
    short lines[16] = {};
    lines[0] = lines[4] = 1;
    digitizer->setOutputLevels(0.0, dacLevels, lines);
    // The fake's FIFO log keeps growing, so positions are counted from the size before the call:
    // 512 × 3 = 1536 new values. The DAC levels are given in counts and arrive unconverted.
    QCOMPARE(fake->outputFifo.size(), sent + 1536);
    QCOMPARE(fake->outputFifo[sent], short(1234));
    QCOMPARE(fake->outputFifo[sent + 1], short(-99));
    QCOMPARE(fake->outputFifo.back(), short(0x11));
    short bits[16] = {};
    digitizer->readTTLInputs(bits);
    QCOMPARE(bits[0], short(1));
    QCOMPARE(bits[4], short(1));
    QCOMPARE(bits[1], short(0));
    // The digital word 0x4001 with bit 15 set, as the only entry.
    QCOMPARE(FakeDigidata::sequenceOf(fake->loadedInputODRs.back()),
        (std::vector<std::uint16_t> { 0xC001 }));
}

void DigidataTest::nothingSelected()
{
    auto digitizer = initialised();
    QVERIFY(digitizer);
    selectChannels(*digitizer, { {}, {}, {}, {} });
    QCOMPARE(digitizer->sequenceSize, 0);
    // Room for one value only, because with nothing selected none of these calls may move data.
    short none[1] = {};
    double time = -2.0;
    digitizer->acquireSingleTrace(100, time, none, none);
    QVERIFY(time > 0.0);
    time = 0.0;
    digitizer->acquireTriggeredTrace(100, time, 10, 0, 100, 1, none);
    QVERIFY(time > 0.0);
    time = -2.0;
    digitizer->acquireContinuous(100, 10, time, none);
    QVERIFY(time > 0.0);
    int newSamples = 0;
    digitizer->updateContinuous(newSamples, none, 1, none);
    QCOMPARE(newSamples, -1);
    // No read (0x08), no write (0x0A) and no start (0x0E) reached the device, although each sweep
    // above reported success with a positive time.
    QCOMPARE(
        countCommands(*fake, 0x08) + countCommands(*fake, 0x0A) + countCommands(*fake, 0x0E), 0);
}

void DigidataTest::sysfsDiscovery()
{
    QTemporaryDir root;
    // Builds one device as sysfs shows it: a folder named host:channel:target:lun with the files
    // type and model, and a link to it from class/scsi_generic. The model is padded with spaces
    // and a newline, which the transport has to trim.
    const auto add = [&root](const QString &sg, const QByteArray &type, const QByteArray &model,
                         const QString &address) {
        QDir base(root.path());
        const QString target = QStringLiteral("devices/%1").arg(address);
        base.mkpath(target);
        base.mkpath(QStringLiteral("class/scsi_generic/") + sg);
        QFile::link(root.filePath(target),
            root.filePath(QStringLiteral("class/scsi_generic/%1/device").arg(sg)));
        QFile typeFile(root.filePath(target + QStringLiteral("/type")));
        QVERIFY(typeFile.open(QIODevice::WriteOnly));
        typeFile.write(type + '\n');
        QFile modelFile(root.filePath(target + QStringLiteral("/model")));
        QVERIFY(modelFile.open(QIODevice::WriteOnly));
        modelFile.write(model + "   \n");
    };
    // Type 0 is a disk, so this one is left out despite its model name; type 3 is a processor
    // device.
    add(QStringLiteral("sg0"), "0", "Digidata 1320A", QStringLiteral("0:0:1:0"));
    add(QStringLiteral("sg11"), "3", "Digidata 1321A", QStringLiteral("2:0:9:0"));
    add(QStringLiteral("sg2"), "3", "Other processor", QStringLiteral("2:0:4:0"));
    add(QStringLiteral("sg3"), "3", "Digidata 1320A", QStringLiteral("2:0:5:0"));

    SgIoTransport transport(root.path(), root.filePath(QStringLiteral("dev")));
    const std::vector<ScsiDeviceInfo> devices = transport.devices();
    QCOMPARE(int(devices.size()), 3);
    // The order follows the number in the name, 2, 3, 11; sorted as text, sg11 would come first.
    QCOMPARE(devices[0].path, root.filePath(QStringLiteral("dev/sg2")));
    QCOMPARE(devices[1].path, root.filePath(QStringLiteral("dev/sg3")));
    QCOMPARE(devices[1].model, QByteArray("Digidata 1320A"));
    // The target is the third number of the address, 2:0:5:0.
    QCOMPARE(devices[1].target, 5);
    QCOMPARE(devices[2].target, 9);
    const std::vector<ScsiDeviceInfo> candidates = digidataCandidates(&transport);
    // devices() lists processor devices of any model; the choice by product happens here and drops
    // sg2.
    QCOMPARE(int(candidates.size()), 2);
    QCOMPARE(candidates[0].path, devices[1].path);

    // The device nodes are missing: an open is refused with the transport's code, nothing is
    // listed.
    const QString path = candidates[0].path;
    QCOMPARE(transport.open(&path), ScsiTransport::kNoDevice);
    QCOMPARE(transport.open(nullptr), ScsiTransport::kMissingArgument);
    std::uint8_t command[6] = {};
    std::uint32_t count = 0;
    QCOMPARE(transport.execute(command, 6, nullptr, count, ScsiDirection::None, 10000, nullptr, 0),
        ScsiTransport::kNoContext);
    AxonDevice found[DD1320_Digitizer::kMaxDevices];
    int listed = -1;
    // Devices that cannot be opened are no error for the search: it returns 0 and sets the count,
    // preset to -1, to 0.
    QCOMPARE(ScsiFindAxonDevices(&transport, listed, found), 0);
    QCOMPARE(listed, 0);

    // A node that opens is opened without blocking, so that one another program holds is
    // refused at once instead of waited for.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("dev")));
    // An ordinary file is enough for the open itself. It is closed again so that the search below
    // finds only the transport's descriptor.
    QFile node(path);
    QVERIFY(node.open(QIODevice::WriteOnly));
    node.close();
    QCOMPARE(transport.open(&path), 0u);
    // Finds this process's descriptor for the path through /proc and returns the flags it was
    // opened with, or -1 when none is open. The kernel shows resolved paths, hence the canonical
    // form on the other side of the comparison, and writes the flags in octal.
    const auto openFlags = [&path]() -> int {
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        for (const QString &fd : descriptors.entryList(QDir::Files | QDir::System)) {
            if (QFileInfo(descriptors.filePath(fd)).symLinkTarget() != QFileInfo(path).canonicalFilePath())
                continue;
            QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
            if (!info.open(QIODevice::ReadOnly))
                return -1;
            for (const QByteArray &line : info.readAll().split('\n')) {
                if (line.startsWith("flags:"))
                    return line.mid(6).trimmed().toInt(nullptr, 8);
            }
        }
        return -1;
    };
    const int flags = openFlags();
    QVERIFY(flags >= 0);
    QVERIFY(flags & O_NONBLOCK);
    QCOMPARE(flags & O_ACCMODE, O_RDWR);
    transport.close();
    // Finding no descriptor for the path shows that close() really released it.
    QCOMPARE(openFlags(), -1);

    // No SCSI generic class at all: nothing.
    SgIoTransport empty(root.filePath(QStringLiteral("none")));
    QVERIFY(empty.devices().empty());
}

void DigidataTest::sgIoHeaders_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<uint>("length");
    QTest::addColumn<int>("expected");
    QTest::newRow("from device") << int(ScsiDirection::FromDevice) << 278u
                                 << int(SG_DXFER_FROM_DEV);
    QTest::newRow("to device") << int(ScsiDirection::ToDevice) << 552u << int(SG_DXFER_TO_DEV);
    QTest::newRow("no data") << int(ScsiDirection::None) << 0u << int(SG_DXFER_NONE);
}

void DigidataTest::sgIoHeaders()
{
    QFETCH(int, direction);
    QFETCH(uint, length);
    QFETCH(int, expected);
    // The header only has to point at this command, so its bytes are not interpreted here; the
    // length under test is passed separately.
    std::uint8_t command[6] = { 0x08, 0x20, 0, 0x01, 0x16, 0x80 };
    std::uint8_t buffer[600];
    std::uint8_t sense[254];
    const sg_io_hdr_t header = SgIoTransport::makeHeader(
        command, length ? buffer : nullptr, length, ScsiDirection(direction), 10000, sense, 254);
    QCOMPARE(header.interface_id, int('S'));
    QCOMPARE(int(header.cmd_len), 6);
    QCOMPARE(header.cmdp, command);
    QCOMPARE(header.dxfer_direction, expected);
    QCOMPARE(header.dxfer_len, length);
    // A transfer without data must carry no buffer, so the pointer is expected to be null when the
    // length is 0.
    QCOMPARE(header.dxferp, length ? static_cast<void *>(buffer) : nullptr);
    // The field is a single unsigned byte, so a sense buffer of 254 bytes still fits in it.
    QCOMPARE(int(header.mx_sb_len), 254);
    QCOMPARE(header.sbp, sense);
    // The driver takes this timeout in milliseconds, so it is 10 seconds.
    QCOMPARE(header.timeout, 10000u);
}

void DigidataTest::twoDevicesShareOneHandle()
{
    const QString path = fake->deviceList[0].path;
    auto first = initialised();
    QVERIFY(first);
    QCOMPARE(SharedScsiTransport::openCount(path), 1);
    // The fake refuses a second open, as the device node does; the second object shares the
    // first's.
    auto second = std::make_unique<DD1320_Digitizer>(fake);
    int count = 0;
    DigitizerDescription table[20];
    second->searchForDigidata1320Digitizers(count, table);
    QCOMPARE(count, 1);
    QCOMPARE(fake->opens, 1);
    // The search already counts as a user of the device: the second digitizer holds it from here
    // on, before it is initialised.
    QCOMPARE(SharedScsiTransport::openCount(path), 2);
    first.reset();
    // Destroying one digitizer must not close the device under the other; the handle closes with
    // its last user.
    QVERIFY(fake->isOpen);
    QCOMPARE(SharedScsiTransport::openCount(path), 1);
    // This digitizer was given no firmware path, so it initialises only because the first one's
    // download is still running in the device, which stayed open.
    QCOMPARE(second->initializeDigitizer(0), 0);
    second.reset();
    QVERIFY(!fake->isOpen);
    QCOMPARE(SharedScsiTransport::openCount(path), 0);
}

// These tests need no window system, so the main function creates only a QCoreApplication.
QTEST_GUILESS_MAIN(DigidataTest)
#include "tst_digidata.moc"
