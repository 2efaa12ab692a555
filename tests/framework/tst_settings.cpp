/*
 * Writes values through Settings into the store below XDG_CONFIG_HOME and reads them back, in most
 * tests through a second Settings object. It covers typed round trips, fallback to the caller's
 * default for absent or unreadable values, and lists that come from unquoted commas. All tests
 * share one store, so each uses keys of its own, and the last one clears the store before editing
 * the file by hand.
 */
#include "framework/Settings.h"

#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void storeLivesUnderTestConfigHome();
    void settingsExistOnlyAfterWrite();
    void typedValuesSurviveReload();
    void absentKeysGiveDefaults();
    void wrongTypeGivesDefault_data();
    void wrongTypeGivesDefault();
    void boolAcceptsWordsAndDigits_data();
    void boolAcceptsWordsAndDigits();
    void unquotedCommaTextReadsWhole();
};

void TestSettings::storeLivesUnderTestConfigHome()
{
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // With the variable unset, QSettings would fall back to the user's own ~/.config, which these
    // tests write to and clear.
    QVERIFY(!configHome.isEmpty());
    Settings settings(kVespolarDomain, kVespolarProduct);
    QCOMPARE(settings.fileName(), configHome + "/vespolar.org/Vespolar.conf");
}

void TestSettings::settingsExistOnlyAfterWrite()
{
    Settings settings(kVespolarDomain, kVespolarProduct);
    QVERIFY(!settings.settingsExist("/neverWritten"));
    QVERIFY(settings.write("/writtenZero", 0));
    QVERIFY(settings.settingsExist("/writtenZero"));
    // The default 7 differs from the stored 0, so a zero mistaken for "absent" would show up.
    QCOMPARE(settings.readInt("/writtenZero", 7), 0);
}

void TestSettings::typedValuesSurviveReload()
{
    {
        // The first object goes out of scope before the values are read, so the checks below use a
        // fresh one.
        Settings settings(kVespolarDomain, kVespolarProduct);
        QVERIFY(settings.write("/reload/flag", true));
        QVERIFY(settings.write("/reload/off", false));
        QVERIFY(settings.write("/reload/count", -42));
        QVERIFY(settings.write("/reload/tenth", 0.1));
        QVERIFY(settings.write("/reload/huge", -1.5e300));
        // Comma, semicolon, equals sign, quotes and a non-ASCII letter all have to be escaped or
        // encoded in an INI file.
        QVERIFY(settings.write("/reload/text", QString("µV, a=b; \"quoted\"")));
        QVERIFY(settings.write("/reload/wordTrue", QString("true")));
        settings.sync();
        // sync() returns nothing; a failed write shows only in the status.
        QCOMPARE(settings.status(), QSettings::NoError);
    }
    Settings settings(kVespolarDomain, kVespolarProduct);
    // Each default passed here differs from the stored value, so a silent fallback cannot pass for
    // a successful read.
    QCOMPARE(settings.readBool("/reload/flag", false), true);
    QCOMPARE(settings.readBool("/reload/off", true), false);
    QCOMPARE(settings.readInt("/reload/count", 0), -42);
    // QCOMPARE allows doubles a small relative difference, so this does not prove equality to the
    // last bit.
    QCOMPARE(settings.readDouble("/reload/tenth", 0.0), 0.1);
    QCOMPARE(settings.readDouble("/reload/huge", 0.0), -1.5e300);
    QCOMPARE(settings.readString("/reload/text", QString()), QString("µV, a=b; \"quoted\""));
    QCOMPARE(settings.readString("/reload/wordTrue", QString()), QString("true"));
    // An int key read as a double, as preference code does for old stores.
    QCOMPARE(settings.readDouble("/reload/count", 0.0), -42.0);
}

void TestSettings::absentKeysGiveDefaults()
{
    Settings settings(kVespolarDomain, kVespolarProduct);
    // The defaults are not the zero values of their types, so a reader that ignored its default
    // would be caught.
    QCOMPARE(settings.readString("/absent", "fallback"), QString("fallback"));
    QCOMPARE(settings.readInt("/absent", 17), 17);
    QCOMPARE(settings.readDouble("/absent", 2.5), 2.5);
    QCOMPARE(settings.readBool("/absent", true), true);
}

