/*
 * Checks how a document links its columns, X columns, traces and groups, when it signals changes,
 * which alerts it raises and how it sums up its X columns. Most tests build a fresh GraphDocument
 * with fill(), call one operation and then compare pointers, numbers and titles. Alerts do not
 * reach the screen: init() installs recordAlert(), which appends to the shared gAlerts, and also
 * resets the global preferences, so the tests do not depend on their order. Table-driven tests
 * take their rows from the slot of the same name ending in _data.
 */
#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Caption and text pairs in order of arrival. init() empties the list before each test function
// and each data row, so a size of 1 means one alert in that row.
QList<QPair<QString, QString>> gAlerts;

void recordAlert(const QString& caption, const QString& text)
{
    gAlerts.append({caption, text});
}

// The new array is handed straight to a column by the callers here. The size comes from the list,
// so an empty list gives an array of no elements.
Variable* doubles(const QList<double>& values)
{
    auto* v = new Variable(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        v->set(unsigned(i), values[i]);
    return v;
}

// Leaves the index alone; the column gets its place number when the document appends it.
Column* column(const QString& title, const QList<double>& values)
{
    auto* c = new Column(doubles(values));
    c->setTitle(title);
    return c;
}

// A document with an X column and the plain columns "A" and "B".
void fill(GraphDocument& doc)
{
    // The X column goes in first, so it has index 0, "A" has 1 and "B" has 2. The tests address
    // the columns by these numbers.
    auto* x = new XColumn(doubles({0, 1, 2}));
    x->setTitle(QStringLiteral("Time"));
    doc.appendXColumn(x);
    doc.appendColumn(column(QStringLiteral("A"), {1, 2, 3}));
    doc.appendColumn(column(QStringLiteral("B"), {4, 5, 6}));
}

QList<int> groupSizes(const GraphDocument& doc)
{
    QList<int> sizes;
    for (const Group* group : doc.groups)
        sizes << int(group->traces.size());
    return sizes;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function, once per data row where there
// is a table.
class TestGraphDocument : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The preferences are one object shared by the process; assigning a default-constructed
        // one undoes what an earlier test changed.
        dataPreferences() = DataPreferences{};
        gAlerts.clear();
        GraphDocument::setWarningHandler(recordAlert);
    }
    // Takes the recorder out again, so alerts raised outside a test do not land in gAlerts.
    void cleanup() { GraphDocument::setWarningHandler(nullptr); }

    void newDocumentDefaults();
    void changeCountSignalsFirstChange();
    void appendAndIndexColumns();
    void xColumnFromIndexKeepsEveryLink();
    void defaultTracesAndGroups();
    void groupsFromTraceNumbers();
    void separateTracesKeepsHiddenGroupsTogether();
    void groupTitleFromYColumn();
    void traceFromGroupAndEpisode();
    void alertsGoThroughTheWarningHandler_data();
    void alertsGoThroughTheWarningHandler();
    void unknownAlertCodeOnlyLogs();
    void readDataRefusesUnknownType();
    void vespolarTypes_data();
    void vespolarTypes();
    void xSummary_data();
    void xSummary();
};

void TestGraphDocument::newDocumentDefaults()
{
    const GraphDocument doc(fourCharCode("vplx"));
    // The code packs its characters with the first one in the highest byte: v, p, l, x are 0x76,
    // 0x70, 0x6c, 0x78.
    QCOMPARE(doc.typeCode, 0x76706c78u);
    QCOMPARE(doc.creatorCode, fourCharCode("VpLX"));
    QCOMPARE(doc.fileVersion, 6);
    QCOMPARE(doc.changeCount(), 0);
    // Without X columns the three properties count as fulfilled. The "none" row of xSummary_data()
    // expects the same after an update.
    QVERIFY(doc.xColumnsRegular && doc.xColumnsMonotonic && doc.xIntervalsEqual);
    QCOMPARE(doc.sampleInterval, 1.0);
    QVERIFY(!doc.statesRead && !doc.stimulusProtocolAvailable && !doc.convertedCopy);
    QCOMPARE(doc.endOfDocumentRecords, 0u);
    for (unsigned char byte : doc.legacyViewState)
        QCOMPARE(byte, 0);
}

