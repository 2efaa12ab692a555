// Symbol lookup through the scopes, the variable stacks and their handles,
// and the whole-word test on raw text.

#include "interpreter/Macro.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <limits>

// Registers the enum with Qt's meta-type system, so that a data row can store a kind and QFETCH
// can read it back as the same type.
Q_DECLARE_METATYPE(VariableType::Code)

namespace {

// Gives the id under which this Macro knows the name. Stack records and lookups compare ids, not
// text, so an id taken from one Macro must not be used with another.
int nameId(Macro &macro, const QByteArray &name)
{
    int id = -1;
    macro.GetSymbolID(name, &id);
    return id;
}

// Pushes a real variable and returns its location.
StackLocation push(Macro &macro, bool global, const QByteArray &name, double value)
{
    // The record has to be reserved first: GetStackRecord refuses an index that is not yet below
    // the stack's count and hands back null.
    const int index = global ? macro.IncrementGlobalStackSize() : macro.IncrementLocalStackSize();
    StackRecord *record = nullptr;
    macro.GetStackRecord({ global, index }, &record);
    record->nameId = nameId(macro, name);
    // Only the value is written, since a newly reserved record is already of the real kind;
    // reservedRecordStartsAsRealZero checks that.
    record->variable.value.doubleValue = value;
    return { global, index };
}

// Makes a local that refers to another record, the way a parameter passed by reference does. The
// target is not checked here, which lets a test aim at a record that does not exist or at the new
// one itself.
StackLocation pushReference(Macro &macro, const QByteArray &name, const StackLocation &target)
{
    const StackLocation here = push(macro, false, name, 0.0);
    StackRecord *record = nullptr;
    macro.GetStackRecord(here, &record);
    makeReferenceVariable(record->variable, target);
    return here;
}

// Runs the lookup as the interpreter would after reading a name. The answer is left in
// currentCode, currentLocation and currentValue, where the tests read it.
void lookup(Macro &macro, const QByteArray &name)
{
    macro.currentNameId = nameId(macro, name);
    macro.LookupSymbol();
}

// Builds a variable that owns its string. Storing it with SetStackVariable passes that storage on
// to the stack; a variable kept out of the stack must be released by the test with deleteArray.
Variable stringVariable(const QString &text)
{
    Variable v(VariableType::String);
    *v.value.string = text;
    return v;
}

// Announces one debug message. QtTest fails a test whose announced message does not arrive, so
// each call also proves that the access after it was noticed. Every message needs a call of its
// own, made beforehand.
void expectBadLocation() { QTest::ignoreMessage(QtDebugMsg, QRegularExpression("no variable at")); }

} // namespace

// The tests drive the interpreter without running a program: push and pushReference lay out the
// stacks, lookup asks for a name, and the public fields are compared. Where an interpreter is
// needed, the test builds its own, so indexes start at 0 and no state passes from one test to the
// next.
class TestSymbolLookup : public QObject
{
    Q_OBJECT

private slots:
    // Both stacks hold the same name, with 1.0 and 2.0 as values, so the value found tells which
    // stack answered. Setting frameBase by hand plays the entry into a call and the return from
    // it.
    void localHidesGlobalWithinItsFrame()
    {
        Macro macro;
        const StackLocation global = push(macro, true, "x", 1.0);
        const StackLocation local = push(macro, false, "x", 2.0);

        // The capital letter is deliberate: the records were pushed as "x", so this succeeds only
        // if names are matched without regard to case.
        lookup(macro, "X");
        QCOMPARE(macro.currentCode, quint16(Token::VariableName));
        QCOMPARE(macro.currentLocation, local);
        QCOMPARE(macro.currentValue.value.doubleValue, 2.0);

        // An inner call sees no local below its frame base.
        macro.frameBase = macro.localCount;
        // The local has index 0 and the frame base is now 1, so the local is hidden and the search
        // goes on to the globals.
        lookup(macro, "x");
        QCOMPARE(macro.currentLocation, global);
        QCOMPARE(macro.currentValue.value.doubleValue, 1.0);

        // The local was hidden, not removed. With the base back at 0 it is found again at its old
        // location.
        macro.frameBase = 0;
        lookup(macro, "x");
        QCOMPARE(macro.currentLocation, local);
    }

