/*
 * Checks how the application tells what kind of file it is given, from the Mac type in a sidecar,
 * the file name ending, the leading bytes and the open filter chosen last. Each row builds a real
 * entry in its own temporary folder, asks getFileType and compares the four-character code.
 * Further tests cover the tables around that decision: the pClamp endings, the graph, digitized
 * and text classes, the filter lists and the kind each save filter stands for. The last one looks
 * at fileExists, which also answers for open windows. The tests work on the one application object
 * that main creates, so a setting changed by a test has to be put back.
 */
#include "application/FileKinds.h"
#include "application/VespolarApplication.h"
#include "framework/FourCharCode.h"
#include "framework/WindowManager.h"
#include "support/AppleDoubleBuilder.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Kind 0 is the answer for an unrecognised file. It gets a readable "0" because four zero bytes
// would be invisible in a table row or a failure message.
QString code(quint32 kind)
{
    return kind == 0 ? QStringLiteral("0") : fourCharCodeToString(kind);
}

// Bytes of which `percent` per hundred are digits, tabs and commas, the rest letters.
QByteArray numericText(int length, int percent)
{
    // Within each run of 100 bytes the first `percent` cycle through 0, tab, comma and 5, and the
    // rest are the letter a. For 1000 bytes at 70 that makes 700 numeric bytes and 300 letters,
    // evenly spread over the file.
    QByteArray bytes;
    for (int i = 0; i < length; ++i)
        bytes += (i % 100) < percent ? "0\t,5"[i % 4] : 'a';
    return bytes;
}

