// The acquisition commands of the graph interpreter: each reads its arguments, checks that the
// program's arrays are of the kinds and sizes the device operation reads and writes, calls that
// one operation of the current digitizer on the arrays' own storage, and stores the results.
// Bindings name program globals by stack index and are looked up again at every call.

#include "graph-commands/GraphMacro.h"

#include "data/ScaledShortArray.h"
#include "interpreter/ValueKinds.h"

#include <algorithm>
#include <limits>

namespace {

using Kinds = std::initializer_list<qint32>;

// Both kinds keep 16-bit samples, and samplesOf() can reach the storage of either one.
constexpr Kinds kShortKinds { VariableType::ShortArray, VariableType::ScaledShortArray };
constexpr Kinds kBoolKinds { VariableType::BoolArray };
constexpr Kinds kDoubleKinds { VariableType::DoubleArray };
constexpr Kinds kListKinds { VariableType::ArrayList };

// Positions of the acquisition bindings.
enum Binding : int {
    // Positions count from 1 and follow the order in which the program lists its globals.
    // acquisitionGlobal() subtracts 1 to index the table and puts the position itself into its
    // error message, so a changed order here changes the order that programs must use.
    DACSelections = 1,
    DigitalOutSelections = 2,
    DigitalLevels = 3,
    DACWaveforms = 4,
    DigitalOutWaveforms = 5,
    ADCSelections = 6,
    DigitalInSelections = 7,
    ADCScales = 8,
    ADCOffsets = 9,
    ADCData = 10,
    DigitalInData = 11,
};

constexpr int kLines = Digitizer::kDigitalLines;

bool isShortArray(const Variable &v)
{
    return v.type.code == VariableType::ShortArray || v.type.code == VariableType::ScaledShortArray;
}

// Stands in for the storage of an empty array, which the device reads no element of.
short gNoSamples[Digitizer::kDigitalLines] = {};

// The 16-bit storage of a short or scaled array.
short *samplesOf(const Variable &v)
{
    short *data = nullptr;
    if (v.type.code == VariableType::ShortArray)
        data = v.shortData();
    else if (ScaledShortArray *scaled = v.scaledArray())
        data = scaled->data();
    // Never null, so the pointer can go straight to the device. It says nothing about the length,
    // which callers check separately with checkLength().
    return data ? data : gNoSamples;
}

bool *flagsOf(const Variable &v)
{
    // Cleared flags for a bool array without storage, which passes the length check when the
    // device has no channels of that sort.
    static bool none[Digitizer::kMaxADCChannels] = {};
    bool *flags = v.boolData();
    return flags ? flags : none;
}

// The commands keep per-channel pointers in local arrays of the maximum size. Clamping the
// device's count keeps their loops inside those arrays, and a negative count becomes 0.
int adcChannels(const Digitizer &device) { return std::clamp(device.numberOfADCChannels, 0, Digitizer::kMaxADCChannels); }
int dacChannels(const Digitizer &device) { return std::clamp(device.numberOfDACChannels, 0, Digitizer::kMaxDACChannels); }

// Whether the device's channel selection drives any output, so that it reads a stimulus.
bool drivesOutputs(const Digitizer &device)
{
    // When this is false the sweeps skip the length check of the stimulus, so a program may then
    // pass an empty array.
    return device.digitalOutputEnabled
        || std::any_of(device.dacEnabled, device.dacEnabled + dacChannels(device), [](bool on) { return on; });
}

// Values of an output or input buffer of n whole sequences, without the clamp of the device's
// counts. The sweeps size their arrays so; no device keeps more than a sequence per sample.
qint64 outputValues(const Digitizer &device, qint64 n)
{
    // Each sample takes one whole sequence, and the trailing samples are added before multiplying.
    // For n = 100 and a sequence of 4 that is 400 values plus 4 for each trailing sample. The sum
    // is formed in 64 bits, so a large n does not wrap before callers compare it with a limit.
    return (std::max<qint64>(n, 0) + Digitizer::kTrailingSamples) * std::max(device.sequenceSize, 0);
}
// Inputs have no trailing samples: n = 100 with a sequence of 4 gives 400 values.
qint64 inputValues(const Digitizer &device, qint64 n) { return std::max<qint64>(n, 0) * std::max(device.sequenceSize, 0); }

// Values the device itself reads from an input buffer of n samples, as its continuous updates
// fill it; a count the device had to cap stands for more than any array holds.
qint64 deviceInputValues(Digitizer &device, int n)
{
    // A result equal to the largest int is taken as capped. It turns into the largest 64-bit
    // value, which no array size reaches, so checkLength() then fails instead of accepting an
    // array that is too short.
    const int values = device.inputSignalConversions(std::max(n, 0));
    return values < std::numeric_limits<int>::max() ? values : std::numeric_limits<qint64>::max();
}

} // namespace

