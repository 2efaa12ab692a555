/*
 * Assembles old graph files byte by byte and checks the document that GraphDocument builds from
 * them. A Fork holds the column data, traceRecord and viewRecord write the saved states at the
 * offsets of three layouts, and writeLegacy puts both on disk as a data fork with an optional
 * AppleDouble sidecar. There, VSRT resource 0 is the view state, resource 1 a block of trace
 * records, and resources from 2 up hold one trace each. The offsets are spelled out as numbers, so
 * a wrong field position in the reader shows up as a mismatch. Warnings go to the shared list
 * gAlerts, which init empties before each run.
 */
#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/LegacyFileServicesFromFramework.h"
#include "data/LegacyGraphFile.h"
#include "data/LegacyViewState.h"
#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "support/AppleDoubleBuilder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr quint32 kVSRT = fourCharCode("VSRT");
constexpr quint32 kVpNt = fourCharCode("VpNt");
// QTest::ignoreMessage needs the exact text, and a test also fails when an announced message does
// not arrive. The message is therefore announced once for each trace expected to be dropped.
const char *const kColumnNotFound = "Error: column not found. File may be corrupt?";
const QString kEarlyEnd = QStringLiteral(
    "Reached the end of the file earlier than expected. \nThe file may be damaged or incomplete.");
const QString kNotVespolar
    = QStringLiteral("This file is not in Vespolar format. \nThe file may be empty or damaged.");
const QString kNewerVersion = QStringLiteral("This file was created by a more recent version of "
                                             "Vespolar. \nIt may not be read in correctly.");

// Filled through recordAlert, which is installed as a plain function and so has no test object to
// store into.
QStringList gAlerts;

// Column data converted in float arrays carry float rounding.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::fabs(b); }

void recordAlert(const QString &, const QString &text) { gAlerts.append(text); }

// ---- big-endian record assembly at given offsets ----

void put16(QByteArray &r, int at, qint16 v) { qToBigEndian(v, r.data() + at); }

void put32(QByteArray &r, int at, qint32 v) { qToBigEndian(v, r.data() + at); }

// bit_cast keeps the float's bit pattern, so only the byte order changes. Like the other put
// functions it does not extend r, which must already reach at + 4.
void putFloat(QByteArray &r, int at, float v)
{
    qToBigEndian(std::bit_cast<quint32>(v), r.data() + at);
}

// An 80-bit extended real, big-endian: sign and biased exponent, then 64 bits of significand
// with the integer bit.
void putExtended(QByteArray &r, int at, double v)
{
    quint16 head = 0;
    quint64 significand = 0;
    if (v != 0.0) {
        int e = 0;
        const double m = std::frexp(std::fabs(v), &e); // 0.5 <= m < 1
        // frexp yields m from 0.5 to below 1 while the format counts from a leading 1, hence e - 1
        // before the bias 16383. For 2.0, m is 0.5 and e is 2, so head is 0x4000.
        head = quint16((v < 0 ? 0x8000 : 0) | (e - 1 + 16383));
        // m * 2^64 lies from 2^63 to below 2^64, which sets the integer bit and still fits 64
        // bits; 2.0 gives 0x8000000000000000.
        significand = quint64(std::ldexp(m, 64));
    }
    qToBigEndian(head, r.data() + at);
    qToBigEndian(significand, r.data() + at + 2);
}

// A length of 0 or more overrides the length byte without changing the copied text, which lets a
// record claim more characters than it has. r must have room for text.size() + 1 bytes at the
// offset.
void putString(QByteArray &r, int at, const QByteArray &text, int length = -1)
{
    r[at] = char(length < 0 ? text.size() : length);
    std::memcpy(r.data() + at + 1, text.constData(), size_t(text.size()));
}

// ---- one trace state, written at the offsets of each layout ----

struct TraceFixture
{
    // Column numbers count from 1, and an error number of 0 stands for no column. x = 1 therefore
    // selects columns[0].
    qint16 x = 1, y = 2, error = 3, group = 1;
    bool shown = true;
    float yMin = -2, yMax = 8, yMinPositive = 0.5f;
    bool symbols = true;
    qint16 code = 5, size = 6;
    bool skipByPixels = false;
    qint16 skipDistance = 3;
    bool line = false;
    float thickness = 1.5f;
    bool histogram = true;
    qint16 gap = 10;
    QByteArray yTitle = "Current";
    char prefix = 0;
    QByteArray unit;
    qint16 power = 1;
    QByteArray suffix = QByteArray(40, 's'); // longer than its field
    // Different low bytes show that only the high byte of a 16-bit channel reaches QColor.
    quint16 red = 0x12FF, green = 0x5601, blue = 0x9A00;
    qint16 style = 2;
    float xMin = 0, xMax = 2;
    // The two flags differ, so a reader that swaps the neighbouring bytes is caught.
    bool regular = true, monotonic = false;
    float spacing = 0.25f;
    bool positive = true, negative = false;
    qint16 cap = 6;
};

