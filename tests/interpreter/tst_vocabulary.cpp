// Vocabulary and name table: what words read as in each flavour, and how
// names become ids.

#include "interpreter/Macro.h"

#include <QtTest>

namespace {

// The flavour is set before the lookup because the same word can read as different codes in
// different flavours. GetSymbolID leaves the id in currentNameId, and LookupSymbol takes no
// argument, so the id has to be there first; the caller then reads the outcome from the current...
// fields of the macro.
void resolve(Macro &macro, const QByteArray &word, int flavour)
{
    macro.flavour = flavour;
    macro.GetSymbolID(word, &macro.currentNameId);
    macro.LookupSymbol();
}

} // namespace

// Slots that need a Macro build their own, so names entered by one test or data row cannot shift
// the ids that another one sees.
class TestVocabulary : public QObject
{
    Q_OBJECT

private slots:
    // Code 0 marks a word outside the vocabulary of its flavour, which is then an ordinary name:
    // switch reads as 86 in C but as 0 in Pascal.
    void wordsReadAsTheirCodes_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<int>("flavour");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("builtInId"); // -1: not a built-in

        const int Pascal = Flavour::Pascal;
        const int Fortran = Flavour::Fortran;
        const int Basic = Flavour::Basic;
        const int C = Flavour::C;
        // Spellings that differ in case, and synonyms such as Write and print or sd and stddev,
        // must meet in one code and one built-in id.
        QTest::newRow("Write") << QByteArray("Write") << C << 75 << 0;
        QTest::newRow("WRITE") << QByteArray("WRITE") << Pascal << 75 << 0;
        QTest::newRow("print") << QByteArray("print") << Basic << 75 << 0;
        QTest::newRow("sd") << QByteArray("sd") << Fortran << 76 << 90;
        QTest::newRow("stddev") << QByteArray("stddev") << C << 76 << 90;
        QTest::newRow("standarddeviation") << QByteArray("StandardDeviation") << Pascal << 76 << 90;
        QTest::newRow("tr") << QByteArray("tr") << C << 77 << 57;
        QTest::newRow("Translate") << QByteArray("translate") << C << 77 << 57;
        QTest::newRow("Files") << QByteArray("Files") << C << 75 << 201;
        QTest::newRow("dir") << QByteArray("dir") << Basic << 75 << 201;
        QTest::newRow("ls") << QByteArray("ls") << Fortran << 75 << 201;
        QTest::newRow("IndexChangeFolder") << QByteArray("IndexChangeFolder") << C << 77 << 245;
        QTest::newRow("IndexChangeDirectory") << QByteArray("IndexChangeDirectory") << Pascal << 77 << 245;
        QTest::newRow("last base id") << QByteArray("WriteToPreferences") << C << 75 << 286;
        // These two words keep their codes in all four flavours. The flavour number goes into the
        // row name to keep the names distinct.
        for (int f : { Pascal, Fortran, Basic, C }) {
            QTest::addRow("div in flavour %d", f) << QByteArray("div") << f << 42 << -1;
            QTest::addRow("MOD in flavour %d", f) << QByteArray("MOD") << f << 53 << -1;
        }
        QTest::newRow("Basic exit") << QByteArray("exit") << Basic << 79 << -1;
        QTest::newRow("Pascal exit") << QByteArray("exit") << Pascal << 80 << -1;
        QTest::newRow("Fortran exit") << QByteArray("exit") << Fortran << 80 << -1;
        QTest::newRow("C exit") << QByteArray("exit") << C << 80 << -1;
        // One spelling has three codes: 24 in Fortran, 31 in Basic and C, 26 in Pascal. A lookup
        // that ignored the flavour would fail at least two of these four rows.
        QTest::newRow("Fortran do") << QByteArray("do") << Fortran << 24 << -1;
        QTest::newRow("Basic do") << QByteArray("do") << Basic << 31 << -1;
        QTest::newRow("C do") << QByteArray("do") << C << 31 << -1;
        QTest::newRow("Pascal do") << QByteArray("do") << Pascal << 26 << -1;
        QTest::newRow("Fortran real") << QByteArray("real") << Fortran << 21 << -1;
        QTest::newRow("Pascal real") << QByteArray("real") << Pascal << 20 << -1;
        QTest::newRow("Pascal integer") << QByteArray("integer") << Pascal << 18 << -1;
        QTest::newRow("Fortran integer") << QByteArray("integer") << Fortran << 19 << -1;
        QTest::newRow("C switch") << QByteArray("switch") << C << 86 << -1;
        QTest::newRow("Pascal switch") << QByteArray("switch") << Pascal << 0 << -1;
        QTest::newRow("C begin is no word") << QByteArray("begin") << C << 0 << -1;
        QTest::newRow("Fortran Call") << QByteArray("Call") << Fortran << 14 << -1;
        QTest::newRow("unknown name") << QByteArray("velocity") << C << 0 << -1;
    }

    void wordsReadAsTheirCodes()
    {
        QFETCH(QByteArray, word);
        QFETCH(int, flavour);
        QFETCH(int, code);
        QFETCH(int, builtInId);
        Macro macro;
        resolve(macro, word, flavour);
        QCOMPARE(int(macro.currentCode), code);
        // Rows with -1 ask nothing of currentBuiltInId.
        if (builtInId >= 0)
            QCOMPARE(int(macro.currentBuiltInId), builtInId);
        if (code == 0)
            QCOMPARE(macro.currentBuiltInRecordIndex, -1);
    }

    void namesAreCaseInsensitiveAndKeptAsFirstWritten()
    {
        Macro macro;
        int first = -1;
        int second = -1;
        // This call creates the entry; the second spelling only finds it, so the stored name stays
        // Abc.
        macro.GetSymbolID("Abc", &first);
        macro.GetSymbolID("ABC", &second);
        QCOMPARE(second, first);
        QCOMPARE(macro.symbolName(first), QByteArray("Abc"));

        // Only ASCII letters fold: Latin-1 capitals and small letters stay apart.
        int capital = -1;
        int small = -1;
        macro.GetSymbolID("\xC9t\xE9", &capital);
        macro.GetSymbolID("\xE9t\xE9", &small);
        QVERIFY(capital != small);
        // The middle T is ASCII and folds to t, while the byte before it is compared as it stands,
        // so this finds the first of the two names.
        macro.GetSymbolID("\xC9T\xE9", &second);
        QCOMPARE(second, capital);
    }

    void checkSumTakesBytesAsSigned()
    {
        // 0x61 + (-23 << 8) + (0x62 << 16) + (-1 << 24) + 0x63, the shift restarting at 0.
        QCOMPARE(Macro::calculateCheckSum("a\xE9"
                                          "b\xFF"
                                          "c"),
            -10360380);
        QCOMPARE(Macro::calculateCheckSum(""), 0);
    }

    void manyNamesKeepDistinctIds()
    {
        // Beyond 32767 and 65535 names an id must still name its own variable.
        Macro macro;
        const int n = 40000;
        // A new Macro may already hold names, so the expected ids are counted from here.
        const int base = macro.nameTable.count;
        std::vector<int> ids(n);
        for (int i = 0; i < n; ++i) {
            macro.GetSymbolID("v" + QByteArray::number(i), &ids[std::size_t(i)]);
            QCOMPARE(ids[std::size_t(i)], base + i);
            const int index = macro.IncrementGlobalStackSize();
            QCOMPARE(index, i);
            // Ties slot i to its name by hand; the lookups below must find the slot through this
            // id.
            macro.globalStack[std::size_t(index)].nameId = ids[std::size_t(i)];
            macro.SetStackValue({ true, index }, double(i));
        }
        QCOMPARE(macro.nameTable.count, base + n);

        // Samples the names 0, 37, 74 and so on up to 39997. Slot index and stored value both
        // carry i, so a mix-up shows in either.
        for (int i = 0; i < n; i += 37) {
            macro.currentNameId = ids[std::size_t(i)];
            macro.LookupSymbol();
            QCOMPARE(macro.currentCode, quint16(Token::VariableName));
            QCOMPARE(macro.currentLocation.index, i);
            QCOMPARE(macro.currentValue.value.doubleValue, double(i));
        }
        // The other case must still find the last name in the large table and not create a new
        // one.
        int again = -1;
        macro.GetSymbolID("V39999", &again);
        QCOMPARE(again, ids.back());
    }
};

// Builds a main with a QCoreApplication and no GUI. The .moc include follows because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestVocabulary)
#include "tst_vocabulary.moc"