// ---- helpers ----

bool GraphMacro::checkPositive(int n)
{
    // Callers may ignore the result while they parse: they go on to the closing parenthesis and
    // test currentCode there once.
    if (n >= 1)
        return true;
    MacroError(message(Msg::PositiveNumberExpected), true);
    return false;
}

bool GraphMacro::checkShortArray(const Variable &array)
{
    if (isShortArray(array))
        return true;
    MacroError(shortArrayExpected, true);
    return false;
}

bool GraphMacro::checkLength(const Variable &array, qint64 n)
{
    // Compared in 64 bits, so that a needed length beyond the 32-bit range is not cut down to a
    // small one. Longer arrays pass, and so does any array when n is 0 or less.
    if (qint64(array.size()) >= n)
        return true;
    MacroError(message(Msg::ArrayIndexOutOfRange), true);
    return false;
}

Variable *GraphMacro::acquisitionGlobal(int position, std::initializer_list<qint32> kinds, qint64 length)
{
    // After an earlier error the lookup gives up quietly, so the first error stays the one
    // reported and a caller can make several lookups before it tests for failure.
    if (currentCode == Token::Aborted)
        return nullptr;
    const GlobalBinding &binding = acquisitionGlobals[std::size_t(position - 1)];
    StackRecord *record = nullptr;
    if (binding.index >= 0 && binding.index < globalCount)
        GetStackRecord(StackLocation { true, binding.index }, &record);
    // The index alone is not enough: another global may occupy that stack position by now. The
    // name must still match the one recorded at binding time, and the type must be one the caller
    // can use.
    if (!record || record->nameId != binding.nameId
        || std::find(kinds.begin(), kinds.end(), record->variable.type.code) == kinds.end()) {
        MacroError(acquisitionGlobalMissing.arg(position), true);
        return nullptr;
    }
    // The result points into the stack record itself, not to a copy, so the device writes straight
    // into the program's variable. It is null after a failed length check too.
    return checkLength(record->variable, length) ? &record->variable : nullptr;
}

Variable *GraphMacro::acquisitionGlobalElement(Variable &list, int position, unsigned i,
                                               std::initializer_list<qint32> kinds)
{
    if (currentCode == Token::Aborted)
        return nullptr;
    // A list that is too short for the channel and an element of the wrong kind end in the same
    // error, which names the position of the list.
    Variable *element = i < list.size() ? list.arrayListElement(i) : nullptr;
    if (element && std::find(kinds.begin(), kinds.end(), element->type.code) != kinds.end())
        return element;
    MacroError(acquisitionGlobalMissing.arg(position), true);
    return nullptr;
}

bool GraphMacro::boundListSamples(int position, const bool *selected, int count, qint64 length, short **arrays,
                                  Variable **elements)
{
    // With nothing selected the list is not looked up at all, so a program that uses no digital
    // lines, for example, needs no valid list for them.
    if (std::none_of(selected, selected + count, [](bool on) { return on; }))
        return true;
    Variable *list = acquisitionGlobal(position, kListKinds);
    for (int i = 0; i < count && list; ++i) {
        if (!selected[i])
            continue;
        // The element index is the channel number; selected channels are not packed together. With
        // channels 0 and 3 on, elements 0 and 3 are read, and entries 1 and 2 of the arrays keep
        // the null that the caller put there.
        Variable *element = acquisitionGlobalElement(*list, position, unsigned(i), kShortKinds);
        if (!element || !checkLength(*element, length))
            return false;
        arrays[i] = samplesOf(*element);
        if (elements)
            elements[i] = element;
    }
    // The loop does not run when the list lookup failed, so that failure is reported here.
    return list != nullptr;
}

