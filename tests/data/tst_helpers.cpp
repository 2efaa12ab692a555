/*
 * Drives the number, text and episode-list helpers with tables of inputs and checks what they
 * return or leave in their arguments. A slot ending in _data adds rows, and Qt Test runs the slot
 * of the same name once per row, so column names and types must agree between the two. Episode
 * text is tested in both directions, and written text is read back as a round trip. The 80-bit
 * conversion is held against the compiler's own long double cast where the platform has that
 * format.
 */
#include "data/EpisodeList.h"
#include "data/NumberHelpers.h"
#include "data/TextHelpers.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// Episode numbers count from 1, so episode 1 sets flags[0]. A number must lie in 1..count, since
// the index is not checked here; order and duplicates make no difference.
QList<bool> flagsFor(int count, const QList<int>& episodes)
{
    QList<bool> flags(count, false);
    for (int episode : episodes)
        flags[episode - 1] = true;
    return flags;
}

QList<int> range(int first, int last)
{
    QList<int> episodes;
    for (int k = first; k <= last; ++k)
        episodes << k;
    return episodes;
}

struct ExtendedValue {
    const char* name;
    long double value;
};

// Rows are picked by index, so the values reach the test at full long double width. With a 64-bit
// significand, LDBL_MIN and LDBL_MAX lie far outside the range of double and exercise underflow to
// zero and overflow to infinity.
const ExtendedValue kExtendedValues[] = {
    {"2.04", 2.04L},
    {"1", 1.0L},
    {"-0", -0.0L},
    {"-1e-5", -1e-5L},
    {"smallest normal", LDBL_MIN},
    {"largest finite", LDBL_MAX},
    {"smallest normal double", static_cast<long double>(DBL_MIN)},
    {"largest double", static_cast<long double>(DBL_MAX)},
    {"minus infinity", -std::numeric_limits<long double>::infinity()},
};

} // namespace

class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    void significantFigures_data();
    void significantFigures();
    void roundDoubleRoundsToStep_data();
    void roundDoubleRoundsToStep();
    void relativeChangeOfPair_data();
    void relativeChangeOfPair();
    void pascalAndCStringsConvertInPlace();
    void longCStringIsCappedAt254();
    void removeQuotesKeepsQuotedPart_data();
    void removeQuotesKeepsQuotedPart();
    void removePaddingTrims();
    void episodeTextSelectsFlags_data();
    void episodeTextSelectsFlags();
    void episodeFlagsWriteText_data();
    void episodeFlagsWriteText();
    void episodeListsWithoutArraysAreLeftAlone();
    void extendedRealMatchesLongDouble_data();
    void extendedRealMatchesLongDouble();
};

// The expected count grows as the pair gets closer relative to its size: 100 and 100.5 need 6,
// 1000 and 1001 need 7. The equal, infinite and NaN rows give 4.
void TestHelpers::significantFigures_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<int>("figures");
    QTest::newRow("0, 1000") << 0.0 << 1000.0 << 4;
    QTest::newRow("100, 100.5") << 100.0 << 100.5 << 6;
    QTest::newRow("5, 5") << 5.0 << 5.0 << 4;
    QTest::newRow("-10, 10") << -10.0 << 10.0 << 4;
    QTest::newRow("1000, 1001") << 1000.0 << 1001.0 << 7;
    QTest::newRow("not finite") << 0.0 << std::numeric_limits<double>::infinity() << 4;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1.0 << 4;
}

void TestHelpers::significantFigures()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QTEST(calculateSignificantFigures(a, b), "figures");
}

// Mode 0 rounds to nearest, 1 up and -1 down; mode 2 or a zero step gives 0. The result need not
// be a multiple of the step: 123.456 with step 0.25 and 2 digits becomes 123.46.
void TestHelpers::roundDoubleRoundsToStep_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("result");
    QTest::newRow("nearest") << 123.456 << 0.25 << 2 << 0 << 123.46;
    QTest::newRow("up") << 123.456 << 0.25 << 2 << 1 << 123.46;
    QTest::newRow("down") << 123.456 << 0.25 << 2 << -1 << 123.45;
    QTest::newRow("unknown mode") << 123.456 << 0.25 << 2 << 2 << 0.0;
    QTest::newRow("step 0") << 123.456 << 0.0 << 2 << 0 << 0.0;
    QTest::newRow("negative") << -123.456 << 0.25 << 2 << 0 << -123.46;
    QTest::newRow("up from a whole value") << 1.0 << 1.0 << 1 << 1 << 2.0;
    QTest::newRow("large value, fine step") << 1e6 << 1e-3 << 2 << 0 << 1e6;
    QTest::newRow("beyond 32 bits") << 1234567.891 << 1e-3 << 2 << 0 << 1234567.891;
    QTest::newRow("coarse step") << 123456.0 << 5000.0 << 0 << 0 << 123460.0;
}

