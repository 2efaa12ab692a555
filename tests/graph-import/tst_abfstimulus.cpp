// Stimulus waveforms of ABF 1.x headers: epochs, per-episode values, user lists, holding,
// alternation, digital outputs and the errors of the channel functions.

#include "graph-import/ABFChannels.h"
#include "graph-import/ABFStimulus.h"

#include "StimulusFixtures.h"

#include <QPointF>
#include <QtTest>

#include <functional>
#include <vector>

using Setup = std::function<void(ABFFileHeader1 &)>;
// Lets Qt's meta-type system carry the std::function, so that a Setup can be a test data column.
// Rows wrap their lambdas in Setup(...) because the streamed value must have exactly the column's
// type.
Q_DECLARE_METATYPE(Setup)

namespace {

using stimulusfix::epoch;
using stimulusfix::userList;

// Returns the whole multiplexed episode, one value per sample of samplesPerEpisode, not per
// channel. The result of GenerateWaveform is handed out only if the caller passes ok.
std::vector<float> analog(const ABFFileHeader1 &h, unsigned dac, unsigned long episode, bool *ok = nullptr)
{
    // The fill value 12345 is no level used in the tests, so a sample the generator skipped shows
    // up as a mismatch instead of passing as 0.
    std::vector<float> out(size_t(h.samplesPerEpisode), 12345.0f);
    const bool generated = GenerateWaveform(&h, dac, episode, out.data());
    if (ok)
        *ok = generated;
    return out;
}

// Drops the return value of the generator, so callers check words only. Return values and error
// codes are covered by digitalErrors.
std::vector<quint32> digital(const ABFFileHeader1 &h, unsigned long episode)
{
    std::vector<quint32> out(size_t(h.samplesPerEpisode), 0xDEADu);
    GenerateDigitalWaveform(&h, episode, out.data());
    return out;
}

// A header with digital outputs on, driven by epoch 0 of output 0 (100 samples).
ABFFileHeader1 digitalHeader()
{
    ABFFileHeader1 h = stimulusfix::header();
    h.digitalEnable = 1;
    h.digitalHolding = 0;
    // Ten-sample periods with a pulse of 3. Bit 1 is the steady epoch pattern and bit 2 the train,
    // so with active-high logic a word is 3 in the pulse and 1 in the rest of the period.
    epoch(h, 0, 0, 1, 0.0f, 100, 0.0f, 10, 3);
    h.digitalValue[0] = 1;
    h.digitalTrainValue[0] = 2;
    h.digitalTrainActiveLogic = 1;
    return h;
}

// The kept inputs of the stimulus fuzz target: header records of the fixtures.
QList<std::pair<QString, QByteArray>> fuzzSeeds()
{
    // Changing any value here changes the record bytes, and fuzzSeedsAreTheFixtures then fails
    // until the stored seeds are written again.
    ABFFileHeader1 lists = stimulusfix::header(1, 2000, 6);
    lists.interEpisodeLevel[0] = 1;
    epoch(lists, 0, 0, 1, -80.0f, 100, 10.0f);
    epoch(lists, 0, 1, 3, 10.0f, 1000, 0.0f, 300, 150);
    userList(lists, 0, 21, "-70,-50,-30", true);
    ABFFileHeader1 trains = stimulusfix::header(2, 4000, 4);
    trains.waveformEnable[1] = 1;
    trains.waveformSource[1] = 1;
    trains.conditEnable[1] = 1;
    trains.postTrainPeriod[1] = 5.0f;
    // Even types go to output 0 and odd types to output 1, each in slot type - 2, so both outputs
    // have unused slots between their epochs. Type 2 lands in slot 0 of output 0, which keeps
    // epochType[0][0] nonzero as the seed test demands. Type 5 gets period 0 to include the train
    // without a period.
    for (int type = 2; type <= 9; ++type)
        epoch(trains, type % 2, type - 2, type, float(type), 100, 1.0f, type == 5 ? 0 : 30, 10);
    userList(trains, 0, 41, "20 30 0");
    ABFFileHeader1 bits = digitalHeader();
    bits.alternateDigitalOutputState = 1;
    bits.alternateDACOutputState = 1;
    bits.digitalInterEpisode = 1;
    // Period 0 with a width of 4, and a duration of 3000 that is longer than the episode.
    epoch(bits, 1, 0, 3, 5.0f, 3000, 0.0f, 0, 4);
    userList(bits, 0, 11, "1*0*,0*1*", true);
    // Keeps only the first ABF1_HEADERSIZE bytes of the fixture file; whatever follows the header
    // is not part of a seed.
    const auto record = [](const ABFFileHeader1 &h) { return stimulusfix::file(h).left(ABF1_HEADERSIZE); };
    return {{"steps-and-lists", record(lists)}, {"trains-two-outputs", record(trains)},
            {"digital-alternating", record(bits)}};
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name and the suffix _data. A row
// holds a Setup that alters a fresh fixture header, the arguments of the call and the expected
// result, so rows don't influence each other and state only what differs from the fixture.
class TestAbfStimulus : public QObject {
    Q_OBJECT
private slots:
    // Samples of output 0 at indices counted from the first epoch (negative: the holding
    // samples before it); the header holds 2000 samples, 31 of them holding at -70.
    void analogEpochs_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<unsigned>("episode");
        QTest::addColumn<QList<QPointF>>("samples");

        // Increments count from episode 1: -80 + 2 * 10 = -60 in episode 3. Indices 99 and 100 pin
        // the epoch's last sample and the return to holding.
        QTest::newRow("step, episode 3 of increment 10")
            << Setup([](auto &h) { epoch(h, 0, 0, 1, -80.0f, 100, 10.0f); }) << 3u
            << QList<QPointF>{{-1, -70}, {0, -60}, {99, -60}, {100, -70}};
        // Both settings expect the same values: a level list past its end stays at its last item,
        // -30, even with repeat on. Train period lists differ, see userListValues_data. The list
        // also replaces the increment, which would give -60 in episode 3.
        for (bool repeat : {false, true}) {
            const Setup listed = [repeat](auto &h) {
                epoch(h, 0, 0, 1, -80.0f, 100, 10.0f);
                userList(h, 0, 21, "-70,-50,-30", repeat);
            };
            const char *tag = repeat ? "level list, repeat" : "level list";
            QTest::newRow(qPrintable(QString("%1, episode 3").arg(tag))) << listed << 3u
                                                                        << QList<QPointF>{{0, -30}};
            QTest::newRow(qPrintable(QString("%1, episode 5").arg(tag))) << listed << 5u
                                                                        << QList<QPointF>{{0, -30}};
        }
        // Episode 2 takes 20 from the list in place of the stored 100, so the second epoch starts
        // at 20 and its 10 samples end at 29.
        QTest::newRow("duration list, later epochs keep their places")
            << Setup([](auto &h) {
                   epoch(h, 0, 0, 1, 5.0f, 100);
                   epoch(h, 0, 1, 1, 7.0f, 10);
                   userList(h, 0, 31, "10, 20");
               })
            << 2u << QList<QPointF>{{19, 5}, {20, 7}, {29, 7}, {30, -70}};
        // Three periods of 300 leave 100 samples. That is as long as the pulse, so a fourth pulse
        // fills 900 to 999.
        QTest::newRow("pulse train, remainder at least the width pulses")
            << Setup([](auto &h) { epoch(h, 0, 0, 3, 10.0f, 1000, 0.0f, 300, 100); }) << 1u
            << QList<QPointF>{{0, 10}, {99, 10}, {100, -70}, {300, 10}, {600, 10}, {900, 10}, {999, 10}};
        // The same 100 samples are left over, but a pulse now needs 150, so none is started and
        // the output stays at -70 from 900 on.
        QTest::newRow("pulse train, short remainder stays at the previous level")
            << Setup([](auto &h) { epoch(h, 0, 0, 3, 10.0f, 1000, 0.0f, 300, 150); }) << 1u
            << QList<QPointF>{{600, 10}, {749, 10}, {750, -70}, {900, -70}, {999, -70}};
        // The first 500 samples are at the holding level -70 and not at 40, the level of the epoch
        // before; the other 500 are at 20.
        QTest::newRow("resistance test: half holding, half level")
            << Setup([](auto &h) {
                   epoch(h, 0, 0, 1, 40.0f, 10);
                   epoch(h, 0, 1, 6, 20.0f, 1000);
               })
            << 1u << QList<QPointF>{{10, -70}, {509, -70}, {510, 20}, {1009, 20}};
        // The step is (30 - -70) / 100 = 1 and is already applied to the first sample: -69 at
        // index 0, -70 + 50 = -20 at 49, and exactly 30 at 99.
        QTest::newRow("ramp from the previous level ends at its level")
            << Setup([](auto &h) { epoch(h, 0, 0, 2, 30.0f, 100); }) << 1u
            << QList<QPointF>{{0, -69}, {49, -20}, {99, 30}, {100, -70}};
        // Rises over 50 samples and falls over the other 50 of each period. The 50 samples after
        // two periods stay at 0: unlike the pulse train, a triangle isn't started in an incomplete
        // period, even when its width would fit.
        QTest::newRow("triangle")
            << Setup([](auto &h) {
                   h.dacHoldingLevel[0] = 0;
                   epoch(h, 0, 0, 4, 10.0f, 250, 0.0f, 100, 50);
               })
            << 1u << QList<QPointF>{{0, 0}, {25, 5}, {50, 10}, {75, 5}, {125, 5}, {200, 0}, {249, 0}};
        // With W = 0 there is no rising part to divide by, so each period starts at the full level
        // and is back halfway, at 5, after 50 samples.
        QTest::newRow("triangle W = 0 falls from the level")
            << Setup([](auto &h) {
                   h.dacHoldingLevel[0] = 0;
                   epoch(h, 0, 0, 4, 10.0f, 200, 0.0f, 100, 0);
               })
            << 1u << QList<QPointF>{{0, 10}, {50, 5}, {150, 5}};
        // The opposite limit has no falling part. Index 99 is at 10 * 99 / 100 = 9.9 and index 100
        // drops straight to the start of the next rise.
        QTest::newRow("triangle W = P rises to the level")
            << Setup([](auto &h) {
                   h.dacHoldingLevel[0] = 0;
                   epoch(h, 0, 0, 4, 10.0f, 200, 0.0f, 100, 100);
               })
            << 1u << QList<QPointF>{{0, 0}, {50, 5}, {99, 9.9}, {100, 0}};
        // One period goes from the base to the level and back, with the peak at half the period.
        // Index 225 lies in the incomplete third period and stays at 0, where a continued curve
        // would have 5.
        QTest::newRow("cosine")
            << Setup([](auto &h) {
                   h.dacHoldingLevel[0] = 0;
                   epoch(h, 0, 0, 5, 10.0f, 250, 0.0f, 100);
               })
            << 1u << QList<QPointF>{{0, 0}, {25, 5}, {50, 10}, {150, 10}, {225, 0}};
        // The width of 40 is split into 20 samples at +10 and 20 at -10, followed by the base
        // level. The 30 samples after two periods are too few for another pair and stay at 0.
        QTest::newRow("biphasic")
            << Setup([](auto &h) {
                   h.dacHoldingLevel[0] = 0;
                   epoch(h, 0, 0, 7, 10.0f, 230, 0.0f, 100, 40);
               })
            << 1u << QList<QPointF>{{0, 10}, {19, 10}, {20, -10}, {39, -10}, {40, 0}, {100, 10}, {120, -10}, {200, 0}, {210, 0}};
        // Without a period the width is ignored too: index 50 lies beyond the width of 40 and
        // still has the level.
        for (int type : {3, 4, 5, 7})
            QTest::newRow(qPrintable(QString("train type %1 with period 0 is a step").arg(type)))
                << Setup([type](auto &h) { epoch(h, 0, 0, type, 10.0f, 100, 0.0f, 0, 40); }) << 1u
                << QList<QPointF>{{0, 10}, {50, 10}, {99, 10}, {100, -70}};
        // The third epoch must start at index 0. A duration of -50 taken literally would move the
        // position back before the first epoch.
        QTest::newRow("zero and negative durations skip the epoch")
            << Setup([](auto &h) {
                   epoch(h, 0, 0, 1, 1.0f, 0);
                   epoch(h, 0, 1, 1, 2.0f, -50);
                   epoch(h, 0, 2, 1, 3.0f, 10);
               })
            << 1u << QList<QPointF>{{0, 3}, {9, 3}, {10, -70}};
        // In episode 2 the last epoch is at 20 + 5 = 25, held up to index 1968, the final sample.
        // The holding part before the epochs shows 20, the last level of episode 1.
        QTest::newRow("inter-episode level: the rest and the next holding are the last level")
            << Setup([](auto &h) {
                   h.interEpisodeLevel[0] = 1;
                   epoch(h, 0, 0, 1, -80.0f, 100, 10.0f);
                   epoch(h, 0, 1, 1, 20.0f, 100, 5.0f);
               })
            << 2u << QList<QPointF>{{-31, 20}, {-1, 20}, {0, -70}, {100, 25}, {1968, 25}};
        // Only the samples before the first epoch take -55; after the epochs the output returns to
        // its normal holding level of -70.
        QTest::newRow("conditioning train holds at its post-train level")
            << Setup([](auto &h) {
                   h.conditEnable[0] = 1;
                   h.postTrainPeriod[0] = 10.0f;
                   h.postTrainLevel[0] = -55.0f;
                   epoch(h, 0, 0, 1, 0.0f, 100);
               })
            << 1u << QList<QPointF>{{-1, -55}, {0, 0}, {100, -70}};
        QTest::newRow("alternating outputs: episode 1 of output 0 is the waveform")
            << Setup([](auto &h) {
                   h.alternateDACOutputState = 1;
                   epoch(h, 0, 0, 1, 10.0f, 100);
               })
            << 1u << QList<QPointF>{{0, 10}, {100, -70}};
        // Output 0 has its waveform in odd episodes. In even ones it rests at holding for the
        // whole episode, pulses included, and the call still succeeds.
        QTest::newRow("alternating outputs: episode 2 of output 0 is flat")
            << Setup([](auto &h) {
                   h.alternateDACOutputState = 1;
                   epoch(h, 0, 0, 3, 10.0f, 100, 0.0f, 10, 5);
               })
            << 2u << QList<QPointF>{{-1, -70}, {0, -70}, {50, -70}, {1968, -70}};
        // Passing episodesPerRun is no error: analogEpochs also requires a true result here. Only
        // an episode beyond actualEpisodes is refused, see waveformErrors_data.
        QTest::newRow("episode past the run is all holding")
            << Setup([](auto &h) {
                   h.episodesPerRun = 2;
                   epoch(h, 0, 0, 1, 10.0f, 100);
               })
            << 3u << QList<QPointF>{{-31, -70}, {0, -70}, {1968, -70}};
    }
    void analogEpochs()
    {
        QFETCH(Setup, setup);
        QFETCH(unsigned, episode);
        QFETCH(QList<QPointF>, samples);
        ABFFileHeader1 h = stimulusfix::header();
        setup(h);
        bool ok = false;
        const std::vector<float> out = analog(h, 0, episode, &ok);
        QVERIFY(ok);
        for (const QPointF &s : samples) {
            // 31 is the holding length for the fixture's 2000 samples (2000 / 64, rounded down),
            // so index 1968 is the last sample, 1999. A row that changes the samples or channels
            // would shift this origin.
            const int at = 31 + int(s.x());
            // The tolerance is there because the buffer holds floats and values such as 9.9 have
            // no exact float form.
            QVERIFY2(std::abs(out[size_t(at)] - s.y()) < 1e-4,
                     qPrintable(QString("sample %1: %2, expected %3").arg(at).arg(out[size_t(at)]).arg(s.y())));
        }
    }

    void unknownEpochTypeIsAStep()
    {
        ABFFileHeader1 h = stimulusfix::header();
        epoch(h, 0, 0, 9, 10.0f, 100);
        epoch(h, 0, 1, 1, 20.0f, 10);
        // Has to come before the call that logs. The test also fails if this exact message never
        // appears, so it checks the report as well as the samples.
        QTest::ignoreMessage(QtDebugMsg, "ABF epoch type 9 generated as a step");
        const std::vector<float> out = analog(h, 0, 1);
        // Samples 31 and 130 are the first and last of the 100-sample epoch; 131 shows that the
        // next epoch follows directly.
        QCOMPARE(out[31], 10.0f);
        QCOMPARE(out[130], 10.0f);
        QCOMPARE(out[131], 20.0f);
    }

    // User-list values by episode, through the per-episode getters.
    void userListValues_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<std::function<qint64(const ABFFileHeader1 &, unsigned long)>>("value");
        QTest::addColumn<unsigned>("episode");
        QTest::addColumn<qint64>("expected");
        using Get = std::function<qint64(const ABFFileHeader1 &, unsigned long)>;
        // Both getters ask for epoch 2 of output 0. The last digit of the list parameter selects
        // the epoch, so 43 is the train period and 53 the pulse width of epoch 2.
        const Get period = [](const auto &h, unsigned long e) { return GetEpochTrainPeriod(&h, 0, e, 2); };
        const Get width = [](const auto &h, unsigned long e) { return GetEpochTrainPulseWidth(&h, 0, e, 2); };
        const Setup periods = [](auto &h) { userList(h, 0, 43, "100,200,300"); };
        const Setup repeated = [](auto &h) { userList(h, 0, 43, "100, 200 ,300", true); };
        // Past the end the last item stays in force. With repeat the items cycle: episode 5 gives
        // index (5 - 1) % 3 = 1, which is 200.
        QTest::newRow("train period list, episode 5") << periods << period << 5u << qint64(300);
        QTest::newRow("train period list, episode 5, repeat") << repeated << period << 5u << qint64(200);
        QTest::newRow("train period list, episode 1") << periods << period << 1u << qint64(100);
        // The list belongs to output 1 here, so the getter for output 0 falls back to the stored
        // period of 7.
        QTest::newRow("train period list of another output is not used") << Setup([](auto &h) {
            h.activeDACChannel = 1;
            userList(h, 0, 43, "100,200,300");
            h.epochPulsePeriod[0][2] = 7;
        }) << period << 2u << qint64(7);
        // Blanks separate items as commas do. Episode 4 gives index (4 - 1) % 2 = 1, the 6.
        QTest::newRow("pulse width list, cycling") << Setup([](auto &h) { userList(h, 0, 53, "5 6", true); })
                                                 << width << 4u << qint64(6);
        // An enabled list without items gives 0 and doesn't fall back to the stored period.
        QTest::newRow("empty list is 0") << Setup([](auto &h) { userList(h, 0, 43, ""); }) << period << 3u
                                         << qint64(0);
        // 2000000000 + 2 * 2000000000 = 6000000000, beyond the 32-bit limit of 2147483647, so the
        // sum has to be formed in 64 bits.
        QTest::newRow("duration grows by its increment in 64 bits") << Setup([](auto &h) {
            epoch(h, 0, 0, 1, 0.0f, 2000000000);
            h.epochDurationIncrement[0][0] = 2000000000;
        }) << Get([](const auto &h, unsigned long e) { return ABFH1_GetEpochDuration(&h, 0, e, 0); })
                                                                    << 3u << qint64(6000000000);
        QTest::newRow("duration list, blanks and later episodes take the last")
            << Setup([](auto &h) {
                   epoch(h, 0, 4, 1, 0.0f, 1);
                   userList(h, 0, 35, " 12, 34");
               })
            << Get([](const auto &h, unsigned long e) { return ABFH1_GetEpochDuration(&h, 0, e, 4); }) << 9u
            << qint64(34);
        // Type 0 switches the epoch off, whatever duration is stored with it.
        QTest::newRow("disabled epoch has duration 0") << Setup([](auto &h) { epoch(h, 0, 0, 0, 5.0f, 100); })
                                                       << Get([](const auto &h, unsigned long e) {
                                                              return ABFH1_GetEpochDuration(&h, 0, e, 0);
                                                          }) << 1u << qint64(0);
        // 256 characters without a terminating zero are read within the field.
        QTest::newRow("unterminated list text") << Setup([](auto &h) {
            // The list is enabled first and its text overwritten afterwards, which leaves no room
            // for a terminator. The 256 digits form one number that is limited to the largest
            // 32-bit value instead of wrapping round.
            userList(h, 0, 43, "");
            std::memset(h.userListText[0], '7', 256);
            h.userListRepeat[0] = 0;
        }) << period << 1u << qint64(std::numeric_limits<qint32>::max());
    }
    void userListValues()
    {
        QFETCH(Setup, setup);
        using Get = std::function<qint64(const ABFFileHeader1 &, unsigned long)>;
        // The alias is needed because QFETCH is a macro: the comma inside the std::function type
        // would be taken as an argument separator.
        QFETCH(Get, value);
        QFETCH(unsigned, episode);
        ABFFileHeader1 h = stimulusfix::header();
        setup(h);
        QTEST(value(h, episode), "expected");
    }