void GraphMacro::readGlobalBindings(GlobalBinding *bindings, int count)
{
    // Bindings are collected in a local table first, so an error halfway through the argument list
    // leaves the earlier bindings whole.
    std::array<GlobalBinding, kProtocolBindings> read {};
    // Keeps the loop and the final copy inside the local table.
    count = std::min(count, kProtocolBindings);
    GetLeftParen();
    for (int i = 0; i < count && currentCode != Token::Aborted; ++i) {
        if (i > 0)
            GetComma();
        int index = -1;
        GetGlobalStackIndex(index);
        StackRecord *record = nullptr;
        if (currentCode != Token::Aborted && index >= 0 && index < globalCount)
            GetStackRecord(StackLocation { true, index }, &record);
        // The name is stored beside the index so that acquisitionGlobal() can tell whether the
        // same global is still there.
        read[std::size_t(i)] = { index, record ? record->nameId : -1 };
    }
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    std::copy_n(read.begin(), count, bindings);
}

// ---- device information and bindings ----

void GraphMacro::DoDigitizerConfiguration()
{
    StackLocation locations[8];
    GetLeftParen();
    GetNumericVariables(locations, 8);
    GetRightParen();
    // Nothing is stored until all eight variables have been parsed, so a faulty call changes none
    // of them.
    if (currentCode == Token::Aborted)
        return;
    const Digitizer &device = currentDigitizer();
    // The order is the order of the program's arguments. Digital input ports are reduced to a yes
    // or no: 3 ports are reported as 1.
    const int values[8] = { device.digitizerKind,    device.digitizerModel,      device.fifoSize,
                            device.numberOfADCChannels, device.numberOfDACChannels,
                            device.digitalInputPorts > 0 ? 1 : 0, device.adcMaxCount, device.dacMaxCount };
    for (int i = 0; i < 8; ++i)
        SetStackValue(locations[i], values[i]);
}

void GraphMacro::DoInitializeAcquisitionGlobals() { readGlobalBindings(acquisitionGlobals.data(), kAcquisitionBindings); }

void GraphMacro::DoInitializeProtocolGlobals() { readGlobalBindings(protocolGlobals.data(), kProtocolBindings); }

Variable GraphMacro::DoSequenceLength()
{
    GetLeftParen();
    GetRightParen();
    if (currentCode == Token::Aborted)
        return valueKinds::makeInt(0);
    const int length = currentDigitizer().sequenceLength();
    // A length of 0 or less is reported as 1, so the program gets a positive number whatever the
    // device says.
    return valueKinds::makeInt(length > 0 ? length : 1);
}

Variable GraphMacro::DoDigitizerHasADCPreamplifier()
{
    NoParameters();
    if (currentCode == Token::Aborted)
        return valueKinds::makeBool(false);
    return valueKinds::makeBool(currentDigitizer().digitizerHasADCPreamplifier());
}

// ---- set-up ----

void GraphMacro::DoSetSampleRateAndChannels()
{
    StackLocation rateLocation;
    int extra = -1;
    GetLeftParen();
    GetNumericVariable(rateLocation);
    GetComma();
    GetInt(extra);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    // The shared pointer keeps the device alive until the command returns, even if the current
    // digitizer is replaced meanwhile.
    const std::shared_ptr<Digitizer> device = sharedDigitizer();
    // The four lookups run without tests in between, because each returns null at once after an
    // earlier error. The single test of currentCode below covers them all before any pointer is
    // used.
    Variable *adc = acquisitionGlobal(ADCSelections, kBoolKinds, adcChannels(*device));
    Variable *dac = acquisitionGlobal(DACSelections, kBoolKinds, dacChannels(*device));
    Variable *digitalIn = acquisitionGlobal(DigitalInSelections, kBoolKinds, kLines);
    Variable *digitalOut = acquisitionGlobal(DigitalOutSelections, kBoolKinds, kLines);
    if (currentCode == Token::Aborted)
        return;
    // The rate goes both ways: the program's value is the request, and whatever rate holds after
    // the call is stored back.
    double rate = 0.0;
    GetStackValue(rateLocation, rate);
    device->setSampleRateAndChannels(rate, flagsOf(*adc), flagsOf(*dac), flagsOf(*digitalIn),
                                     flagsOf(*digitalOut), extra);
    SetStackValue(rateLocation, rate);
}

