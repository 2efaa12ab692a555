/*
 * Rebuilds the stimulus that an ABF1 header describes: the analog samples of a DAC channel, the
 * digital output words and the time axis of an episode. Getters resolve each setting for a
 * one-based episode, taking a user list's entry where that list is active for the setting's code
 * and the header's own value otherwise. The generators then lay a holding stretch, the epochs in
 * order and a tail over a buffer that interleaves the ADC channels. The outer waveform calls check
 * header and episode first, run a generator and reduce its output to the first channel. Nothing is
 * kept between calls; results follow from the header and the arguments.
 */
#include "graph-import/ABFStimulus.h"

#include "graph-import/ABFChannels.h"

#include <QtDebug>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// User-list parameter codes.
constexpr int kListPostTrainPeriod = 5;
constexpr int kListPostTrainLevel = 6;
constexpr int kListDigitalHolding = 9;
constexpr int kListDigitalPattern = 11; // + epoch
// From here on the codes are bases too: 21 + 3 = 24 selects the level of epoch 3.
constexpr int kListLevel = 21;
constexpr int kListDuration = 31;
constexpr int kListTrainPeriod = 41;
constexpr int kListPulseWidth = 51;

// The signed 64-bit index takes both an unsigned DAC number and a negative activeDACChannel, and
// the range test comes before the array reads. A list carries one parameter code, so it overrides
// one setting at a time.
bool listActive(const ABFFileHeader1 *header, qint64 list, int code)
{
    return list >= 0 && list < ABF1_USERLISTCOUNT && header->userListEnable[list] != 0
           && header->userListParameter[list] == code;
}

// A negative channel cast to unsigned becomes huge and fails this test, which
// GenerateDigitalWaveform relies on.
bool validDac(unsigned dac) { return dac < unsigned(ABF1_WAVEFORMCOUNT); }
bool validEpoch(int epoch) { return epoch >= 0 && epoch < ABF1_EPOCHCOUNT; }

// At least 1, so callers can divide by it and take remainders.
int channelCount(const ABFFileHeader1 *header)
{
    return header->adcChannelCount > 0 ? header->adcChannelCount : 1;
}

const char *skipBlanks(const char *text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

// Base-10 integer at the start of text, 0 when there is none; clamped to 32 bits.
qint32 parseInteger(const char *text)
{
    text = skipBlanks(text);
    // std::from_chars accepts a minus sign but no plus sign, so a plus has to be skipped by hand.
    if (*text == '+')
        ++text;
    long long value = 0;
    const char *end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, value);
    // On overflow from_chars leaves value untouched, so the sign in the text decides which limit
    // is returned.
    if (ec == std::errc::result_out_of_range)
        return *text == '-' ? std::numeric_limits<qint32>::min() : std::numeric_limits<qint32>::max();
    if (ec != std::errc())
        return 0;
    return qint32(std::clamp<long long>(value, std::numeric_limits<qint32>::min(),
                                        std::numeric_limits<qint32>::max()));
}

// A float at the start of text in the C locale, 0 when there is none.
float parseFloat(const char *text)
{
    text = skipBlanks(text);
    if (*text == '+')
        ++text;
    float value = 0.0f;
    const char *end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, value);
    // Text beyond the range of float is an error as well and gives 0, not a clamped value.
    return ec == std::errc() ? value : 0.0f;
}

// Reads leading 0 and 1 digits, most significant first, up to the first other character: "1011"
// gives 11. The digit count sets the weight, unlike in GetDigitalLevelBitPattern, where the first
// character is always worth 8.
qint32 parseBinary(const char *text)
{
    text = skipBlanks(text);
    quint32 value = 0;
    for (; *text == '0' || *text == '1'; ++text)
        value = (value << 1) | quint32(*text - '0');
    return qint32(value);
}

// Selects both the parser in SetItem and the member of Entry that holds the result: real for
// Float, integer for the other two.
enum class ListKind { Integer, Float, Binary };

// Must agree with the code ranges that Initialize turns into epochs. Code 24 is a Float level, 14
// a Binary pattern, and 34, a duration, falls through to Integer.
ListKind kindOf(int parameter)
{
    if ((parameter >= 1 && parameter <= 8) || (parameter >= 21 && parameter <= 30))
        return ListKind::Float;
    if (parameter == 9 || (parameter >= 11 && parameter <= 20))
        return ListKind::Binary;
    return ListKind::Integer;
}