    void userListTable()
    {
        // A full text of one-character items; indices past the table are ignored.
        ABFFileHeader1 h = stimulusfix::header();
        userList(h, 2, 41, "");
        // The loop turns the commas at even positions into digits, giving "1,1,...,1,". That makes
        // 128 items, and the comma at the end adds none.
        std::memset(h.userListText[2], ',', 256);
        for (int i = 0; i < 256; i += 2)
            h.userListText[2][i] = '1';
        CUserList list;
        list.Initialize(&h, 2);
        QCOMPARE(list.count, 128u);
        QCOMPARE(list.epoch, 0);
        // An index far past the end returns the last item while repeat is off.
        QCOMPARE(list.GetItem(1000, nullptr).integer, 1);
        // Index 129 is the first past the 128 items. The check of values[128] shows that the 5 was
        // dropped and not stored one place behind them.
        list.SetItem(129, "5");
        list.SetBinary(400, "1111");
        QCOMPARE(list.values[128].integer, 0);

        userList(h, 1, 23, "1.5 -2.25", true);
        // The same object is initialized again, so nothing of the 128 earlier items may remain.
        // Items are numbered from 1: item 2 is -2.25.
        list.Initialize(&h, 1);
        // Starts as true so that the check below proves GetItem has written false.
        bool isInteger = true;
        QCOMPARE(list.GetItem(2, &isInteger).real, -2.25f);
        QVERIFY(!isInteger);
        QCOMPARE(list.epoch, 2);
        // To this getter the whole text is one entry, which also serves episode 2; the number read
        // from it ends at the blank.
        QCOMPARE(GetFloatEntry(&h, 1, 2), 1.5f); // entries are split at commas only
        QCOMPARE(ABFH1_GetEpochLevel(&h, 1, 1, 2), 0.0f); // type 0: the list is not read

        CUserList none;
        // A list index without a list must leave an empty table, from which GetItem gives 0
        // instead of looking for a last item.
        none.Initialize(&h, 7);
        QCOMPARE(none.count, 0u);
        QCOMPARE(none.GetItem(3, nullptr).integer, 0);
    }