void TestHelpers::roundDoubleRoundsToStep()
{
    QFETCH(double, value);
    QFETCH(double, step);
    QFETCH(int, digits);
    QFETCH(int, mode);
    // Doubles are compared with a relative tolerance, so an expected 0.0 matches only an exact
    // zero.
    QTEST(roundDouble(value, step, digits, mode), "result");
}

// The rows fit |a - b| / (|a| + |b|): 2 / 4 = 0.5 for 1 and 3, and 2 / 2 = 1 for -1 and 1. Two
// zeros would divide 0 by 0 and are expected to give 0.
void TestHelpers::relativeChangeOfPair_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("change");
    QTest::newRow("1, 3") << 1.0 << 3.0 << 0.5;
    QTest::newRow("0, 0") << 0.0 << 0.0 << 0.0;
    QTest::newRow("-1, 1") << -1.0 << 1.0 << 1.0;
}

void TestHelpers::relativeChangeOfPair()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QTEST(relativeChange(a, b), "change");
}

void TestHelpers::pascalAndCStringsConvertInPlace()
{
    char buffer[8] = {'a', 'b', 'c', 0, 'x', 'x', 'x', 'x'};
    C2PString(buffer);
    // The length byte takes the front and the text moves up over the old terminator. The literal
    // is split because \x03abc would be read as one hexadecimal escape.
    QCOMPARE(QByteArray(buffer, 4), QByteArray("\x03" "abc"));
    P2CString(reinterpret_cast<unsigned char*>(buffer));
    QCOMPARE(QByteArray(buffer, 4), QByteArray("abc\0", 4));

    char empty[2] = {0, 'x'};
    C2PString(empty);
    QCOMPARE(empty[0], char(0));
    P2CString(reinterpret_cast<unsigned char*>(empty));
    QCOMPARE(empty[0], char(0));
}

void TestHelpers::longCStringIsCappedAt254()
{
    char buffer[301];
    std::memset(buffer, 'a', 300);
    // If the whole text were moved up, this z would land at index 300 and an a would take its
    // place.
    buffer[299] = 'z';
    buffer[300] = 0;
    C2PString(buffer);
    QCOMPARE(static_cast<unsigned char>(buffer[0]), 254);
    QCOMPARE(buffer[1], 'a');
    QCOMPARE(buffer[254], 'a');
    QCOMPARE(buffer[299], 'z'); // bytes beyond the length stay
    QCOMPARE(buffer[300], char(0));
}

void TestHelpers::removeQuotesKeepsQuotedPart_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("single quotes") << QByteArray("name = 'value'") << QByteArray("value");
    QTest::newRow("double quotes") << QByteArray("x \"y z\" w") << QByteArray("y z");
    QTest::newRow("no quotes") << QByteArray("plain text") << QByteArray("plain text");
    QTest::newRow("one quote") << QByteArray("say 'hi") << QByteArray("hi");
    // The kept part runs from the first quote to the last, so inner quotes survive.
    QTest::newRow("two pairs") << QByteArray("'a' and 'b'") << QByteArray("a' and 'b");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestHelpers::removeQuotesKeepsQuotedPart()
{
    QFETCH(QByteArray, text);
    removeQuotes(text);
    QTEST(text, "result");
}

void TestHelpers::removePaddingTrims()
{
    QString text = QStringLiteral(" \t a  b \n ");
    removePadding(text);
    QCOMPARE(text, QStringLiteral("a  b"));
    QString blank = QStringLiteral("   ");
    removePadding(blank);
    QCOMPARE(blank, QString());
}