// The tables below fill these members by position. A new member has to go into all three at the
// same place, or later offsets shift silently to the wrong field.
struct TraceOffsets
{
    int size, y, shown, group, yMin, yMax, yMinPositive, symbols, code, symbolSize, skipByPixels,
        skipDistance, line, thickness, histogram, gap, yTitle, prefix, unit, power, suffix, color,
        style, x, xMin, xMax, regular, monotonic, spacing, positive, negative, cap, error;
    // Widens each real from 4 to 10 bytes, as seen in yMin, yMax and yMinPositive at 52, 62 and
    // 72.
    bool extended; // floats as 80-bit reals
};

// Offsets from the layout tables of the three generations.
constexpr TraceOffsets kVersion4Trace
    = { 494, 40, 45, 48, 52, 56, 60, 84, 86, 88, 90, 92, 94, 96, 102, 104, 106, 362, 364, 396, 398,
          462, 468, 470, 472, 476, 480, 481, 484, 488, 489, 490, 492, false };
// Packed more tightly than version 4: fields from symbols on sit 2 bytes lower. From spacing on
// they sit 4 bytes lower, because spacing follows monotonic without padding.
constexpr TraceOffsets kVersion35Trace
    = { 490, 40, 45, 48, 52, 56, 60, 82, 84, 86, 88, 90, 92, 94, 100, 102, 104, 360, 362, 394, 396,
          460, 466, 468, 470, 474, 478, 479, 480, 484, 485, 486, 488, false };
constexpr TraceOffsets kOldPPCTrace
    = { 576, 40, 45, 48, 52, 62, 72, 124, 126, 128, 130, 132, 134, 136, 148, 150, 152, 408, 410,
          442, 444, 528, 534, 536, 538, 548, 558, 559, 560, 570, 571, 572, 574, true };

// A layout that is neither OldPPC nor Version35 takes the version-4 offsets.
const TraceOffsets &traceOffsets(int layout)
{
    return layout == LegacyLayout::OldPPC   ? kOldPPCTrace
        : layout == LegacyLayout::Version35 ? kVersion35Trace
                                            : kVersion4Trace;
}

QByteArray traceRecord(int layout, const TraceFixture &t)
{
    const TraceOffsets &o = traceOffsets(layout);
    QByteArray r(o.size, '\0');
    auto real = [&](int at, float v) {
        if (o.extended)
            putExtended(r, at, v);
        else
            putFloat(r, at, v);
    };
    put16(r, o.y, t.y);
    r[o.shown] = char(t.shown);
    put16(r, o.group, t.group);
    real(o.yMin, t.yMin);
    real(o.yMax, t.yMax);
    real(o.yMinPositive, t.yMinPositive);
    r[o.symbols] = char(t.symbols);
    put16(r, o.code, t.code);
    put16(r, o.symbolSize, t.size);
    r[o.skipByPixels] = char(t.skipByPixels);
    put16(r, o.skipDistance, t.skipDistance);
    r[o.line] = char(t.line);
    real(o.thickness, t.thickness);
    r[o.histogram] = char(t.histogram);
    put16(r, o.gap, t.gap);
    putString(r, o.yTitle, t.yTitle);
    r[o.prefix] = t.prefix;
    putString(r, o.unit, t.unit);
    put16(r, o.power, t.power);
    // 31 characters plus the length byte fill a 32-byte field, while the stored length says 255.
    // The reader has to cut the text to the field.
    putString(r, o.suffix, t.suffix.left(31), 255);
    put16(r, o.color, qint16(t.red));
    put16(r, o.color + 2, qint16(t.green));
    put16(r, o.color + 4, qint16(t.blue));
    put16(r, o.style, t.style);
    put16(r, o.x, t.x);
    real(o.xMin, t.xMin);
    real(o.xMax, t.xMax);
    r[o.regular] = char(t.regular);
    r[o.monotonic] = char(t.monotonic);
    real(o.spacing, t.spacing);
    r[o.positive] = char(t.positive);
    r[o.negative] = char(t.negative);
    put16(r, o.cap, t.cap);
    put16(r, o.error, t.error);
    return r;
}

// ---- view states ----

struct ViewOffsets
{
    int size, count, title, prefix, unit, power, suffix;
};

// A version of 0 means the usual number of the layout, 3.5 or 4.1; another value lets a version-4
// shaped record claim, say, 5.0. The old PowerPC record ignores the argument and stores 2.04.
QByteArray viewRecord(int layout, qint16 traces, double version = 0)
{
    ViewOffsets o { 1256, 4, 392, 648, 650, 682, 684 };
    if (layout == LegacyLayout::Version35)
        o = { 1222, 4, 384, 640, 642, 674, 676 };
    else if (layout == LegacyLayout::OldPPC)
        o = { 1428, 10, 434, 690, 692, 724, 726 };
    QByteArray r(o.size, '\0');
    // The version number leads the record, as an 80-bit real in the old PowerPC layout and as a
    // float in the others, so the trace count follows at 10 there and at 4 elsewhere.
    if (layout == LegacyLayout::OldPPC)
        putExtended(r, 0, 2.04);
    else
        putFloat(r, 0,
            float(version != 0                          ? version
                    : layout == LegacyLayout::Version35 ? 3.5
                                                        : 4.1));
    put16(r, o.count, traces);
    putString(r, o.title, "Time");
    r[o.prefix] = 'm';
    putString(r, o.unit, "s");
    put16(r, o.power, 1);
    putString(r, o.suffix, "after");
    return r;
}

