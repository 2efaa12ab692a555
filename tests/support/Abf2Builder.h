#pragma once
// Writes ABF 2 recordings for tests, fuzz seeds and benchmarks: the file-info block with its
// section table, the strings, the protocol, ADC, DAC, epoch, user-list and tag sections, and
// the multiplexed data, integer or float, with or without a CRC.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

class QIODevice;

namespace abf2 {

struct Channel {
    int adcNumber = 0;        // physical ADC number
    int logical = 0;          // entry of the physical-to-logical map
    QString name = QStringLiteral("IN 0");
    QString units = QStringLiteral("pA");
    float scaleFactor = 1.0f; // instrument scale factor
    float gain = 1.0f;        // programmable gain
    float offset = 0.0f;      // instrument offset
    qint64 nameIndex = -1;    // string index written for the name; -1: the name's own
};

struct Dac {
    qint16 enable = 0;
    qint16 source = 0; // 0 none, 1 epoch table, 2 DAC file
};

struct Tag {
    qint32 position = 0; // over all channels
    QString comment;
};

struct Builder {
    bool isFloat = false;
    qint16 mode = 5;                 // operation mode
    float sequenceInterval = 100.0f; // µs per channel
    int points = 100;                // per channel and episode
    int episodes = 1;                // actual episodes: data blocks written
    int episodesPerRun = 1;
    QList<Channel> channels{Channel()};
    QString comment = QStringLiteral("built for a test");
    qint16 activeDAC = 0;
    QList<Dac> dacs{Dac{}, Dac{}};
    QList<Tag> tags;
    bool withCRC = false;
    bool compressed = false;
    bool withEpochs = true;    // an epoch-per-DAC and an epoch section
    bool withUserList = true;  // one user list
    float adcRange = 10.0f;
    qint32 adcResolution = 32768;
    // The stored sample of a channel (sequence position), episode (from 0) and point; the
    // default is a small pattern that tells all three apart.
    std::function<double(int channel, int episode, int point)> sample;

    static double defaultSample(int channel, int episode, int point);
    double sampleAt(int channel, int episode, int point) const;

    // Offset of the data section.
    qint64 dataOffset() const;
    // Writes the whole file; false when a write fails.
    bool write(QIODevice &device) const;
    QByteArray build() const;
    bool writeTo(const QString &path) const;
};

// The two-channel recording whose file-info block the section fuzz target keeps; its bytes
// after the block are that target's seed.
Builder sectionsFuzzRecording();

} // namespace abf2