// A user list of the active DAC channel, parsed, when it is active for code.
bool activeDacList(const ABFFileHeader1 *header, int code, CUserList &list)
{
    const int active = header->activeDACChannel;
    // Also rejects a negative or too large active channel, so the cast below sees valid indexes
    // only.
    if (!listActive(header, active, code))
        return false;
    list.Initialize(header, unsigned(active));
    return true;
}

} // namespace

// ---- user lists ----

CUserList::CUserList() = default;

// Starts from a fresh object so that a reused list keeps no old entries; a list number out of
// range leaves that default state.
void CUserList::Initialize(const ABFFileHeader1 *header, unsigned list)
{
    *this = CUserList();
    if (list >= unsigned(ABF1_USERLISTCOUNT))
        return;
    listNumber = qint32(list);
    enabled = header->userListEnable[list] != 0;
    repeat = header->userListRepeat[list] != 0;
    // Has to be set before the text is split, because SetItem picks its parser from it.
    parameter = header->userListParameter[list];
    // Testing from the highest range down lets each branch check a lower bound only: 34 fails the
    // first two tests, passes > 30 and gives epoch 34 - 31 = 3. Codes up to 10 belong to no epoch
    // and leave the field at its default.
    if (parameter > 50)
        epoch = parameter - kListPulseWidth;
    else if (parameter > 40)
        epoch = parameter - kListTrainPeriod;
    else if (parameter > 30)
        epoch = parameter - kListDuration;
    else if (parameter > 20)
        epoch = parameter - kListLevel;
    else if (parameter > 10)
        epoch = parameter - kListDigitalPattern;

    // The header text may fill its field without a terminator; the extra byte supplies one for the
    // string functions.
    char text[ABF1_USERLISTTEXTSIZE + 1];
    std::memcpy(text, header->userListText[list], ABF1_USERLISTTEXTSIZE);
    text[ABF1_USERLISTTEXTSIZE] = '\0';
    // Pieces between commas and blanks; the table ignores those beyond its size.
    for (char *piece = text; *piece;) {
        char *end = piece + std::strcspn(piece, ", ");
        // Read before the separator is overwritten with a terminator, otherwise the first piece
        // would already look like the last.
        const bool last = *end == '\0';
        *end = '\0';
        // Empty pieces from neighbouring separators are dropped, so "10, 20,,30" yields three
        // entries.
        if (*piece && count < unsigned(ABF1_USERLISTSIZE))
            SetItem(count++, piece);
        if (last)
            break;
        piece = end + 1;
    }
    // A blank list still gets one entry, parsed from empty text as zero, so lookups have something
    // to return.
    if (count == 0)
        SetItem(count++, "");
}

// Stores one parsed entry but leaves count alone; Initialize advances it.
void CUserList::SetItem(unsigned index, const char *text)
{
    if (index >= unsigned(ABF1_USERLISTSIZE))
        return;
    switch (kindOf(parameter)) {
    case ListKind::Float:
        values[index].real = parseFloat(text);
        break;
    case ListKind::Binary:
        SetBinary(index, text);
        break;
    case ListKind::Integer:
        values[index].integer = parseInteger(text);
        break;
    }
}

void CUserList::SetBinary(unsigned index, const char *text)
{
    if (index >= unsigned(ABF1_USERLISTSIZE))
        return;
    // The same text is read twice, once for '1' and once for '*': "1*01" gives level bits 8 + 1 =
    // 9 and train bits 4.
    values[index].integer = GetDigitalLevelBitPattern(text);
    trainPatterns[index] = GetDigitalTrainBitPattern(text);
}

// Maps a one-based episode to a table index, with episode 0 treated as 1. For three items, episode
// 5 gives index 1 when the list repeats, ((5 - 1) % 3) + 1 - 1, and index 2 when it doesn't, since
// the last item is then held. The item count is forced to between 1 and the table size, which
// keeps the index inside the table.
unsigned CUserList::position(unsigned long episode) const
{
    const unsigned long items = std::max<quint32>(1, std::min<quint32>(count, ABF1_USERLISTSIZE));
    const unsigned long e = std::max<unsigned long>(1, episode);
    const unsigned long at = repeat ? ((e - 1) % items) + 1 : std::min(e, items);
    return unsigned(at - 1);
}