    // The two records named "g" have indexes 0 and 2. Index 2 must be reported, so a search from
    // the bottom that stops at its first hit would fail here.
    void newerGlobalOfOneNameWins()
    {
        Macro macro;
        push(macro, true, "g", 1.0);
        push(macro, true, "other", 0.0);
        const StackLocation newer = push(macro, true, "g", 2.0);
        lookup(macro, "g");
        QCOMPARE(macro.currentLocation, newer);
        QCOMPARE(macro.currentValue.value.doubleValue, 2.0);
    }

    // The chain runs from p (local 1) through a (local 0) to g. With the frame base at 1, a can no
    // longer be found by name, yet the chain must still pass through it: the base limits the
    // search for names, not the following of locations.
    void referenceChainLeadsToTheCallersVariable()
    {
        Macro macro;
        const StackLocation g = push(macro, true, "g", 5.0);
        const StackLocation a = pushReference(macro, "a", g); // caller's parameter
        macro.frameBase = macro.localCount;
        pushReference(macro, "p", a); // callee's parameter

        lookup(macro, "p");
        QCOMPARE(macro.currentCode, quint16(Token::VariableName));
        // The lookup reports the end of the chain instead of p's own record. That is why the write
        // through currentLocation below changes g.
        QCOMPARE(macro.currentLocation, g);
        QCOMPARE(macro.currentValue.value.doubleValue, 5.0);

        macro.SetStackValue(macro.currentLocation, 7.0);
        double value = 0.0;
        macro.GetStackValue(g, value);
        QCOMPARE(value, 7.0);
    }