// ---- data forks ----

class Fork
{
public:
    // Eight header bytes: magic, version and column count, in that order. The count is not tied to
    // the columns appended later, so a test can claim more or fewer.
    Fork(qint16 version, qint16 columns)
    {
        put(fourCharCode("VpLr"));
        put(version);
        put(columns);
    }
    // Each kind of column starts with a point count and an 80-byte Pascal string field, so longer
    // titles are cut to 79. n is written unchecked, which lets a test announce points that do not
    // follow.
    Fork &title(qint32 n, const QByteArray &text)
    {
        put(n);
        QByteArray field(80, '\0');
        putString(field, 0, text.left(79));
        data.append(field);
        return *this;
    }
    Fork &floats(const QByteArray &text, const QList<float> &values)
    {
        title(qint32(values.size()), text);
        for (float v : values)
            put(std::bit_cast<quint32>(v));
        return *this;
    }
    Fork &series(const QByteArray &text, qint32 n, float first, float increment)
    {
        title(n, text);
        put(std::bit_cast<quint32>(first));
        put(std::bit_cast<quint32>(increment));
        return *this;
    }
    Fork &scaled(const QByteArray &text, float scale, const QList<qint16> &samples)
    {
        title(qint32(samples.size()), text);
        put(std::bit_cast<quint32>(scale));
        for (qint16 s : samples)
            put(s);
        return *this;
    }
    QByteArray data;

private:
    template<typename T>
    void put(T v)
    {
        // The type of the argument decides how many bytes are written, so callers must pass the
        // exact width of the file field and not a plain int literal for a 16-bit one.
        char raw[sizeof(T)];
        qToBigEndian(v, raw);
        data.append(raw, sizeof(T));
    }
};

// A version-2 fork with a series and two scaled columns.
QByteArray threeColumnFork()
{
    // The chain ends on a reference to the builder, so data is copied out before the temporary
    // dies. The bytes add up to 8 + 92 + 96 + 96 = 292.
    return Fork(2, 3)
        .series("Time (ms)", 4, 0.0f, 0.5f)
        .scaled("Current", 0.5f, { 2, 4, 6, 8 })
        .scaled("Voltage", 1.0f, { 1, 2, 3, 4 })
        .data;
}

// Answers resource requests from memory, so ReadViewStateFromResource can be tested without a
// file. An absent resource gives an empty array.
class FakeFork : public LegacyResourceFork
{
public:
    bool contains(quint32 type, qint16 id) const override
    {
        return resources.contains({ type, id });
    }
    QByteArray data(quint32 type, qint16 id) const override
    {
        return resources.value({ type, id });
    }
    QMap<QPair<quint32, qint16>, QByteArray> resources;
};

} // namespace

class TestLegacyGraphFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { installFrameworkLegacyFileServices(); }
    // Qt Test calls this before each data row as well as before each plain test. Preferences and
    // the alert list are global, so without the reset a sample interval set by one test would
    // reach the next.
    void init()
    {
        dataPreferences() = DataPreferences {};
        gAlerts.clear();
        GraphDocument::setWarningHandler(recordAlert);
        QVERIFY(m_dir.isValid());
    }
    void cleanup() { GraphDocument::setWarningHandler(nullptr); }

    void swapTablesCoverTheirRecords_data();
    void swapTablesCoverTheirRecords();
    void version35LayoutMatchesItsAnchors();
    void version35ConversionAgreesWithVersion4Swap();
    void viewStateLayoutsAgree_data();
    void viewStateLayoutsAgree();
    void shortOrUnknownViewStates();
    void versionTwoSingleColumnGetsSeriesX();
    void versionOneWithoutSidecarGetsDefaults();
    void notesBecomeLinesAndFlagDigitized();
    void traceLayoutsGiveTheSameTraces_data();
    void traceLayoutsGiveTheSameTraces();
    void unitsAreConvertedOnce();
    void missingOrShortTraceRecords();
    void damagedDataForks_data();
    void damagedDataForks();
    void everyTruncatedForkEndsEarly();

private:
    // Returns an empty path on failure; read then cannot open the file and returns -1, which fails
    // the caller's comparison. With sidecar false the resources are not written at all.
    QString writeLegacy(
        const QByteArray &fork, const QList<SidecarResource> &resources, bool sidecar = true)
    {
        // A fresh number for each file keeps a sidecar from an earlier call from being picked up
        // by a later one.
        const QString path = m_dir.filePath(QStringLiteral("graph%1").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(fork) != fork.size())
            return QString();
        file.close();
        if (sidecar
            && !writeAppleDouble(path, fourCharCode("VpLr"), fourCharCode("VpLX"), resources))
            return QString();
        return path;
    }

    int read(GraphDocument &doc, const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        return doc.readData(file);
    }

    QTemporaryDir m_dir;
    int m_files = 0;
};

