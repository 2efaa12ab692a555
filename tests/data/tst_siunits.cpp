/*
 * Checks how SIUnits splits a unit text into prefix, unit, power and suffix, puts it together
 * again, rescales values with it, picks tick spacing and travels through a QDataStream.
 * Table-driven tests take their rows from the slot with the same name plus _data, and the
 * conversion tests first turn text into units through parsed(). The tests share the object behind
 * dataPreferences(), which init() replaces with a default one, so no test depends on what another
 * has set.
 */
#include "data/DataPreferences.h"
#include "data/DataStream.h"
#include "data/SIUnits.h"

#include <QDataStream>
#include <QtTest>

namespace {

// The micro sign as a UTF-16 code unit, the form in which SIUnits holds a prefix; in UTF-8 it is
// the byte pair C2 B5.
constexpr short kMicro = 0x00B5;

SIUnits parsed(const QString& text)
{
    SIUnits units;
    units.extractFromString(text);
    return units;
}

} // namespace

class TestSIUnits : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row. Without it,
    // autoSI or autoTime switched off by a row of convertToAbsoluteFollowsPreferences would still
    // be off in the tests that follow.
    void init() { dataPreferences() = DataPreferences{}; }

    void cutFromTitleSplitsTitleAndUnits_data();
    void cutFromTitleSplitsTitleAndUnits();
    void extractParsesPrefixPowerAndSuffix_data();
    void extractParsesPrefixPowerAndSuffix();
    void convertToStringFormats_data();
    void convertToStringFormats();
    void formatThenParseGivesSameUnits_data();
    void formatThenParseGivesSameUnits();
    void ordinateNumbersRoundTrip();
    void convertToAbsoluteFollowsPreferences_data();
    void convertToAbsoluteFollowsPreferences();
    void convertToDisplayedChoosesPrefix_data();
    void convertToDisplayedChoosesPrefix();
    void autoTickChoosesSpacing_data();
    void autoTickChoosesSpacing();
    void boolTravelsAs32BitInteger();
    void unitsStreamMatchesFixture();
};

void TestSIUnits::cutFromTitleSplitsTitleAndUnits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("title");
    // Qt Test requires the type of each streamed value to match its column, hence the int('p')
    // casts in the rows; a bare char would stop the test with a type mismatch.
    QTest::addColumn<int>("prefix");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("power");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("parentheses") << "Current (pA)" << true << "Current" << int('p') << "A" << 1 << "";
    QTest::newRow("brackets") << "Time [ms]" << true << "Time" << int('m') << "s" << 1 << "";
    QTest::newRow("units only") << "(pA)" << true << "" << int('p') << "A" << 1 << "";
    // An opener with one character after it is not enough for a cut, so the text stays as it is.
    QTest::newRow("two characters") << "(A" << false << "(A" << 0 << "" << 1 << "";
    // A false result does not mean an unchanged text: the outer blanks go even when no units are
    // found.
    QTest::newRow("no units, padding removed") << "  Voltage  " << false << "Voltage" << 0 << "" << 1 << "";
    QTest::newRow("negative power") << "Rate (ms^-1)" << true << "Rate" << int('m') << "s" << -1 << "";
    QTest::newRow("power and suffix") << "Flow (m^2/s)" << true << "Flow" << 0 << "m" << 2 << "/s";
    QTest::newRow("quotes") << "Amount 'mol'" << true << "Amount" << 0 << "mol" << 1 << "";
    // The literal is split after B5 because a hex escape takes in every hex digit that follows,
    // and A is one.
    QTest::newRow("micro sign") << QString::fromUtf8("I (\xC2\xB5" "A)") << true << "I" << int(kMicro) << "A" << 1 << "";
    // Only the bracketed part is removed. The blank before it and the blank after it both remain,
    // which gives two blanks in the expected title.
    QTest::newRow("text after the units stays")
        << "Current (pA) mean" << true << "Current  mean" << int('p') << "A" << 1 << "";
    QTest::newRow("closer too early") << "a)bcdef" << false << "a)bcdef" << 0 << "" << 1 << "";
    QTest::newRow("no opener") << "Current pA)" << false << "Current pA)" << 0 << "" << 1 << "";
}

