/*
 * Checks the native graph file from both sides: what a save writes, and what an open makes of
 * whole, older, newer, cut and damaged files. Some tests save a document and read it back; others
 * put the bytes together with the big-endian builder Bytes, which lets them break one chosen field
 * or length. open() runs the document's own reader, and the tests then compare its result code,
 * the alerts in gAlerts and the columns, traces and groups it built. init() empties the shared
 * recorders and installs them before each test, and the files go to one temporary folder that
 * lasts for the whole run.
 */
#include "data/ByteSwapDouble.h"
#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/GraphDocument.h"
#include "data/GraphFileProgress.h"
#include "data/Group.h"
#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/ViewStateBlock.h"
#include "data/XColumn.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <bit>
#include <cmath>
#include <limits>

namespace {

// Alert texts without captions, in order of arrival. Comparing the whole list also catches an
// alert raised twice.
QStringList gAlerts;

void recordAlert(const QString &, const QString &text) { gAlerts.append(text); }

// The texts are compared in full, line break included. This one goes with result 11 and
// kNotRecognized with result 10, while kNewerVersion comes with a successful read.
const QString kEarlyEnd = QStringLiteral(
    "Reached the end of the file earlier than expected. \nThe file may be damaged or incomplete.");
const QString kNewerVersion = QStringLiteral("This file was created by a more recent version of "
                                             "Vespolar. \nIt may not be read in correctly.");
const QString kNotRecognized = QStringLiteral(
    "This file is not in a recognized format. \nThe file name may have an incorrect extension.");
// A debug message, not an alert: tests announce it with QTest::ignoreMessage(), which takes a
// plain character string.
const char *const kColumnNotFound = "Error: column not found. File may be corrupt?";

// One run of progress: what it was started with and the values reported to it since.
struct ProgressEvent
{
    QString label;
    int total = 0;
    QList<int> values;
};
QList<ProgressEvent> gProgress;

// Holds nothing itself and writes to the newest entry of gProgress. If two runs overlapped, the
// values of the older one would be filed under the newer.
class ProgressRecorder : public GraphFileProgress
{
public:
    void setValue(int value) override { gProgress.last().values.append(value); }
};

std::unique_ptr<GraphFileProgress> recordProgress(const QString &label, int total)
{
    // The entry must exist before the recorder is handed out, because setValue() appends to the
    // last one.
    gProgress.append({ label, total, {} });
    return std::make_unique<ProgressRecorder>();
}

// Big-endian bytes of a hand-assembled native file.
class Bytes
{
public:
    // The width of a field comes from the parameter type, so the choice of i16 or i32 is part of
    // the layout. Each call returns the builder, so that a record reads as a chain in file order.
    Bytes &u32(quint32 v) { return put(v); }
    Bytes &i32(qint32 v) { return put(v); }
    Bytes &i16(qint16 v) { return put(v); }
    Bytes &f64(double v) { return put(std::bit_cast<quint64>(v)); }
    Bytes &f32(float v) { return put(std::bit_cast<quint32>(v)); }
    // A flag takes four bytes in the file, not one.
    Bytes &boolean(bool v) { return i32(v ? 1 : 0); }
    Bytes &str(const QString &text)
    {
        // A null string is the length 0xFFFFFFFF with nothing after it, and an empty one is the
        // length 0. The reader has to keep the two apart.
        if (text.isNull())
            return u32(0xFFFFFFFFu);
        // The length counts bytes, two per character: "A" is 00 00 00 02 00 41.
        u32(quint32(text.size() * 2));
        for (QChar c : text)
            put(quint16(c.unicode()));
        return *this;
    }
    Bytes &units(qint16 prefix, const QString &unit, qint16 power, const QString &suffix)
    {
        // With unit "A" and a null suffix this takes 2 + 6 + 2 + 4 = 14 bytes, a size on which the
        // offsets in later tests depend.
        return i16(prefix).str(unit).i16(power).str(suffix);
    }
    // A double column record.
    Bytes &doubleColumn(const QString &title, const QList<double> &values)
    {
        // The point count comes first, then the type, the title and the values. A title of two
        // characters and three values take 4 + 4 + 8 + 24 = 40 bytes.
        i32(qint32(values.size())).i32(VariableType::DoubleArray).str(title);
        for (double v : values)
            f64(v);
        return *this;
    }
    Bytes &header(qint32 version, qint32 columns, quint32 magic = fourCharCode("vplx"))
    {
        // Twelve bytes. The column count is written as given, so a caller can promise more columns
        // than follow.
        return u32(magic).i32(version).i32(columns);
    }
    // Open to the tests, which patch, pad or cut the finished bytes.
    QByteArray data;

private:
    template<typename T>
    Bytes &put(T v)
    {
        // The bytes are appended with an explicit length, since they may contain zeros and have no
        // terminator.
        char raw[sizeof(T)];
        qToBigEndian(v, raw);
        data.append(raw, sizeof(T));
        return *this;
    }
};

Variable *doubles(const QList<double> &values)
{
    auto *v = new Variable(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        v->doubleData()[i] = values[i];
    return v;
}

// Sets the fields directly instead of parsing a text, so that a test gets exactly the prefix,
// power and suffix it names.
SIUnits makeUnits(short prefix, const QString &unit, short power, const QString &suffix)
{
    SIUnits u;
    u.prefix = prefix;
    u.unit = unit;
    u.power = power;
    u.suffix = suffix;
    return u;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too. The null path returned then makes open() give -1,
    // which no test expects.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the file into doc as the application does; the reader's result.
int open(GraphDocument &doc, const QString &path)
{
    // The -1 for a file that cannot be opened is kept apart from the reader's own results, such as
    // 0, 10 and 11.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return doc.readData(file);
}

// Stricter than ==, which takes -0.0 for 0.0, and usable for NaN, which == finds unequal to
// itself.
bool sameBits(double a, double b) { return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b); }

// Every stored value of a column's data as doubles, plus the array parameters.
QList<quint64> columnBits(const Column *column)
{
    QList<quint64> bits;
    const Variable *v = column->dataArray;
    if (!v)
        return bits;
    // Type and size go in first, so that equal values held in another kind of array do not pass as
    // the same column.
    bits << quint64(v->type.code) << v->size();
    // A series is described by its first value and increment; adding them catches a difference
    // that the computed values might hide by rounding.
    if (const SeriesArray *s = v->seriesArray())
        bits << std::bit_cast<quint64>(s->first) << std::bit_cast<quint64>(s->increment);
    if (const ScaledShortArray *s = v->scaledArray())
        bits << std::bit_cast<quint64>(s->scale) << std::bit_cast<quint64>(s->offset);
    for (unsigned i = 0; i < v->size(); ++i) {
        // Floats are taken as their own 32 bits. Widening them to double first could change the
        // pattern of a NaN.
        if (v->type.code == VariableType::FloatArray)
            bits << std::bit_cast<quint32>(v->floatData()[i]);
        else
            bits << std::bit_cast<quint64>(v->at(i));
    }
    return bits;
}

// The document with every column kind, units, null and empty titles, odd values, traces
// with every appearance field set and a hidden unfiled trace.
void buildRichDocument(GraphDocument &doc)
{
    auto *x = new XColumn(doubles({ 0.0, 0.5, 1.0, 1.5 }));
    x->setTitle(QStringLiteral("Time"));
    x->setUnits(makeUnits('m', QStringLiteral("s"), 1, QString()));
    doc.appendXColumn(x);

    auto *shorts = new Variable(VariableType(VariableType::ShortArray), 4);
    // Includes both ends of the 16-bit range, which an error in sign or byte order would change.
    const qint16 shortValues[] = { -3, 0, 32767, -32768 };
    shorts->copyFromArray(shortValues, 4);
    auto *a = new Column(shorts);
    a->setTitle(QStringLiteral("Current"));
    // 0xB5 is the micro sign, a prefix outside ASCII.
    a->setUnits(makeUnits(0xB5, QStringLiteral("A"), 1, QString()));
    doc.appendColumn(a);

    auto *ints = new Variable(VariableType(VariableType::IntArray), 3);
    const qint32 intValues[]
        = { -1, std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min() };
    ints->copyFromArray(intValues, 3);
    doc.appendColumn(new Column(ints)); // null title

    auto *floats = new Variable(VariableType(VariableType::FloatArray), 4);
    const float floatValues[] = { -1.5f, std::numeric_limits<float>::quiet_NaN(), -0.0f, 3.25f };
    floats->copyFromArray(floatValues, 4);
    auto *f = new Column(floats);
    // Empty but not null, unlike the title of the integer column above; compareDocuments() tells
    // the two apart.
    f->setTitle(QStringLiteral(""));
    f->setUnits(makeUnits('m', QStringLiteral("V"), 2, QStringLiteral("/s")));
    doc.appendColumn(f);

    auto *series = new Variable(VariableType(VariableType::SeriesArray), 4);
    series->seriesArray()->first = -1.0;
    series->seriesArray()->increment = 0.5;
    auto *s = new Column(series);
    s->setTitle(QStringLiteral("Ramp"));
    doc.appendColumn(s);

    auto *scaled = new Variable(VariableType(VariableType::ScaledShortArray), 3);
    scaled->scaledArray()->scale = 0.01;
    scaled->scaledArray()->offset = -1.0;
    const qint16 samples[] = { 1, -2, 3 };
    // The samples are put in as raw shorts, apart from scale and offset, so the file has to carry
    // all three.
    std::copy(samples, samples + 3, scaled->scaledArray()->data());
    auto *sc = new Column(scaled);
    sc->setTitle(QStringLiteral("Scaled"));
    doc.appendColumn(sc);

    // Negative zero, NaN and a very large number come back equal only if the bits are kept as they
    // are.
    auto *err
        = new Column(doubles({ -0.0, 0.25, std::numeric_limits<double>::quiet_NaN(), 1e300 }));
    err->setTitle(QStringLiteral("Error +"));
    doc.appendColumn(err);
    auto *negErr = new Column(doubles({ 0.1, 0.2, 0.3, 0.4 }));
    negErr->setTitle(QStringLiteral("Error -"));
    doc.appendColumn(negErr);

    auto *t1 = new Trace(1, x, a, err, negErr);
    t1->color = QColor(10, 20, 30);
    t1->showLine = false;
    t1->lineThickness = 2.5;
    t1->lineDash = 4;
    t1->showSymbols = false;
    t1->symbolCode = 7;
    t1->symbolSize = 11;
    t1->skipSymbols = true;
    t1->skipByPixels = false;
    t1->skipDistance = 5;
    t1->showHistogram = true;
    t1->histogramStyle = 3;
    t1->histogramGap = 40;
    t1->showErrorBars = false;
    t1->showPositiveErrorBar = false;
    t1->showNegativeErrorBar = false;
    t1->errorBarCapWidth = 9;
    doc.traces.append(t1);
    // Column 2 is the integer array. Being hidden, this trace gets its group after the shown ones.
    auto *t2 = new Trace(2, x, doc.columns.at(2));
    t2->hidden = true;
    doc.traces.append(t2);
    doc.traces.append(new Trace(3, x, f));
    doc.traces.append(new Trace(4, x, sc));
    doc.separateTracesIntoGroups(); // 1, 2, 3 for the shown ones, 4 for the hidden one
    // Graphs saved by earlier versions hold hidden traces in no group.
    delete doc.groups.take(4);
    // A number with no group behind it. It must come back from the file without a group being made
    // for it.
    t2->groupNumber = 9;

    int n = 0;
    for (Group *group : std::as_const(doc.groups)) {
        ++n;
        // The second group has a null title and the first alone has a prefix. The display settings
        // are 11, 12 and 13, so swapped group states are noticed.
        group->title = n == 2 ? QString() : QStringLiteral("Group %1").arg(n);
        group->units
            = makeUnits(n == 1 ? 'n' : 0, QStringLiteral("A"), short(n), QStringLiteral("x"));
        group->displaySetting = 10 + n;
    }
    // Characters outside ASCII check that text is stored as 16-bit units and not narrowed.
    doc.comment = QStringLiteral("Zelle 3 — ΔV in µV");
    doc.notes = QStringLiteral("Protocol Parameters\nStufe: 5 × 10 ms\n");
}

// Takes the expected document first and the one read second. A failed QCOMPARE leaves just this
// function: the test is marked as failed, but its caller goes on. The sizes are compared before
// each loop because the loops index both lists.
void compareDocuments(const GraphDocument &a, const GraphDocument &b)
{
    QCOMPARE(b.columns.size(), a.columns.size());
    for (qsizetype i = 0; i < a.columns.size(); ++i) {
        const Column *ca = a.columns.at(i);
        const Column *cb = b.columns.at(i);
        QCOMPARE(cb->getTitle(), ca->getTitle());
        // QString finds null and empty equal, so the difference needs a check of its own.
        QCOMPARE(cb->getTitle().isNull(), ca->getTitle().isNull());
        QCOMPARE(cb->getUnits().prefix, ca->getUnits().prefix);
        QCOMPARE(cb->getUnits().unit, ca->getUnits().unit);
        QCOMPARE(cb->getUnits().power, ca->getUnits().power);
        QCOMPARE(cb->getUnits().suffix, ca->getUnits().suffix);
        QCOMPARE(cb->isAnXAxisColumn(), ca->isAnXAxisColumn());
        QCOMPARE(columnBits(cb), columnBits(ca));
    }
    QCOMPARE(b.comment, a.comment);
    QCOMPARE(b.notes, a.notes);
    QCOMPARE(b.traces.size(), a.traces.size());
    for (qsizetype i = 0; i < a.traces.size(); ++i) {
        const Trace *ta = a.traces.at(i);
        const Trace *tb = b.traces.at(i);
        // The two documents have columns of their own, so links are compared by position, with -1
        // for no column.
        auto indexOf = [](const Column *c) { return c ? c->index : -1; };
        QCOMPARE(indexOf(tb->xColumn), indexOf(ta->xColumn));
        QCOMPARE(indexOf(tb->yColumn), indexOf(ta->yColumn));
        QCOMPARE(indexOf(tb->positiveErrorColumn), indexOf(ta->positiveErrorColumn));
        QCOMPARE(indexOf(tb->negativeErrorColumn), indexOf(ta->negativeErrorColumn));
        QCOMPARE(tb->groupNumber, ta->groupNumber);
        QCOMPARE(tb->hidden, ta->hidden);
        QCOMPARE(tb->color.rgb(), ta->color.rgb());
        QCOMPARE(tb->showLine, ta->showLine);
        QCOMPARE(tb->lineThickness, ta->lineThickness);
        QCOMPARE(tb->lineDash, ta->lineDash);
        QCOMPARE(tb->showSymbols, ta->showSymbols);
        QCOMPARE(tb->symbolCode, ta->symbolCode);
        QCOMPARE(tb->symbolSize, ta->symbolSize);
        QCOMPARE(tb->skipSymbols, ta->skipSymbols);
        QCOMPARE(tb->skipByPixels, ta->skipByPixels);
        QCOMPARE(tb->skipDistance, ta->skipDistance);
        QCOMPARE(tb->showHistogram, ta->showHistogram);
        QCOMPARE(tb->histogramStyle, ta->histogramStyle);
        QCOMPARE(tb->histogramGap, ta->histogramGap);
        QCOMPARE(tb->showErrorBars, ta->showErrorBars);
        QCOMPARE(tb->showPositiveErrorBar, ta->showPositiveErrorBar);
        QCOMPARE(tb->showNegativeErrorBar, ta->showNegativeErrorBar);
        QCOMPARE(tb->errorBarCapWidth, ta->errorBarCapWidth);
        // By bits, because QCOMPARE allows doubles a small relative difference, and these stored
        // values must come back exactly.
        QVERIFY(sameBits(tb->yMaximum, ta->yMaximum));
        QVERIFY(sameBits(tb->xSpacing, ta->xSpacing));
    }
    // Must precede the loop: value() gives null for a missing key, and the loop uses the result at
    // once.
    QCOMPARE(b.groups.keys(), a.groups.keys());
    for (auto it = a.groups.cbegin(); it != a.groups.cend(); ++it) {
        const Group *ga = it.value();
        const Group *gb = b.groups.value(it.key());
        QCOMPARE(gb->title, ga->title);
        QCOMPARE(gb->title.isNull(), ga->title.isNull());
        QCOMPARE(gb->units.prefix, ga->units.prefix);
        QCOMPARE(gb->units.unit, ga->units.unit);
        QCOMPARE(gb->units.power, ga->units.power);
        QCOMPARE(gb->units.suffix, ga->units.suffix);
        QCOMPARE(gb->displaySetting, ga->displaySetting);
        QCOMPARE(gb->traces.size(), ga->traces.size());
        for (qsizetype k = 0; k < ga->traces.size(); ++k)
            QCOMPARE(gb->traces.at(k)->traceNumber, ga->traces.at(k)->traceNumber);
    }
}

// Values of the trace and group states in the fixtures of the older layouts.
struct FixtureTrace
{
    // Column fields hold positions in the column list, with -1 for none. A layout that lacks a
    // field leaves it out in appendTraceState(), and the test then expects the reader's default.
    qint32 x, y, error, negativeError, group;
    bool hidden;
    double xMin, xMax, xMinPositive;
    bool regular, monotonic;
    double spacing, yMin, yMax, yMinPositive;
    quint32 color;
    bool line;
    double thickness;
    qint32 dash;
    bool symbols;
    qint32 code, size;
    bool skip, skipByPixels;
    qint32 skipDistance;
    bool histogram;
    qint32 style, gap;
    bool errorBars, positive, negative;
    qint32 cap;
};

// The line, symbol and skip flags are opposite in the two traces, so a field read from the wrong
// place shows up in one of them. The Y maxima 5 and 6 lie above the highest value in the fixture
// columns, 2, which tells a stored maximum from a computed one.
const FixtureTrace kFixtureTraces[] = {
    { 0, 1, 3, 3, 1, false, 0, 2, 1, true, true, 1, -1, 5, 0.5, 0xFF102030, false, 2.5, 3, true, 7,
        9, true, false, 4, true, 2, 30, false, false, true, 8 },
    { 0, 2, -1, -1, 2, true, 0, 2, 1, true, false, 1, 2, 6, 2, 0xFF405060, true, 0.25, 1, false, 3,
        4, false, true, 0, false, 1, 0, true, true, true, 4 },
};

// Writes one trace state in the layout of the given file version. In version 6 it takes 164 bytes:
// 28 for the links, 32 for the X range and flags, 36 for spacing, Y range and colour, and 68 for
// the appearance.
void appendTraceState(Bytes &b, int version, const FixtureTrace &t)
{
    // Version 6 puts a state version of 2 in front, has a second error column and stores "hidden".
    // Earlier versions have one error column and store the opposite flag, "shown", hence the
    // negation.
    if (version >= 6)
        b.i32(2).i32(t.x).i32(t.y).i32(t.error).i32(t.negativeError).i32(t.group).boolean(t.hidden);
    else
        b.i32(t.x).i32(t.y).i32(t.error).i32(t.group).boolean(!t.hidden);
    b.f64(t.xMin).f64(t.xMax).f64(t.xMinPositive).boolean(t.regular).boolean(t.monotonic);
    b.f64(t.spacing).f64(t.yMin).f64(t.yMax).f64(t.yMinPositive).u32(t.color);
    // Version 3 has the symbol fields before the line fields and lacks two flags: whether symbols
    // are skipped and whether error bars are shown. The test expects false and true for them.
    if (version == 3) {
        b.boolean(t.symbols).i32(t.code).i32(t.size).boolean(t.skipByPixels).i32(t.skipDistance);
        b.boolean(t.line).f64(t.thickness).i32(t.dash).boolean(t.histogram).i32(t.style).i32(t.gap);
        b.boolean(t.positive).boolean(t.negative).i32(t.cap);
        return;
    }
    b.boolean(t.line).f64(t.thickness).i32(t.dash).boolean(t.symbols).i32(t.code).i32(t.size);
    b.boolean(t.skip).boolean(t.skipByPixels).i32(t.skipDistance).boolean(t.histogram);
    b.i32(t.style)
        .i32(t.gap)
        .boolean(t.errorBars)
        .boolean(t.positive)
        .boolean(t.negative)
        .i32(t.cap);
}

void appendGroupState(Bytes &b, int version, const QString &title, qint16 prefix, qint32 display)
{
    if (version >= 6)
        b.i32(1);
    // Up to version 4 further values surround the title and units: 60 bytes before and 16 after.
    // The reader has to step over exactly these, or the title and display setting come out wrong.
    if (version <= 4)
        b.f64(1).f64(2).f64(3).f64(4).f64(5).boolean(true).f64(6).f64(7);
    b.str(title).units(prefix, QStringLiteral("A"), 1, QString());
    if (version <= 4)
        b.i32(77).f64(8).boolean(false);
    b.i32(display);
}

// Four double columns, then comment and notes; the caller adds traces and groups.
Bytes fixtureColumns(int version, int columns = 4)
{
    Bytes b;
    b.header(version, columns);
    // Each value equals its position, so a reader test can check any element without knowing its
    // column. The titles "C0", "C1" and so on reappear as group titles made from Y columns.
    for (int i = 0; i < columns; ++i)
        b.doubleColumn(QStringLiteral("C%1").arg(i), { 0.0, 1.0, 2.0 });
    b.str(QStringLiteral("comment")).str(QStringLiteral("notes"));
    return b;
}

// A file with traces (x, y, group, hidden) and the given stored group count.
QByteArray fileWithTraces(
    const QList<std::array<int, 4>> &traces, int storedGroups, int columns = 4)
{
    Bytes b = fixtureColumns(6, columns);
    b.i32(qint32(traces.size()));
    for (const auto &t : traces) {
        // Starts from the first fixture trace and replaces the links, so the appearance is valid
        // and the error columns are none.
        FixtureTrace state = kFixtureTraces[0];
        state.x = t[0];
        state.y = t[1];
        state.error = state.negativeError = -1;
        state.group = t[2];
        state.hidden = t[3] != 0;
        appendTraceState(b, 6, state);
    }
    // The group count is independent of the group numbers in the traces, which lets a test make
    // the two disagree. The states are titled "G1", "G2" and so on.
    b.i32(storedGroups);
    for (int g = 1; g <= storedGroups; ++g)
        appendGroupState(b, 6, QStringLiteral("G%1").arg(g), 0, g);
    return b.data;
}

// A view-state block that writes a marker; fails on request.
class MarkerViewState : public ViewStateBlock
{
public:
    explicit MarkerViewState(QByteArray text, bool fail = false)
        : marker(std::move(text))
        , failing(fail)
    { }
    void write(QDataStream &stream) override
    {
        // Written raw, with no length in front, so the end of the file can be compared with the
        // marker itself.
        stream.writeRawData(marker.constData(), marker.size());
        // The failure is set after the bytes have gone out, so save() can learn of it from the
        // stream's status alone.
        if (failing)
            stream.setStatus(QDataStream::WriteFailed);
    }
    void read(QDataStream &stream) override
    {
        // Nothing in the file tells the length, so the read takes as many bytes as the marker has.
        QByteArray in(marker.size(), '\0');
        stream.readRawData(in.data(), in.size());
        readBack = in;
    }
    QByteArray marker;
    bool failing = false;
    QByteArray readBack;
};

// A document whose writer stops halfway and reports the failure.
class FailingWriter : public GraphDocument
{
public:
    using GraphDocument::GraphDocument;
    int writeData(QFileDevice &file) override
    {
        getTheFSRef(file);
        // Some bytes are written before the error is returned, so a save that wrote over the old
        // file directly would already have damaged it.
        file.write("vplx partial records");
        return QFileDevice::WriteError;
    }
};

// Shaped like the importer: its own alerts for 4, 5, 7 and 8, the base ones for the rest.
class ImporterShaped : public GraphDocument
{
public:
    using GraphDocument::GraphDocument;
    int readData(QFile &file) override
    {
        getTheFSRef(file);
        // 10 stands unless a type code matches, and 4 is returned for "ABF " without reading. A
        // reader that has raised its alert itself also returns its code, so the same alert can
        // come twice.
        int result = 10;
        if (typeCode == fourCharCode("vplx") || typeCode == fourCharCode("vpld"))
            result = readVespolar(file);
        else if (typeCode == fourCharCode("VpLr") || typeCode == fourCharCode("VpLD"))
            result = readVespolar_4(file);
        else if (typeCode == fourCharCode("ABF "))
            result = 4;
        if (result != 0)
            AlertDialog(short(result));
        return result;
    }
    void AlertDialog(short code) override
    {
        // The base readers reach this override too, since the function is virtual. Codes not
        // handled here must go on to the base, or their alerts would be lost.
        if (code == 4 || code == 5 || code == 7 || code == 8)
            gAlerts.append(QStringLiteral("importer %1").arg(code));
        else
            GraphDocument::AlertDialog(code);
    }
};

} // namespace

// init() and cleanup() surround each test function and data row. The folder is shared, so a file
// name used again is overwritten by the later test.
class TestGraphFile : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        dataPreferences() = DataPreferences {};
        gAlerts.clear();
        gProgress.clear();
        GraphDocument::setWarningHandler(recordAlert);
        setGraphFileProgressFactory(recordProgress);
        QVERIFY(m_dir.isValid());
    }
    void cleanup()
    {
        // Null takes out the warning recorder, and for progress it brings back the built-in dialog
        // that defaultProgressIsAModalDialog() examines.
        GraphDocument::setWarningHandler(nullptr);
        setGraphFileProgressFactory(nullptr);
    }

    void roundTripIsByteIdenticalAndKeepsEveryField();
    void openedCachesComeFromTheFile();
    void openedRangesAreThoseOfTheValues_data();
    void openedRangesAreThoseOfTheValues();
    void olderLayoutsReadTracesAndGroups_data();
    void olderLayoutsReadTracesAndGroups();
    void oneColumnGainsSeriesX();
    void defaultXColumnNumber_data();
    void defaultXColumnNumber();
    void newerVersionWarnsAndReads();
    void traceCountNotBelowColumnsGivesDefaults();
    void surplusGroupStatesAreSkipped();
    void groupStatesThatFailKeepTraces();
    void digitizedNeedsOneProtocol_data();
    void digitizedNeedsOneProtocol();
    void truncationAtBoundaries_data();
    void truncationAtBoundaries();
    void everyTruncationReadsSafely();
    void impossibleCountsEndEarly_data();
    void impossibleCountsEndEarly();
    void traceNamingNoColumnIsDropped();
    void droppedTraceMakesNoXColumn();
    void damagedTitleSavesStably();
    void titlesReadBackAsSaved_data();
    void titlesReadBackAsSaved();
    void unknownMagicIsRejected();
    void endOfRecordsAndViewState();
    void failedSaveKeepsPreviousFile_data();
    void failedSaveKeepsPreviousFile();
    void saveIntoMissingFolderCreatesNothing();
    void progressIsReported();
    void defaultProgressIsAModalDialog();
    void importerShapedSubclassReachesBaseAlerts();
    void byteSwapDouble();