void TestHelpers::episodeTextSelectsFlags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("episodes");
    // Two dots act as a dash, and a range without an end runs to the last episode, here 12.
    QTest::newRow("mixed") << "1-3 5 7..8, 10-" << 12 << QList<int>{1, 2, 3, 5, 7, 8, 10, 11, 12};
    QTest::newRow("reversed range") << "5-2" << 10 << range(2, 5);
    QTest::newRow("leading dash") << "-4" << 10 << QList<int>{4};
    QTest::newRow("zero") << "0" << 10 << QList<int>{};
    QTest::newRow("above the count") << "50" << 10 << QList<int>{10};
    // A lone dot is dropped without ending the number, so the digits 3 and 7 form 37. The second
    // dash in the next row does the same to 5 and 7, giving 3 to 57.
    QTest::newRow("single dot joins") << "3.7" << 40 << QList<int>{37};
    QTest::newRow("second dash ignored") << "3-5-7" << 100 << range(3, 57);
    QTest::newRow("empty text") << "" << 5 << QList<int>{};
    QTest::newRow("letters separate") << "2a4" << 5 << QList<int>{2, 4};
    QTest::newRow("open range from past the end") << "20-" << 10 << QList<int>{10};
    QTest::newRow("saturating number") << "99999999999999999999" << 3 << QList<int>{3};
}

void TestHelpers::episodeTextSelectsFlags()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QList<int>, episodes);
    // Starting with each flag set shows that the conversion clears the episodes the text leaves
    // out.
    QList<bool> flags(count, true);
    convertStringToEpisodeList(text, &flags);
    QCOMPARE(flags, flagsFor(count, episodes));
}

void TestHelpers::episodeFlagsWriteText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("episodes");
    QTest::addColumn<QString>("text");
    QTest::newRow("runs") << 10 << QList<int>{1, 2, 3, 5, 7, 8} << "1-3 5 7-8";
    QTest::newRow("all") << 10 << range(1, 10) << "1-10";
    QTest::newRow("last only") << 10 << QList<int>{10} << "10";
    QTest::newRow("none") << 10 << QList<int>{} << "";
    QTest::newRow("run to the end") << 6 << QList<int>{2, 5, 6} << "2 5-6";
}

void TestHelpers::episodeFlagsWriteText()
{
    QFETCH(int, count);
    QFETCH(QList<int>, episodes);
    const QList<bool> flags = flagsFor(count, episodes);
    // The old content makes the row without episodes prove that text is replaced even when the
    // result is empty.
    QString text = QStringLiteral("old");
    convertEpisodeListToString(&flags, text);
    QTEST(text, "text");

    QList<bool> readBack(count, false);
    convertStringToEpisodeList(text, &readBack);
    QCOMPARE(readBack, flags);
}

void TestHelpers::episodeListsWithoutArraysAreLeftAlone()
{
    QString text = QStringLiteral("unchanged");
    convertEpisodeListToString(nullptr, text);
    QCOMPARE(text, QStringLiteral("unchanged"));
    convertStringToEpisodeList(text, nullptr);

    QList<bool> empty;
    // An open range, a zero and numbers past the end must not add or index elements when the count
    // is 0.
    convertStringToEpisodeList(QStringLiteral("1-3 0 5-"), &empty);
    QVERIFY(empty.isEmpty());
}

void TestHelpers::extendedRealMatchesLongDouble_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(kExtendedValues)); ++row)
        QTest::newRow(kExtendedValues[row].name) << row;
}

void TestHelpers::extendedRealMatchesLongDouble()
{
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
    QFETCH(int, row);
    const long double value = kExtendedValues[row].value;
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &value, sizeof(long double));
    // Little-endian x87 layout: eight significand bytes, then sign and exponent.
    Float80 f;
    f.signAndExponent = std::uint16_t(bytes[8] | (bytes[9] << 8));
    for (int word = 0; word < 4; ++word) {
        // significand[0] holds the most significant word, so the bytes are taken from the top
        // down: 6, 4, 2, 0. For 1.0, bytes 6 and 7 are 00 and 80, giving 0x8000.
        const int low = 6 - 2 * word;
        f.significand[word] = std::uint16_t(bytes[low] | (bytes[low + 1] << 8));
    }
    const double expected = static_cast<double>(value);
    const double got = x80todouble(f);
    // -0.0 == 0.0 is true, so the sign needs its own check.
    QCOMPARE(std::signbit(got), std::signbit(expected));
    // Exact equality, because QCOMPARE would accept a double that is off in the last bits.
    QVERIFY2(got == expected, qPrintable(QStringLiteral("%1 != %2").arg(got).arg(expected)));
#else
    QSKIP("needs the x87 long double as an oracle");
#endif
}

QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