void TestSIUnits::cutFromTitleSplitsTitleAndUnits()
{
    QFETCH(QString, text);
    SIUnits units;
    // The call shortens text in place, so it has to come before the comparison with the title
    // column.
    QTEST(units.cutFromTitleString(text), "cut");
    QTEST(text, "title");
    QTEST(int(units.prefix), "prefix");
    QTEST(units.unit, "unit");
    QTEST(int(units.power), "power");
    QTEST(units.suffix, "suffix");
}

void TestSIUnits::extractParsesPrefixPowerAndSuffix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("prefix");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("power");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("m^2/s") << "m^2/s" << 0 << "m" << 2 << "/s";
    QTest::newRow("ms^-1") << "ms^-1" << int('m') << "s" << -1 << "";
    // This caret is not read as a power: the whole text stays in the unit and the power keeps its
    // value of 1.
    QTest::newRow("V^4 is no power") << "V^4" << 0 << "V^4" << 1 << "";
    // A known unit wins over a prefix letter; otherwise this would be milli followed by "in".
    QTest::newRow("min is minutes") << "min" << 0 << "min" << 1 << "";
    QTest::newRow("Mol") << "Mol" << 0 << "Mol" << 1 << "";
    QTest::newRow("metre alone") << "m" << 0 << "m" << 1 << "";
    QTest::newRow("Pa is pascal") << "Pa" << 0 << "Pa" << 1 << "";
    QTest::newRow("kPa") << "kPa" << int('k') << "Pa" << 1 << "";
    // Here the whole text is the unit, whereas mmol in the next row splits into m and mol.
    QTest::newRow("mmHg is no prefix") << "mmHg" << 0 << "mmHg" << 1 << "";
    QTest::newRow("mmol") << "mmol" << int('m') << "mol" << 1 << "";
    // Without a power there is no suffix, so the quotient stays in the unit. In m^2/s above, what
    // follows the power goes to the suffix.
    QTest::newRow("quotient after a prefix") << "mV/ms" << int('m') << "V/ms" << 1 << "";
    // P is a prefix letter, but "/s" is no unit for it to scale, so nothing is split off.
    QTest::newRow("prefix letter before no unit") << "P/s" << 0 << "P/s" << 1 << "";
    QTest::newRow("u is micro") << "uV" << int('u') << "V" << 1 << "";
    QTest::newRow("blank before caret") << "m s^2" << 0 << "m s^2" << 1 << "";
    QTest::newRow("caret first") << "^2m" << 0 << "^2m" << 1 << "";
    // A caret without a number stays in the unit, yet the prefix in front is still recognised.
    QTest::newRow("caret at end") << "kV^" << int('k') << "V^" << 1 << "";
    QTest::newRow("padded") << "  mV  " << int('m') << "V" << 1 << "";
}

void TestSIUnits::extractParsesPrefixPowerAndSuffix()
{
    QFETCH(QString, text);
    const SIUnits units = parsed(text);
    QTEST(int(units.prefix), "prefix");
    QTEST(units.unit, "unit");
    QTEST(int(units.power), "power");
    QTEST(units.suffix, "suffix");
}

void TestSIUnits::convertToStringFormats_data()
{
    QTest::addColumn<int>("prefix");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("power");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("parenthesised");
    QTest::addColumn<QString>("text");

    // The parenthesised form begins with a blank, so it can be appended directly to a title.
    QTest::newRow("ms") << int('m') << "s" << 1 << "" << true << " (ms)";
    QTest::newRow("m^2") << 0 << "m" << 2 << "" << true << " (m^2)";
    // An empty unit suppresses everything else, including prefix, power, suffix and parentheses.
    QTest::newRow("empty unit") << int('m') << "" << 2 << "x" << true << "";
    QTest::newRow("negative power") << 0 << "s" << -1 << "" << false << "s^-1";
    // A power of 0 is left out of the text just as 1 is, so the two cannot be told apart after
    // formatting.
    QTest::newRow("power 0") << 0 << "V" << 0 << "" << false << "V";
    QTest::newRow("blank prefix") << int(' ') << "V" << 1 << "" << false << "V";
    // A prefix that is not in the known set is dropped from the text rather than printed.
    QTest::newRow("unknown prefix") << int('x') << "V" << 1 << "" << false << "V";
    QTest::newRow("suffix") << int('k') << "m" << 3 << " per cell" << false << "km^3 per cell";
}

