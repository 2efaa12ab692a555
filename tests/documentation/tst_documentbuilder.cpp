// Markdown laid out as PDF pages: a document of several pages, and the failures that must
// name their file and leave no file behind.

#include "documentation/DocumentBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes each text to its file in the folder.
bool writeFiles(const QTemporaryDir& folder, const QList<QPair<QString, QByteArray>>& files)
{
    for (const auto& [name, bytes] : files) {
        QFile file(folder.filePath(name));
        // Stops at the first file that cannot be opened or fully written; the folder of each name
        // must already exist.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

} // namespace

class DocumentBuilderTest : public QObject
{
    Q_OBJECT

private slots:
    void longDocumentGivesSeveralPages()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QByteArray markdown = "# A Manual\n\nSome *text* with a list:\n\n- one\n- two\n\n";
        for (int i = 1; i <= 120; ++i)
            markdown += "## Section " + QByteArray::number(i) + "\n\nA paragraph of the section.\n\n";
        const QString input = folder.filePath(QStringLiteral("manual.md"));
        // The leading blank checks that the path is used as given; if it were trimmed, there would
        // be no file to open below.
        const QString output = folder.filePath(QStringLiteral(" With a blank.pdf"));
        QVERIFY(writeFiles(folder, {{QStringLiteral("manual.md"), markdown}}));
        QString error;
        QVERIFY2(buildPdfFromMarkdown(input, output, error), qPrintable(error));
        QFile written(output);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray pdf = written.readAll();
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(pdf.trimmed().endsWith("%%EOF"));
        // A page object's type is followed by a line end or a blank. Testing that character keeps
        // the /Type /Pages node out of the count.
        QVERIFY(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ") > 2);
    }

    void failuresNameTheFile_data()
    {
        QTest::addColumn<QString>("input");   // file names in the folder
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("named");
        QTest::newRow("missing input") << "absent.md" << "out.pdf" << "absent.md";
        QTest::newRow("empty input") << "empty.md" << "out.pdf" << "empty.md";
        // The input is good here, so it is the output that has to fail, and the message must name
        // it.
        QTest::newRow("output folder missing") << "good.md" << "no/such/folder/out.pdf" << "out.pdf";
    }

    void failuresNameTheFile()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QString, named);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The empty input holds a blank and a newline, so white space alone has to be refused.
        QVERIFY(writeFiles(folder, {{QStringLiteral("empty.md"), " \n"}, {QStringLiteral("good.md"), "# Title\n\nText.\n"}}));
        QString error;
        QVERIFY(!buildPdfFromMarkdown(folder.filePath(input), folder.filePath(output), error));
        QVERIFY2(error.contains(named), qPrintable(error));
        QVERIFY(!QFile::exists(folder.filePath(output)));
        // The filter finds .pdf anywhere in a name, so a leftover such as out.pdf.tmp fails the
        // test too. Only the top of the folder is listed.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).filter(QStringLiteral(".pdf")), QStringList());
    }
};

QTEST_MAIN(DocumentBuilderTest)
#include "tst_documentbuilder.moc"