void GraphMacro::DoSetADCGain()
{
    Variable gains;
    GetLeftParen();
    GetNumericArray(gains);
    // The device gets the array's int storage directly, without conversion, so other numeric
    // arrays are refused.
    if (currentCode != Token::Aborted && gains.type.code != VariableType::IntArray)
        MacroError(intArrayExpected, true);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    const std::shared_ptr<Digitizer> device = sharedDigitizer();
    // One gain per channel of the device is needed, whether or not the channel is selected.
    if (!checkLength(gains, adcChannels(*device)))
        return;
    static int none[Digitizer::kMaxADCChannels] = {};
    // An array without storage gets this far only when the device has no channels; zeros then
    // stand in for it.
    device->setADCGain(gains.intData() ? gains.intData() : none);
}

// ---- stimulus and data ----

void GraphMacro::DoConvertStimulus()
{
    int n = 0;
    Variable output;
    GetLeftParen();
    GetInt(n);
    // Checked right after it is read, so that the error is raised at the argument that caused it.
    if (currentCode != Token::Aborted)
        checkPositive(n);
    GetComma();
    GetNumericArray(output);
    if (currentCode != Token::Aborted)
        checkShortArray(output);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;

    const std::shared_ptr<Digitizer> device = sharedDigitizer();
    const int dacCount = dacChannels(*device);
    // The selections come first because they decide which waveform lists are needed further down.
    Variable *dac = acquisitionGlobal(DACSelections, kBoolKinds, dacCount);
    if (!dac)
        return;
    Variable *digitalOut = acquisitionGlobal(DigitalOutSelections, kBoolKinds, kLines);
    if (!digitalOut)
        return;
    Variable *levels = acquisitionGlobal(DigitalLevels, kShortKinds, kLines);
    if (!levels)
        return;
    bool *dacOn = flagsOf(*dac);
    bool *lineOn = flagsOf(*digitalOut);

    short *dacArrays[Digitizer::kMaxDACChannels] = {};
    short *lineArrays[kLines] = {};
    // Each selected waveform must hold n samples. This runs before the resize so that a missing or
    // short waveform leaves the output at its old size.
    if (!boundListSamples(DACWaveforms, dacOn, dacCount, n, dacArrays)
        || !boundListSamples(DigitalOutWaveforms, lineOn, kLines, n, lineArrays))
        return;

    const qint64 values = outputValues(*device, n);
    // Tested while the count is still 64 bits wide; the conversion to unsigned below could
    // otherwise turn a huge request into a small one.
    if (values > std::numeric_limits<qint32>::max()) {
        MacroError(message(Msg::NotEnoughMemory), true);
        return;
    }
    // The output is set to exactly this size, so a longer array shrinks as well.
    output.resize(unsigned(values));
    // The size is read back because a resize that fell short would let the device write past the
    // end.
    if (qint64(output.size()) != values) {
        MacroError(message(Msg::NotEnoughMemory), true);
        return;
    }
    // The output may be one of the waveforms, whose storage the resize has moved.
    if (!boundListSamples(DACWaveforms, dacOn, dacCount, n, dacArrays)
        || !boundListSamples(DigitalOutWaveforms, lineOn, kLines, n, lineArrays))
        return;
    // The pointers to the levels and the output are taken only now, after the resize, since either
    // could have moved. The flags fetched earlier still hold: they lie in bool arrays, and the
    // output is a 16-bit one.
    device->convertStimulus(dacOn, lineOn, n, dacArrays, lineArrays,
                            samplesOf(*levels), samplesOf(output));
}

