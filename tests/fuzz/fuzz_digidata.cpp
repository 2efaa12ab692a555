// libFuzzer target: a Digidata 1320 whose answers come from the input, driven through the
// search, the initialisation (firmware, self diagnostic), a short sweep, a short continuous
// run and the immediate reads. The input: one configuration byte, then answers, each
// replacing the next command of its kind: a command selector, an answer kind, a transfer
// count (two bytes), and a length byte with twice that many bytes of data read or sense.
// Waits for data end after a bounded number of key checks.
#include "../digitizer/DigitizerFixture.h"
#include "FuzzScratch.h"
#include "digitizer/digidata1320/DD1320_Digitizer.h"
#include "support/FakeDigidata.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

// Reports a key once it was asked often enough, so that no wait lasts for ever.
class PatientKeys : public KeySource
{
public:
    mutable int reads = 0;
    int lastKey() const override { return ++reads > 200 ? 27 : 0; }
};

struct Input
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool done() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    QByteArray bytes(size_t n)
    {
        n = std::min(n, size - std::min(at, size));
        QByteArray result(reinterpret_cast<const char *>(data + at), qsizetype(n));
        at += n;
        return result;
    }
};

const QByteArray &firmwarePath()
{
    static const QByteArray path = [] {
        const QString file = fuzzScratchFolder().filePath(QStringLiteral("ram.bin"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.resize(40000);
        return QFile::encodeName(file);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int opcodes[]
        = { 0x00, 0x05, 0x08, 0x09, 0x0A, 0x0D, 0x0E, 0x0F, 0x12, 0x1C, 0x1D, -1 };
    static const std::uint32_t statuses[]
        = { 0, ScsiTransport::kCheckCondition, ScsiTransport::kIoError, std::uint32_t(-7918) };
    SteppingClock clock;
    clock.step = 1000000;
    Clock *previous = Clock::install(&clock);
    PatientKeys keys;
    auto fake = std::make_shared<FakeDigidata>();

    Input input { data, size };
    const uint8_t configuration = input.byte();
    fake->firmwareNeeded = configuration & 1;
    fake->diagnosticPasses = !(configuration & 2);
    fake->refuseWrites = configuration & 4;
    fake->fifoWord = (configuration & 8) ? 4 : 720;
    while (!input.done()) {
        FakeDigidata::Injection injection;
        injection.opcode = opcodes[input.byte() % std::size(opcodes)];
        const uint8_t kind = input.byte();
        injection.status = statuses[kind & 3];
        injection.keepAnswer = kind & 4;
        const int count = (input.byte() << 8) | input.byte();
        injection.transferCount = count == 0xFFFF ? -1 : (kind & 8) ? (long long)count << 8 : count;
        const QByteArray payload = input.bytes(size_t(input.byte()) * 2);
        (kind & 16 ? injection.sense : injection.data) = payload;
        fake->injections.push_back(injection);
    }

    {
        DD1320_Digitizer digitizer(fake);
        digitizer.setKeySource(&keys);
        int count = 0;
        DigitizerDescription table[20];
        digitizer.searchForDigidata1320Digitizers(count, table);
        digitizer.setFirmwarePathName(int(firmwarePath().size()), firmwarePath().constData());
        if (count == 1 && digitizer.initializeDigitizer(0) == 0) {
            selectChannels(digitizer, { { 0, 1 }, { 0 }, { 2 }, {} });
            const int samples = 50;
            short wave[samples];
            for (int k = 0; k < samples; ++k)
                wave[k] = short(k * 300);
            bool dac[4] = { true };
            bool out[16] = {};
            short *arrays[4] = { wave };
            short levels[16] = {};
            std::vector<short> stimulus(std::size_t(digitizer.outputSignalConversions(samples)));
            digitizer.convertStimulus(dac, out, samples, arrays, nullptr, levels, stimulus.data());
            std::vector<short> sweep(std::size_t(digitizer.inputSignalConversions(samples)));
            double time = -2.0;
            digitizer.acquireSingleTrace(samples, time, sweep.data(), stimulus.data());
            double volts = 0.0;
            digitizer.readADCInput(2, volts);
            digitizer.readTelegraphChannel(1, volts);
            time = -2.0;
            digitizer.acquireContinuous(60, 20, time, stimulus.data());
            short chunk[16];
            int newSamples = 0;
            for (int turn = 0; turn < 8 && newSamples >= 0; ++turn)
                digitizer.updateContinuous(newSamples, chunk, 16, stimulus.data());
            digitizer.stopContinuous();
        }
    }
    Clock::install(previous);
    return 0;
}