// The flag, which may be null, tells the caller whether to read integer or real from the returned
// entry.
CUserList::Entry CUserList::GetItem(unsigned long episode, bool *isInteger) const
{
    if (isInteger)
        *isInteger = kindOf(parameter) != ListKind::Float;
    return values[position(episode)];
}

// Uses the same position as GetItem, so level and train bits of an episode come from the same
// piece of text. Only Binary lists fill this table.
qint32 CUserList::GetDigitalTrainItem(unsigned long episode, bool *isInteger) const
{
    if (isInteger)
        *isInteger = true;
    return trainPatterns[position(episode)];
}

// Looks at four characters at most, the first being bit 3: "101" gives 8 + 2 = 10. Short text
// leaves the low bits clear.
qint32 CUserList::GetDigitalLevelBitPattern(const char *text)
{
    qint32 pattern = 0;
    for (int i = 0; i < 4 && text[i]; ++i)
        if (text[i] == '1')
            pattern |= 8 >> i;
    return pattern;
}

qint32 CUserList::GetDigitalTrainBitPattern(const char *text)
{
    qint32 pattern = 0;
    for (int i = 0; i < 4 && text[i]; ++i)
        if (text[i] == '*')
            pattern |= 8 >> i;
    return pattern;
}

// Copies the piece at a one-based index, cut to fit and terminated. An index past the end yields
// the last piece, so "10,20,30" with index 5 gives "30"; index 0 gives the first. Only commas
// separate here, so blanks stay in the piece and an empty piece counts as an entry, unlike in
// CUserList.
void GetListEntry(const ABFFileHeader1 *header, unsigned list, unsigned long index, char *dst,
                  unsigned size)
{
    if (size == 0)
        return;
    // Done before the list check, so a rejected list leaves an empty string, which the typed
    // getters below read as 0.
    dst[0] = '\0';
    if (list >= unsigned(ABF1_USERLISTCOUNT))
        return;
    char text[ABF1_USERLISTTEXTSIZE + 1];
    std::memcpy(text, header->userListText[list], ABF1_USERLISTTEXTSIZE);
    text[ABF1_USERLISTTEXTSIZE] = '\0';
    const char *piece = text;
    for (unsigned long i = 1; i < index; ++i) {
        const char *comma = std::strchr(piece, ',');
        if (!comma)
            break;
        piece = comma + 1;
    }
    const char *end = std::strchr(piece, ',');
    const size_t length = std::min<size_t>(end ? size_t(end - piece) : std::strlen(piece), size - 1);
    std::memcpy(dst, piece, length);
    dst[length] = '\0';
}

qint32 GetIntegerEntry(const ABFFileHeader1 *header, unsigned list, unsigned long index)
{
    // Large enough for the whole list text, so no entry is cut short.
    char entry[ABF1_USERLISTTEXTSIZE + 1];
    GetListEntry(header, list, index, entry, sizeof entry);
    return parseInteger(entry);
}

float GetFloatEntry(const ABFFileHeader1 *header, unsigned list, unsigned long index)
{
    char entry[ABF1_USERLISTTEXTSIZE + 1];
    GetListEntry(header, list, index, entry, sizeof entry);
    return parseFloat(entry);
}

qint32 GetBinaryEntry(const ABFFileHeader1 *header, unsigned list, unsigned long index)
{
    char entry[ABF1_USERLISTTEXTSIZE + 1];
    GetListEntry(header, list, index, entry, sizeof entry);
    return parseBinary(entry);
}

// ---- per-episode values ----

qint64 ABFH1_GetEpochDuration(const ABFFileHeader1 *header, unsigned dac, unsigned long episode, int epoch)
{
    // Type 0 marks an epoch that is not in use; it counts as having no length.
    if (!validDac(dac) || !validEpoch(epoch) || header->epochType[dac][epoch] == 0)
        return 0;
    // An active list replaces the initial duration and the increment together.
    if (listActive(header, dac, kListDuration + epoch))
        return GetIntegerEntry(header, dac, episode);
    // Episode 1 gets the initial duration: 100 with an increment of 20 gives 140 in episode 3. A
    // negative increment can take the result below zero, and the generators skip such epochs.
    const qint64 e = qint64(std::clamp<unsigned long>(episode, 1, std::numeric_limits<qint32>::max())) - 1;
    return qint64(header->epochInitDuration[dac][epoch]) + e * qint64(header->epochDurationIncrement[dac][epoch]);
}