private:
    // One folder for the life of the test object, removed with its contents when that is
    // destroyed. init() stops a test if the folder could not be made.
    QTemporaryDir m_dir;
};

void TestGraphFile::roundTripIsByteIdenticalAndKeepsEveryField()
{
    dataPreferences().autoSI = false; // keep the prefixes as given
    GraphDocument original(fourCharCode("vplx"));
    buildRichDocument(original);
    const QString first = m_dir.filePath(QStringLiteral("first.vplx"));
    QCOMPARE(original.save(first), 0);

    GraphDocument opened(fourCharCode("vplx"));
    QCOMPARE(open(opened, first), 0);
    QVERIFY(gAlerts.isEmpty());
    QVERIFY(opened.statesRead);
    compareDocuments(original, opened);
    // The hidden trace kept its group number 9, which compareDocuments() has checked; here it must
    // also be in no group.
    for (const Group *group : std::as_const(opened.groups))
        QVERIFY(!group->traces.contains(opened.traces.at(1))); // hidden, unfiled

    // Saving the opened document again covers what compareDocuments() does not look at: equal
    // bytes mean that nothing written to the file was lost or altered by reading.
    const QString second = m_dir.filePath(QStringLiteral("second.vplx"));
    QCOMPARE(opened.save(second), 0);
    QCOMPARE(readAll(second), readAll(first));
}