void GraphMacro::DoConvertData()
{
    int n = 0;
    int offset = 0;
    int extra = -1;
    Variable input;
    GetLeftParen();
    GetInt(n);
    GetComma();
    GetNumericArray(input);
    if (currentCode != Token::Aborted)
        checkShortArray(input);
    GetComma();
    GetInt(offset);
    GetComma();
    GetInt(extra);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    // Before the arrays there is nothing to write: an offset below 0 is the first chunk.
    offset = std::max(offset, 0);
    // A count below 0 becomes 0 and not an error, unlike in DoConvertStimulus.
    n = std::max(n, 0);

    const std::shared_ptr<Digitizer> device = sharedDigitizer();
    // The needed length comes from the device's own count and not from inputValues(), as the input
    // here is laid out the way continuous updates fill it.
    if (!checkLength(input, deviceInputValues(*device, n)))
        return;
    const int adcCount = adcChannels(*device);
    Variable *adc = acquisitionGlobal(ADCSelections, kBoolKinds, adcCount);
    if (!adc)
        return;
    Variable *digitalIn = acquisitionGlobal(DigitalInSelections, kBoolKinds, kLines);
    if (!digitalIn)
        return;
    bool *adcOn = flagsOf(*adc);
    bool *lineOn = flagsOf(*digitalIn);
    // Chunks are written one behind another: offset 500 with n = 250 needs 750 samples in each
    // selected array. Added in 64 bits so that two large ints cannot overflow.
    const qint64 needed = qint64(offset) + n;

    Variable *scales = nullptr;
    Variable *offsets = nullptr;
    // Scales and offsets are wanted only with the first chunk, so later calls do not need those
    // two globals to be valid.
    if (offset == 0) {
        scales = acquisitionGlobal(ADCScales, kDoubleKinds, adcCount);
        if (!scales)
            return;
        offsets = acquisitionGlobal(ADCOffsets, kDoubleKinds, adcCount);
        if (!offsets)
            return;
    }

    short *adcArrays[Digitizer::kMaxADCChannels] = {};
    ScaledShortArray *scaled[Digitizer::kMaxADCChannels] = {};
    short *lineArrays[kLines] = {};
    // A list element stays a plain 16-bit array when the program assigned it: it then
    // receives the counts only.
    Variable *channels[Digitizer::kMaxADCChannels] = {};
    // ADC channels also hand back their list elements, because the scaling below needs the array
    // objects and not just their samples. The arrays must already be long enough; nothing is
    // resized here.
    if (!boundListSamples(ADCData, adcOn, adcCount, needed, adcArrays, channels)
        || !boundListSamples(DigitalInData, lineOn, kLines, needed, lineArrays))
        return;
    // Null for channels that are not selected and for elements that are no scaled arrays; the last
    // loop passes over both.
    for (int i = 0; i < adcCount; ++i)
        scaled[i] = channels[i] ? channels[i]->scaledArray() : nullptr;

    device->convertData(adcOn, n, samplesOf(input), offset, extra, adcArrays,
                        lineOn, lineArrays);
    // Scale and offset are set along with the chunk at offset 0, and later chunks leave them as
    // they are.
    if (offset != 0)
        return;
    const double *scaleValues = scales->doubleData();
    const double *offsetValues = offsets->doubleData();
    for (int i = 0; i < adcCount; ++i) {
        // Each scaled array takes the entries at its own channel number: the array of channel 2
        // gets scaleValues[2] and offsetValues[2].
        if (scaled[i] && scaleValues && offsetValues) {
            scaled[i]->scale = scaleValues[i];
            scaled[i]->offset = offsetValues[i];
        }
    }
}

// ---- immediate reads and writes ----

namespace {

// Reads "( channel , variable )"; false after an error.
bool readChannelAndVariable(Macro &m, int &channel, StackLocation &location)
{
    m.GetLeftParen();
    m.GetInt(channel);
    m.GetComma();
    m.GetNumericVariable(location);
    m.GetRightParen();
    // The arguments are usable only when this is true; after an error they may be half filled.
    return m.currentCode != Token::Aborted;
}

} // namespace