float ABFH1_GetEpochLevel(const ABFFileHeader1 *header, unsigned dac, unsigned long episode, int epoch)
{
    if (!validDac(dac) || !validEpoch(epoch) || header->epochType[dac][epoch] == 0)
        return 0.0f;
    if (listActive(header, dac, kListLevel + epoch))
        return GetFloatEntry(header, dac, episode);
    const float e = float(std::max<unsigned long>(1, episode) - 1);
    return header->epochInitLevel[dac][epoch] + e * header->epochLevelIncrement[dac][epoch];
}

namespace {

// A train setting of an epoch: from the active DAC channel's list when it is active for code
// and that channel is the one asked for, else the header's value.
qint64 trainSetting(const ABFFileHeader1 *header, unsigned dac, unsigned long episode, int code, qint32 value)
{
    CUserList list;
    // Reading integer is right because codes 41 and up are of kind Integer in kindOf. Going
    // through CUserList makes the list's repeat flag count here.
    if (qint64(dac) == header->activeDACChannel && activeDacList(header, code, list))
        return list.GetItem(episode, nullptr).integer;
    return value;
}

// The digital pattern (or train pattern) of an epoch: from the active DAC channel's list, else
// the normal table for that channel and the alternate table for the other.
qint32 digitalSetting(const ABFFileHeader1 *header, unsigned dac, unsigned long episode, int epoch, bool train)
{
    if (!validEpoch(epoch))
        return 0;
    CUserList list;
    // The active channel's list wins whichever dac is asked for; dac only chooses between the two
    // header tables further down.
    if (activeDacList(header, kListDigitalPattern + epoch, list))
        return train ? list.GetDigitalTrainItem(episode, nullptr) : list.GetItem(episode, nullptr).integer;
    const bool normal = qint64(dac) == header->activeDACChannel;
    if (train)
        return normal ? header->digitalTrainValue[epoch] : header->alternateDigitalTrainValue[epoch];
    return normal ? header->digitalValue[epoch] : header->alternateDigitalValue[epoch];
}

// A conditioning setting of an output: from its own list when active for code, else the header's.
float conditioningSetting(const ABFFileHeader1 *header, unsigned dac, unsigned long episode, int code, float value)
{
    return listActive(header, dac, code) ? GetFloatEntry(header, dac, episode) : value;
}

} // namespace

qint64 GetEpochTrainPeriod(const ABFFileHeader1 *header, unsigned dac, unsigned long episode, int epoch)
{
    if (!validDac(dac) || !validEpoch(epoch))
        return 0;
    return trainSetting(header, dac, episode, kListTrainPeriod + epoch, header->epochPulsePeriod[dac][epoch]);
}

qint64 GetEpochTrainPulseWidth(const ABFFileHeader1 *header, unsigned dac, unsigned long episode, int epoch)
{
    if (!validDac(dac) || !validEpoch(epoch))
        return 0;
    return trainSetting(header, dac, episode, kListPulseWidth + epoch, header->epochPulseWidth[dac][epoch]);
}

qint32 GetDigitalEpochLevel(const ABFFileHeader1 *header, unsigned dac, unsigned long episode, int epoch)
{
    return digitalSetting(header, dac, episode, epoch, false);
}

qint32 GetDigitalTrainEpochLevel(const ABFFileHeader1 *header, unsigned dac, unsigned long episode, int epoch)
{
    return digitalSetting(header, dac, episode, epoch, true);
}

float GetPostTrainPeriod(const ABFFileHeader1 *header, unsigned dac, unsigned long episode)
{
    // The channel test has to come first, since the header array is indexed while the arguments
    // are evaluated.
    return validDac(dac) ? conditioningSetting(header, dac, episode, kListPostTrainPeriod, header->postTrainPeriod[dac])
                         : 0.0f;
}

float GetPostTrainLevel(const ABFFileHeader1 *header, unsigned dac, unsigned long episode)
{
    return validDac(dac) ? conditioningSetting(header, dac, episode, kListPostTrainLevel, header->postTrainLevel[dac])
                         : 0.0f;
}