void TestGraphFile::openedCachesComeFromTheFile()
{
    GraphDocument doc(fourCharCode("vplx"));
    // The spacing 0.5 is not itself one of the values 10, 10.5 and 11, so the search below finds
    // it as the stored spacing.
    auto *x = new XColumn(doubles({ 10.0, 10.5, 11.0 }));
    doc.appendXColumn(x);
    auto *y = new Column(doubles({ 1.0, 7.25, 3.0 }));
    doc.appendColumn(y);
    doc.createDefaultTraces();
    doc.createDefaultGroups();
    const QString path = m_dir.filePath(QStringLiteral("caches.vplx"));
    QCOMPARE(doc.save(path), 0);

    // Change the stored Y maximum and X spacing; the data keep their values.
    QByteArray bytes = readAll(path);
    // Replaces the last occurrence because the columns come before the trace states: 7.25 stands
    // first among the Y values and later as the stored maximum, and just the latter may change. A
    // missing pattern gives -1, which fails the check on the result.
    auto patchLast = [&bytes](double from, double to) {
        char a[8];
        char b[8];
        qToBigEndian(std::bit_cast<quint64>(from), a);
        qToBigEndian(std::bit_cast<quint64>(to), b);
        const qsizetype at = bytes.lastIndexOf(QByteArray(a, 8));
        if (at >= 0)
            bytes.replace(at, 8, QByteArray(b, 8));
        return at;
    };
    QVERIFY(patchLast(7.25, 99.5) > 0);
    QVERIFY(patchLast(0.5, 0.25) > 0);
    const QString patched = writeFile(m_dir, QStringLiteral("patched.vplx"), bytes);

    GraphDocument opened(fourCharCode("vplx"));
    QCOMPARE(open(opened, patched), 0);
    double lo = 0;
    double hi = 0;
    // 99.5 occurs nowhere in the data, so the range must come from the trace state and not from a
    // scan. The spacing of 0.25 shows the same for X.
    QVERIFY(opened.columns.at(1)->getMinMax(lo, hi));
    QCOMPARE(hi, 99.5);
    QCOMPARE(opened.xColumns.first()->deltaX(), 0.25);
}