void GraphMacro::DoReadADCInput()
{
    int channel = 0;
    StackLocation location;
    double volts = 0.0;
    if (!readChannelAndVariable(*this, channel, location))
        return;
    // volts starts at 0.0, and that is what the program receives if the device leaves it
    // untouched.
    sharedDigitizer()->readADCInput(channel, volts);
    SetStackValue(location, volts);
}

void GraphMacro::DoReadTelegraphChannel()
{
    int channel = 0;
    StackLocation location;
    double volts = 0.0;
    if (readChannelAndVariable(*this, channel, location)) {
        sharedDigitizer()->readTelegraphChannel(channel, volts);
        SetStackValue(location, volts);
    }
}

void GraphMacro::DoReadTTLInputs()
{
    Variable bits;
    GetLeftParen();
    GetNumericArray(bits);
    // The device fills the program's array in place, so it must already have room for all digital
    // lines.
    if (currentCode != Token::Aborted && checkShortArray(bits))
        checkLength(bits, kLines);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    sharedDigitizer()->readTTLInputs(samplesOf(bits));
}

void GraphMacro::DoWriteDACOutput()
{
    int channel = 0;
    double volts = 0.0;
    GetLeftParen();
    GetInt(channel);
    GetComma();
    GetNumber(volts);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    // Reached only after the closing parenthesis has been read, so a malformed call changes no
    // output.
    sharedDigitizer()->writeDACOutput(channel, volts);
}

void GraphMacro::DoSetOutputLevels()
{
    double time = 0.0;
    Variable dacLevels;
    Variable digitalLevels;
    GetLeftParen();
    GetNumber(time);
    GetComma();
    GetNumericArray(dacLevels);
    // One level per DAC channel of the device and one per digital line are required, regardless of
    // which outputs are selected.
    if (currentCode != Token::Aborted && checkShortArray(dacLevels))
        checkLength(dacLevels, dacChannels(currentDigitizer()));
    GetComma();
    GetNumericArray(digitalLevels);
    if (currentCode != Token::Aborted && checkShortArray(digitalLevels))
        checkLength(digitalLevels, kLines);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    sharedDigitizer()->setOutputLevels(time, samplesOf(dacLevels), samplesOf(digitalLevels));
}

// ---- sweeps ----

void GraphMacro::DoAcquireSingleTrace()
{
    int n = 0;
    StackLocation timeLocation;
    Variable data;
    Variable stimulus;
    GetLeftParen();
    GetInt(n);
    if (currentCode != Token::Aborted)
        checkPositive(n);
    GetComma();
    GetNumericVariable(timeLocation);
    GetComma();
    GetNumericArray(data);
    if (currentCode != Token::Aborted)
        checkShortArray(data);
    GetComma();
    GetNumericArray(stimulus);
    if (currentCode != Token::Aborted && checkShortArray(stimulus)) {
        const Digitizer &device = currentDigitizer();
        if (drivesOutputs(device))
            checkLength(stimulus, outputValues(device, n));
    }
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;

    const std::shared_ptr<Digitizer> device = sharedDigitizer();
    const qint64 values = inputValues(*device, n);
    // The data array only ever grows: with 400 values needed, an array of 100 is enlarged to 400
    // and one of 1000 keeps its size.
    if (qint64(data.size()) < values) {
        if (values > std::numeric_limits<qint32>::max()) {
            MacroError(message(Msg::NotEnoughMemory), true);
            return;
        }
        data.resize(unsigned(values));
        if (qint64(data.size()) != values) {
            MacroError(message(Msg::NotEnoughMemory), true);
            return;
        }
    }
    // The time is handed over with the program's value and written back after the sweep, so the
    // variable serves as both input and output.
    double time = 0.0;
    GetStackValue(timeLocation, time);
    // Both pointers are taken after the resize above, which may have moved the storage, also when
    // data and stimulus are the same array.
    device->acquireSingleTrace(n, time, samplesOf(data), samplesOf(stimulus));
    SetStackValue(timeLocation, time);
}