void TestSIUnits::convertToStringFormats()
{
    SIUnits units;
    QFETCH(int, prefix);
    QFETCH(QString, unit);
    QFETCH(int, power);
    QFETCH(QString, suffix);
    QFETCH(bool, parenthesised);
    units.prefix = short(prefix);
    units.unit = unit;
    units.power = short(power);
    units.suffix = suffix;
    QTEST(units.convertToString(parenthesised), "text");
}

void TestSIUnits::formatThenParseGivesSameUnits_data()
{
    QTest::addColumn<QString>("text");
    for (const char* text : {"ms", "m^2/s", "ms^-1", "kV^2", "V/s", "min", "pA^3 per cell", "uV", "mmHg", "dB",
                             "Pa", "P/s", "mV/ms", "kV^"})
        QTest::newRow(text) << QString::fromLatin1(text);
    QTest::newRow("micro") << QString::fromUtf8("\xC2\xB5" "A");
    QTest::newRow("megohm") << QString::fromUtf8("M\xCE\xA9");
}

void TestSIUnits::formatThenParseGivesSameUnits()
{
    QFETCH(QString, text);
    const SIUnits first = parsed(text);
    // Each row must already be in the form convertToString produces. A padded "  mV  " would fail
    // here, since parsing drops the blanks.
    QCOMPARE(first.convertToString(false), text);
    const SIUnits second = parsed(first.convertToString(false));
    QCOMPARE(second.prefix, first.prefix);
    QCOMPARE(second.unit, first.unit);
    QCOMPARE(second.power, first.power);
    QCOMPARE(second.suffix, first.suffix);

    // For "ms" the title becomes "Title (ms)"; cutting must give back "Title" without the joining
    // blank, and the same units.
    QString title = QStringLiteral("Title") + first.convertToString(true);
    SIUnits cut;
    QVERIFY(cut.cutFromTitleString(title));
    QCOMPARE(title, QStringLiteral("Title"));
    QCOMPARE(cut.convertToString(false), first.convertToString(false));
}

void TestSIUnits::ordinateNumbersRoundTrip()
{
    SIUnits units;
    // One step stands for three decades, so -6 to 6 runs from atto to exa.
    for (int n = -6; n <= 6; ++n) {
        units.setOrdinateFromNumber(n);
        QCOMPARE(units.ordinateNumber(), n);
    }
    // Micro can also be read as 'u', but the setter writes the micro sign.
    units.setOrdinateFromNumber(-2);
    QCOMPARE(units.prefix, kMicro);
    // Numbers beyond either end are clamped: 9 gives the prefix for 6, and -9 the one for -6.
    units.setOrdinateFromNumber(9);
    QCOMPARE(units.prefix, short('E'));
    units.setOrdinateFromNumber(-9);
    QCOMPARE(units.prefix, short('a'));
    units.prefix = 'x';
    // An unknown prefix is reported as -9999, far outside the valid range, so callers can tell it
    // from 0, which means no prefix.
    QCOMPARE(units.ordinateNumber(), -9999);
}