// Each plain kind, read in many pieces, stored in millivolts and opened in volts: the range
// known on opening is the one the opened values give, with or without the ranges (in the
// file's units) that trace states store.
void TestGraphFile::openedRangesAreThoseOfTheValues_data()
{
    QTest::addColumn<bool>("withTraces");
    QTest::newRow("columns alone") << false;
    QTest::newRow("with traces") << true;
}

void TestGraphFile::openedRangesAreThoseOfTheValues()
{
    // Stored in millivolts, opened in volts.
    dataPreferences().autoSI = false;
    GraphDocument doc(fourCharCode("vplx"));
    const unsigned n = 70000;
    doc.appendXColumn(new XColumn(0.0, 1.0, int(n)));
    // Doubles appear twice, so that one column can have units to convert and the other a NaN.
    const VariableType::Code kinds[] = {VariableType::ShortArray, VariableType::IntArray, VariableType::FloatArray,
                                        VariableType::DoubleArray, VariableType::DoubleArray};
    for (int c = 0; c < 5; ++c) {
        auto *data = new Variable(VariableType(kinds[c]), n);
        // The remainder runs from 0 to 20010, so the values run from -10000 to 10010 and fit a
        // short. 7919 and 20011 share no factor and n is more than three times 20011, so both ends
        // occur. The product stays below 2^32 and does not wrap.
        for (unsigned i = 0; i < n; ++i)
            data->set(i, double((i * 7919u + unsigned(c)) % 20011u) - 10000.0);
        // A NaN in first place is the hard case for a range scan, since comparisons with it are
        // false.
        if (c == 4)
            data->set(0, std::numeric_limits<double>::quiet_NaN());
        auto *column = new Column(data);
        column->setTitleAndUnits(c == 3 ? QStringLiteral("Potential (mV)") : QStringLiteral("Count"));
        doc.appendColumn(column);
    }
    QFETCH(bool, withTraces);
    if (withTraces) {
        doc.createDefaultTraces();
        doc.createDefaultGroups();
    }
    const QString path = m_dir.filePath(QStringLiteral("ranges.vplx"));
    QCOMPARE(doc.save(path), 0);

    // Switched on after the save, so the conversion to the base unit happens on opening. It shows
    // in column 4, the one in millivolts, whose prefix becomes 0.
    dataPreferences().autoSI = true;
    GraphDocument opened(fourCharCode("vplx"));
    QCOMPARE(open(opened, path), 0);
    QCOMPARE(opened.columns.size(), 6); // the X series first
    QCOMPARE(opened.columns.at(4)->getUnits().prefix, 0);
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    for (Column *column : std::as_const(opened.columns)) {
        double lo = 0, hi = 0, positive = 0;
        // The range known from opening has to be fetched before dataWasModified(), after which
        // calculateMinMax() gives the one to compare it with.
        QVERIFY(column->getMinMax(lo, hi));
        QVERIFY(column->getMinPositive(positive));
        column->dataWasModified();
        double lo2 = 0, hi2 = 0, positive2 = 0;
        QVERIFY(column->calculateMinMax());
        QVERIFY(column->getMinMax(lo2, hi2));
        QVERIFY(column->getMinPositive(positive2));
        QVERIFY2(same(lo, lo2) && same(hi, hi2) && positive == positive2,
                 qPrintable(QString("%1: %2 %3 %4 against %5 %6 %7")
                                .arg(column->getTitle()).arg(lo).arg(hi).arg(positive).arg(lo2).arg(hi2).arg(positive2)));
    }
    double lo = 0, hi = 0;
    QVERIFY(opened.columns.at(1)->getMinMax(lo, hi));
    // The short column, checked against fixed numbers, so that two equal but wrong ranges would
    // not pass.
    QCOMPARE(lo, -10000.0);
    QCOMPARE(hi, 10010.0);
}