// Setting the count signals at each call, even from 0 to 0, while incrementing signals just on the
// step from 0 to 1. The running total is therefore 1 after setting 3, still 1 at 4, 2 after the
// reset, 3 after the next increment, 3 after another, and 5 after two more resets.
void TestGraphDocument::changeCountSignalsFirstChange()
{
    GraphDocument doc(fourCharCode("vplx"));
    QSignalSpy spy(&doc, &GraphDocument::fileMenuChanged);
    doc.setChangeCount(3);
    QCOMPARE(spy.count(), 1);
    doc.incrementChangeCount();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(doc.changeCount(), 4);
    doc.setChangeCount(0);
    QCOMPARE(spy.count(), 2);
    doc.incrementChangeCount();
    QCOMPARE(spy.count(), 3);
    doc.incrementChangeCount();
    QCOMPARE(spy.count(), 3);
    doc.setChangeCount(0);
    doc.setChangeCount(0);
    QCOMPARE(spy.count(), 5);
}

void TestGraphDocument::appendAndIndexColumns()
{
    GraphDocument doc(fourCharCode("vplx"));
    fill(doc);
    QCOMPARE(doc.columns.size(), 3);
    QCOMPARE(doc.xColumns.size(), 1);
    QCOMPARE(doc.columns[2]->index, 2);
    // Taking a column out of the list does not renumber the rest: "B" moves to position 1 but
    // keeps index 2 until indexColumns() runs. Code that removes or reorders columns has to make
    // that call itself.
    delete doc.columns.takeAt(1);
    QCOMPARE(doc.columns[1]->index, 2);
    doc.indexColumns();
    QCOMPARE(doc.columns[1]->index, 1);
}

void TestGraphDocument::xColumnFromIndexKeepsEveryLink()
{
    GraphDocument doc(fourCharCode("vplx"));
    fill(doc);
    // The units give the converted column something to carry over besides its title; they show up
    // below as "B (V)".
    SIUnits volts;
    volts.extractFromString(QStringLiteral("V"));
    doc.columns[2]->setUnits(volts);
    XColumn* x = doc.xColumns.first();
    Column* a = doc.columns[1];
    Column* b = doc.columns[2];
    // "B" is both error columns of the first trace and the Y column of the second, so replacing it
    // has to update three kinds of link.
    doc.traces.append(new Trace(1, x, a, b, b));
    doc.traces.append(new Trace(2, x, b, nullptr, nullptr));
    // Kept to prove that the conversion hands the same array to the new column instead of copying
    // it.
    Variable* data = b->dataArray;

    // The list holds positions 0 to 2, so 3 and -1 lie just outside. Both give null and leave the
    // list as it was.
    QCOMPARE(doc.xColumnFromColumnListIndex(3), nullptr);
    QCOMPARE(doc.xColumnFromColumnListIndex(-1), nullptr);
    QCOMPARE(doc.columns.size(), 3);
    // Column 0 is an X column already: it is returned as it is and not entered in xColumns a
    // second time.
    QCOMPARE(doc.xColumnFromColumnListIndex(0), x);
    QCOMPARE(doc.xColumns.size(), 1);

    // The plain column is replaced by a new object at the same position, so b must not be used
    // from here on. The array, title, units and index move to the new object.
    XColumn* converted = doc.xColumnFromColumnListIndex(2);
    QVERIFY(converted);
    QVERIFY(converted != x);
    QCOMPARE(doc.columns[2], converted);
    QCOMPARE(converted->index, 2);
    QCOMPARE(converted->dataArray, data);
    QCOMPARE(converted->fullTitle(), QStringLiteral("B (V)"));
    QCOMPARE(doc.xColumns.size(), 2);
    QCOMPARE(doc.xColumns.last(), converted);
    QCOMPARE(doc.traces[0]->yColumn, a);
    QCOMPARE(doc.traces[0]->positiveErrorColumn, converted);
    QCOMPARE(doc.traces[0]->negativeErrorColumn, converted);
    QCOMPARE(doc.traces[1]->yColumn, converted);
    QCOMPARE(doc.traces[1]->xColumn, x);
    // The links are usable: the old object is gone.
    QCOMPARE(doc.traces[1]->yColumn->dataArray->at(2), 6.0);

    // Asking again gives the same object.
    QCOMPARE(doc.xColumnFromColumnListIndex(2), converted);
    QCOMPARE(doc.xColumns.size(), 2);

    // A trace's X link moves too.
    doc.traces[1]->xColumn = converted;
    // Converting "A" replaces the object behind a in the same way. The second trace's X link names
    // another column and has to stay as it is.
    XColumn* again = doc.xColumnFromColumnListIndex(1);
    QCOMPARE(doc.traces[0]->yColumn, again);
    QCOMPARE(doc.traces[1]->xColumn, converted);
}