// The level an episode starts from. With conditioning enabled it is the post-train level if the
// post-train period is positive, and the inter-episode setting is not looked at. Without
// conditioning, that setting carries over the end of the previous episode. Whatever remains falls
// back to dacHoldingLevel.
float GetHoldingLevel(const ABFFileHeader1 *header, unsigned dac, unsigned long episode)
{
    if (!validDac(dac))
        return 0.0f;
    if (header->conditEnable[dac] != 0) {
        if (GetPostTrainPeriod(header, dac, episode) > 0.0f)
            return GetPostTrainLevel(header, dac, episode);
    } else if (header->interEpisodeLevel[dac] != 0 && episode > 1) {
        // Searching backwards finds the last epoch in use: with epochs 0 and 2 set, episode 4
        // starts at the level epoch 2 had in episode 3.
        for (int epoch = ABF1_EPOCHCOUNT - 1; epoch >= 0; --epoch)
            if (header->epochType[dac][epoch] != 0)
                return ABFH1_GetEpochLevel(header, dac, episode - 1, epoch);
    }
    return header->dacHoldingLevel[dac];
}

qint32 GetDigitalHoldingLevel(const ABFFileHeader1 *header, unsigned long episode)
{
    int channel = header->activeDACChannel;
    if (channel < 0 || channel > 1)
        channel = 0;
    qint32 holding = header->digitalHolding;
    if (listActive(header, channel, kListDigitalHolding)) {
        CUserList list;
        list.Initialize(header, unsigned(channel));
        holding = list.GetItem(episode, nullptr).integer;
    }
    // A level carried over from the previous episode takes precedence over the holding value or
    // list entry found above, which still serves episode 1 and headers without epochs in use.
    if (header->digitalInterEpisode != 0 && episode > 1) {
        for (int epoch = ABF1_EPOCHCOUNT - 1; epoch >= 0; --epoch)
            if (header->epochType[channel][epoch] != 0)
                return GetDigitalEpochLevel(header, unsigned(channel), episode - 1, epoch);
    }
    return holding;
}

// Length of the holding stretch in multiplexed samples, 0 when neither a digital nor an analog
// output is on. It can exceed a very short episode, so the generators cap it.
qint64 ABFH1_GetHoldingDuration(const ABFFileHeader1 *header)
{
    bool outputs = header->digitalEnable != 0;
    for (int d = 0; d < ABF1_WAVEFORMCOUNT; ++d)
        outputs = outputs || (header->waveformEnable[d] != 0 && header->waveformSource[d] != 0);
    if (!outputs)
        return 0;
    const qint64 samples = std::max<qint32>(0, qint32(header->samplesPerEpisode));
    // The division truncates before the multiplication: 1000 samples give 1 * 6 = 6.
    if (header->fileType == ABF1_CLAMPEX)
        return (samples / 512) * 6;
    const qint64 n = channelCount(header);
    qint64 holding = samples / 64;
    // Rounds down to whole scans so that the first epoch starts on the first channel: 2000 samples
    // and 3 channels give 31, then 30. The final maximum guarantees one sample per channel.
    holding -= holding % n;
    return std::max(holding, n);
}

// ---- waveforms ----