    void bitPatterns_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("train");
        // The characters stand for the bits 8, 4, 2 and 1 from left to right. A 1 sets its bit in
        // the level, a * in the train: level 8, train 4 + 1 = 5.
        QTest::newRow("1*0*") << QByteArray("1*0*") << 8 << 5;
        QTest::newRow("1*01") << QByteArray("1*01") << 9 << 4;
        QTest::newRow("only four count") << QByteArray("1111*") << 15 << 0;
        // A short text is aligned to the left, so the missing characters leave the low bits at 0.
        QTest::newRow("short") << QByteArray("1*") << 8 << 4;
        QTest::newRow("empty") << QByteArray("") << 0 << 0;
    }
    void bitPatterns()
    {
        QFETCH(QByteArray, text);
        QTEST(int(CUserList::GetDigitalLevelBitPattern(text.constData())), "level");
        QTEST(int(CUserList::GetDigitalTrainBitPattern(text.constData())), "train");
    }

    void holdingDuration_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<qint64>("duration");
        // 1000 / 64 is 15 when rounded down.
        QTest::newRow("one channel") << Setup([](auto &h) { h.samplesPerEpisode = 1000; }) << qint64(15);
        // The 15 samples are cut to 14, a multiple of the channel count, so that the first epoch
        // starts on a whole frame.
        QTest::newRow("two channels") << Setup([](auto &h) {
            h.samplesPerEpisode = 1000;
            h.adcChannelCount = 2;
        }) << qint64(14);
        // Such files have their own rule: 12 samples, where 1024 / 64 would give 16.
        QTest::newRow("converted Clampex file") << Setup([](auto &h) {
            h.samplesPerEpisode = 1024;
            h.fileType = ABF1_CLAMPEX;
        }) << qint64(12);
        // 40 / 64 rounds down to 0, which is raised to one sample for each of the 4 channels.
        QTest::newRow("at least one frame") << Setup([](auto &h) {
            h.samplesPerEpisode = 40;
            h.adcChannelCount = 4;
        }) << qint64(4);
        QTest::newRow("no output") << Setup([](auto &h) { h.waveformSource[0] = 0; }) << qint64(0);
        // Digital outputs need the holding part too, so the 31 samples remain although the analog
        // waveform is off.
        QTest::newRow("digital outputs alone") << Setup([](auto &h) {
            h.waveformEnable[0] = 0;
            h.digitalEnable = 1;
        }) << qint64(31);
    }
    void holdingDuration()
    {
        QFETCH(Setup, setup);
        ABFFileHeader1 h = stimulusfix::header();
        setup(h);
        QTEST(ABFH1_GetHoldingDuration(&h), "duration");
    }

    void waveformErrors_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<unsigned>("dac");
        QTest::addColumn<unsigned>("episode");
        QTest::addColumn<int>("error");
        const Setup none = [](auto &) {};
        // The fixture has 10 episodes, numbered from 1, so 0 and 11 are the nearest numbers
        // outside the range.
        QTest::newRow("episode beyond the actual episodes") << none << 0u << 11u << ABFH_EEPISODERANGE;
        QTest::newRow("episode 0") << none << 0u << 0u << ABFH_EEPISODERANGE;
        QTest::newRow("waveform disabled") << Setup([](auto &h) { h.waveformEnable[0] = 0; }) << 0u << 1u
                                           << ABFH_EEPISODERANGE;
        QTest::newRow("no source") << Setup([](auto &h) { h.waveformSource[0] = 0; }) << 0u << 1u
                                   << ABFH_EEPISODERANGE;
        QTest::newRow("output 2") << none << 2u << 1u << ABFH_EEPISODERANGE;
        QTest::newRow("DAC file") << Setup([](auto &h) { h.waveformSource[0] = 2; }) << 0u << 1u
                                  << ABFH_EDACFILEWAVEFORM;
        // The durations alone fill the 2000 samples; the 31 holding samples push the end past
        // them.
        QTest::newRow("epochs past the end") << Setup([](auto &h) {
            epoch(h, 0, 0, 1, 1.0f, 1000);
            epoch(h, 0, 1, 1, 2.0f, 1000);
        }) << 0u << 1u << ABFH_EEPOCHLENGTH;
        // Adding the holding samples to the largest 32-bit duration would overflow 32 bits. The
        // large period and width put the pulse arithmetic under the same strain.
        QTest::newRow("huge duration") << Setup([](auto &h) {
            h.adcChannelCount = 16;
            h.samplesPerEpisode = 2048;
            epoch(h, 0, 0, 3, 1.0f, 2147483647, 0.0f, 2147483647, 2147483647);
        }) << 0u << 1u << ABFH_EEPOCHLENGTH;
        // The duration comes to 2147483647 squared, about 4.6e18. That fits 64 bits, but a further
        // factor of 16 for the channels would not. The level, about 2e39, is beyond the range of a
        // float.
        QTest::newRow("huge increment, last possible episode") << Setup([](auto &h) {
            h.adcChannelCount = 16;
            h.samplesPerEpisode = 2048;
            h.actualEpisodes = h.episodesPerRun = 2147483647;
            epoch(h, 0, 0, 1, 1.0f, 2147483647, 1e30f);
            h.epochDurationIncrement[0][0] = 2147483647;
        }) << 0u << 2147483647u << ABFH_EEPOCHLENGTH;
        // 31 + 1969 = 2000, the longest epoch that fits.
        QTest::newRow("fits") << Setup([](auto &h) { epoch(h, 0, 0, 1, 1.0f, 1969); }) << 0u << 1u << 0;
    }
    void waveformErrors()
    {
        QFETCH(Setup, setup);
        QFETCH(unsigned, dac);
        QFETCH(unsigned, episode);
        QFETCH(int, error);
        ABFFileHeader1 h = stimulusfix::header();
        setup(h);
        // ABFH1_GetWaveformEx gives one point per frame, so the buffer is smaller than the one in
        // analog by the channel count.
        std::vector<float> out(size_t(h.samplesPerEpisode / h.adcChannelCount), 12345.0f);
        // Starting at -1 shows that the error is also written on success, as 0.
        int got = -1;
        QCOMPARE(ABFH1_GetWaveformEx(&h, dac, episode, out.data(), &got), error == 0);
        QCOMPARE(got, error);
        // Range and source errors are found before any output is written. An epoch that is too
        // long is reported as well, but the buffer is then filled completely, which the other
        // branch checks.
        if (error == ABFH_EEPISODERANGE || error == ABFH_EDACFILEWAVEFORM)
            QCOMPARE(out.front(), 12345.0f); // nothing generated
        else
            QVERIFY(std::none_of(out.begin(), out.end(), [](float v) { return v == 12345.0f; }));
    }

    void twoChannelsTakeTheEvenPositions()
    {
        ABFFileHeader1 h = stimulusfix::header(2, 1000);
        // The 10 frames of the epoch cover 20 multiplexed samples, so the ramp climbs (30 - -70) /
        // 20 = 5 per sample.
        epoch(h, 0, 0, 2, 30.0f, 10); // a ramp: every sample differs
        const std::vector<float> full = analog(h, 0, 1);
        std::vector<float> points(500, 12345.0f);
        int error = -1;
        QVERIFY(ABFH1_GetWaveformEx(&h, 0, 1, points.data(), &error));
        for (size_t k = 0; k < points.size(); ++k)
            QCOMPARE(points[k], full[2 * k]);
        QCOMPARE(points[6], -70.0f);  // holding: 14 samples, 7 points
        QCOMPARE(points[7], -65.0f);  // first of 20 ramp samples
        // Point 16 is multiplexed sample 32, the 19th of the ramp, which gives 25.
        QCOMPARE(points[16], -70.0f + 19 * 5.0f);
    }

    void digitalTrains_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<unsigned>("episode");
        QTest::addColumn<QList<QPointF>>("words");
        QTest::newRow("active high: the pulse carries the train")
            << Setup([](auto &) {}) << 1u
            << QList<QPointF>{{-1, 0}, {0, 3}, {2, 3}, {3, 1}, {10, 3}, {99, 1}, {100, 0}};
        // The train bit is inverted: 1 during the three pulse samples and 1 + 2 = 3 for the rest
        // of the period.
        QTest::newRow("active low: outside the pulse") << Setup([](auto &h) { h.digitalTrainActiveLogic = 0; })
                                                       << 1u << QList<QPointF>{{0, 1}, {2, 1}, {3, 3}, {9, 3}};
        QTest::newRow("train period 0 gives the epoch pattern")
            << Setup([](auto &h) { h.epochPulsePeriod[0][0] = 0; }) << 1u
            << QList<QPointF>{{0, 1}, {50, 1}, {99, 1}, {100, 0}};
        // The holding bits join only outside the pulse: 3 inside it, 1 | 4 = 5 between pulses, and
        // 4 alone outside the epoch.
        QTest::newRow("holding pattern ORed outside the pulse")
            << Setup([](auto &h) { h.digitalHolding = 4; }) << 1u << QList<QPointF>{{-1, 4}, {0, 3}, {5, 5}, {100, 4}};
        // The item for episode 2 replaces both stored patterns: level 8 and train 5 give 13 in the
        // pulse and 8 after it.
        QTest::newRow("list item 1*0* for the epoch")
            << Setup([](auto &h) { userList(h, 0, 11, "0001,1*0*"); }) << 2u
            << QList<QPointF>{{0, 8 | 5}, {3, 8}, {100, 0}};
        // Before the first epoch, episode 2 still shows 2, from the item of episode 1. Its own
        // pattern of 4 then lasts to the end of the episode.
        QTest::newRow("inter-episode pattern carries over")
            << Setup([](auto &h) {
                   h.digitalInterEpisode = 1;
                   h.epochPulsePeriod[0][0] = 0;
                   userList(h, 0, 11, "0010,0100");
               })
            << 2u << QList<QPointF>{{-31, 2}, {-1, 2}, {0, 4}, {100, 4}, {1968, 4}};
        // The text 11 sets the two highest bits, 8 and 4, since patterns are read from the left.
        QTest::newRow("holding pattern from its list") << Setup([](auto &h) { userList(h, 0, 9, "1,11"); }) << 2u
                                                       << QList<QPointF>{{-1, 8 | 4}, {1968, 8 | 4}};
        QTest::newRow("epoch past the end is cut") << Setup([](auto &h) {
            h.epochPulsePeriod[0][0] = 0;
            h.epochInitDuration[0][0] = 100000;
        }) << 1u << QList<QPointF>{{0, 1}, {1968, 1}};
        // Episode 2 uses the epochs of output 1 and the alternate pattern: 6 for 50 samples, where
        // output 0 would have lasted 100.
        QTest::newRow("alternate tables on the other output") << Setup([](auto &h) {
            h.alternateDigitalOutputState = 1;
            epoch(h, 1, 0, 1, 0.0f, 50);
            h.alternateDigitalValue[0] = 6;
        }) << 2u << QList<QPointF>{{0, 6}, {49, 6}, {50, 0}};
    }
    void digitalTrains()
    {
        QFETCH(Setup, setup);
        QFETCH(unsigned, episode);
        QFETCH(QList<QPointF>, words);
        // Rows start from digitalHeader, not from the plain fixture header, so an empty setup
        // already has a train.
        ABFFileHeader1 h = digitalHeader();
        setup(h);
        const std::vector<quint32> out = digital(h, episode);
        for (const QPointF &w : words) {
            const int at = 31 + int(w.x());
            QVERIFY2(out[size_t(at)] == quint32(w.y()),
                     qPrintable(QString("word %1: %2, expected %3").arg(at).arg(out[size_t(at)]).arg(w.y())));
        }
    }

    void digitalErrors()
    {
        ABFFileHeader1 h = digitalHeader();
        std::vector<quint32> out(2000);
        int error = -1;
        QVERIFY(ABFH1_GetDigitalWaveform(&h, 0, 10, out.data(), &error));
        QCOMPARE(error, 0);
        QVERIFY(!ABFH1_GetDigitalWaveform(&h, 0, 11, out.data(), &error));
        QCOMPARE(error, ABFH_EEPISODERANGE);
        // Switched-off digital outputs report the same error as an episode out of range, even for
        // the valid episode 1.
        h.digitalEnable = 0;
        QVERIFY(!ABFH1_GetDigitalWaveform(&h, 0, 1, out.data(), &error));
        QCOMPARE(error, ABFH_EEPISODERANGE);
    }

    void timebase()
    {
        ABFFileHeader1 h = stimulusfix::header(2, 8);
        // With two channels, 200 microseconds per sample make 0.4 ms per point. Multiplexed index
        // 4 is point 2, so the times run 1.0, 1.2, 1.4, 1.8.
        h.secondSampleInterval = 200.0f;
        h.clockChange = 4;
        // The array has room for 8 values but the episode has only 4 points. The zeros make
        // visible that nothing is written after them.
        double times[8] = {};
        GetTimebase(&h, 1.0, times, 8);
        // Four points of 0.2 ms; the step changes after multiplexed index 4.
        QCOMPARE(times[0], 1.0);
        QCOMPARE(times[2], 1.4);
        QCOMPARE(times[3], 1.8);
        QCOMPARE(times[4], 0.0); // one episode only
    }

    // The kept seeds are the fixtures' records (VESPOLAR_WRITE_FUZZ_SEEDS=1 writes them).
    void fuzzSeedsAreTheFixtures()
    {
        // In write mode the files are replaced and the loop moves on, so the comparisons below are
        // skipped. A second run without the variable checks them.
        const bool write = qEnvironmentVariableIsSet("VESPOLAR_WRITE_FUZZ_SEEDS");
        const QDir dir(QStringLiteral(VESPOLAR_SOURCE_DIR "/tests/fuzz/corpus/fuzz_abfstimulus"));
        for (const auto &[name, bytes] : fuzzSeeds()) {
            QFile file(dir.filePath(name));
            if (write) {
                QVERIFY(file.open(QIODevice::WriteOnly));
                QCOMPARE(file.write(bytes), bytes.size());
                continue;
            }
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            // Compares every byte, so a change to a fixture or to the header layout shows here.
            // Reading leaves the file at its end, hence the rewind before the header reader.
            QVERIFY2(file.readAll() == bytes, qPrintable(name));
            // The header reader takes each seed whole.
            file.seek(0);
            ABFFileHeader1 h;
            // The record is prepared before the reader fills it; keep this order.
            ABFH1_PrepareFullRecord(&h);
            int error = 0;
            QVERIFY2(ABFH1_ParamReader(file, &h, &error), qPrintable(name));
            // The user-list text must arrive at the same offset and in full, including the bytes
            // behind each text's end.
            QVERIFY(std::memcmp(h.userListText, bytes.constData() + offsetof(ABFFileHeader1, userListText),
                                sizeof h.userListText) == 0);
            QVERIFY(h.samplesPerEpisode > 0 && h.epochType[0][0] != 0);
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// the class because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// translation unit.
QTEST_GUILESS_MAIN(TestAbfStimulus)
#include "tst_abfstimulus.moc"