void TestGraphDocument::defaultTracesAndGroups()
{
    GraphDocument doc(fourCharCode("vplx"));
    fill(doc);
    // One trace for each column that is not an X column, numbered from 1 and paired with the first
    // X column: three columns give two traces.
    doc.createDefaultTraces();
    QCOMPARE(doc.traces.size(), 2);
    QCOMPARE(doc.traces[0]->traceNumber, 1);
    QCOMPARE(doc.traces[1]->traceNumber, 2);
    QCOMPARE(doc.traces[0]->xColumn, doc.xColumns.first());
    QCOMPARE(doc.traces[1]->yColumn, doc.columns[2]);
    QCOMPARE(doc.traces[1]->positiveErrorColumn, nullptr);

    // Creating the default groups shows hidden traces again. The second call checks that the
    // groups are replaced, not added to.
    doc.traces[0]->hidden = true;
    doc.createDefaultGroups();
    doc.createDefaultGroups();
    QCOMPARE(doc.groups.keys(), QList<int>{1});
    QCOMPARE(doc.groups[1]->traces, (QList<Trace*>{doc.traces[0], doc.traces[1]}));
    QVERIFY(!doc.traces[0]->hidden);

    // Default traces, unlike default groups, are added to those present: two become four, numbered
    // on to 4, and the new single group takes them all.
    doc.createDefaultTraces();
    doc.createDefaultGroups();
    QCOMPARE(doc.traces.size(), 4);
    QCOMPARE(doc.traces[3]->traceNumber, 4);
    QCOMPARE(doc.groups.keys(), QList<int>{1});
    QCOMPARE(doc.groups[1]->traces, doc.traces);

    // With no X column the trace is still made, and its X link is null.
    GraphDocument noX(fourCharCode("vplx"));
    noX.appendColumn(column(QStringLiteral("A"), {1}));
    noX.createDefaultTraces();
    QCOMPARE(noX.traces.size(), 1);
    QCOMPARE(noX.traces[0]->xColumn, nullptr);
}

void TestGraphDocument::groupsFromTraceNumbers()
{
    GraphDocument doc(fourCharCode("vplx"));
    fill(doc);
    doc.createDefaultTraces();
    doc.traces.append(new Trace(3, doc.xColumns.first(), doc.columns[1], nullptr, nullptr));
    // The first and third trace, both plotting "A", share number 2, and the second, plotting "B",
    // has 1. Groups are keyed by these numbers and titled after the Y columns of their traces.
    doc.traces[0]->groupNumber = 2;
    doc.traces[1]->groupNumber = 1;
    doc.traces[2]->groupNumber = 2;
    doc.createGroupsFromTraceGroupNumbers();
    QCOMPARE(doc.groups.keys(), (QList<int>{1, 2}));
    QCOMPARE(doc.groups[2]->traces, (QList<Trace*>{doc.traces[0], doc.traces[2]}));
    QCOMPARE(doc.groups[2]->groupNumber, 2);
    QCOMPARE(doc.groups[2]->title, QStringLiteral("A"));
    QCOMPARE(doc.groups[1]->title, QStringLiteral("B"));
}