void TestGraphFile::olderLayoutsReadTracesAndGroups_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 3") << 3;
    QTest::newRow("version 4") << 4;
    QTest::newRow("version 5") << 5;
    QTest::newRow("version 6") << 6;
}

void TestGraphFile::olderLayoutsReadTracesAndGroups()
{
    QFETCH(int, version);
    // The same fixture values are written in each layout, so the expectations below differ just
    // where a version lacks a field.
    Bytes b = fixtureColumns(version);
    b.i32(2);
    for (const FixtureTrace &t : kFixtureTraces)
        appendTraceState(b, version, t);
    b.i32(2);
    appendGroupState(b, version, QStringLiteral("Current"), 'p', 21);
    appendGroupState(b, version, QStringLiteral("Voltage"), 'm', 22);
    const QString path = writeFile(m_dir, QStringLiteral("old.vplx"), b.data);

    GraphDocument doc(fourCharCode("vplx"));
    QCOMPARE(open(doc, path), 0);
    QVERIFY(gAlerts.isEmpty());
    QVERIFY(doc.statesRead);
    QCOMPARE(doc.fileVersion, version);
    // The end of the records must be the end of the file. A reader that took a field too many or
    // too few would stop elsewhere.
    QCOMPARE(quint32(doc.endOfDocumentRecords), quint32(b.data.size()));
    QCOMPARE(doc.traces.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const FixtureTrace &f = kFixtureTraces[i];
        const Trace *t = doc.traces.at(i);
        QCOMPARE(t->xColumn, doc.columns.at(f.x));
        QCOMPARE(t->yColumn, doc.columns.at(f.y));
        QCOMPARE(t->positiveErrorColumn, f.error < 0 ? nullptr : doc.columns.at(f.error));
        // Before version 6 the file names one error column, which becomes the positive one; the
        // negative link stays null.
        QCOMPARE(t->negativeErrorColumn,
            version >= 6 && f.negativeError >= 0 ? doc.columns.at(f.negativeError) : nullptr);
        QCOMPARE(t->groupNumber, f.group);
        QCOMPARE(t->hidden, f.hidden);
        // 5 and 6 come from the trace states; the columns themselves reach no higher than 2.
        QCOMPARE(t->yMaximum, f.yMax);
        QCOMPARE(t->color.rgb(), QRgb(f.color));
        QCOMPARE(t->showLine, f.line);
        QCOMPARE(t->lineThickness, f.thickness);
        QCOMPARE(t->lineDash, f.dash);
        QCOMPARE(t->showSymbols, f.symbols);
        QCOMPARE(t->symbolCode, f.code);
        QCOMPARE(t->symbolSize, f.size);
        QCOMPARE(t->skipSymbols, version == 3 ? false : f.skip);
        QCOMPARE(t->skipByPixels, f.skipByPixels);
        QCOMPARE(t->skipDistance, f.skipDistance);
        QCOMPARE(t->showHistogram, f.histogram);
        QCOMPARE(t->histogramStyle, f.style);
        QCOMPARE(t->histogramGap, f.gap);
        QCOMPARE(t->showErrorBars, version == 3 ? true : f.errorBars);
        QCOMPARE(t->showPositiveErrorBar, f.positive);
        QCOMPARE(t->showNegativeErrorBar, f.negative);
        QCOMPARE(t->errorBarCapWidth, f.cap);
    }
    // Group 2 contains just the hidden trace and is still expected, with its stored title and
    // display setting.
    QCOMPARE(doc.groups.keys(), QList<int>({ 1, 2 }));
    QCOMPARE(doc.groups.value(1)->title, QStringLiteral("Current"));
    QCOMPARE(doc.groups.value(1)->units.prefix, short('p'));
    QCOMPARE(doc.groups.value(1)->displaySetting, 21);
    QCOMPARE(doc.groups.value(2)->title, QStringLiteral("Voltage"));
    QCOMPARE(doc.groups.value(2)->displaySetting, 22);
}

void TestGraphFile::oneColumnGainsSeriesX()
{
    // Serves as both start and step of the X series made for a file with a single column, so five
    // values get X from 0.5 to 2.5.
    dataPreferences().yOnlySampleInterval = 0.5;
    Bytes b;
    b.header(6, 1)
        .doubleColumn(QStringLiteral("Only"), { 1, 2, 3, 4, 5 })
        .str(QString())
        .str(QString())
        .i32(0);
    const QString path = writeFile(m_dir, QStringLiteral("one.vplx"), b.data);

    GraphDocument doc(fourCharCode("vplx"));
    QSignalSpy changed(&doc, &GraphDocument::fileMenuChanged);
    QCOMPARE(open(doc, path), 0);
    QCOMPARE(doc.columns.size(), 2);
    QCOMPARE(doc.columns.at(0)->getTitle(), QStringLiteral("Only"));
    QCOMPARE(doc.xColumns.size(), 1);
    XColumn *x = doc.xColumns.first();
    // The made column goes after the one from the file, which keeps its position 0.
    QCOMPARE(x, doc.columns.at(1));
    const SeriesArray *series = x->dataArray->seriesArray();
    QVERIFY(series);
    QCOMPARE(series->count, 5u);
    QCOMPARE(series->first, 0.5);
    QCOMPARE(series->increment, 0.5);
    // The document no longer matches its file once the X column is added, so it counts as changed
    // and signals that once.
    QCOMPARE(doc.changeCount(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(doc.traces.size(), 1);
    QCOMPARE(doc.traces.first()->xColumn, x);
}

void TestGraphFile::defaultXColumnNumber_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("xIndex");
    // The preference counts from 1, so 3 means position 2. A number outside the columns, such as 3
    // of 2, 0 or -4, falls back to the first column.
    QTest::newRow("3 of 5") << 3 << 5 << 2;
    QTest::newRow("3 of 2") << 3 << 2 << 0;
    QTest::newRow("0 of 5") << 0 << 5 << 0;
    QTest::newRow("-4 of 5") << -4 << 5 << 0;
}

void TestGraphFile::defaultXColumnNumber()
{
    QFETCH(int, k);
    QFETCH(int, columns);
    QFETCH(int, xIndex);
    dataPreferences().defaultXColumnNumber = k;
    Bytes b = fixtureColumns(6, columns);
    // No stored traces, so the reader chooses the X column itself and pairs it with each other
    // column.
    b.i32(0);
    const QString path = writeFile(m_dir, QStringLiteral("k.vplx"), b.data);

    GraphDocument doc(fourCharCode("vplx"));
    QCOMPARE(open(doc, path), 0);
    QCOMPARE(doc.columns.size(), columns);
    QCOMPARE(doc.xColumns.size(), 1);
    QCOMPARE(doc.xColumns.first(), doc.columns.at(xIndex));
    QCOMPARE(doc.traces.size(), columns - 1);
    for (const Trace *t : std::as_const(doc.traces))
        QCOMPARE(t->xColumn, doc.xColumns.first());
}

void TestGraphFile::newerVersionWarnsAndReads()
{
    Bytes b = fixtureColumns(7);
    b.i32(0);
    const QString path = writeFile(m_dir, QStringLiteral("v7.vplx"), b.data);
    GraphDocument doc(fourCharCode("vplx"));
    QCOMPARE(open(doc, path), 0);
    // Version 7 is one above the newest known. The reader warns once and goes on, and the result
    // is still 0.
    QCOMPARE(gAlerts, QStringList({ kNewerVersion }));
    QCOMPARE(doc.columns.size(), 4);
    QCOMPARE(doc.comment, QStringLiteral("comment"));
}

void TestGraphFile::traceCountNotBelowColumnsGivesDefaults()
{
    // Four traces over four columns: refused, so one default trace per non-X column.
    const QByteArray bytes
        = fileWithTraces({ { 0, 1, 1, 0 }, { 0, 2, 2, 0 }, { 0, 3, 3, 0 }, { 0, 1, 4, 0 } }, 4);
    const QString path = writeFile(m_dir, QStringLiteral("t.vplx"), bytes);
    GraphDocument doc(fourCharCode("vplx"));
    QCOMPARE(open(doc, path), 0);
    // The stored groups go with the refused traces: one default group takes the three new traces
    // in place of four groups.
    QVERIFY(!doc.statesRead);
    QCOMPARE(doc.traces.size(), 3);
    QCOMPARE(doc.groups.keys(), QList<int>({ 1 }));
    QCOMPARE(doc.groups.value(1)->traces.size(), 3);
}

void TestGraphFile::surplusGroupStatesAreSkipped()
{
    // Three traces in groups 1, 1, 2: two groups; three stored states, no more than the traces.
    const QByteArray bytes
        = fileWithTraces({ { 0, 1, 1, 0 }, { 0, 2, 1, 0 }, { 0, 3, 2, 0 } }, 3, 5);
    const QString path = writeFile(m_dir, QStringLiteral("m.vplx"), bytes);
    GraphDocument doc(fourCharCode("vplx"));
    QCOMPARE(open(doc, path), 0);
    QVERIFY(doc.statesRead);
    // The states are matched to the groups in order. The third has no group but is still read
    // past, so the end of the records is found at the end of the file.
    QCOMPARE(doc.groups.keys(), QList<int>({ 1, 2 }));
    QCOMPARE(doc.groups.value(2)->title, QStringLiteral("G2"));
    QCOMPARE(quint32(doc.endOfDocumentRecords), quint32(bytes.size()));
}

void TestGraphFile::groupStatesThatFailKeepTraces()
{
    // Groups 1 and 2 from the traces, one stored state: no rebuild gives one group, so the
    // read traces stay and their groups come from their numbers.
    const QByteArray bytes = fileWithTraces({ { 0, 1, 1, 0 }, { 0, 2, 2, 0 } }, 1);
    const QString path = writeFile(m_dir, QStringLiteral("g.vplx"), bytes);
    GraphDocument doc(fourCharCode("vplx"));
    QCOMPARE(open(doc, path), 0);
    QVERIFY(!doc.statesRead);
    QCOMPARE(doc.traces.size(), 2);
    QCOMPARE(doc.traces.at(1)->yColumn, doc.columns.at(2));
    QCOMPARE(doc.groups.keys(), QList<int>({ 1, 2 }));
    // Titled after its Y column, because the one stored state is not applied when the counts
    // disagree. It was still read through, so the end of the records is known.
    QCOMPARE(doc.groups.value(2)->title, QStringLiteral("C2"));
    QCOMPARE(quint32(doc.endOfDocumentRecords), quint32(bytes.size()));

    // A bad group state version: the same fallback; what follows cannot be found.
    // The stored state is the last 30 bytes: version, title, units, display setting.
    QByteArray bad = bytes;
    // Those 30 bytes are 4 for the version, 8 for "G1", 14 for the units and 4 for the display
    // setting, so the replacement hits the version alone. The explicit length is needed because
    // the text begins with zero bytes.
    bad.replace(bad.size() - 30, 4, QByteArray("\0\0\0\x09", 4));
    const QString badPath = writeFile(m_dir, QStringLiteral("bad.vplx"), bad);
    GraphDocument other(fourCharCode("vplx"));
    QCOMPARE(open(other, badPath), 0);
    QVERIFY(!other.statesRead);
    QCOMPARE(other.traces.size(), 2);
    QCOMPARE(other.groups.keys(), QList<int>({ 1, 2 }));
}

void TestGraphFile::digitizedNeedsOneProtocol_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("digitized");
    // The phrase must occur exactly once in the notes, and the document must be of type "vpld".
    QTest::newRow("vpld once") << fourCharCode("vpld") << "Protocol Parameters\nA" << true;
    QTest::newRow("vpld twice") << fourCharCode("vpld")
                                << "Protocol Parameters\nProtocol Parameters" << false;
    QTest::newRow("vplx once") << fourCharCode("vplx") << "Protocol Parameters" << false;
}