namespace {

// Samples per channel as multiplexed samples; anything longer than the episode stays longer
// than it without overflowing.
qint64 multiplexed(qint64 duration, qint64 n, qint64 samples)
{
    // With 1000 samples and 2 channels, a duration of 5000000 becomes 1001 * 2 = 2002, still too
    // long for the episode. Zero and negative durations keep their sign, which callers test.
    return std::min(duration, samples + 1) * n;
}

void fill(float *out, qint64 from, qint64 to, float value)
{
    // An empty or reversed range writes nothing, so callers need not test for a stretch of no
    // length.
    if (from < to)
        std::fill(out + from, out + to, value);
}

// The L samples of one analog epoch from p to v, hold being the holding level.
void generateEpoch(int type, float *out, qint64 L, float p, float v, float hold, qint64 P, qint64 W)
{
    // A train without a period has no pulses to repeat: it is a step.
    if ((type == 3 || type == 4 || type == 5 || type == 7) && P <= 0)
        type = 1;
    // Length of the unfinished period at the end of a train: L = 25 and P = 10 leave 5 samples.
    // The trains treat these last samples separately.
    const qint64 remainder = P > 0 ? L % P : 0;
    switch (type) {
    case 2: { // ramp
        // The step is added before each store, so the ramp leaves p at once and ends on v: from 0
        // to 10 in 5 samples gives 2, 4, 6, 8, 10. L must be positive, which the caller ensures.
        const double step = (double(v) - p) / double(L);
        double level = p;
        for (qint64 i = 0; i < L; ++i) {
            level += step;
            out[i] = float(level);
        }
        return;
    }
    case 3: // rectangular pulse train
        // An unfinished period plays its pulse only if the whole width fits. With 5 samples left,
        // W = 5 still gives a pulse and W = 6 stays at p.
        for (qint64 i = 0; i < L; ++i)
            out[i] = (i >= L - remainder && remainder < W) ? p : (i % P < W ? v : p);
        return;
    case 4: // triangle train
        for (qint64 i = 0; i < L; ++i) {
            if (i >= L - remainder) {
                out[i] = p;
                continue;
            }
            const qint64 k = i % P;
            // Rises from p to v over W samples and falls back over the other P - W. Neither
            // divisor can be zero: the first branch needs k < W, the second has W <= k < P.
            out[i] = k < W ? float(p + double(k) * (double(v) - p) / double(W))
                           : float(v + double(k - W) * (double(p) - v) / double(P - W));
        }
        return;
    case 5: { // cosine train
        const double pi = std::atan2(0.0, -1.0);
        // Each full period starts at p and peaks at v halfway; P = 4 gives p, the midpoint, v, the
        // midpoint. The pulse width plays no part.
        for (qint64 i = 0; i < L; ++i)
            out[i] = i >= L - remainder
                         ? p
                         : float((0.5 - 0.5 * std::cos(2.0 * pi * double(i % P) / double(P))) * (double(v) - p) + p);
        return;
    }
    case 6: { // resistance test: half at the holding level, half at v
        // An odd length gives its extra sample to the second half: 5 splits into 2 and 3.
        const qint64 half = qint64(quint64(L) / 2);
        fill(out, 0, half, hold);
        fill(out, half, L, v);
        return;
    }
    // The second half of the pulse mirrors the first around p: from p = -70, a level of -50 is
    // followed by -90.
    case 7: // biphasic train
        for (qint64 i = 0; i < L; ++i) {
            if (i >= L - remainder && remainder < W)
                out[i] = p;
            else if (i % P < W / 2)
                out[i] = v;
            else if (i % P < W)
                out[i] = p - (v - p);
            else
                out[i] = p;
        }
        return;
    case 1:
        fill(out, 0, L, v);
        return;
    default:
        qDebug() << "ABF epoch type" << type << "generated as a step";
        fill(out, 0, L, v);
        return;
    }
}

} // namespace

// Writes samplesPerEpisode values, so out must hold that many. The result is false for an invalid
// channel or an epoch that overruns the episode, yet the buffer is filled completely in both
// cases.
bool GenerateWaveform(const ABFFileHeader1 *header, unsigned dac, unsigned long episode, float *out)
{
    const qint64 S = std::max<qint32>(0, qint32(header->samplesPerEpisode));
    if (!validDac(dac)) {
        fill(out, 0, S, 0.0f);
        return false;
    }
    const qint64 n = channelCount(header);
    const qint64 holding = std::min(ABFH1_GetHoldingDuration(header), S);
    const float g = GetHoldingLevel(header, dac, episode);
    // With alternating outputs, DAC 0 plays its epochs in odd episodes and the other channels in
    // even ones; in its off episodes a channel just holds.
    const bool holdOnly = header->alternateDACOutputState != 0 && (episode % 2 == 0) == (dac == 0);
    if (episode > (unsigned long)std::max<qint32>(0, qint32(header->episodesPerRun))) {
        fill(out, 0, S, g);
        return true;
    }
    fill(out, 0, holding, g);
    // Starting level of the next epoch: the holding level at first, then the level v of the last
    // epoch played, whatever its shape. Ramps start from it and trains rest on it.
    float p = g;
    qint64 at = holding;
    for (int epoch = 0; epoch < ABF1_EPOCHCOUNT; ++epoch) {
        int type = header->epochType[dac][epoch];
        if (type == 0)
            continue;
        const qint64 L = multiplexed(ABFH1_GetEpochDuration(header, dac, episode, epoch), n, S);
        if (L <= 0)
            continue;
        float v = ABFH1_GetEpochLevel(header, dac, episode, epoch);
        // Period and width are per channel like the duration, so they are scaled by n to match the
        // interleaved buffer.
        const qint64 P = GetEpochTrainPeriod(header, dac, episode, epoch) * n;
        const qint64 W = GetEpochTrainPulseWidth(header, dac, episode, epoch) * n;
        // The epoch keeps its length but becomes flat, so the overrun check applies in off
        // episodes too.
        if (holdOnly) {
            type = 1;
            v = g;
        }
        // An epoch that doesn't fit is not drawn in part: the rest stays at the previous level,
        // and ABFH1_GetWaveformEx reports ABFH_EEPOCHLENGTH.
        if (L > S - at) {
            fill(out, at, S, p);
            return false;
        }
        generateEpoch(type, out + at, L, p, v, g, P, W);
        at += L;
        p = v;
    }
    // The tail goes back to dacHoldingLevel and not to g, which may be a post-train or
    // carried-over level.
    fill(out, at, S, header->interEpisodeLevel[dac] != 0 ? p : header->dacHoldingLevel[dac]);
    return true;
}