// Counts as written only if the whole array went out, so a short write stops the test at the setup
// and does not surface later as a wrong kind.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class FileKindsTest : public QObject
{
    Q_OBJECT

private:
    VespolarApplication* app() { return vespolarApp(); }
    // Shared by the whole test object and removed with it. The rows of fileKinds use a fresh
    // folder each, since several of them reuse a name such as notes.TXT or data.txt.
    QTemporaryDir folder;

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        app()->setGlobalDefaults();
    }

    void fileKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("entry");       // "file", "folder", "fifo" or "sidecar junk"
        QTest::addColumn<QString>("macType");     // sidecar type, empty for none
        QTest::addColumn<bool>("vsrt");           // the sidecar carries a 'VSRT' resource
        QTest::addColumn<int>("remembered");      // open list entry remembered, -1 the default
        QTest::addColumn<QString>("kind");

        const QByteArray numeric = numericText(1000, 70);
        // This row and the next bracket the share of numeric bytes at which a .txt file turns from
        // plain text into a data table: 70 % is enough, 60 % is not. The upper-case ending shows
        // that .TXT is examined as well.
        QTest::newRow("70% numeric") << "notes.TXT" << numeric << "file" << "" << false << -1 << "txt ";
        QTest::newRow("60% numeric") << "notes.TXT" << numericText(1000, 60) << "file" << "" << false << -1
                                     << "TEXT";
        QTest::newRow("empty txt") << "e.txt" << QByteArray() << "file" << "" << false << -1 << "TEXT";
        QTest::newRow("binary txt") << "b.txt" << QByteArray(300, '\xC3') << "file" << "" << false << -1
                                    << "TEXT";
        // Over the whole file only 32768 of 72768 bytes are numeric, about 45 %, which would give
        // TEXT. The expected "txt " comes out only when the trailing 40000 letters are left out of
        // the count.
        QTest::newRow("only the first 32768 bytes count")
            << "long.txt" << numericText(32768, 100) + QByteArray(40000, 'x') << "file" << "" << false << -1
            << "txt ";
        // The bytes match no signature, so the answer can come from the ending alone.
        QTest::newRow("pclamp extension") << "run1.da7" << QByteArray("xxxxxxxx") << "file" << "" << false
                                          << -1 << "ABF ";
        // Da7 mixes cases and is no pClamp ending, so the leading bytes decide. The length 8 is
        // passed because the zero bytes would otherwise end the array after "vplx".
        QTest::newRow("mixed-case da, signature")
            << "run1.Da7" << QByteArray("vplx\0\0\0\1", 8) << "file" << "" << false << -1 << "vplx";
        QTest::newRow("old signature") << "trace" << QByteArray("VpLr1234") << "file" << "" << false << -1
                                       << "VpLr";
        QTest::newRow("other bytes") << "trace" << QByteArray("abcdefgh") << "file" << "" << false << -1 << "0";
        // Three bytes cannot hold a four-byte signature; the answer must be 0 and not a code made
        // of too little data.
        QTest::newRow("shorter than a signature") << "trace" << QByteArray("vpl") << "file" << "" << false
                                                  << -1 << "0";
        QTest::newRow("ends in a dot") << "trace." << QByteArray("vplx0000") << "file" << "" << false << -1
                                       << "vplx";
        // A folder can still be classed by its ending, as here. The next row needs contents to
        // decide between "txt " and TEXT, and a folder has none to read, hence 0.
        QTest::newRow("folder by extension") << "d.abf" << QByteArray() << "folder" << "" << false << -1
                                             << "ABF ";
        QTest::newRow("folder named txt") << "d.txt" << QByteArray() << "folder" << "" << false << -1 << "0";
        // Opening a named pipe for reading blocks until something writes to it, so an attempt to
        // look at the contents would hang the test here.
        QTest::newRow("pipe is not read") << "p.txt" << QByteArray() << "fifo" << "" << false << -1 << "0";

        // The remembered number is an index into openFilterList, where the "-" separators count
        // too: 8 is "Other Text Data" and 1 is "Text Edit". With 8 remembered, .vplx keeps its own
        // kind.
        QTest::newRow("other text data: extension first")
            << "x.vplx" << QByteArray() << "file" << "" << false << 8 << "vplx";
        // .dat and .abf are pClamp endings, yet with "Other Text Data" remembered both become "txt
        // ", even for an empty file that has no digits to count.
        QTest::newRow("other text data: dat") << "x.dat" << QByteArray() << "file" << "" << false << 8
                                              << "txt ";
        QTest::newRow("other text data: abf") << "x.abf" << QByteArray() << "file" << "" << false << 8
                                              << "txt ";
        // The same contents give "txt " in the first row; the remembered "Text Edit" filter turns
        // them into plain text.
        QTest::newRow("text edit") << "data.txt" << numeric << "file" << "" << false << 1 << "TEXT";

        // With a sidecar type of TEXT the case of the ending matters: atf gives "ATF ", while ATF
        // stays TEXT unless the sidecar also carries a VSRT resource, which makes it VpLT.
        QTest::newRow("TEXT atf") << "a.atf" << QByteArray() << "file" << "TEXT" << false << -1 << "ATF ";
        QTest::newRow("TEXT ATF") << "a.ATF" << QByteArray() << "file" << "TEXT" << false << -1 << "TEXT";
        QTest::newRow("TEXT ATF with VSRT") << "a.ATF" << QByteArray() << "file" << "TEXT" << true << -1
                                            << "VpLT";
        QTest::newRow("TEXT abf") << "x.abf" << QByteArray() << "file" << "TEXT" << false << -1 << "ABF ";
        // A sidecar that says TEXT settles the matter: the 70 % numeric contents no longer turn
        // the file into "txt ".
        QTest::newRow("TEXT numeric txt") << "data.txt" << numeric << "file" << "TEXT" << false << -1
                                          << "TEXT";
        QTest::newRow("QDAT") << "k.bin" << QByteArray() << "file" << "QDAT" << false << -1 << "QDAT";
        // A Mac type that is not known does not end the search; the ending .ibw still leads to
        // BWAV.
        QTest::newRow("unknown Mac type") << "w.ibw" << QByteArray() << "file" << "XXXX" << false << -1
                                          << "BWAV";
        // An unreadable sidecar counts as none, so the numeric contents decide just as in the
        // first row.
        QTest::newRow("damaged sidecar") << "data.txt" << numeric << "sidecar junk" << "" << false << -1
                                         << "txt ";
    }

    void fileKinds()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, entry);
        QFETCH(QString, macType);
        QFETCH(bool, vsrt);
        QFETCH(int, remembered);
        QFETCH(QString, kind);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name);
        if (entry == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (entry == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(writeFile(path, content));
        // The sidecar lies beside the file under the same name with "._" in front. Its length is
        // given explicitly because the bytes start with a zero, which would otherwise make the
        // array empty.
        if (entry == QLatin1String("sidecar junk"))
            QVERIFY(writeFile(dir.filePath(QStringLiteral("._") + name), QByteArray("\0\5\26\7junk", 8)));
        // The vsrt column has an effect only together with a Mac type, since without one no
        // sidecar is written here.
        if (!macType.isEmpty()) {
            QList<SidecarResource> resources;
            if (vsrt)
                resources << SidecarResource{fourCharCode("VSRT"), 128, {}, QByteArray("view")};
            QVERIFY(writeAppleDouble(path, fourCharCodeFromString(macType), fourCharCode("VpLX"), resources));
        }

        // The filter goes back before the comparison, because a failing QCOMPARE returns at once
        // and would leave the row's filter in force for the rows after it.
        const QString saved = app()->gSelectedFileOpenFilter;
        if (remembered >= 0)
            app()->gSelectedFileOpenFilter = app()->openFilterList.at(remembered);
        QFileInfo info(path);
        const unsigned int found = app()->getFileType(info);
        app()->gSelectedFileOpenFilter = saved;
        QCOMPARE(code(found), kind);
    }

    void pClampExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pClamp");

        // Accepted are endings wholly in upper or wholly in lower case, and the character after
        // "da" may be a letter as well as a digit, as in x.dat.
        for (const char* name : {"x.ABF", "x.abf", "x.DA1", "x.da9", "x.dat"})
            QTest::newRow(name) << name << true;
        // Refused are mixed case, an ending one character too long or too short, a bare "dat"
        // without a dot, and a path whose only dot belongs to the folder. No file has to exist, as
        // only the name is looked at.
        for (const char* name : {"x.Abf", "x.Da1", "x.dat4", "x.ab", "dat", "da.x/abf"})
            QTest::newRow(name) << name << false;
    }

    void pClampExtension()
    {
        QFETCH(QString, name);
        QFETCH(bool, pClamp);
        QCOMPARE(app()->hasPClampExtension(QFileInfo(name)), pClamp);
    }

    void kindClasses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("graph");
        QTest::addColumn<bool>("digitized");
        QTest::addColumn<bool>("text");

        // The three classes are asked independently. In these tables a digitized kind is also a
        // graph kind, and "txt " is the one kind that is both graph and text.
        for (const char* kind : {"vplx", "vplt", "VpLr", "VpLT", "ATF ", "IGsU", "BWAV", "QDAT",
                                 "TLC ", "RBIN"})
            QTest::newRow(kind) << kind << true << false << false;
        // Numeric text sniffed from an untyped file reads as a graph and counts as text too.
        QTest::newRow("txt ") << "txt " << true << false << true;
        for (const char* kind : {"vpld", "VpLD", "VpDT", "ABF ", "CRec", "BINA", "pBIN"})
            QTest::newRow(kind) << kind << true << true << false;
        QTest::newRow("TEXT") << "TEXT" << false << false << true;
        for (const char* kind : {"SVG ", "PICT", "WMF ", "PNG ", "JPEG", "BMP ", "PPM ", "????"})
            QTest::newRow(kind) << kind << false << false << false;
    }

    void kindClasses()
    {
        QFETCH(QString, kind);
        QFETCH(bool, graph);
        QFETCH(bool, digitized);
        QFETCH(bool, text);
        const quint32 value = fourCharCodeFromString(kind);
        QCOMPARE(app()->isGraphType(value), graph);
        QCOMPARE(app()->isDigitizedType(value), digitized);
        QCOMPARE(app()->isTextType(value), text);
    }

    void filterLists()
    {
        // Order and separators matter here, not just the entries: the rows of fileKinds pick
        // filters by position, so an entry inserted near the top would shift what 1 and 8 mean.
        QCOMPARE(app()->openFilterList.join(QLatin1Char('|')),
                 QStringLiteral("All Files (*)|Text Edit (*.txt *.vptx)|-|Vespolar (*.vplx *.vplt *.vpld)|"
                                "KaleidaGraph (*.qda)|Igor Experiment (*.pxp)|Igor Binary Wave (*.ibw *.bwav)|"
                                "Axon Text Data (*.vplt *.atf *.paf)|Other Text Data (*)|-|"
                                "Vespolar Digitized (*.vpld)|pClamp ABF (*.da? *.abf)|Tecella TLC (*.tlc)|"
                                "MacLab Chart (*)"));
        QCOMPARE(app()->saveFilterList.join(QLatin1Char('|')),
                 QStringLiteral("Vespolar ()|KaleidaGraph ()|Igor Experiment ()|Tab-Delimited Text ()|"
                                "Axon Text Format ATF ()|pClamp ABF ()"));
        QCOMPARE(app()->dataExportFilterList.join(QLatin1Char('|')),
                 QStringLiteral("Vespolar ()|KaleidaGraph ()|Igor Experiment ()|Igor Binary Wave ()|"
                                "Tab-Delimited Text ()|Axon Text Format ATF ()|pClamp ABF ()"));
        QCOMPARE(app()->pictureExportFilterList.join(QLatin1Char('|')),
                 QStringLiteral("Drawing PICT ()|Illustrator SVG ()|Snapshot PNG ()|Snapshot JPEG ()|"
                                "Snapshot BMP ()|Snapshot PPM ()"));
        // This filter appears in none of the lists above, yet convertSaveFilterToFileType has to
        // know it, as the table below checks.
        QCOMPARE(app()->tecellaFilter, QStringLiteral("Tecella ()"));
        QCOMPARE(app()->osMinorVersion, 3);
    }

    void saveFilterKinds_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("kind");

        const QList<std::pair<const char*, const char*>> rows = {
            {"Vespolar ()", "vplx"},          {"KaleidaGraph ()", "QDAT"},   {"Igor Experiment ()", "IGsU"},
            {"Tecella ()", "TLC "},           {"Tab-Delimited Text ()", "vplt"},
            {"Axon Text Format ATF ()", "ATF "}, {"pClamp ABF ()", "ABF "}, {"Igor Binary Wave ()", "BWAV"},
            {"Illustrator SVG ()", "SVG "},   {"Drawing PICT ()", "PICT"},   {"Snapshot PNG ()", "PNG "},
            {"Snapshot JPEG ()", "JPEG"},     {"Snapshot BMP ()", "BMP "},   {"Snapshot PPM ()", "PPM "},
            {"Tab-Delimited ()", "????"},     {"Vespolar (*.vplx *.vplt *.vpld)", "????"},
        };
        for (const auto& [filter, kind] : rows)
            QTest::newRow(filter) << filter << kind;
    }

    void saveFilterKinds()
    {
        QFETCH(QString, filter);
        QFETCH(QString, kind);
        QCOMPARE(fourCharCodeToString(app()->convertSaveFilterToFileType(filter)), kind);
    }

    void fileExistsTriesTheGraphEndingsAndWindowNames()
    {
        // Only trace1.vpld is on disk. Asking for trace1 without an ending must find it, while
        // trace2 has no file under any ending.
        QVERIFY(writeFile(folder.filePath(QStringLiteral("trace1.vpld")), "x"));
        QString present = folder.filePath(QStringLiteral("trace1"));
        QString absent = folder.filePath(QStringLiteral("trace2"));
        QVERIFY(app()->fileExists(present));
        QVERIFY(!app()->fileExists(absent));

        // No such file exists, so the answer can change only through the window registered below,
        // whose object name is the file name without folder and ending.
        QString byWindow = QStringLiteral("/x/Results.vplx");
        QVERIFY(!app()->fileExists(byWindow));
        if (!gWindowManager)
            app()->createWindowManager();
        QWidget window;
        window.setObjectName(QStringLiteral("Results"));
        gWindowManager->newWindowToManage(&window, false);
        // The answer is kept and checked after the window is signed off. A QVERIFY placed here
        // could return early and leave the manager with a pointer to a window that dies with this
        // function.
        const bool whileOpen = app()->fileExists(byWindow);
        gWindowManager->windowClosing(&window);
        QVERIFY(whileOpen);
    }
};

// The tests reach the application through vespolarApp(), so it must be a VespolarApplication built
// before the test object runs; the stock Qt Test main would create a plain QApplication.
int main(int argc, char** argv)
{
    VespolarApplication app(QStringLiteral("Vespolar"), argc, argv);
    app.setQuitOnLastWindowClosed(false);
    FileKindsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filekinds.moc"