void GraphMacro::DoAcquireTriggeredTrace()
{
    int n = 0;
    int preTrigger = 0;
    int position = 0;
    int threshold = 0;
    int slopePoints = 0;
    StackLocation timeLocation;
    Variable data;
    GetLeftParen();
    GetInt(n);
    if (currentCode != Token::Aborted)
        checkPositive(n);
    GetComma();
    GetNumericVariable(timeLocation);
    GetComma();
    GetInt(preTrigger);
    GetComma();
    GetInt(position);
    if (currentCode != Token::Aborted) {
        const Digitizer &device = currentDigitizer();
        // The position selects an entry within one input sequence: with a sequence of 4, the
        // values 0 to 3 are accepted.
        if (position < 0 || position >= device.inputSequenceSize)
            MacroError(message(Msg::ArrayIndexOutOfRange), true);
    }
    GetComma();
    GetInt(threshold);
    GetComma();
    GetInt(slopePoints);
    GetComma();
    GetNumericArray(data);
    if (currentCode != Token::Aborted && checkShortArray(data))
        checkLength(data, inputValues(currentDigitizer(), n));
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    double time = 0.0;
    GetStackValue(timeLocation, time);
    sharedDigitizer()->acquireTriggeredTrace(n, time, preTrigger, position, threshold, slopePoints, samplesOf(data));
    SetStackValue(timeLocation, time);
}

void GraphMacro::DoAcquireContinuous()
{
    int total = 0;
    int stimulusSamples = 0;
    StackLocation timeLocation;
    Variable stimulus;
    GetLeftParen();
    GetInt(total);
    GetComma();
    GetInt(stimulusSamples);
    GetComma();
    GetNumericVariable(timeLocation);
    GetComma();
    GetNumericArray(stimulus);
    if (currentCode != Token::Aborted && checkShortArray(stimulus)) {
        const Digitizer &device = currentDigitizer();
        // A sample count of 0 or less is checked as 1000 samples, so a sequence of 4 needs 4000
        // values plus the trailing ones. The device still receives the number as the program gave
        // it.
        if (drivesOutputs(device))
            checkLength(stimulus, outputValues(device, stimulusSamples > 0 ? stimulusSamples : 1000));
    }
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    double time = 0.0;
    GetStackValue(timeLocation, time);
    sharedDigitizer()->acquireContinuous(total, stimulusSamples, time, samplesOf(stimulus));
    SetStackValue(timeLocation, time);
}

void GraphMacro::DoUpdateContinuous()
{
    StackLocation countLocation;
    Variable data;
    Variable stimulus;
    GetLeftParen();
    GetNumericVariable(countLocation);
    GetComma();
    GetNumericArray(data);
    if (currentCode != Token::Aborted)
        checkShortArray(data);
    GetComma();
    GetNumericArray(stimulus);
    if (currentCode != Token::Aborted && checkShortArray(stimulus)) {
        const Digitizer &device = currentDigitizer();
        // This command takes no sample count of its own, so the length held by the device decides
        // how much stimulus is needed.
        if (drivesOutputs(device))
            checkLength(stimulus, outputValues(device, device.stimulusLength));
    }
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    int count = 0;
    // The data array needs no minimum size: its length goes to the device as the capacity. The
    // size is unsigned, and capping it at the largest int keeps the capacity from turning
    // negative.
    const int capacity = int(std::min<unsigned>(data.size(), unsigned(std::numeric_limits<int>::max())));
    sharedDigitizer()->updateContinuous(count, samplesOf(data), capacity, samplesOf(stimulus));
    // Tells the program the count that the device reported for this update, or 0 if it set none.
    SetStackValue(countLocation, count);
}

void GraphMacro::DoStopContinuous()
{
    GetLeftParen();
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    // Runs only once the empty parentheses have been read, so a syntax error leaves a running
    // acquisition alone.
    sharedDigitizer()->stopContinuous();
}