void TestGraphDocument::separateTracesKeepsHiddenGroupsTogether()
{
    GraphDocument doc(fourCharCode("vplx"));
    fill(doc);
    doc.createDefaultTraces();
    for (int i = 0; i < 3; ++i)
        doc.traces.append(new Trace(int(doc.traces.size()) + 1, doc.xColumns.first(), doc.columns[1], nullptr, nullptr));
    doc.createDefaultGroups();
    // Shown, hidden in 7, shown, hidden in 2, hidden in 7: group 2 is a number a shown trace gets.
    const QList<int> numbers{1, 7, 1, 2, 7};
    for (int i = 0; i < 5; ++i) {
        doc.traces[i]->groupNumber = numbers.at(i);
        doc.traces[i]->hidden = numbers.at(i) != 1;
    }
    // The shown traces get groups of their own first, 1 and 2 in list order. The hidden ones
    // follow, kept together by old number and in its order: old 2 becomes 3, old 7 becomes 4.
    // Keeping the old 2 would mix a hidden trace with the second shown one.
    doc.separateTracesIntoGroups();
    QCOMPARE(doc.groups.keys(), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(doc.groups[1]->traces, QList<Trace*>{doc.traces[0]});
    QCOMPARE(doc.groups[2]->traces, QList<Trace*>{doc.traces[2]});
    QCOMPARE(doc.groups[3]->traces, QList<Trace*>{doc.traces[3]});
    QCOMPARE(doc.groups[4]->traces, (QList<Trace*>{doc.traces[1], doc.traces[4]}));
    // The number stored in a trace must follow the renumbering, or a later rebuild from trace
    // numbers would give other groups.
    for (const Group* group : std::as_const(doc.groups))
        for (const Trace* trace : group->traces)
            QCOMPARE(trace->groupNumber, group->groupNumber);
}

void TestGraphDocument::groupTitleFromYColumn()
{
    // The objects live on the stack and point to one another, so each is declared after the one it
    // refers to and is destroyed before it.
    Column untitled(doubles({1}));
    untitled.index = 2;
    SIUnits amps;
    amps.extractFromString(QStringLiteral("A"));
    untitled.setUnits(amps);
    Trace trace(1, nullptr, &untitled, nullptr, nullptr);
    const Group group(4, &trace);
    // An untitled Y column is named by its place counted from 1, so index 2 reads "Column #3".
    QCOMPARE(group.title, QStringLiteral("Column #3"));
    QCOMPARE(group.units.unit, QStringLiteral("A"));
    QCOMPARE(group.groupNumber, 4);
    QCOMPARE(group.traces, QList<Trace*>{&trace});

    // A trace without a Y column gives the group neither title nor units; a null trace, further
    // down, gives a group with no traces.
    Trace withoutY(2);
    const Group noY(1, &withoutY);
    QVERIFY(noY.title.isEmpty());
    QVERIFY(noY.units.unit.isEmpty());

    const Group none(5, nullptr);
    QVERIFY(none.traces.isEmpty());
}

void TestGraphDocument::traceFromGroupAndEpisode()
{
    GraphDocument doc(fourCharCode("vplx"));
    fill(doc);
    doc.createDefaultTraces();
    doc.createDefaultGroups();
    // Episodes count from 1 within the group. With two traces 0 and 3 are outside, and those as
    // well as an unknown group give null.
    QCOMPARE(doc.getTraceFromGroupAndEpisode(1, 0), nullptr);
    QCOMPARE(doc.getTraceFromGroupAndEpisode(1, 1), doc.traces[0]);
    QCOMPARE(doc.getTraceFromGroupAndEpisode(1, 2), doc.traces[1]);
    QCOMPARE(doc.getTraceFromGroupAndEpisode(1, 3), nullptr);
    QCOMPARE(doc.getTraceFromGroupAndEpisode(2, 1), nullptr);
}

void TestGraphDocument::alertsGoThroughTheWarningHandler_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    // An empty caption marks a code that raises no alert.
    QTest::newRow("0") << 0 << "" << "";
    QTest::newRow("1") << 1 << "Warning"
                       << "This file is not in Vespolar format. \nThe file may be empty or damaged.";
    QTest::newRow("2") << 2 << "Warning"
                       << "This file was created by a more recent version of Vespolar. \nIt may not be read in correctly.";
    QTest::newRow("6") << 6 << "Error" << "Not enough memory to complete command.";
    QTest::newRow("10") << 10 << "Warning"
                        << "This file is not in a recognized format. \nThe file name may have an incorrect extension.";
    QTest::newRow("11") << 11 << "Warning"
                        << "Reached the end of the file earlier than expected. \nThe file may be damaged or incomplete.";
}

void TestGraphDocument::alertsGoThroughTheWarningHandler()
{
    QFETCH(int, code);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    GraphDocument doc(fourCharCode("vplx"));
    doc.AlertDialog(short(code));
    if (caption.isEmpty()) {
        QVERIFY(gAlerts.isEmpty());
        return;
    }
    QCOMPARE(gAlerts.size(), 1);
    QCOMPARE(gAlerts.first().first, caption);
    QCOMPARE(gAlerts.first().second, text);
}