// The first column indexes the tables array in swapTablesCoverTheirRecords, so the order of both
// must match.
void TestLegacyGraphFile::swapTablesCoverTheirRecords_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("size");
    QTest::newRow("version-4 view state") << 0 << Version4_ViewState::kSize;
    QTest::newRow("version-3.5 view state") << 1 << Version35_ViewState::kSize;
    QTest::newRow("version-4 trace state") << 2 << Version4_TraceState::kSize;
    QTest::newRow("version-3.5 trace state") << 3 << Version35_TraceState::kSize;
}

void TestLegacyGraphFile::swapTablesCoverTheirRecords()
{
    QFETCH(int, table);
    QFETCH(int, size);
    const SwapTable tables[] = { version4ViewStateSwapTable(), version35ViewStateSwapTable(),
        version4TraceStateSwapTable(), version35TraceStateSwapTable() };
    // The entries must add up to the whole record; a shorter table would leave trailing fields in
    // file order, and a longer one would run past the record.
    QCOMPARE(swapTableLength(tables[table].entries, tables[table].count), qsizetype(size));
    // Literal sizes, so a struct that grows together with its table is still noticed.
    QCOMPARE(Version4_ViewState::kSize, 1256);
    QCOMPARE(Version35_ViewState::kSize, 1222);
    QCOMPARE(Version35_TraceState::kSize, 490);
    QCOMPARE(OldPPC_TraceState::kSize, 576);
}

void TestLegacyGraphFile::version35LayoutMatchesItsAnchors()
{
    // Each pair is a version-4 offset and the version-3.5 offset of the same field. The distance
    // grows along the record as version 3.5 leaves out padding: 2 bytes at 8, 8 bytes at 392, 12
    // bytes at 1028.
    const QList<QPair<int, int>> anchors = { { 0, 0 }, { 4, 4 }, { 8, 6 }, { 12, 10 }, { 16, 12 },
        { 352, 348 }, { 360, 354 }, { 384, 376 }, { 392, 384 }, { 648, 640 }, { 682, 674 },
        { 684, 676 }, { 716, 708 }, { 726, 718 }, { 984, 974 }, { 1024, 1014 }, { 1028, 1016 } };
    for (const auto &[v4, v35] : anchors)
        QCOMPARE(version35ViewStateOffset(v4), v35);
    // The trace count fills bytes 4 and 5 and the next field starts at 8, so bytes 6 and 7 have no
    // counterpart.
    QCOMPARE(version35ViewStateOffset(6), -1); // an alignment gap of version 4
}

void TestLegacyGraphFile::version35ConversionAgreesWithVersion4Swap()
{
    // Swapping by the version-3.5 table and then moving the fields equals moving them and
    // swapping by the version-4 table: the two tables describe the same fields.
    QRandomGenerator random(7);
    for (int round = 0; round < 20; ++round) {
        Version35_ViewState view;
        for (unsigned char &b : view.bytes)
            b = uchar(random.bounded(256));
        // The swap works in place, so the unswapped original is kept for the second path.
        Version35_ViewState swapped = view;
        ByteSwap35ViewState(swapped);
        const Version4_ViewState a = ConvertVersion35ViewState(swapped);
        Version4_ViewState b = ConvertVersion35ViewState(view);
        ByteSwapViewState(b);
        // The whole record is compared, padding included, so the conversion has to fill the
        // version-4 gaps the same way on both paths.
        QVERIFY(std::memcmp(a.bytes, b.bytes, Version4_ViewState::kSize) == 0);

        Version35_TraceState trace;
        for (unsigned char &c : trace.bytes)
            c = uchar(random.bounded(256));
        Version35_TraceState swappedTrace = trace;
        ByteSwap35TraceState(swappedTrace);
        const Version4_TraceState ta = ConvertVersion35TraceState(swappedTrace);
        Version4_TraceState tb = ConvertVersion35TraceState(trace);
        ByteSwapTraceState(tb);
        QVERIFY(std::memcmp(ta.bytes, tb.bytes, Version4_TraceState::kSize) == 0);
    }
}

void TestLegacyGraphFile::viewStateLayoutsAgree_data()
{
    QTest::addColumn<int>("layout");
    QTest::newRow("version 4") << int(LegacyLayout::Version4);
    QTest::newRow("version 3.5") << int(LegacyLayout::Version35);
    QTest::newRow("old PowerPC") << int(LegacyLayout::OldPPC);
}