void GenerateDigitalWaveform(const ABFFileHeader1 *header, unsigned long episode, quint32 *out)
{
    const qint64 S = std::max<qint32>(0, qint32(header->samplesPerEpisode));
    const qint64 n = channelCount(header);
    const qint64 holding = std::min(ABFH1_GetHoldingDuration(header), S);
    const quint32 H = quint32(GetDigitalHoldingLevel(header, episode));
    if (episode > (unsigned long)std::max<qint32>(0, qint32(header->episodesPerRun))) {
        std::fill(out, out + S, H);
        return;
    }
    std::fill(out, out + holding, H);
    int c = header->activeDACChannel;
    // Alternating digital output takes the epochs of channel 0 in odd episodes and of channel 1 in
    // even ones.
    if (header->alternateDigitalOutputState != 0)
        c = episode % 2 == 1 ? 0 : 1;
    quint32 last = H;
    qint64 at = holding;
    const bool activeHigh = header->digitalTrainActiveLogic != 0;
    // An invalid channel runs no epochs, so the rest of the buffer is filled by the tail alone.
    for (int epoch = 0; validDac(unsigned(c)) && epoch < ABF1_EPOCHCOUNT && at < S; ++epoch) {
        const int type = header->epochType[c][epoch];
        if (type == 0)
            continue;
        qint64 L = multiplexed(ABFH1_GetEpochDuration(header, unsigned(c), episode, epoch), n, S);
        if (L <= 0)
            continue;
        // Unlike the analog generator, an epoch that is too long is cut at the end of the episode
        // and raises no error.
        L = std::min(L, S - at);
        const quint32 E = quint32(GetDigitalEpochLevel(header, unsigned(c), episode, epoch));
        const quint32 T = quint32(GetDigitalTrainEpochLevel(header, unsigned(c), episode, epoch));
        const qint64 P = GetEpochTrainPeriod(header, unsigned(c), episode, epoch) * n;
        const qint64 W = GetEpochTrainPulseWidth(header, unsigned(c), episode, epoch) * n;
        quint32 *words = out + at;
        if (type > 0 && T != 0 && P > 0) {
            // With E = 1, T = 4, H = 0, P = 10 and W = 3, active-high logic gives 5 for three
            // samples and 1 for the next seven. Active-low logic swaps the two, giving 1 and then
            // 5.
            for (qint64 j = 0; j < L; ++j)
                words[j] = ((j % P < W) == activeHigh) ? (E | T) : (H | E);
        } else {
            std::fill(words, words + L, E);
        }
        at += L;
        // Only the level pattern carries on into the tail; train bits end with their epoch.
        last = E;
    }
    std::fill(out + at, out + S, header->digitalInterEpisode != 0 ? last : H);
}

