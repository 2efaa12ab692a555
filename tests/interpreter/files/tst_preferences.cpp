// Preference variables: the keys they are kept under in the settings store,
// and reading them back into variables of every kept kind.

#include "../tst_runner_support.h"

#include "framework/Settings.h"

#include <QtTest>

namespace {

// Opens the store anew at each call, apart from any interpreter's own access. The checks hold only
// while the interpreter keeps its preferences under this same domain and product.
Settings store()
{
    return Settings(QString::fromLatin1(kVespolarDomain), QString::fromLatin1(kVespolarProduct));
}

QStringList preferenceKeys()
{
    Settings settings = store();
    // Inside the group the keys come without the prefs prefix, as levels_0. Sorting them below
    // makes the comparison independent of the store's order.
    settings.beginGroup(QStringLiteral("prefs"));
    QStringList keys = settings.childKeys();
    keys.sort();
    return keys;
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so keys left by the Pascal
    // row cannot satisfy the C row.
    void init()
    {
        Settings settings = store();
        settings.remove(QStringLiteral("prefs"));
        settings.sync();
    }

    void arrayElementsHaveZeroBasedKeys_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QString>("program");
        // The last of three elements is levels[3] here and levels[2] in C, yet both have to land
        // under levels_2.
        QTest::newRow("Pascal") << int(Flavour::Pascal)
                                << "var levels: array[3] of real;\nlevels[3] := 2.5;\nWriteToPreferences(levels);\n";
        QTest::newRow("C") << int(Flavour::C) << "double levels[3];\nlevels[2] = 2.5;\nWriteToPreferences(levels);\n";
    }
    void arrayElementsHaveZeroBasedKeys()
    {
        QFETCH(int, flavour);
        QFETCH(QString, program);
        ProgramRunner r;
        QCOMPARE(r.resultFor(flavour, program, QStringLiteral("\n")), QString());
        // Only the last element was assigned, but all three get a key.
        QCOMPARE(preferenceKeys(),
            QStringList({ QStringLiteral("levels_0"), QStringLiteral("levels_1"), QStringLiteral("levels_2") }));
        QCOMPARE(store().readDouble(QStringLiteral("/prefs/levels_2"), 0.0), 2.5);
    }

    // Written by one interpreter and read by the next, as from one run of
    // the program to a later one.
    void valuesComeBack()
    {
        {
            // The block ends this interpreter before the next one starts, so the values can only
            // arrive through the store.
            ProgramRunner r;
            QCOMPARE(r.run(QStringLiteral(
                         "int i; double d; bool b; string s; int big[2]; double reals[2]; bool flags[2]; string names[2];\n"
                         "series se[2];\n"
                         "i = -5; d = 0.1 + 0.2; b = true; s = \"h\u00E9\";\nbig[0] = 70000; big[1] = -1;\n"
                         "reals[0] = 0.1; reals[1] = 1e300;\nflags[1] = true;\nnames[0] = \"x\"; names[1] = \"y z\";\n"
                         "WriteToPreferences(i); WriteToPreferences(d); WriteToPreferences(b); WriteToPreferences(s);\n"
                         "WriteToPreferences(big); WriteToPreferences(reals); WriteToPreferences(flags);\n"
                         "WriteToPreferences(names); WriteToPreferences(se);\n")),
                QString());
        }
        QVERIFY(!preferenceKeys().contains(QStringLiteral("se_0")));
        QVERIFY(!preferenceKeys().contains(QStringLiteral("se")));
        ProgramRunner r;
        // The 16-bit array reads the integers, the float array the reals,
        // and the third elements and the series have no keys.
        QCOMPARE(r.run(QStringLiteral(
                     "int i; double d; bool b; string s; short big[3]; float reals[3]; bool flags[3]; "
                     "string names[3]; int missing; series se[2];\n"
                     "missing = 9; big[2] = 4; FillArray(se, 3, 0);\n"
                     "ReadFromPreferences(i); ReadFromPreferences(d); ReadFromPreferences(b); ReadFromPreferences(s);\n"
                     "ReadFromPreferences(big); ReadFromPreferences(reals); ReadFromPreferences(flags);\n"
                     "ReadFromPreferences(names); ReadFromPreferences(missing); ReadFromPreferences(se);\n")),
            QString());
        QCOMPARE(r.elementsOf("i"), QList<double>({ -5.0 }));
        QCOMPARE(r.global("d")->value.doubleValue, 0.1 + 0.2);
        QCOMPARE(r.global("b")->value.boolValue, true);
        QCOMPARE(r.textOf("s"), QStringLiteral("h\u00E9"));
        QCOMPARE(r.kindOf("big"), int(VariableType::ShortArray));
        // 70000 does not fit in 16 bits and wraps to 70000 - 65536 = 4464. The third element held
        // 4 before the read and becomes 0, since a missing key overwrites with the default.
        QCOMPARE(r.elementsOf("big"), QList<double>({ 4464.0, -1.0, 0.0 }));
        QCOMPARE(r.kindOf("reals"), int(VariableType::FloatArray));
        // Only element 0 is compared, because 1e300 in element 1 is beyond the range of a float.
        QCOMPARE(r.global("reals")->floatData()[0], 0.1f);
        QCOMPARE(r.elementsOf("flags"), QList<double>({ 0.0, -1.0, 0.0 })); // true reads as -1
        // The trailing bar is the empty third name, which had no key.
        QCOMPARE(r.textOf("names"), QStringLiteral("x|y z|"));
        // The variable held 9, so the 0 shows that reading a missing key does not keep the old
        // value.
        QCOMPARE(r.elementsOf("missing"), QList<double>({ 0.0 }));
        // A series is not touched by the read at all: the 3s from FillArray stay, where a number
        // without a key would have become 0.
        QCOMPARE(r.elementsOf("se"), QList<double>({ 3.0, 3.0 }));
    }

    // A stored value of another type reads as the default.
    void wrongTypeReadsAsDefault()
    {
        {
            Settings settings = store();
            settings.write(QStringLiteral("/prefs/n"), QStringLiteral("text"));
            settings.sync();
        }
        ProgramRunner r;
        QCOMPARE(r.run(QStringLiteral("int n;\nn = 3;\nReadFromPreferences(n);\n")), QString());
        // Neither the stored text nor the 3 assigned before the read survives.
        QCOMPARE(r.elementsOf("n"), QList<double>({ 0.0 }));
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
