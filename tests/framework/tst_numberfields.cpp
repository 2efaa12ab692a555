// Number fields: general notation with a digit count, reading without validators, and the
// binding of a field to the stored real it was loaded from.

#include "framework/NumberFields.h"

#include <QTest>

// The free functions are checked by tables. BoundNumber is checked in written-out sequences,
// because what it reads depends on what was last written.
class NumberFieldsTest : public QObject
{
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        // 4.125 is exact in binary, so this is a true tie: rounding to even would give 4.12.
        QTest::newRow("tie rounds up") << 4.125 << 3 << "4.13";
        QTest::newRow("third") << 0.33333 << 3 << "0.333";
        QTest::newRow("small in exponent form") << 1e-5 << 3 << "1e-05";
        // The exponent 8 is not below the 6 digits asked for, so general notation switches to
        // exponent form.
        QTest::newRow("six digits") << 123456789.0 << 6 << "1.23457e+08";
        // Trailing zeros are dropped, not padded to six digits.
        QTest::newRow("whole") << 50.0 << 6 << "50";
    }
    void formats()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(NumberFields::format(value, digits), text);
    }

    void readsNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        // QString's own conversion accepts nan and inf, so refusing them has to be a separate
        // step.
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("infinity") << "-infinity" << false << 0.0;
        QTest::newRow("trailing letters") << "12x" << false << 0.0;
        QTest::newRow("decimal") << "4.5" << true << 4.5;
        QTest::newRow("exponent") << "-2.5e-3" << true << -0.0025;
    }
    void readsNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        // Starts as the opposite of the expected flag, so the test passes only if readNumber
        // really sets it.
        bool ok = !number;
        QCOMPARE(NumberFields::readNumber(text, &ok), value);
        QCOMPARE(ok, number);
    }

    void readsIntegers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        // No partial reading: the leading 12 is not used. The result alone does not tell a refused
        // text from a real 0.
        QTest::newRow("trailing letters") << "12x" << 0;
        QTest::newRow("decimal point") << "4.5" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("integer") << "12" << 12;
        QTest::newRow("negative") << "-3" << -3;
    }
    void readsIntegers()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(NumberFields::readInteger(text), value);
    }

    void bindsStoredValue()
    {
        BoundNumber field;
        // The product is 12.345, shown as 12.3. The gap of 0.045 is far above the tolerance of
        // QCOMPARE, so the stored and the shown number can be told apart.
        const QString text = field.write(0.012345 * 1000, 3);
        QCOMPARE(text, QStringLiteral("12.3"));
        // Unchanged text: the stored value itself, not the shown number.
        QCOMPARE(field.read(text), 0.012345 * 1000);
        // Edited text is parsed, even when retyped as shown.
        QCOMPARE(field.read(QStringLiteral("12.30")), 12.3);
        // With true as second argument even the unchanged text is parsed, which gives the shown
        // 12.3.
        QCOMPARE(field.read(text, true), 12.3);
        QCOMPARE(field.read(QStringLiteral("x")), 0.0);
        // A new write sets a new pair; the old text is now plain text.
        const QString again = field.write(7.25, 6);
        QCOMPARE(field.read(again), 7.25);
        // The bound text is now 7.25, so 12.3 no longer matches it and the old 12.345 is gone.
        QCOMPARE(field.read(text), 12.3);
    }

    void bindsThroughDisplayFactor()
    {
        BoundNumber field;
        // The factor applies to the display: 0.012345 x 1000 is shown as 12.3. Edited text is
        // divided by it again, so 30 reads as 0.03, while unchanged text gives the stored value
        // without a round trip.
        const QString text = field.write(0.012345, 3, 1000.0);
        QCOMPARE(text, QStringLiteral("12.3"));
        QCOMPARE(field.read(text), 0.012345);
        QCOMPARE(field.read(QStringLiteral("30")), 0.03);
        QCOMPARE(field.read(QStringLiteral("none")), 0.0);
    }

    void unwrittenFieldParses()
    {
        BoundNumber field;
        // Before any write there is no factor or stored number to fall back on: empty text gives 0
        // and 2 is read as 2.
        QCOMPARE(field.read(QString()), 0.0);
        QCOMPARE(field.read(QStringLiteral("2")), 2.0);
    }
};

QTEST_GUILESS_MAIN(NumberFieldsTest)
#include "tst_numberfields.moc"
