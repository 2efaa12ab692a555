// libFuzzer target: an acquisition protocol on the simulated device whose array kinds and
// sizes, sample counts, offsets, trigger arguments, channel selections and rates come from the
// input. The clock is a stepping one, so that the device's waits pass at once; the globals
// are removed after every input.
#include "FuzzApplication.h"
#include "../digitizer/DigitizerFixture.h"
#include "graph-commands/GraphMacro.h"
#include "interpreter/BusyState.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// Stops the run after a bounded number of statements.
class BoundedBusyState : public BusyState
{
public:
    // The first 400 polls return false, later ones true. The count is never reset, so each input
    // needs an object of its own.
    bool spinCursor() override { return ++polls > 400; }
    long polls = 0;
};

// Reads the input a byte at a time; 0 once it is used up.
struct Bytes
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    int next() { return at < size ? data[at++] : 0; }
    // Both ends are included. One byte offers 256 values, so a wider span is not fully reached:
    // range(-3, 300) gives -3 to 252 and range(0, 600) gives 0 to 255. Once the input is used up
    // the result is low.
    int range(int low, int high) { return low + next() % (high - low + 1); }
};

QString arrayKind(Bytes &in)
{
    // Three of the seven slots are short, which weights the draw towards it; an exhausted input
    // gets it too, as 0 picks the first slot.
    static const char *const kinds[] = { "short", "short", "short", "double", "int", "scaledshort", "float" };
    return QString::fromLatin1(kinds[in.next() % 7]);
}

// Writes one assignment per set bit, lowest index first: bits 5 with count 4 sets entries 0 and 2.
// Clear bits write nothing.
QString flags(const char *name, int bits, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if (bits & (1 << i))
            text += QStringLiteral("%1[%2] = true; ").arg(QLatin1String(name)).arg(i);
    }
    return text;
}

QString protocolFrom(Bytes &in)
{
    // Every value is drawn here, before the command is chosen, so a byte's position means the same
    // for all four commands. Moving or adding a draw changes what existing inputs mean.
    const QString dataKind = arrayKind(in);
    const QString stimKind = arrayKind(in);
    // Runs from 0 to 1020 in steps of 4 and is drawn apart from n, so the array can be empty or
    // shorter than the sample count passed with it.
    const int dataSize = in.range(0, 255) * 4;
    const int stimSize = in.range(0, 255) * 4;
    const int elementSize = in.range(0, 255) * 2;
    const int n = in.range(-2, 200);
    const int offset = in.range(-3, 300);
    const int adcBits = in.next() | (in.next() << 8);
    const int dacBits = in.next() & 15;
    const int lineBits = in.next();
    // Straddles the 16 entries of the other digital arrays: lines gets 14 to 17 elements.
    const int levelsSize = in.range(14, 17);
    const int rate = in.range(0, 255) * 1000;
    const int extra = in.range(-1, 17);
    const int pre = in.range(-2, 50);
    const int position = in.range(-1, 5);
    const int slope = in.range(-4, 4);
    const int total = in.range(0, 600);
    const int stimulusSamples = in.range(0, 300);
    const int command = in.next();

    // Each arg() fills the lowest marker left, so the calls must stay in the order %1 to %6.
    QString text = QStringLiteral(
                       "int found; string names[20]; double rate; double t; double c; int i; int offset;\n"
                       "%1 data[%2]; %3 stim[%4]; short wave[%5]; short lines[%6];\n"
                       "bool dacSel[4]; bool doutSel[16]; short levels[16]; arraylist dacWave[4]; arraylist doutWave[16];\n"
                       "bool adcSel[16]; bool dinSel[16]; double scales[16]; double offsets[16];\n"
                       "arraylist adcData[16]; arraylist dinData[16];\n"
                       "SearchForDigitizers(found, names); InitializeDigitizer(0);\n"
                       "InitializeAcquisitionGlobals(dacSel, doutSel, levels, dacWave, doutWave, adcSel, dinSel,"
                       " scales, offsets, adcData, dinData);\n")
                       .arg(dataKind)
                       .arg(dataSize)
                       .arg(stimKind)
                       .arg(stimSize)
                       .arg(elementSize)
                       .arg(levelsSize);
    // The low half of lineBits selects outputs and the high half inputs: 0x21 sets doutSel[0] and
    // dinSel[1].
    text += flags("adcSel", adcBits, 16) + flags("dacSel", dacBits, 4) + flags("doutSel", lineBits & 0x0f, 4)
        + flags("dinSel", lineBits >> 4, 4) + QLatin1Char('\n');
    text += QStringLiteral("for (i = 0; i < 16; i++) { adcData[i] = wave; dinData[i] = wave; doutWave[i] = wave;"
                           " scales[i] = 0.5; }\n"
                           "for (i = 0; i < 4; i++) dacWave[i] = wave;\n");
    text += QStringLiteral("rate = %1; setSampleRateAndChannels(rate, %2);\n").arg(rate).arg(extra);
    text += QStringLiteral("convertStimulus(%1, stim);\n").arg(n);
    text += QStringLiteral("t = -2;\n");
    switch (command % 4) {
    case 0:
        text += QStringLiteral("acquireSingleTrace(%1, t, data, stim); convertData(%1, data, %2, %3);\n")
                    .arg(n)
                    .arg(offset)
                    .arg(extra);
        break;
    case 1:
        text += QStringLiteral("acquireTriggeredTrace(%1, t, %2, %3, 100, %4, data); convertData(%1, data, %5, %6);\n")
                    .arg(n)
                    .arg(pre)
                    .arg(position)
                    .arg(slope)
                    .arg(offset)
                    .arg(extra);
        break;
    case 2:
        // The offset advances by each batch's count, so batches are converted one behind the
        // other. The loop has no turn limit of its own: if c never becomes -1, the busy state's
        // poll limit has to end it.
        text += QStringLiteral("acquireContinuous(%1, %2, t, stim); offset = 0; c = 0;\n"
                               "while (c != -1) { updateContinuous(c, data, stim);"
                               " if (c > 0) { convertData(c, data, offset, %3); offset = offset + c; } }\n"
                               "stopContinuous();\n")
                    .arg(total)
                    .arg(stimulusSamples)
                    .arg(extra);
        break;
    default:
        text += QStringLiteral("readTTLInputs(lines); setOutputLevels(0, lines, lines); setADCGain(data);"
                               " readADCInput(%1, c); writeDACOutput(%1, 1.5);\n")
                    .arg(extra);
        break;
    }
    return text;
}

} // namespace

QByteArray fuzzOutcome() { return {}; }

// AddressSanitizer looks this function up by name, hence the C linkage. A single allocation above
// 64 MB then returns null instead of ending the run.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=64"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzApplication("fuzz_acquisition");
    auto *macro = gGraphMacro;
    if (!macro)
        return 0;
    Bytes in { data, size };
    const QString text = protocolFrom(in);

    SteppingClock clock;
    clock.step = 1000;
    Clock *previous = Clock::install(&clock);
    BoundedBusyState busy;
    macro->setBusyState(&busy);
    macro->defaultFlavour = Flavour::C;
    macro->Evaluate(text);
    // The macro and the installed clock pointer outlive this call, while busy and clock are
    // locals, so both must be detached before returning.
    macro->setBusyState(nullptr);
    Clock::install(previous);

    // Goes from the last global to the first, so a removal that shortens the list leaves the
    // indices still to visit in place.
    for (qint32 i = macro->globalCount - 1; i >= 0; --i)
        macro->RemoveFromStack(i, true);
    macro->deleteDigitizer();
    return 0;
}