    void brokenReferenceChainFindsNothing_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::newRow("into a missing record") << false;
        QTest::newRow("onto itself") << true;
    }

    void brokenReferenceChainFindsNothing()
    {
        QFETCH(bool, loop);
        Macro macro;
        // In a new Macro the reference itself becomes local 0, so the first target makes it point
        // at itself. The other target is a global index in an empty stack.
        const StackLocation target = loop ? StackLocation { false, 0 } : StackLocation { true, 12 };
        pushReference(macro, "r", target);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("broken reference chain"));
        lookup(macro, "r");
        // Both faults end the same way, as a name that was not found. The loop row also proves
        // that following a chain comes to an end.
        QCOMPARE(macro.currentCode, quint16(Token::Unresolved));
    }

    void tablesAreSearchedInScopeOrder()
    {
        Macro macro;
        macro.flavour = Flavour::C;

        // A user procedure is found before a built-in of the same name.
        macro.AddNewSymbol("print", Token::UserProcedure, 4, macro.userTable());
        Macro::SortSymbolTable(macro.userTable());
        lookup(macro, "print");
        QCOMPARE(macro.currentCode, quint16(Token::UserProcedure));

        // A variable is found before a keyword.
        push(macro, true, "while", 3.0);
        lookup(macro, "while");
        QCOMPARE(macro.currentCode, quint16(Token::VariableName));
    }

    void emptyTableFindsNothing()
    {
        Macro macro;
        macro.currentNameId = nameId(macro, "anything");
        // The code is set to something else first, so that Unresolved can only come from the call.
        // An index of -1 marks that no record was found.
        macro.currentCode = Token::Number;
        macro.LookupIdentifier(macro.userTable());
        QCOMPARE(macro.currentCode, quint16(Token::Unresolved));
        QCOMPARE(macro.currentBuiltInRecordIndex, -1);
    }

    // The order is that of the ids, which follow the first use of a name, not its spelling:
    // "alpha" comes after both records of "zeta".
    void sortOrdersByNameIdAndLastOfEqualKeysIsFound()
    {
        Macro macro;
        SymbolTable &table = macro.userTable();
        for (const char *name : { "zeta", "alpha", "zeta", "mid" })
            macro.AddNewSymbol(name, Token::UserFunction, 4, table);
        Macro::SortSymbolTable(table);
        // Neighbours may be equal, because the two "zeta" records share one id.
        for (int i = 1; i < table.count; ++i)
            QVERIFY(
                table.records[std::size_t(i - 1)].nameId <= table.records[std::size_t(i)].nameId);
        macro.currentNameId = nameId(macro, "zeta");
        macro.LookupIdentifier(table);
        // "zeta" was interned first: it sorts to positions 0 and 1, and 1 is taken.
        QCOMPARE(macro.currentBuiltInRecordIndex, 1);
    }

    // Halves of an integer are rounded upwards, so 2.5 gives 3 but -2.5 gives -2, while a value
    // too large stops at the largest 32-bit integer. A true boolean reads back as -1, and NaN
    // counts as true for a boolean but as 0 for an integer.
    void setStackValueKeepsTheKind_data()
    {
        QTest::addColumn<VariableType::Code>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected"); // read back as GetStackValue gives it

        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("integer 2.5") << VariableType::Int << 2.5 << 3.0;
        QTest::newRow("integer -2.5") << VariableType::Int << -2.5 << -2.0;
        QTest::newRow("integer -2.6") << VariableType::Int << -2.6 << -3.0;
        QTest::newRow("integer NaN") << VariableType::Int << nan << 0.0;
        QTest::newRow("integer huge") << VariableType::Int << 1e12 << 2147483647.0;
        QTest::newRow("real") << VariableType::Double << -2.6 << -2.6;
        QTest::newRow("boolean 0.0") << VariableType::Bool << 0.0 << 0.0;
        QTest::newRow("boolean 0.1") << VariableType::Bool << 0.1 << -1.0;
        QTest::newRow("boolean NaN") << VariableType::Bool << nan << -1.0;
    }

    void setStackValueKeepsTheKind()
    {
        QFETCH(VariableType::Code, kind);
        QFETCH(double, value);
        QFETCH(double, expected);
        Macro macro;
        const StackLocation at = push(macro, true, "v", 0.0);
        StackRecord *record = nullptr;
        macro.GetStackRecord(at, &record);
        record->variable = Variable(VariableType(kind));

        macro.SetStackValue(at, value);
        // No row expects 99.0, so a call that leaves the output untouched is noticed.
        double read = 99.0;
        macro.GetStackValue(at, read);
        QCOMPARE(read, expected);
        // The value alone would not show a changed kind: a real holding 3.0 reads the same as an
        // integer holding 3.
        macro.GetStackRecord(at, &record);
        QCOMPARE(record->variable.type.code, qint32(kind));
    }

    void nonScalarsReadAsZeroAndIgnoreNumbers()
    {
        Macro macro;
        const StackLocation s = push(macro, true, "s", 0.0);
        Variable text = stringVariable("abc");
        macro.SetStackVariable(s, text);
        // Writing a number to a string record must change neither its kind nor its text. Both are
        // checked on the copy fetched below, which is not released here because the stack still
        // holds the string.
        macro.SetStackValue(s, 4.0);
        double value = 99.0;
        macro.GetStackValue(s, value);
        QCOMPARE(value, 0.0);
        Variable out;
        macro.GetStackVariable(s, out);
        QCOMPARE(out.type.code, qint32(VariableType::String));
        QCOMPARE(*out.value.string, QString("abc"));

        const StackLocation a = push(macro, true, "a", 0.0);
        Variable array(VariableType::DoubleArray, 3);
        array.set(0u, 5.0);
        macro.SetStackVariable(a, array);
        macro.GetStackValue(a, value);
        QCOMPARE(value, 0.0);
    }

    // Unlike SetStackValue, which converts the number to the record's kind, these setters replace
    // the kind: the real 1.5 becomes the integer -7 and then a boolean.
    void intAndBoolSettersChangeTheKind()
    {
        Macro macro;
        const StackLocation at = push(macro, true, "v", 1.5);
        macro.SetStackIntValue(at, -7);
        double value = 0.0;
        macro.GetStackValue(at, value);
        QCOMPARE(value, -7.0);
        macro.SetStackBoolValue(at, true);
        macro.GetStackValue(at, value);
        QCOMPARE(value, -1.0);
        StackRecord *record = nullptr;
        macro.GetStackRecord(at, &record);
        QCOMPARE(record->variable.type.code, qint32(VariableType::Bool));
    }

    void setStackVariableReleasesOnlyOwnedStorage()
    {
        // AddressSanitizer reports a leak or a use after free if the release rules break.
        Macro macro;
        const StackLocation at = push(macro, true, "s", 0.0);
        Variable first = stringVariable("first");
        macro.SetStackVariable(at, first);
        Variable second = stringVariable("second"); // "first" is released here
        macro.SetStackVariable(at, second);

        // Storing the record's own storage back keeps it.
        Variable same;
        // What is fetched shares the record's string. If the store released the old content
        // without comparing, it would free the very string it is about to keep.
        macro.GetStackVariable(at, same);
        macro.SetStackVariable(at, same);
        Variable read;
        macro.GetStackVariable(at, read);
        QCOMPARE(*read.value.string, QString("second"));

        // A borrowed value is never released by the stack.
        Variable owner = stringVariable("owner");
        const StackLocation borrowed = push(macro, true, "b", 0.0);
        // The view refers to a string that the owner keeps. The reference flag must be set before
        // the store, as it is what tells the stack not to release the string.
        Variable view = owner;
        view.reference = true;
        macro.SetStackVariable(borrowed, view);
        Variable replacement = stringVariable("replacement");
        macro.SetStackVariable(borrowed, replacement);
        QCOMPARE(*owner.value.string, QString("owner"));
        // The owner was never handed to the stack, so its string is released here.
        owner.deleteArray();
    }

    void stackGrowsByWholeBlocksAndLocationsStayValid_data()
    {
        QTest::addColumn<bool>("global");
        QTest::newRow("global") << true;
        QTest::newRow("local") << false;
    }

    void stackGrowsByWholeBlocksAndLocationsStayValid()
    {
        QFETCH(bool, global);
        Macro macro;
        auto capacity
            = [&] { return global ? macro.globalStackCapacity() : macro.localStackCapacity(); };
        const StackLocation early = push(macro, global, "early", 42.0);
        // Together with "early" these 1023 records fill the first block exactly, so the capacity
        // must still be 1024 afterwards.
        for (int i = 1; i < 1024; ++i)
            push(macro, global, "filler", double(i));
        QCOMPARE(capacity(), 1024);

        // The 1025th record gets index 1024 and forces a second block, which doubles the capacity
        // to 2048.
        const StackLocation grown = push(macro, global, "late", 1.0);
        QCOMPARE(grown.index, 1024);
        QCOMPARE(capacity(), 2048);

        double value = 0.0;
        macro.GetStackValue(early, value);
        QCOMPARE(value, 42.0);
        macro.SetStackValue(early, 43.0);
        // The oldest record must still be found by name as well as by its location, past 1024
        // newer ones.
        lookup(macro, "early");
        QCOMPARE(macro.currentLocation, early);
        QCOMPARE(macro.currentValue.value.doubleValue, 43.0);
    }

    void reservedRecordStartsAsRealZero()
    {
        Macro macro;
        const StackLocation at = push(macro, false, "old", 0.0);
        Variable text = stringVariable("gone");
        macro.SetStackVariable(at, text);
        StackRecord *record = nullptr;
        macro.GetStackRecord(at, &record);
        // The string is released by hand, since lowering the count below only forgets the record.
        record->variable.deleteArray();
        macro.localCount = 0; // the record is given up, its bytes left behind

        // The same index 0 is handed out again over the old bytes. Name, kind, value and reference
        // flag must all be reset, or the new record would still pass for a string.
        QCOMPARE(macro.IncrementLocalStackSize(), 0);
        macro.GetStackRecord({ false, 0 }, &record);
        QCOMPARE(record->nameId, 0);
        QCOMPARE(record->variable.type.code, qint32(VariableType::Double));
        QCOMPARE(record->variable.value.doubleValue, 0.0);
        QCOMPARE(record->variable.reference, false);
    }

    // The test below holds two globals and one local, so global 2 and local 1 are the first
    // indexes out of range; 5000 lies beyond the first block as well.
    void locationOutsideTheStackDoesNothing_data()
    {
        QTest::addColumn<bool>("global");
        QTest::addColumn<int>("index");
        QTest::newRow("global past the count") << true << 2;
        QTest::newRow("global far past the room") << true << 5000;
        QTest::newRow("local negative") << false << -1;
        QTest::newRow("local past the count") << false << 1;
    }

    void locationOutsideTheStackDoesNothing()
    {
        QFETCH(bool, global);
        QFETCH(int, index);
        Macro macro;
        push(macro, true, "g0", 1.0);
        push(macro, true, "g1", 2.0);
        push(macro, false, "l0", 3.0);
        const StackLocation bad { global, index };

        // The pointer starts at a real object, so the null checked below must have been written by
        // the call.
        StackRecord stale;
        StackRecord *record = &stale;
        expectBadLocation();
        macro.GetStackRecord(bad, &record);
        QVERIFY(!record);

        double value = 99.0;
        expectBadLocation();
        macro.GetStackValue(bad, value);
        QCOMPARE(value, 0.0);

        Variable out(VariableType::Int);
        expectBadLocation();
        macro.GetStackVariable(bad, out);
        QCOMPARE(out.type.code, qint32(VariableType::Double));
        QCOMPARE(out.value.doubleValue, 0.0);

        // Each of the three setters reports the bad location once, so three messages are announced
        // before the first of them runs.
        for (int i = 0; i < 3; ++i)
            expectBadLocation();
        macro.SetStackValue(bad, 5.0);
        macro.SetStackIntValue(bad, 5);
        macro.SetStackBoolValue(bad, true);
        Variable text = stringVariable("nowhere"); // released, not leaked
        expectBadLocation();
        macro.SetStackVariable(bad, text);

        // The valid records around the bad index must keep their values, and the counts must not
        // have moved.
        const double expected[] = { 1.0, 2.0 };
        for (int i = 0; i < 2; ++i) {
            macro.GetStackValue({ true, i }, value);
            QCOMPARE(value, expected[i]);
        }
        macro.GetStackValue({ false, 0 }, value);
        QCOMPARE(value, 3.0);
        QCOMPARE(macro.globalCount, 2);
        QCOMPARE(macro.localCount, 1);
    }

    // Letters, digits and the underscore next to the word prevent a match, but a dollar sign does
    // not, although the lexer accepts it inside names such as "a_1$b". Case is ignored on both
    // sides.
    void matchFindsWholeWords_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<bool>("expected");

        QTest::newRow("endif") << QByteArray("endif") << 0 << QByteArray("end") << false;
        QTest::newRow("end;") << QByteArray("end;") << 0 << QByteArray("end") << true;
        QTest::newRow("END") << QByteArray("END") << 0 << QByteArray("end") << true;
        QTest::newRow("word in capitals") << QByteArray("x end") << 2 << QByteArray("END") << true;
        QTest::newRow("letter before") << QByteArray("xend") << 1 << QByteArray("end") << false;
        QTest::newRow("digit before") << QByteArray("1end") << 1 << QByteArray("end") << false;
        QTest::newRow("underscore after") << QByteArray("end_") << 0 << QByteArray("end") << false;
        QTest::newRow("dollar before") << QByteArray("$end") << 1 << QByteArray("end") << true;
        QTest::newRow("dollar after") << QByteArray("end$") << 0 << QByteArray("end") << true;
        QTest::newRow("past the last byte") << QByteArray("en") << 0 << QByteArray("end") << false;
        QTest::newRow("at the very end") << QByteArray("x en") << 2 << QByteArray("end") << false;
        QTest::newRow("different word") << QByteArray("and") << 0 << QByteArray("end") << false;
        QTest::newRow("after a line end")
            << QByteArray("x\nend\n") << 2 << QByteArray("end") << true;
    }

    void matchFindsWholeWords()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, position);
        QFETCH(QByteArray, word);
        QFETCH(bool, expected);
        Macro macro;
        macro.scanStart = text.constData();
        // scanEnd points at the last byte, not behind it. For the text "en" it is index 1, so the
        // three letters of "end" do not fit.
        macro.scanEnd = text.constData() + text.size() - 1;
        macro.scanPosition = text.constData() + position;
        QCOMPARE(macro.match(word), expected);
        // match only tests. The position stays where it was, also after a hit.
        QCOMPARE(macro.scanPosition, text.constData() + position);
    }

    // All 256 byte values are tried. Only A to Z move, by 32, as from 65 to 97; the bytes from 128
    // up, accented Latin-1 capitals among them, must come back unchanged.
    void lowerCaseChangesOnlyAsciiCapitals()
    {
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const char expected = (b >= 'A' && b <= 'Z') ? char(b + 32) : c;
            QCOMPARE(Macro::lowerCase(&c), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestSymbolLookup)
#include "tst_symbollookup.moc"