void TestSIUnits::convertToAbsoluteFollowsPreferences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("autoSI");
    QTest::addColumn<bool>("autoTime");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("prefix");

    QTest::newRow("mV") << "mV" << true << true << 0.001 << "V" << 0;
    QTest::newRow("kHz") << "kHz" << true << true << 1000.0 << "Hz" << 0;
    // The power applies to the prefix as well: milli to the power -1 is 1000, and in the next row
    // micro squared is 1e-12.
    QTest::newRow("per ms") << "ms^-1" << true << true << 1000.0 << "s" << 0;
    QTest::newRow("um^2") << "um^2" << true << true << 1e-12 << "m" << 0;
    QTest::newRow("min") << "min" << true << true << 60.0 << "s" << 0;
    QTest::newRow("hours") << "hours" << true << true << 3600.0 << "s" << 0;
    QTest::newRow("days") << "days" << true << true << 86400.0 << "s" << 0;
    QTest::newRow("sec becomes s") << "sec" << true << true << 1.0 << "s" << 0;
    QTest::newRow("ms is time and prefix") << "ms" << true << true << 0.001 << "s" << 0;
    // With autoTime off, minutes are an ordinary unit and are not turned into seconds.
    QTest::newRow("min without auto time") << "min" << true << false << 1.0 << "min" << 0;
    // With autoSI off the prefix stays in place and the factor is 1, so values keep their scale.
    QTest::newRow("auto SI off") << "mV" << false << true << 1.0 << "V" << int('m');
    QTest::newRow("no prefix letter") << "xV" << true << true << 1.0 << "xV" << 0;
}

void TestSIUnits::convertToAbsoluteFollowsPreferences()
{
    QFETCH(QString, text);
    QFETCH(bool, autoSI);
    QFETCH(bool, autoTime);
    dataPreferences().autoSI = autoSI;
    dataPreferences().autoTime = autoTime;
    SIUnits units = parsed(text);
    // The conversion rewrites unit and prefix to match the returned factor, so it must run before
    // they are compared.
    QTEST(units.convertToAbsolute(), "factor");
    QTEST(units.unit, "unit");
    QTEST(int(units.prefix), "prefix");
}

void TestSIUnits::convertToDisplayedChoosesPrefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("shown");

    QTest::newRow("millivolts") << "V" << 0.0 << 0.0042 << 1000.0 << "mV";
    // The larger magnitude decides, whatever its sign: 2500 calls for kilo, although the upper end
    // is only 10.
    QTest::newRow("kilovolts") << "V" << -2500.0 << 10.0 << 0.001 << "kV";
    QTest::newRow("volts stay") << "V" << 1.0 << 999.0 << 1.0 << "V";
    QTest::newRow("zero range") << "V" << 0.0 << 0.0 << 1.0 << "V";
    QTest::newRow("no unit") << "" << 0.0 << 0.0042 << 1.0 << "";
    // Kilo squared is 1e6, so 5e6 m^2 is shown as 5 km^2.
    QTest::newRow("square kilometres") << "m^2" << 0.0 << 5e6 << 1e-6 << "km^2";
    // With a negative power the prefix works the other way round: 5000 per second is 5 per
    // millisecond.
    QTest::newRow("per millisecond") << "s^-1" << 0.0 << 5000.0 << 0.001 << "ms^-1";
    // Long times change the unit instead of the prefix: 7200 s becomes 120 min and 36000 s becomes
    // 10 hours, while 100 s stays in seconds.
    QTest::newRow("minutes") << "s" << 0.0 << 7200.0 << 1.0 / 60.0 << "min";
    QTest::newRow("milliseconds") << "s" << 0.0 << 0.05 << 1000.0 << "ms";
    QTest::newRow("seconds") << "s" << 0.0 << 100.0 << 1.0 << "s";
    QTest::newRow("hours") << "s" << 0.0 << 36000.0 << 1.0 / 3600.0 << "hours";
    QTest::newRow("days") << "s" << 0.0 << 1e6 << 1.0 / 86400.0 << "days";
}

void TestSIUnits::convertToDisplayedChoosesPrefix()
{
    QFETCH(QString, text);
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(double, factor);
    // convertToDisplayed scales lo and hi in place, so the originals are kept to work out the
    // expected ends.
    const double lo0 = lo;
    const double hi0 = hi;
    SIUnits units = parsed(text);
    double gotFactor = 0.0;
    units.convertToDisplayed(lo, hi, gotFactor);
    QCOMPARE(gotFactor, factor);
    QCOMPARE(lo, lo0 * factor);
    QCOMPARE(hi, hi0 * factor);
    QTEST(units.convertToString(false), "shown");
}

