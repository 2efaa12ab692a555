/*
 * Checks two table-driven rules for graph file names: stripping a known extension from a name, and
 * appending the extension that belongs to a four-character file kind. Each _data method fills the
 * rows that the test method of the same name then fetches by column name. Stripping ignores case,
 * while the check before appending does not, so the two are not mirror images.
 */
#include "framework/FourCharCode.h"
#include "graph-window/GraphFileNames.h"

#include <QtTest>

class GraphFileNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void stripping_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stripped");

        QTest::newRow("tlc stays") << "data.TLC" << "data.TLC";
        QTest::newRow("upper case") << "x.VPLX" << "x";
        // One extension is taken off per call: a.b.abf becomes a.b, and the remaining .b stays.
        QTest::newRow("only the last") << "a.b.abf" << "a.b";
        QTest::newRow("paf stays") << "x.paf" << "x.paf";
        QTest::newRow("mixed case") << "Run.Html" << "Run";
        QTest::newRow("dat") << "cell.Dat" << "cell";
        QTest::newRow("only an extension") << ".abf" << "";
        QTest::newRow("no dot") << "trace" << "trace";
    }

    void stripping()
    {
        QFETCH(QString, name);
        QFETCH(QString, stripped);
        QCOMPARE(stripGraphFileNameExtension(name), stripped);
    }

    void checking_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("checked");

        QTest::newRow("appended") << "cell" << "ABF " << "cell.abf";
        QTest::newRow("case-sensitive") << "cell.ABF" << "ABF " << "cell.ABF.abf";
        QTest::newRow("already there") << "run.vplt" << "vplt" << "run.vplt";
        QTest::newRow("setup2 has none") << "run" << "RBIN" << "run";
        QTest::newRow("text has none") << "notes.abf" << "TEXT" << "notes.abf";
        QTest::newRow("igor wave") << "w" << "BWAV" << "w.ibw";
        QTest::newRow("jpeg") << "pic" << "JPEG" << "pic.jpg";
        QTest::newRow("pict") << "pic" << "PICT" << "pic.pict";
        QTest::newRow("recorded") << "rec" << "vpld" << "rec.vpld";
        QTest::newRow("numeric text") << "t" << "txt " << "t.txt";
    }

    void checking()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, checked);
        // Starts as true so that the last check passes only if the call itself sets it to false,
        // including for kinds without an extension such as RBIN.
        bool refused = true;
        checkFileNameExtension(name, fourCharCodeFromString(kind), &refused);
        QCOMPARE(name, checked);
        QVERIFY(!refused);
    }
};

QTEST_GUILESS_MAIN(GraphFileNamesTest)
#include "tst_graphfilenames.moc"
