#pragma once
// The command waveforms that an episodic ABF 1.x recording played on its two analog outputs
// and its four digital outputs, rebuilt sample by sample from the header's epoch table and
// user lists, and the per-episode values they are made of.

#include "graph-import/ABFHeader.h"

#include <QtGlobal>

// Error numbers of the waveform functions.
constexpr int ABFH_EEPISODERANGE = 2007;   // episode out of range, waveform off or without source
constexpr int ABFH_EDACFILEWAVEFORM = 2008; // the waveform comes from a DAC file
constexpr int ABFH_ENOWAVEFORMMEMORY = 2009;
constexpr int ABFH_EEPOCHLENGTH = 2034;    // the epochs do not fit the episode

constexpr int ABF1_USERLISTSIZE = 129;
constexpr int ABF1_USERLISTTEXTSIZE = 256;

// One user list, parsed: the values a header field takes episode by episode.
class CUserList {
public:
    union Entry {
        qint32 integer;
        float real;
    };

    CUserList();
    void Initialize(const ABFFileHeader1 *header, unsigned list);
    // Stores text at index as the parameter's kind; an index past the table is ignored.
    void SetItem(unsigned index, const char *text);
    void SetBinary(unsigned index, const char *text);
    // The value for episode (from 1); isInteger tells which member holds it.
    Entry GetItem(unsigned long episode, bool *isInteger) const;
    qint32 GetDigitalTrainItem(unsigned long episode, bool *isInteger) const;

    // A pattern of up to four "0", "1" and "*", the first for the highest output: the level
    // reads "*" as 0, the train reads "*" as 1 and everything else as 0.
    static qint32 GetDigitalLevelBitPattern(const char *text);
    static qint32 GetDigitalTrainBitPattern(const char *text);

    bool enabled = false;
    bool repeat = false;
    qint32 parameter = 0;
    qint32 epoch = -1;
    quint32 count = 0;
    qint32 listNumber = 0;
    Entry values[ABF1_USERLISTSIZE] = {};
    qint32 trainPatterns[ABF1_USERLISTSIZE] = {};

private:
    unsigned position(unsigned long episode) const;
};

// The index-th (from 1) comma-separated piece of a list's text, or its last piece when there
// are fewer; dst receives at most size - 1 bytes and a zero.
void GetListEntry(const ABFFileHeader1 *header, unsigned list, unsigned long index, char *dst,
                  unsigned size);
qint32 GetIntegerEntry(const ABFFileHeader1 *header, unsigned list, unsigned long index);
float GetFloatEntry(const ABFFileHeader1 *header, unsigned list, unsigned long index);
qint32 GetBinaryEntry(const ABFFileHeader1 *header, unsigned list, unsigned long index);

// Per-episode values (episodes from 1), each from its user list when one is active for it.
// Durations, periods and widths are samples per channel.
qint64 ABFH1_GetEpochDuration(const ABFFileHeader1 *header, unsigned dac, unsigned long episode,
                              int epoch);
float ABFH1_GetEpochLevel(const ABFFileHeader1 *header, unsigned dac, unsigned long episode, int epoch);
qint64 GetEpochTrainPeriod(const ABFFileHeader1 *header, unsigned dac, unsigned long episode, int epoch);
qint64 GetEpochTrainPulseWidth(const ABFFileHeader1 *header, unsigned dac, unsigned long episode,
                               int epoch);
qint32 GetDigitalEpochLevel(const ABFFileHeader1 *header, unsigned dac, unsigned long episode, int epoch);
qint32 GetDigitalTrainEpochLevel(const ABFFileHeader1 *header, unsigned dac, unsigned long episode,
                                 int epoch);
float GetHoldingLevel(const ABFFileHeader1 *header, unsigned dac, unsigned long episode);
qint32 GetDigitalHoldingLevel(const ABFFileHeader1 *header, unsigned long episode);
float GetPostTrainPeriod(const ABFFileHeader1 *header, unsigned dac, unsigned long episode);
float GetPostTrainLevel(const ABFFileHeader1 *header, unsigned dac, unsigned long episode);

// Multiplexed samples at the holding level before the first epoch.
qint64 ABFH1_GetHoldingDuration(const ABFFileHeader1 *header);

// The full multiplexed episode: samples-per-episode values. False when the epochs run past
// the end of the episode; the rest of out then holds the final level.
bool GenerateWaveform(const ABFFileHeader1 *header, unsigned dac, unsigned long episode, float *out);
// Digital epochs that run past the end of the episode are cut there.
void GenerateDigitalWaveform(const ABFFileHeader1 *header, unsigned long episode, quint32 *out);

// One channel's points (samples per episode / channel count) of an output for an episode.
bool ABFH1_GetWaveformEx(const ABFFileHeader1 *header, unsigned dac, unsigned long episode,
                         float *out, int *error);
bool ABFH1_GetDigitalWaveform(const ABFFileHeader1 *header, int unused, unsigned long episode,
                              quint32 *out, int *error);

// Copies every n-th element of a multiplexed buffer of size elements from first on.
template <typename T>
void GetChannelEntries(const ABFFileHeader1 *header, unsigned first, T *dst, const T *src, qint64 size)
{
    const qint64 n = header->adcChannelCount > 0 ? header->adcChannelCount : 1;
    for (qint64 i = first; i < size; i += n)
        *dst++ = src[i];
}

// The time of each point in milliseconds, from start, at most count values or one episode.
void GetTimebase(const ABFFileHeader1 *header, double start, float *out, unsigned count);
void GetTimebase(const ABFFileHeader1 *header, double start, double *out, unsigned count);