void TestLegacyGraphFile::viewStateLayoutsAgree()
{
    QFETCH(int, layout);
    FakeFork fork;
    fork.resources.insert({ kVSRT, 0 }, viewRecord(layout, 2));
    GraphDocument doc(fourCharCode("VpLr"));
    int read = 0;
    doc.ReadViewStateFromResource(fork, read);
    QCOMPARE(read, layout);

    // Every layout gives the version-4 bytes of the same fields, in host order.
    GraphDocument reference(fourCharCode("VpLr"));
    FakeFork v4;
    v4.resources.insert({ kVSRT, 0 }, viewRecord(LegacyLayout::Version4, 2));
    reference.ReadViewStateFromResource(v4, read);
    // Offset and size of the trace count, title, prefix, unit, power and suffix. The version at
    // offset 0 is left out, since the three records carry different numbers.
    for (const auto &[at, size] :
        { std::pair { 4, 2 }, { 392, 256 }, { 648, 2 }, { 650, 32 }, { 682, 2 }, { 684, 32 } })
        QVERIFY2(std::memcmp(doc.legacyViewState + at, reference.legacyViewState + at, size_t(size))
                == 0,
            qPrintable(QString::number(at)));
    QCOMPARE(legacyInt16(doc.legacyViewState, LegacyField::kViewTraceCount), qint16(2));
    QCOMPARE(legacyPascalString(doc.legacyViewState, LegacyField::kViewXTitle, 256),
        QStringLiteral("Time"));
    const SIUnits units = legacyUnits(doc.legacyViewState, LegacyField::kViewXPrefix);
    QCOMPARE(units.prefix, short('m'));
    QCOMPARE(units.unit, QStringLiteral("s"));
    QCOMPARE(units.power, short(1));
    QCOMPARE(units.suffix, QStringLiteral("after"));
}

void TestLegacyGraphFile::shortOrUnknownViewStates()
{
    // A short version-4 record fills only its own bytes.
    FakeFork shortFork;
    shortFork.resources.insert({ kVSRT, 0 }, viewRecord(LegacyLayout::Version4, 3).left(6));
    GraphDocument doc(fourCharCode("VpLr"));
    // The record is cut to six bytes, just the version and the trace count. A marker behind them
    // shows whether the reader clears or overwrites what the record does not supply.
    std::memset(doc.legacyViewState + 6, 0x55, 10);
    int layout = 0;
    doc.ReadViewStateFromResource(shortFork, layout);
    QCOMPARE(layout, int(LegacyLayout::Version4));
    QCOMPARE(legacyInt16(doc.legacyViewState, LegacyField::kViewTraceCount), qint16(3));
    QCOMPARE(doc.legacyViewState[6], uchar(0x55));

    // Version 5.0 is not converted; the reader then makes default traces.
    const QByteArray five = viewRecord(LegacyLayout::Version4, 2, 5.0);
    FakeFork fiveFork;
    fiveFork.resources.insert({ kVSRT, 0 }, five);
    GraphDocument untouched(fourCharCode("VpLr"));
    // layout still holds Version4 from above, so the reader must reset it rather than leave it
    // alone.
    untouched.ReadViewStateFromResource(fiveFork, layout);
    QCOMPARE(layout, int(LegacyLayout::None));
    QCOMPARE(legacyInt16(untouched.legacyViewState, LegacyField::kViewTraceCount), qint16(0));

    TraceFixture t;
    // A trace record is present, yet without a known view state it is not used: both default
    // traces come from the columns after X and share group 1.
    const QString path = writeLegacy(
        threeColumnFork(), { { kVSRT, 0, {}, five }, { kVSRT, 2, {}, traceRecord(4, t) } });
    GraphDocument file(fourCharCode("VpLr"));
    QCOMPARE(read(file, path), 0);
    QVERIFY(!file.statesRead);
    QCOMPARE(file.traces.size(), 2);
    QCOMPARE(file.groups.keys(), QList<int>({ 1 }));
    QCOMPARE(file.xColumns.first()->getTitle(), QStringLiteral("Time")); // from the data fork
}

void TestLegacyGraphFile::versionTwoSingleColumnGetsSeriesX()
{
    // This file has no X column, so the reader makes one from this interval. The series begins at
    // the interval itself, 0.1, and not at 0.
    dataPreferences().yOnlySampleInterval = 0.1;
    const QString path = writeLegacy(Fork(2, 1).series("Signal", 6, 1.0f, 2.0f).data, {}, false);
    GraphDocument doc(fourCharCode("VpLr"));
    QCOMPARE(read(doc, path), 0);
    QCOMPARE(doc.columns.size(), 2);
    QCOMPARE(doc.xColumns.size(), 1);
    XColumn *x = doc.xColumns.first();
    // columns and xColumns share the same object. The new column takes index 0 and moves the one
    // from the file to index 1.
    QCOMPARE(x, doc.columns.at(0));
    QCOMPARE(x->index, 0);
    QCOMPARE(x->dataArray->seriesArray()->count, 6u);
    QCOMPARE(x->dataArray->seriesArray()->first, 0.1);
    const Column *y = doc.columns.at(1);
    QCOMPARE(y->index, 1);
    QCOMPARE(y->getTitle(), QStringLiteral("Signal"));
    QCOMPARE(y->dataArray->seriesArray()->increment, 2.0);
    QCOMPARE(doc.traces.size(), 1);
    QCOMPARE(doc.traces.first()->yColumn, y);
    QCOMPARE(doc.changeCount(), 2); // the converted series and the added X column
}