void TestSIUnits::autoTickChoosesSpacing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("major");
    QTest::addColumn<double>("minor");

    QTest::newRow("0-10") << "" << 0.0 << 10.0 << true << 5.0 << 1.0;
    QTest::newRow("0-1") << "" << 0.0 << 1.0 << true << 0.5 << 0.1;
    QTest::newRow("0-7") << "" << 0.0 << 7.0 << true << 3.0 << 1.0;
    QTest::newRow("0-100") << "" << 0.0 << 100.0 << true << 40.0 << 20.0;
    QTest::newRow("0-60") << "" << 0.0 << 60.0 << true << 30.0 << 10.0;
    QTest::newRow("-5-5") << "" << -5.0 << 5.0 << true << 5.0 << 1.0;
    // The spacing is in displayed units: 0 to 0.0042 V becomes 0 to 4.2 mV, with major ticks every
    // 2 mV.
    QTest::newRow("millivolts") << "V" << 0.0 << 0.0042 << true << 2.0 << 1.0;
    QTest::newRow("empty range") << "" << 3.0 << 3.0 << false << 0.0 << 0.0;
    QTest::newRow("reversed range") << "" << 10.0 << 0.0 << false << 0.0 << 0.0;
}

void TestSIUnits::autoTickChoosesSpacing()
{
    QFETCH(QString, text);
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(bool, found);
    SIUnits units = parsed(text);
    double factor = 0.0;
    // Starting from -1 shows that a failed call really writes 0 to both spacings instead of
    // leaving them alone.
    double major = -1.0;
    double minor = -1.0;
    QCOMPARE(units.autoTick(lo, hi, factor, major, minor), found);
    QTEST(major, "major");
    QTEST(minor, "minor");
    // Both spacings are 0 after a failure, so the strict comparison holds only when ticks were
    // found.
    if (found)
        QVERIFY(major > minor);
}

void TestSIUnits::boolTravelsAs32BitInteger()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The stream version is part of the format, so writer and reader set the same one.
        out.setVersion(QDataStream::Qt_3_3);
        writeBool32(out, true);
        writeBool32(out, false);
    }
    QCOMPARE(bytes, QByteArray::fromHex("0000000100000000"));

    // Any non-zero integer reads as true, shown by 7, not just the 1 that writeBool32 produces.
    QDataStream in(QByteArray::fromHex("000000070000000000000001"));
    in.setVersion(QDataStream::Qt_3_3);
    QCOMPARE(readBool32(in), true);
    QCOMPARE(readBool32(in), false);
    QCOMPARE(readBool32(in), true);
}

void TestSIUnits::unitsStreamMatchesFixture()
{
    // prefix 'm', unit "s", power -1, a null suffix; then k, "Hz", 2, "/s".
    const QByteArray fixture = QByteArray::fromHex(
        "006d" "00000002" "0073" "ffff" "ffffffff"
        "006b" "00000004" "0048007a" "0002" "00000004" "002f0073");
    // Each record holds a two-byte prefix, the unit, a two-byte power and the suffix, all
    // big-endian. A string is its length in bytes followed by UTF-16, so "Hz" has length 4; a null
    // string is the length ffffffff alone. The suffix of this object is left unset for that case,
    // since an empty string that is not null would be written with length 0.
    SIUnits first;
    first.prefix = 'm';
    first.unit = QStringLiteral("s");
    first.power = -1;
    SIUnits second;
    second.prefix = 'k';
    second.unit = QStringLiteral("Hz");
    second.power = 2;
    second.suffix = QStringLiteral("/s");

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_3_3);
        out << first << second;
    }
    // Comparing hex text makes a mismatch readable in the test log.
    QCOMPARE(bytes.toHex(), fixture.toHex());

    // Reading starts from the fixture, not from the bytes just written, so a layout error made in
    // both directions cannot cancel out.
    QDataStream in(fixture);
    in.setVersion(QDataStream::Qt_3_3);
    SIUnits a;
    SIUnits b;
    in >> a >> b;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(a.convertToString(false), QStringLiteral("ms^-1"));
    // The formatted text is the same for a null and an empty suffix, so null needs its own check.
    QVERIFY(a.suffix.isNull());
    QCOMPARE(b.convertToString(false), QStringLiteral("kHz^2/s"));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSIUnits)
#include "tst_siunits.moc"