void TestGraphDocument::unknownAlertCodeOnlyLogs()
{
    GraphDocument doc(fourCharCode("vplx"));
    // Must come before the call. The test also fails if this message does not appear.
    QTest::ignoreMessage(QtDebugMsg, "Unknown message ID in AlertDialog : 5");
    doc.AlertDialog(5);
    QVERIFY(gAlerts.isEmpty());
}

void TestGraphDocument::readDataRefusesUnknownType()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("data.xyz")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("vplx");
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));

    GraphDocument doc(fourCharCode("ABCD"));
    // The type given to the document is unknown, so the file is refused although its first bytes
    // are a known code. The path is taken over all the same.
    QCOMPARE(doc.readData(file), 10);
    QCOMPARE(gAlerts.size(), 1);
    QCOMPARE(gAlerts.first().first, QStringLiteral("Warning"));
    QVERIFY(gAlerts.first().second.startsWith(QStringLiteral("This file is not in a recognized format.")));
    QCOMPARE(doc.filePath, file.fileName());
    QVERIFY(doc.columns.isEmpty());
}

void TestGraphDocument::vespolarTypes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("ours");
    // Case matters: "vplx" is a document type, while "VpLX" is the creator code and is not.
    for (const char* code : {"VpLD", "VpLT", "VpLr", "vpld", "vplx"})
        QTest::newRow(code) << QString::fromLatin1(code) << true;
    for (const char* code : {"VpLX", "vplt", "TEXT", "abf "})
        QTest::newRow(code) << QString::fromLatin1(code) << false;
}

void TestGraphDocument::vespolarTypes()
{
    QFETCH(QString, code);
    const QByteArray bytes = code.toLatin1();
    // Each byte goes through quint8 first, since a plain char may be signed and would then spread
    // its sign into the higher bytes.
    const quint32 value = (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16)
        | (quint32(quint8(bytes[2])) << 8) | quint32(quint8(bytes[3]));
    QTEST(GraphDocument::isVespolarType(value), "ours");
    QTEST(GraphDocument(value).isVespolarType(), "ours");
}

void TestGraphDocument::xSummary_data()
{
    // Each X column as text: "s:first:step:n" a series, else the values separated by blanks.
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<bool>("regular");
    QTest::addColumn<bool>("monotonic");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<double>("interval");
    QTest::newRow("none") << QStringList{} << true << true << true << 1.0;
    QTest::newRow("one series") << QStringList{"s:0:0.1:100"} << true << true << true << 0.1;
    // The second step differs by 0.0004 in 0.1, or 0.4 %, and still counts as equal; 0.101 in the
    // next row is off by 1 %. The interval reported in both is that of the first column.
    QTest::newRow("within 0.5 %") << QStringList{"s:0:0.1:10", "s:5:0.1004:10"} << true << true << true << 0.1;
    QTest::newRow("beyond 0.5 %") << QStringList{"s:0:0.1:10", "s:0:0.101:10"} << true << true << false << 0.1;
    QTest::newRow("irregular") << QStringList{"s:0:1:10", "0 1 3 4"} << false << true << false << 1.0;
    QTest::newRow("unordered") << QStringList{"0 1 0.5", "s:0:0.5:3"} << false << false << true << 0.5;
    // A falling series counts as monotonic and keeps its negative interval.
    QTest::newRow("falling") << QStringList{"s:0:-0.2:10"} << true << true << true << -0.2;
}

void TestGraphDocument::xSummary()
{
    QFETCH(QStringList, columns);
    GraphDocument doc(fourCharCode("vplx"));
    doc.sampleInterval = 1.0;
    for (const QString& text : columns) {
        if (text.startsWith(QLatin1String("s:"))) {
            // "s:0:0.1:10" splits into "s", first value 0, step 0.1 and count 10.
            const QStringList parts = text.split(QLatin1Char(':'));
            doc.appendXColumn(new XColumn(parts[1].toDouble(), parts[2].toDouble(), parts[3].toInt()));
        } else {
            QList<double> values;
            for (const QString& v : text.split(QLatin1Char(' ')))
                values << v.toDouble();
            doc.appendXColumn(new XColumn(doubles(values)));
        }
    }
    doc.updateXSummary();
    QTEST(doc.xColumnsRegular, "regular");
    QTEST(doc.xColumnsMonotonic, "monotonic");
    QTEST(doc.xIntervalsEqual, "equal");
    QTEST(doc.sampleInterval, "interval");
}

QTEST_GUILESS_MAIN(TestGraphDocument)
#include "tst_graphdocument.moc"