void TestLegacyGraphFile::versionOneWithoutSidecarGetsDefaults()
{
    // Byte 0xB5 becomes µ, and the title is split into the name t and the unit in parentheses. The
    // data are scaled by 1e-6, so the last point 2 ends as 2e-6.
    const QByteArray fork = Fork(1, 3)
                                .floats("t (\xB5s)", { 0, 1, 2 })
                                .floats("A", { 1.5f, -2, 3 })
                                .floats("B", { 4, 5, 6 })
                                .data;
    const QString path = writeLegacy(fork, {}, false);
    GraphDocument doc(fourCharCode("VpLr"));
    QCOMPARE(read(doc, path), 0);
    QVERIFY(gAlerts.isEmpty());
    QCOMPARE(doc.xColumns.size(), 1);
    QCOMPARE(doc.xColumns.first(), doc.columns.at(0));
    QCOMPARE(doc.columns.at(0)->getTitle(), QStringLiteral("t"));
    QCOMPARE(doc.columns.at(0)->getUnits().unit, QStringLiteral("s")); // µs, in base units
    QVERIFY(near(doc.columns.at(0)->dataArray->at(2), 2e-6));
    QCOMPARE(doc.columns.at(1)->dataArray->at(1), -2.0);
    QCOMPARE(doc.traces.size(), 2);
    QCOMPARE(doc.groups.keys(), QList<int>({ 1 }));
    QCOMPARE(doc.groups.value(1)->traces.size(), 2);
    QVERIFY(!doc.statesRead);
    QVERIFY(!doc.stimulusProtocolAvailable);
}

void TestLegacyGraphFile::notesBecomeLinesAndFlagDigitized()
{
    // Carriage returns in the note become line feeds, and 0xB5 becomes µ.
    const QString path = writeLegacy(
        threeColumnFork(), { { kVpNt, 0, {}, QByteArray("Protocol Parameters\rStep 5 \xB5V\r") } });
    GraphDocument doc(fourCharCode("VpLD"));
    QCOMPARE(read(doc, path), 0);
    QCOMPARE(doc.notes, QStringLiteral("Protocol Parameters\nStep 5 µV\n"));
    QVERIFY(doc.stimulusProtocolAvailable);
    QCOMPARE(doc.traces.size(), 2); // no view state: default traces
}

void TestLegacyGraphFile::traceLayoutsGiveTheSameTraces_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("block");
    for (int layout :
        { int(LegacyLayout::Version4), int(LegacyLayout::Version35), int(LegacyLayout::OldPPC) }) {
        const char *name = layout == 4 ? "version 4" : layout == 3 ? "version 3.5" : "old PowerPC";
        QTest::addRow("%s, one resource per trace", name) << layout << false;
        QTest::addRow("%s, block", name) << layout << true;
    }
}