void TestGraphFile::digitizedNeedsOneProtocol()
{
    QFETCH(quint32, type);
    QFETCH(QString, notes);
    QFETCH(bool, digitized);
    Bytes b;
    // The header says "vplx" in each row. The type passed to the document makes the difference,
    // not the code in the file.
    b.header(6, 2)
        .doubleColumn(QStringLiteral("X"), { 1, 2 })
        .doubleColumn(QStringLiteral("Y"), { 3, 4 });
    b.str(QString()).str(notes).i32(0);
    const QString path = writeFile(m_dir, QStringLiteral("d.vpld"), b.data);
    GraphDocument doc(type);
    QCOMPARE(open(doc, path), 0);
    QCOMPARE(doc.stimulusProtocolAvailable, digitized);
}

void TestGraphFile::truncationAtBoundaries_data()
{
    // The file of fileWithTraces({{0, 1, 1, 0}, {0, 2, 2, 0}}, 2): header 12, four columns of
    // 4 + 4 + 8 + 24 bytes, comment 18, notes 14, count 4, traces 2 × 164, groups 4 + 2 × 30.
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("alert");
    QTest::addColumn<bool>("defaultTraces");
    // A cut between records raises no alert, while one inside a record does.
    QTest::newRow("inside the header") << 6 << 0 << true << true;
    QTest::newRow("inside the second column") << 12 + 40 + 20 << 1 << true << true;
    QTest::newRow("before the comment") << 12 + 160 << 4 << false << true;
    QTest::newRow("inside the comment") << 12 + 160 + 9 << 4 << true << true;
    // 200 bytes hold the first trace of 164 and 36 bytes of the second. The whole first trace is
    // not kept either: default traces take over.
    QTest::newRow("inside the traces") << 12 + 160 + 32 + 4 + 200 << 4 << true << true;
    QTest::newRow("before the groups") << 12 + 160 + 32 + 4 + 328 << 4 << false << false;
    // 40 bytes hold the first group state of 30 and 10 bytes of the second. The traces were
    // complete by then and stay.
    QTest::newRow("inside the groups") << 12 + 160 + 32 + 4 + 328 + 4 + 40 << 4 << true << false;
}

void TestGraphFile::truncationAtBoundaries()
{
    QFETCH(int, length);
    QFETCH(int, columns);
    QFETCH(bool, alert);
    QFETCH(bool, defaultTraces);
    const QByteArray whole = fileWithTraces({ { 0, 1, 1, 0 }, { 0, 2, 2, 0 } }, 2);
    // Ties the offsets of the table to the builders: if a record changes size, this fails before
    // the rows test the wrong places.
    QCOMPARE(whole.size(), 12 + 160 + 32 + 4 + 328 + 4 + 60);
    const QString path = writeFile(m_dir, QStringLiteral("cut.vplx"), whole.left(length));

    GraphDocument doc(fourCharCode("vplx"));
    // Fewer than two whole columns hold no X and Y to pair: the file is refused.
    QCOMPARE(open(doc, path), columns < 2 ? 11 : 0);
    QCOMPARE(gAlerts, alert ? QStringList({ kEarlyEnd }) : QStringList());
    if (columns < 2)
        return;
    QCOMPARE(doc.columns.size(), columns);
    for (int i = 0; i < columns; ++i)
        QCOMPARE(doc.columns.at(i)->dataArray->at(2), 2.0);
    QVERIFY(!doc.statesRead);
    // Zero means that the end of the records was not found, as in each of these cuts.
    QCOMPARE(doc.endOfDocumentRecords, 0u);
    if (defaultTraces) {
        QCOMPARE(doc.traces.size(), columns - 1);
    } else {
        QCOMPARE(doc.traces.size(), 2);
        // Group 2 shows that the traces come from the file, since default traces share group 1.
        QCOMPARE(doc.traces.at(1)->groupNumber, 2);
    }
    for (const Trace *t : std::as_const(doc.traces))
        QVERIFY(t->xColumn && t->yColumn);
}

void TestGraphFile::everyTruncationReadsSafely()
{
    const QByteArray whole = fileWithTraces({ { 0, 1, 1, 0 }, { 0, 2, 2, 1 } }, 2);
    // Covers the whole file of 600 bytes as well as each shorter one, starting with an empty file.
    for (qsizetype length = 0; length <= whole.size(); ++length) {
        const QString path = writeFile(m_dir, QStringLiteral("prefix.vplx"), whole.left(length));
        GraphDocument doc(fourCharCode("vplx"));
        const int result = open(doc, path);
        // Below four bytes the leading code is incomplete, so 10 is allowed as well. From there on
        // a cut may give just success or an early end.
        QVERIFY2(result == 0 || result == 11 || (length < 4 && result == 10), qPrintable(QString::number(length)));
        for (const Trace *t : std::as_const(doc.traces))
            QVERIFY(t->xColumn && t->yColumn);
        for (const Column *c : std::as_const(doc.columns)) {
            // Leaves out an X column made as a series by the reader, whose values follow the
            // preferences and not the rule that a value equals its position.
            if (!c->isAnXAxisColumn() || c->dataArray->type.code == VariableType::DoubleArray) {
                for (unsigned i = 0; i < c->dataArray->size(); ++i)
                    QCOMPARE(c->dataArray->at(i), double(i));
            }
        }
    }
}