namespace {

// The positive sample and channel counts checked here are what firstChannel needs for its buffer
// size and division.
bool episodeInRange(const ABFFileHeader1 *header, unsigned long episode)
{
    return episode >= 1 && episode <= (unsigned long)std::max<qint32>(0, qint32(header->actualEpisodes))
           && header->samplesPerEpisode > 0 && header->adcChannelCount > 0;
}

// Generates the multiplexed episode and keeps the first channel's positions.
template <typename T, typename Generate>
bool firstChannel(const ABFFileHeader1 *header, T *out, int *error, Generate generate)
{
    const qint64 n = header->adcChannelCount;
    // A single channel needs no separation, so the generator writes straight into out.
    if (n == 1)
        return generate(out);
    std::vector<T> scratch;
    try {
        scratch.resize(size_t(header->samplesPerEpisode));
    } catch (const std::bad_alloc &) {
        *error = ABFH_ENOWAVEFORMMEMORY;
        return false;
    }
    // The result is held back until after the copy, so the caller gets the samples even when an
    // epoch overran.
    const bool ok = generate(scratch.data());
    // Drops an incomplete last scan: 1001 samples of 2 channels give 500 points, and 1000 samples
    // are handed on.
    const qint64 points = header->samplesPerEpisode / n;
    GetChannelEntries(header, 0, out, scratch.data(), points * n);
    return ok;
}

} // namespace

bool ABFH1_GetWaveformEx(const ABFFileHeader1 *header, unsigned dac, unsigned long episode,
                         float *out, int *error)
{
    // Stands in for a null error pointer, so the code below can write through it unconditionally.
    int ignored = 0;
    if (!error)
        error = &ignored;
    *error = 0;
    // The channel test must stay first, as it guards the header arrays read after it.
    if (!validDac(dac) || !episodeInRange(header, episode) || header->waveformEnable[dac] == 0
        || header->waveformSource[dac] == 0) {
        *error = ABFH_EEPISODERANGE;
        return false;
    }
    // Source 2 takes its samples from a DAC file, so there are no epochs to synthesise it from.
    if (header->waveformSource[dac] == 2) {
        *error = ABFH_EDACFILEWAVEFORM;
        return false;
    }
    const bool ok = firstChannel(header, out, error, [&](float *to) {
        return GenerateWaveform(header, dac, episode, to);
    });
    // Keeps an out-of-memory code set by firstChannel. The channel was checked above, so any other
    // failure is an epoch overrun.
    if (!ok && *error == 0)
        *error = ABFH_EEPOCHLENGTH;
    return ok;
}

// The unnamed argument is ignored, since the generator picks its channel from the header. After
// the checks, only a failed allocation can make this return false.
bool ABFH1_GetDigitalWaveform(const ABFFileHeader1 *header, int, unsigned long episode, quint32 *out,
                              int *error)
{
    int ignored = 0;
    if (!error)
        error = &ignored;
    *error = 0;
    if (!episodeInRange(header, episode) || header->digitalEnable == 0) {
        *error = ABFH_EEPISODERANGE;
        return false;
    }
    return firstChannel(header, out, error, [&](quint32 *to) {
        GenerateDigitalWaveform(header, episode, to);
        return true;
    });
}

namespace {

template <typename T>
void timebase(const ABFFileHeader1 *header, double start, T *out, unsigned count)
{
    const qint64 n = channelCount(header);
    const qint64 points = std::max<qint32>(0, qint32(header->samplesPerEpisode)) / n;
    // The intervals apply to multiplexed samples, so points of one channel lie n times further
    // apart: an interval of 100 with 4 channels gives 0.4.
    const double first = ABFH1_GetFirstSampleInterval(header) * double(n) / 1000.0;
    const double second = ABFH1_GetSecondSampleInterval(header) * double(n) / 1000.0;
    const qint64 change = ABFH1_GetClockChange(header);
    // The running time stays double even for float output, so rounding to float does not build up
    // from point to point.
    double t = start;
    // Stops at the shorter of count and the episode's points; entries beyond that are left as they
    // were.
    for (qint64 i = 0; i < qint64(count) && i < points; ++i) {
        out[i] = T(t);
        // The clock change is counted in multiplexed samples, hence i * n. With 2 channels and a
        // change at 100, points 0 to 49 advance by the first interval and later ones by the
        // second.
        t += i * n < change ? first : second;
    }
}

} // namespace

void GetTimebase(const ABFFileHeader1 *header, double start, float *out, unsigned count)
{
    timebase(header, start, out, count);
}

void GetTimebase(const ABFFileHeader1 *header, double start, double *out, unsigned count)
{
    timebase(header, start, out, count);
}