void TestLegacyGraphFile::traceLayoutsGiveTheSameTraces()
{
    QFETCH(int, layout);
    QFETCH(bool, block);
    TraceFixture first;
    // Differs from first where a reader could carry over the previous record or mishandle a zero:
    // no error column, not shown, skip distance 0.
    TraceFixture second;
    second.y = 3;
    second.error = 0;
    second.group = 2;
    second.shown = false;
    second.yTitle = "Voltage";
    second.skipDistance = 0;

    QList<SidecarResource> resources = { { kVSRT, 0, {}, viewRecord(layout, 2) } };
    if (block) {
        // Version-4 records step by 496 bytes in a block.
        QByteArray records = traceRecord(layout, first);
        // 494 + 2 = 496 starts the second record where the reader looks for it; the other two
        // layouts follow without padding.
        if (layout == LegacyLayout::Version4)
            records.append(2, '\0');
        records.append(traceRecord(layout, second));
        resources.append({ kVSRT, 1, {}, records });
    } else {
        // Resource ids for single traces run from 2, so trace n is stored under n + 1.
        resources.append({ kVSRT, 2, {}, traceRecord(layout, first) });
        resources.append({ kVSRT, 3, {}, traceRecord(layout, second) });
    }
    const QString path = writeLegacy(threeColumnFork(), resources);
    GraphDocument doc(fourCharCode("VpLr"));
    QCOMPARE(read(doc, path), 0);
    QVERIFY(gAlerts.isEmpty());
    QVERIFY(doc.statesRead);
    QCOMPARE(doc.traces.size(), 2);

    const Trace *t = doc.traces.at(0);
    QCOMPARE(t->xColumn, doc.columns.at(0));
    QCOMPARE(t->yColumn, doc.columns.at(1));
    QCOMPARE(t->positiveErrorColumn, doc.columns.at(2));
    QCOMPARE(t->negativeErrorColumn, nullptr);
    QCOMPARE(t->groupNumber, 1);
    QVERIFY(!t->hidden);
    QCOMPARE(t->yMinimum, -2.0);
    QCOMPARE(t->yMaximum, 8.0);
    QCOMPARE(t->yMinimumPositive, 0.5);
    QCOMPARE(t->xMaximum, 2.0);
    QCOMPARE(t->xMinimumPositive, 0.0);
    QVERIFY(t->regular);
    QVERIFY(!t->monotonic);
    QCOMPARE(t->xSpacing, 0.25);
    QCOMPARE(t->color, QColor(0x12, 0x56, 0x9A)); // the high bytes
    QVERIFY(!t->showLine);
    QCOMPARE(t->lineThickness, 1.5);
    QCOMPARE(t->lineDash, 1);
    QVERIFY(t->showSymbols);
    QCOMPARE(t->symbolCode, 5);
    QCOMPARE(t->symbolSize, 6);
    QVERIFY(t->skipSymbols); // skip distance 3
    QCOMPARE(t->skipDistance, 3);
    QVERIFY(!t->skipByPixels);
    QVERIFY(t->showHistogram);
    QCOMPARE(t->histogramStyle, 2);
    QCOMPARE(t->histogramGap, 10);
    QVERIFY(t->showErrorBars);
    QVERIFY(t->showPositiveErrorBar);
    QVERIFY(!t->showNegativeErrorBar);
    QCOMPARE(t->errorBarCapWidth, 6);

    const Trace *u = doc.traces.at(1);
    QCOMPARE(u->yColumn, doc.columns.at(2));
    QCOMPARE(u->positiveErrorColumn, nullptr);
    // The file stores shown; the document keeps its inverse.
    QVERIFY(u->hidden);
    QVERIFY(!u->skipSymbols);
    QCOMPARE(doc.groups.keys(), QList<int>({ 1, 2 }));

    const Column *y = doc.columns.at(1);
    QCOMPARE(y->getTitle(), QStringLiteral("Current"));
    QCOMPARE(doc.columns.at(2)->getTitle(), QStringLiteral("Voltage"));
    QCOMPARE(
        doc.columns.at(2)->getUnits().suffix, QString(31, QLatin1Char('s'))); // 255 in 32 bytes
    // The X column takes its title and units from the view state; its data stay as read.
    const XColumn *x = doc.xColumns.first();
    QCOMPARE(x->getTitle(), QStringLiteral("Time"));
    QCOMPARE(x->getUnits().suffix, QStringLiteral("after"));
    // The file step of 0.5 ms is 0.0005 s. The view state names ms again, and scaling a second
    // time would give 5e-7.
    QCOMPARE(x->dataArray->seriesArray()->increment, 0.0005);
}

void TestLegacyGraphFile::unitsAreConvertedOnce()
{
    // A column whose data-fork title has units keeps its once-converted data; one without
    // units takes the record's units and is converted then.
    TraceFixture t;
    t.y = 2;
    t.prefix = 'm';
    t.unit = "A";
    TraceFixture u = t;
    u.y = 3;
    u.prefix = char(0xB5);
    u.unit = "V";
    const QByteArray fork = Fork(1, 3)
                                .floats("t (ms)", { 0, 1, 2 })
                                .floats("I (mA)", { 1000, 2000, 3000 })
                                .floats("U", { 1, 2, 3 })
                                .data;
    const QString path = writeLegacy(fork,
        { { kVSRT, 0, {}, viewRecord(LegacyLayout::Version4, 2) },
            { kVSRT, 2, {}, traceRecord(LegacyLayout::Version4, t) },
            { kVSRT, 3, {}, traceRecord(LegacyLayout::Version4, u) } });
    GraphDocument doc(fourCharCode("VpLr"));
    QCOMPARE(read(doc, path), 0);
    QVERIFY(near(doc.columns.at(0)->dataArray->at(2), 0.002));
    // 1000 mA becomes 1 A from the title. The record also says mA, and applying it again would
    // give 0.001.
    QVERIFY(near(doc.columns.at(1)->dataArray->at(0), 1.0));
    QCOMPARE(doc.columns.at(1)->getUnits().unit, QStringLiteral("A"));
    // Title U has no unit, so the record's µV scales 1 to 1e-6. The prefix is then 0 because the
    // data are in base units.
    QVERIFY(near(doc.columns.at(2)->dataArray->at(0), 1e-6));
    QCOMPARE(doc.columns.at(2)->getUnits().unit, QStringLiteral("V"));
    QCOMPARE(doc.columns.at(2)->getUnits().prefix, short(0));
}