void TestGraphFile::impossibleCountsEndEarly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each of the four breaks one number that a reader would use to loop or to allocate: the
    // column count, the point count, the title length and a point count below zero. The title
    // length is even, so it cannot be refused merely for splitting a character.
    Bytes columns;
    columns.header(6, 0x7fffffff).doubleColumn(QStringLiteral("A"), { 1, 2 });
    Bytes points;
    points.header(6, 2).i32(0x7fffffff).i32(VariableType::DoubleArray).str(QStringLiteral("Big"));
    Bytes title;
    title.header(6, 2).i32(1).i32(VariableType::DoubleArray).u32(0x7ffffffe);
    Bytes negative;
    negative.header(6, 2).i32(-5).i32(VariableType::FloatArray).str(QString());
    // Zeros bring each file to 100 bytes, so there is something left to read after the bad number.
    for (Bytes *b : { &columns, &points, &title, &negative })
        b->data.append(QByteArray(100 - b->data.size(), '\0'));
    QTest::newRow("column count") << columns.data;
    QTest::newRow("point count") << points.data;
    QTest::newRow("title length") << title.data;
    QTest::newRow("negative point count") << negative.data;
}

void TestGraphFile::impossibleCountsEndEarly()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(bytes.size(), 100);
    const QString path = writeFile(m_dir, QStringLiteral("huge.vplx"), bytes);
    GraphDocument doc(fourCharCode("vplx"));
    // Refused without two whole columns; else only what the 100 bytes hold (a column record
    // takes at least 12).
    const int result = open(doc, path);
    QVERIFY2(result == 11 || (result == 0 && doc.columns.size() >= 2 && doc.columns.size() <= 100 / 12),
             qPrintable(QString::number(result)));
    // One alert, even where the bad count makes the reader try further records.
    QCOMPARE(gAlerts, QStringList({ kEarlyEnd }));
}

void TestGraphFile::traceNamingNoColumnIsDropped()
{
    const QByteArray bytes = fileWithTraces({ { 0, 1, 1, 0 }, { 0, 99, 1, 0 }, { 0, 2, 1, 0 } }, 1);
    const QString path = writeFile(m_dir, QStringLiteral("99.vplx"), bytes);
    GraphDocument doc(fourCharCode("vplx"));
    // Column 99 is outside the four, and the message is expected once, for the middle trace.
    QTest::ignoreMessage(QtDebugMsg, kColumnNotFound);
    QCOMPARE(open(doc, path), 0);
    QCOMPARE(doc.traces.size(), 2);
    QCOMPARE(doc.traces.at(0)->traceNumber, 1);
    // The numbers close up after the dropped trace: the third in the file becomes number 2. The
    // other states still count as read.
    QCOMPARE(doc.traces.at(1)->traceNumber, 2);
    QCOMPARE(doc.traces.at(1)->yColumn, doc.columns.at(2));
    QVERIFY(doc.statesRead);
}

void TestGraphFile::droppedTraceMakesNoXColumn()
{
    // The only trace names column 2 as X and no Y column: it is dropped, and column 2 stays
    // a plain column that gets its default trace.
    const QByteArray bytes = fileWithTraces({ { 2, 99, 1, 0 } }, 1);
    const QString path = writeFile(m_dir, QStringLiteral("drop.vplx"), bytes);
    GraphDocument doc(fourCharCode("vplx"));
    QTest::ignoreMessage(QtDebugMsg, kColumnNotFound);
    QCOMPARE(open(doc, path), 0);
    // Column 0 is the one X column. Had the dropped trace converted column 2 first, there would be
    // two, and one default trace fewer.
    QCOMPARE(doc.xColumns.size(), 1);
    QVERIFY(!doc.columns.at(2)->isAnXAxisColumn());
    QCOMPARE(doc.traces.size(), 3);
    QCOMPARE(doc.traces.at(1)->yColumn, doc.columns.at(2));
}

void TestGraphFile::damagedTitleSavesStably()
{
    // An unpaired surrogate, then blanks before the units.
    Bytes b;
    b.header(6, 2).doubleColumn(
        QStringLiteral("A") + QChar(0xDAFF) + QStringLiteral("  (V)"), { 1, 2 });
    b.doubleColumn(QStringLiteral("B"), { 3, 4 }).str(QString()).str(QString()).i32(0);
    const QString path = writeFile(m_dir, QStringLiteral("title.vplx"), b.data);
    QByteArray saved[2];
    QString from = path;
    // The first round opens the damaged file and saves it, the second opens that save. The first
    // save may differ from the damaged input, but the second must not differ from the first.
    for (int round = 0; round < 2; ++round) {
        GraphDocument doc(fourCharCode("vplx"));
        QCOMPARE(open(doc, from), 0);
        // The units are taken from the brackets at the end of the title, despite the damage before
        // them.
        QCOMPARE(doc.columns.at(0)->getUnits().unit, QStringLiteral("V"));
        from = m_dir.filePath(QStringLiteral("title%1.vplx").arg(round));
        QCOMPARE(doc.save(from), 0);
        saved[round] = readAll(from);
    }
    QCOMPARE(saved[1], saved[0]);
}

void TestGraphFile::titlesReadBackAsSaved_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("readTitle");
    QTest::addColumn<QString>("readUnit");
    QTest::newRow("plain") << "Current" << "A" << "Current" << "A";
    QTest::newRow("no units") << "Index" << "" << "Index" << "";
    // A title that ends in brackets or quotes of its own must not lose them to the units when it
    // is read back.
    QTest::newRow("brackets ending a title without units") << "Ratio (a/b)" << "" << "Ratio (a/b)" << "";
    QTest::newRow("quotes ending a title without units") << "Flow 'in'" << "" << "Flow 'in'" << "";
    QTest::newRow("brackets ending a title with units") << "Ratio (a/b)" << "V" << "Ratio (a/b)" << "V";
    // The one row that does not come back unchanged: the bracket inside the unit is dropped, so
    // "x(y" reads as "xy".
    QTest::newRow("brackets inside the units") << "I" << "x(y" << "I" << "xy";
}

// What a save writes opens with the same title, and saves again to the same bytes.
void TestGraphFile::titlesReadBackAsSaved()
{
    QFETCH(QString, title);
    QFETCH(QString, unit);
    QFETCH(QString, readTitle);
    QFETCH(QString, readUnit);
    GraphDocument original(fourCharCode("vplx"));
    original.appendXColumn(new XColumn(doubles({ 0.0, 1.0 })));
    auto *column = new Column(doubles({ 1.0, 2.0 }));
    column->setTitle(title);
    column->setUnits(makeUnits(0, unit, 1, QString()));
    original.appendColumn(column);
    original.createDefaultTraces();
    original.createDefaultGroups();
    // titles0 is the first save; the rounds read titles0 and titles1 and write titles1 and
    // titles2.
    QString path = m_dir.filePath(QStringLiteral("titles0.vplx"));
    QCOMPARE(original.save(path), 0);
    QByteArray saved[2];
    for (int round = 0; round < 2; ++round) {
        GraphDocument doc(fourCharCode("vplx"));
        QCOMPARE(open(doc, path), 0);
        QCOMPARE(doc.columns.size(), qsizetype(2));
        QCOMPARE(doc.columns.at(1)->getTitle(), readTitle);
        QCOMPARE(doc.columns.at(1)->getUnits().unit, readUnit);
        path = m_dir.filePath(QStringLiteral("titles%1.vplx").arg(round + 1));
        QCOMPARE(doc.save(path), 0);
        saved[round] = readAll(path);
    }
    QCOMPARE(saved[1], saved[0]);
}

void TestGraphFile::unknownMagicIsRejected()
{
    Bytes b = fixtureColumns(6);
    // Just the leading code changes. The document has a valid type, but the reader also checks the
    // file itself and stops before the columns.
    b.data.replace(0, 4, "abcd");
    const QString path = writeFile(m_dir, QStringLiteral("x.vplx"), b.data);
    GraphDocument doc(fourCharCode("vplx"));
    QCOMPARE(open(doc, path), 10);
    QCOMPARE(gAlerts, QStringList({ kNotRecognized }));
    QVERIFY(doc.columns.isEmpty());
}