void TestSettings::wrongTypeGivesDefault_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("readAs");

    QTest::newRow("word as bool") << "abc" << "bool";
    QTest::newRow("number with suffix as int") << "12x" << "int";
    QTest::newRow("two points as double") << "1.5.2" << "double";
    // A real number is not cut down to 1; the whole text has to be an integer.
    QTest::newRow("real as int") << "1.5" << "int";
    QTest::newRow("empty as bool") << "" << "bool";
    QTest::newRow("empty as int") << "" << "int";
    QTest::newRow("empty as double") << "" << "double";
    QTest::newRow("decimal comma as double") << "1,5" << "double";
    // Of the digits only 0 and 1 count as bool, so 2 is not taken as true.
    QTest::newRow("two as bool") << "2" << "bool";
}

void TestSettings::wrongTypeGivesDefault()
{
    QFETCH(QString, stored);
    QFETCH(QString, readAs);
    // Each row gets its own key from its name, for example "/wrongType/word_as_bool", so no row
    // reads the value of another.
    const QString key = "/wrongType/" + QString(QTest::currentDataTag()).replace(' ', '_');
    {
        Settings settings(kVespolarDomain, kVespolarProduct);
        QVERIFY(settings.write(key, stored));
    }
    Settings settings(kVespolarDomain, kVespolarProduct);
    // Shows that the default below comes from the unusable value and not from a missing key.
    QVERIFY(settings.settingsExist(key));
    if (readAs == "bool") {
        // Both defaults are tried, since a reader stuck on one answer would pass with just one of
        // them.
        QCOMPARE(settings.readBool(key, true), true);
        QCOMPARE(settings.readBool(key, false), false);
    } else if (readAs == "int") {
        QCOMPARE(settings.readInt(key, -9), -9);
    } else {
        QCOMPARE(settings.readDouble(key, -9.5), -9.5);
    }
}

void TestSettings::boolAcceptsWordsAndDigits_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("expected");

    QTest::newRow("true") << "true" << true;
    QTest::newRow("TRUE") << "TRUE" << true;
    QTest::newRow("False") << "False" << false;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0") << "0" << false;
}

void TestSettings::boolAcceptsWordsAndDigits()
{
    QFETCH(QString, stored);
    QFETCH(bool, expected);
    // The rows "true" and "TRUE" give keys that differ only in case, which QSettings keeps apart
    // on Unix.
    const QString key = "/boolWords/" + QString(QTest::currentDataTag());
    {
        Settings settings(kVespolarDomain, kVespolarProduct);
        QVERIFY(settings.write(key, stored));
    }
    Settings settings(kVespolarDomain, kVespolarProduct);
    // The default is the opposite of the expected value, so falling back to it fails the test.
    QCOMPARE(settings.readBool(key, !expected), expected);
}

// A hand-edited store holds texts with commas unquoted; the parser splits them into lists.
void TestSettings::unquotedCommaTextReadsWhole()
{
    QString fileName;
    {
        Settings settings(kVespolarDomain, kVespolarProduct);
        settings.clear();  // the appended lines must fall in the top-level section
        // With this as the only key, the file ends in the top-level section, where the appended
        // lines then land.
        QVERIFY(settings.write("/marker", 1));
        settings.sync();
        fileName = settings.fileName();
    }
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::Append | QIODevice::Text));
    file.write("font=Arial,12\nthree=a, b,c\nnumber=1,5\n");
    file.close();

    Settings settings(kVespolarDomain, kVespolarProduct);
    QCOMPARE(settings.readString("/font", QString()), QString("Arial,12"));
    // The parser splits "a, b,c" into a, b and c and drops the blank; joining the parts with bare
    // commas gives "a,b,c", so the blank is not restored.
    QCOMPARE(settings.readString("/three", QString()), QString("a,b,c"));
    // "1,5" is split into two parts as well. It is not read as 1.5 or as 1, but gives the default.
    QCOMPARE(settings.readDouble("/number", -1.0), -1.0);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