void TestLegacyGraphFile::missingOrShortTraceRecords()
{
    TraceFixture t;
    // Trace 2 has no record: it reads as zeros, names no Y column and is dropped.
    const QString missing = writeLegacy(threeColumnFork(),
        { { kVSRT, 0, {}, viewRecord(4, 2) }, { kVSRT, 2, {}, traceRecord(4, t) } });
    GraphDocument doc(fourCharCode("VpLr"));
    QTest::ignoreMessage(QtDebugMsg, kColumnNotFound);
    QCOMPARE(read(doc, missing), 0);
    QCOMPARE(doc.traces.size(), 1);
    QCOMPARE(doc.traces.first()->traceNumber, 1);
    QVERIFY(doc.statesRead);

    // A block shorter than its records, and short per-trace resources, of every layout.
    for (int layout : { 4, 3, 1 }) {
        // 30 bytes end before the Y column number at offset 40, so both traces read it as 0 and
        // are dropped. 700 bytes of view state still include the trace count of 2.
        const QString shortBlock = writeLegacy(threeColumnFork(),
            { { kVSRT, 0, {}, viewRecord(layout, 2).left(700) },
                { kVSRT, 1, {}, traceRecord(layout, t).left(30) } });
        GraphDocument a(fourCharCode("VpLr"));
        QTest::ignoreMessage(QtDebugMsg, kColumnNotFound);
        QTest::ignoreMessage(QtDebugMsg, kColumnNotFound);
        QCOMPARE(read(a, shortBlock), 0);
        QCOMPARE(a.traces.size(), 2); // defaults
        QVERIFY(!a.statesRead);

        // 42 bytes end right behind the Y column number, so the first trace survives with its
        // other fields cut off. Three bytes do not reach it, and the second trace is dropped.
        const QString shortTraces = writeLegacy(threeColumnFork(),
            { { kVSRT, 0, {}, viewRecord(layout, 2) },
                { kVSRT, 2, {}, traceRecord(layout, t).left(42) },
                { kVSRT, 3, {}, QByteArray(3, '\x01') } });
        GraphDocument b(fourCharCode("VpLr"));
        QTest::ignoreMessage(QtDebugMsg, kColumnNotFound);
        QCOMPARE(read(b, shortTraces), 0);
        QCOMPARE(b.traces.size(), 1); // the first keeps its Y column number
        QCOMPARE(b.traces.first()->yColumn, b.columns.at(1));
    }
}

void TestLegacyGraphFile::damagedDataForks_data()
{
    QTest::addColumn<QByteArray>("fork");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("alerts");
    QByteArray wrongMagic = threeColumnFork();
    wrongMagic.replace(0, 4, "VpLD");
    QByteArray version3 = Fork(1, 2).floats("X", { 1, 2 }).floats("Y", { 3, 4 }).data;
    // Low byte of the big-endian version, which sits at offsets 4 and 5. A newer version only
    // warns, and reading goes on with result 0.
    version3[5] = 3;
    QByteArray hugeCount = Fork(1, 2).title(0x7fffffff, "Big").data;
    hugeCount.append(QByteArray(100, '\0'));
    QTest::newRow("magic") << wrongMagic << 1 << QStringList({ kNotVespolar });
    QTest::newRow("version 3") << version3 << 0 << QStringList({ kNewerVersion });
    QTest::newRow("point count") << hugeCount << 11 << QStringList({ kEarlyEnd });
    QTest::newRow("column count") << QByteArray(Fork(1, -1).data) << 11
                                  << QStringList({ kEarlyEnd });
}

void TestLegacyGraphFile::damagedDataForks()
{
    QFETCH(QByteArray, fork);
    QFETCH(int, result);
    QFETCH(QStringList, alerts);
    const QString path = writeLegacy(fork, {}, false);
    GraphDocument doc(fourCharCode("VpLr"));
    QCOMPARE(read(doc, path), result);
    QCOMPARE(gAlerts, alerts);

    // Through the header dispatcher of a native-typed document the code is shown again.
    gAlerts.clear();
    GraphDocument native(fourCharCode("vplx"));
    QCOMPARE(read(native, path), result);
    // The native-typed document adds one alert for a nonzero result, so version 3 keeps its single
    // warning and the other rows get two.
    QCOMPARE(gAlerts.size(), result == 0 ? 1 : 2);
}

void TestLegacyGraphFile::everyTruncatedForkEndsEarly()
{
    const QByteArray whole = threeColumnFork();
    // Cuts at each length from 0 to 291. Below 4 the magic itself is incomplete and the result is
    // 1; from 4 on it is an early end, 11, even where the cut falls between two columns, as at
    // byte 100.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        const QString path = writeLegacy(whole.left(length), {}, false);
        GraphDocument doc(fourCharCode("VpLr"));
        const int result = read(doc, path);
        QCOMPARE(result, length < 4 ? 1 : 11);
        // A column that stays in the document must be complete, with its array set and 4 points,
        // so no half-read column is left behind.
        for (const Column *c : std::as_const(doc.columns))
            QVERIFY(c->dataArray && c->dataArray->size() == 4);
    }
    // The uncut fork reads without error, so the failures above come from the truncation alone.
    GraphDocument doc(fourCharCode("VpLr"));
    QCOMPARE(read(doc, writeLegacy(whole, {}, false)), 0);
}

QTEST_GUILESS_MAIN(TestLegacyGraphFile)
#include "tst_legacygraphfile.moc"