void TestGraphFile::endOfRecordsAndViewState()
{
    GraphDocument doc(fourCharCode("vplx"));
    buildRichDocument(doc);
    const QString path = m_dir.filePath(QStringLiteral("view.vplx"));
    QCOMPARE(doc.save(path), 0);
    // With no view state the records are the whole file.
    QCOMPARE(qint64(doc.endOfDocumentRecords), QFileInfo(path).size());

    MarkerViewState first("first view state");
    doc.viewState = &first;
    QCOMPARE(doc.save(path), 0);
    const QByteArray saved = readAll(path);
    const qint64 end = doc.endOfDocumentRecords;
    // The view state begins right where the records end, so the recorded position is what a caller
    // needs to find it.
    QCOMPARE(saved.mid(end), QByteArray("first view state"));

    GraphDocument opened(fourCharCode("vplx"));
    QCOMPARE(open(opened, path), 0);
    // The reader finds the same position although further bytes follow the records.
    QCOMPARE(qint64(opened.endOfDocumentRecords), end);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly) && file.seek(end));
    QDataStream in(&file);
    first.read(in);
    QCOMPARE(first.readBack, QByteArray("first view state"));
    file.close();

    MarkerViewState second("new");
    opened.viewState = &second;
    // The new block is shorter than the old one, so the file has to shrink: leftover bytes of the
    // first marker would show in the second comparison, and damaged records in the first.
    QCOMPARE(opened.rewriteViewState(path), 0);
    const QByteArray rewritten = readAll(path);
    QCOMPARE(rewritten.left(end), saved.left(end));
    QCOMPARE(rewritten.mid(end), QByteArray("new"));
}

void TestGraphFile::failedSaveKeepsPreviousFile_data()
{
    QTest::addColumn<bool>("failingWriter");
    QTest::newRow("records fail") << true;
    QTest::newRow("view state fails") << false;
}

void TestGraphFile::failedSaveKeepsPreviousFile()
{
    QFETCH(bool, failingWriter);
    const QString path = m_dir.filePath(QStringLiteral("keep.vplx"));
    {
        // In a scope of its own, so this document is gone before the second one saves to the same
        // path.
        GraphDocument good(fourCharCode("vplx"));
        buildRichDocument(good);
        QCOMPARE(good.save(path), 0);
    }
    const QByteArray before = readAll(path);

    // The two rows fail at different points: in the records, or after good records in the view
    // state.
    std::unique_ptr<GraphDocument> doc(failingWriter ? new FailingWriter(fourCharCode("vplx"))
                                                     : new GraphDocument(fourCharCode("vplx")));
    buildRichDocument(*doc);
    MarkerViewState failing("half", true);
    if (!failingWriter)
        doc->viewState = &failing;
    // A path other than the target and a count of 2 make it visible if a failed save takes over
    // the new path or touches the change count.
    doc->filePath = QStringLiteral("/elsewhere/old.vplx");
    doc->incrementChangeCount();
    doc->incrementChangeCount();
    QVERIFY(doc->save(path) != 0);
    QCOMPARE(readAll(path), before);
    QCOMPARE(doc->changeCount(), 2);
    QCOMPARE(doc->filePath, QStringLiteral("/elsewhere/old.vplx"));
    // No temporary file is left beside it.
    QCOMPARE(
        QDir(m_dir.path()).entryList({ QStringLiteral("keep.vplx*") }, QDir::Files | QDir::Hidden),
        QStringList({ QStringLiteral("keep.vplx") }));
}

void TestGraphFile::saveIntoMissingFolderCreatesNothing()
{
    GraphDocument doc(fourCharCode("vplx"));
    buildRichDocument(doc);
    const QString folder = m_dir.filePath(QStringLiteral("missing"));
    QVERIFY(doc.save(folder + QStringLiteral("/a.vplx")) != 0);
    QVERIFY(!QFileInfo::exists(folder));
    // The failure comes early, and the busy flag must be off again on that way out too.
    QVERIFY(!doc.busy);
}

void TestGraphFile::progressIsReported()
{
    GraphDocument doc(fourCharCode("vplx"));
    buildRichDocument(doc);
    const QString path = m_dir.filePath(QStringLiteral("p.vplx"));
    QCOMPARE(doc.save(path), 0);
    GraphDocument opened(fourCharCode("vplx"));
    QCOMPARE(open(opened, path), 0);

    QCOMPARE(gProgress.size(), 2);
    // The save ran first, so it is entry 0 and the open is entry 1.
    QCOMPARE(gProgress.at(0).label, QStringLiteral("Writing large graph file"));
    QCOMPARE(gProgress.at(0).total, 8);
    // The rich document has eight columns, and writing reports one step after another up to that
    // total. For reading just the total and the last value are fixed.
    QCOMPARE(gProgress.at(0).values, QList<int>({ 1, 2, 3, 4, 5, 6, 7, 8 }));
    QCOMPARE(gProgress.at(1).label, QStringLiteral("Reading large graph file"));
    QCOMPARE(gProgress.at(1).total, 8);
    QCOMPARE(gProgress.at(1).values.last(), 8);
}

void TestGraphFile::defaultProgressIsAModalDialog()
{
    setGraphFileProgressFactory(nullptr);
    const std::unique_ptr<GraphFileProgress> progress
        = startGraphFileProgress(QStringLiteral("Writing large graph file"), 5);
    QVERIFY(progress);
    QProgressDialog *dialog = nullptr;
    // The progress object shows nothing of the dialog behind it, so the dialog is looked up among
    // the top-level windows while progress is still alive.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<QProgressDialog *>(w))
            dialog = d;
    }
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("progress"));
    QCOMPARE(dialog->labelText(), QStringLiteral("Writing large graph file"));
    QCOMPARE(dialog->maximum(), 5);
    // In milliseconds: the dialog holds back for two seconds, so short operations do not flash it
    // up.
    QCOMPARE(dialog->minimumDuration(), 2000);
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(!dialog->parent());
    // No push button means no way to cancel, which matches an interface that just takes values.
    QVERIFY(!dialog->findChild<QPushButton *>());
}

void TestGraphFile::importerShapedSubclassReachesBaseAlerts()
{
    Bytes b = fixtureColumns(6);
    b.data.replace(0, 4, "zzzz");
    const QString path = writeFile(m_dir, QStringLiteral("i.vplx"), b.data);
    ImporterShaped doc(fourCharCode("vplx"));
    QCOMPARE(open(doc, path), 10);
    // The dispatcher and the importer each report the code, both through the base table.
    QCOMPARE(gAlerts, QStringList({ kNotRecognized, kNotRecognized }));

    gAlerts.clear();
    ImporterShaped abf(fourCharCode("ABF "));
    // The same file, but the type "ABF " gives 4 before any reader looks at it, so there is one
    // alert and it is the subclass's own.
    QCOMPARE(open(abf, path), 4);
    QCOMPARE(gAlerts, QStringList({ QStringLiteral("importer 4") }));

    // Its native writer is reachable and reads back.
    gAlerts.clear();
    ImporterShaped rich(fourCharCode("vplx"));
    buildRichDocument(rich);
    QCOMPARE(rich.save(path), 0);
    ImporterShaped back(fourCharCode("vplx"));
    QCOMPARE(open(back, path), 0);
    QCOMPARE(back.columns.size(), rich.columns.size());
    QVERIFY(gAlerts.isEmpty());
}

void TestGraphFile::byteSwapDouble()
{
    double values[] = { 1.0, -2.5, 0.0 };
    double swapped[3];
    std::copy(values, values + 3, swapped);
    ByteSwapDoubleArray(swapped, 3);
    // Compared as integers, because a double with its bytes reversed may be NaN or lose meaning as
    // a number.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(std::bit_cast<quint64>(swapped[i]), qbswap(std::bit_cast<quint64>(values[i])));
    // Swapping twice gives the original, so this also checks the single form against the array
    // form.
    ByteSwapDouble(&swapped[1]);
    QVERIFY(sameBits(swapped[1], -2.5));
    // A count of zero and a null array must both do nothing.
    ByteSwapDoubleArray(swapped, 0);
    ByteSwapDoubleArray(nullptr, 3);
    QVERIFY(sameBits(swapped[1], -2.5));
}

// This main creates a QApplication, which the test of the progress dialog needs.
QTEST_MAIN(TestGraphFile)
#include "tst_graphfile.moc"
