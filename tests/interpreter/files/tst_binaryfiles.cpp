// Binary files from programs: the bytes each element code writes and reads
// back, positions at and past the end, whole variables, and references and
// the panels that open and create files.

#include "FilesFixture.h"

#include "data/ScaledShortArray.h"
#include "framework/AppleDouble.h"
#include "framework/FourCharCode.h"
#include "support/FakeFilePanel.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Runs a C program with r open for reading and writing on the file "f" and
// p = 0; open files and globals outlast a run.
QString runOnFile(FilesFixture &f, const QString &body)
{
    // Opening and closing are runs of their own, so the returned text is the output of the body
    // alone. A second call on the same fixture reopens the file and starts again with p at 0.
    f.runner.run(QStringLiteral("r = OpenBinaryWrite(\"f\");\np = 0;\n"));
    const QString output = f.runner.run(body);
    f.runner.run(QStringLiteral("CloseBinary(r);\n"));
    return output;
}

// What the test writes to standard error meanwhile.
class StandardErrorCapture
{
public:
    // Works on file descriptor 2 itself: a duplicate of it is kept in saved, then descriptor 2 is
    // pointed at a file in a temporary folder. Everything written to standard error is caught this
    // way, whichever function writes it.
    StandardErrorCapture()
    {
        // Text still buffered from before belongs to the old destination and has to leave before
        // the switch.
        std::fflush(stderr);
        saved = ::dup(2);
        // Once dup2 has made descriptor 2 refer to this file, fd itself is no longer needed and is
        // closed.
        const int fd = ::open(qPrintable(dir.filePath(QStringLiteral("stderr"))), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    // The destructor body runs before the members are destroyed, so standard error is back in
    // place before the temporary folder goes.
    ~StandardErrorCapture() { restore(); }
    QByteArray text()
    {
        // Restoring first pushes pending text into the file before it is read. It also ends the
        // capture: what is written after the first call to text() is not caught.
        restore();
        QFile file(dir.filePath(QStringLiteral("stderr")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    void restore()
    {
        // Both text() and the destructor come here, so the second call must do nothing.
        if (saved < 0)
            return;
        // The flush has to happen while descriptor 2 still leads to the file, or the last captured
        // text would go to the real standard error.
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        saved = -1;
    }
    QTemporaryDir dir;
    // A negative value means there is nothing to put back.
    int saved = -1;
};

// Bytes of one element of a numeric code or a boolean.
int widthOfCode(int code)
{
    // Code 12 takes one byte, 1 and 4 take two, 9 and 10 take eight, and everything else falls
    // through to four, which covers 2, 3, 5 and 6.
    return code == 12 ? 1 : code == 1 || code == 4 ? 2 : code == 9 || code == 10 ? 8 : 4;
}

// One element of a code at byte `at` of the file, bytes past its end as 0,
// decoded by hand.
double elementOf(const QByteArray &file, qint64 at, int code)
{
    const int width = widthOfCode(code);
    // The buffer starts as zeros and only bytes inside the file are copied, so an element cut by
    // the end is padded. In a file of 300001 bytes, a 4-byte element at 299998 gets three real
    // bytes and one zero.
    uchar b[8] = {};
    for (int k = 0; k < width; ++k)
        if (at + k < file.size())
            b[k] = uchar(file.at(at + k));
    // This decoder is independent of the interpreter's own reading code, so largeReads can compare
    // the two. Codes 1, 2, 3 and 9 are big-endian; 4, 5, 6 and 10 are little-endian.
    switch (code) {
    case 1:
        return qFromBigEndian<qint16>(b);
    case 4:
        return qFromLittleEndian<qint16>(b);
    case 2:
        return qFromBigEndian<qint32>(b);
    case 5:
        return qFromLittleEndian<qint32>(b);
    case 3:
        // The bytes are put in order as an integer and only then taken as a float, so no
        // half-swapped pattern is ever handled as a floating-point value.
        return std::bit_cast<float>(qFromBigEndian<quint32>(b));
    case 6:
        return std::bit_cast<float>(qFromLittleEndian<quint32>(b));
    case 9:
        return std::bit_cast<double>(qFromBigEndian<quint64>(b));
    case 10:
        return std::bit_cast<double>(qFromLittleEndian<quint64>(b));
    default:
        // Any nonzero byte counts as true, and true is the number -1, as in the row "byte 5 as a
        // boolean" below.
        return b[0] ? -1.0 : 0.0;
    }
}

} // namespace

// Each test puts a file in the folder of its own fixture and runs programs on it, then looks from
// both sides: at the bytes on disk through the fixture, and at the printed text or the global
// variables through its runner. The position p is a variable of the program, which reads and
// writes move forward.
class TestBinaryFiles : public QObject
{
    Q_OBJECT

private slots:
    // Written, the bytes compared, then read back from the start.
    void elementCodes_data()
    {
        // Of the four columns, write is the program that fills the file, bytes is what the file
        // must then hold, and read is a second program whose output must equal expected.
        QTest::addColumn<QString>("write");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        // The element code goes into %1. Printing p after x shows how far the read moved, so the
        // second number expected is the width of the element.
        const QString value = QStringLiteral("ReadBinaryValue(r, p, %1, x);\nprintf(x, p);\n");
        // 258 is 0x0102, two different bytes, so a wrong byte order would show up as 0x0201, that
        // is 513.
        QTest::newRow("16-bit big-endian") << "WriteBinaryValue(r, p, 1, 258);\n" << QByteArray::fromHex("0102")
                                           << value.arg(1) << "258 2 \n";
        QTest::newRow("16-bit little-endian") << "WriteBinaryValue(r, p, 4, 258);\n"
                                              << QByteArray::fromHex("0201") << value.arg(4) << "258 2 \n";
        QTest::newRow("32-bit big-endian") << "WriteBinaryValue(r, p, 2, -2);\n"
                                           << QByteArray::fromHex("FFFFFFFE") << value.arg(2) << "-2 4 \n";
        QTest::newRow("32-bit little-endian") << "WriteBinaryValue(r, p, 5, -2);\n"
                                              << QByteArray::fromHex("FEFFFFFF") << value.arg(5) << "-2 4 \n";
        QTest::newRow("float big-endian") << "WriteBinaryValue(r, p, 3, 1.0);\n"
                                          << QByteArray::fromHex("3F800000") << value.arg(3) << "1 4 \n";
        QTest::newRow("float little-endian") << "WriteBinaryValue(r, p, 6, 1.0);\n"
                                             << QByteArray::fromHex("0000803F") << value.arg(6) << "1 4 \n";
        QTest::newRow("double big-endian") << "WriteBinaryValue(r, p, 9, 1.0);\n"
                                           << QByteArray::fromHex("3FF0000000000000") << value.arg(9) << "1 8 \n";
        QTest::newRow("double little-endian") << "WriteBinaryValue(r, p, 10, 1.0);\n"
                                              << QByteArray::fromHex("000000000000F03F") << value.arg(10) << "1 8 \n";
        // The value 5 is stored as the bytes 05 00, and code 12 reads just the first of them: x
        // becomes -1 and p moves by 1.
        QTest::newRow("byte 5 as a boolean") << "WriteBinaryValue(r, p, 4, 5);\n" << QByteArray::fromHex("0500")
                                             << value.arg(12) << "-1 1 \n";
        // Codes 7 and 0 name no number type, so each write puts down four zero bytes and moves p
        // by 4; the two together make 8. Code 13 likewise gives 0 and moves p by 4.
        QTest::newRow("no type writes zeros") << "WriteBinaryValue(r, p, 7, 5);\nWriteBinaryValue(r, p, 0, 5);\n"
                                              << QByteArray(8, '\0') << value.arg(13) << "0 4 \n";
        // The value is rounded to 65537 and only its low 16 bits are kept: 65537 - 65536 = 1.
        QTest::newRow("16-bit wraps") << "WriteBinaryValue(r, p, 1, 65537.4);\n" << QByteArray::fromHex("0001")
                                      << value.arg(1) << "1 2 \n";
        // Counts are in bytes, so 12 bytes of code 2 are three elements. Values are rounded to the
        // nearest integer, -2.6 to -3, which is FFFFFFFD. The target starts with one element and
        // is resized to three.
        QTest::newRow("double array as big-endian integers")
            << "double a[3];\na[0] = 1.4; a[1] = -2.6; a[2] = 3;\nWriteBinary(r, p, 12, 2, a);\n"
            << QByteArray::fromHex("00000001FFFFFFFD00000003")
            << "int b[1];\nReadBinary(r, p, 12, 2, b);\nprintf(b[0], b[1], b[2], arraysize(b), p);\n"
            << "1 -3 3 3 12 \n";
        // A count of 0 reads the rest of the file, here 4 bytes or two elements.
        QTest::newRow("16-bit array big-endian")
            << "short a[2];\na[0] = 258; a[1] = -2;\nWriteBinary(r, p, 4, 1, a);\n" << QByteArray::fromHex("0102FFFE")
            << "short b[1];\nReadBinary(r, p, 0, 1, b);\nprintf(b[0], b[1]);\n" << "258 -2 \n";
        QTest::newRow("double array big-endian")
            << "double a[2];\na[0] = 1; a[1] = -0.5;\nWriteBinary(r, p, 16, 9, a);\n"
            << QByteArray::fromHex("3FF0000000000000BFE0000000000000")
            << "double b[1];\nReadBinary(r, p, 16, 9, b);\nprintf(b[0], b[1]);\n" << "1 -0.5 \n";
        // The array has two floats but 12 bytes are asked for, so the missing third element is
        // written as zeros. Read into integers, 2.5 becomes 3.
        QTest::newRow("float array big-endian, read into integers")
            << "float a[2];\na[0] = 1; a[1] = 2.5;\nWriteBinary(r, p, 12, 3, a);\n"
            << QByteArray::fromHex("3F80000040200000" "00000000")
            << "int b[1];\nReadBinary(r, p, 12, 3, b);\nprintf(b[0], b[1], b[2]);\n" << "1 3 0 \n";
        // Resizing works downwards too: five elements become two. The array ends with scale 1 and
        // offset 0, so its values equal the stored integers.
        QTest::newRow("scaled array as little-endian 16-bit")
            << "short a[2];\na[0] = -1; a[1] = 2;\nWriteBinary(r, p, 4, 4, a);\n" << QByteArray::fromHex("FFFF0200")
            << "scaledshort b[5];\nReadBinary(r, p, 4, 4, b);\nprintf(b[0], b[1], arraysize(b), "
               "ScaledShortScale(b), ScaledShortOffset(b));\n"
            << "-1 2 2 1 0 \n";
        // In the file true is the byte 01, although a boolean read as a number gives -1.
        QTest::newRow("boolean array") << "bool a[3];\na[1] = true;\nWriteBinary(r, p, 3, 12, a);\n"
                                       << QByteArray::fromHex("000100")
                                       << "bool b[1];\nReadBinary(r, p, 0, 12, b);\nprintf(b[0], b[1], b[2]);\n"
                                       << "false true false \n";
        // The field is filled to the 8 bytes asked for: the length 03, three characters and four
        // zeros. Reading stops after three characters, yet p moves over all 8 bytes.
        QTest::newRow("length-prefixed string") << "s = \"abc\";\nWriteBinary(r, p, 8, 7, s);\n"
                                                << QByteArray::fromHex("0361626300000000")
                                                << "t = \"\";\nReadBinary(r, p, 8, 7, t);\nprintf(t, \"|\", p);\n"
                                                << "abc|8 \n";
        // With a count of 2 neither the third character nor a closing zero fits, so the reader has
        // to stop at the count. A single element of a string array will do as the target.
        QTest::newRow("zero-terminated string cut by the count")
            << "s = \"abc\";\nWriteBinary(r, p, 2, 8, s);\n" << QByteArray("ab")
            << "string t[2];\nReadBinary(r, p, 2, 8, t[1]);\nprintf(t[1]);\n" << "ab\n";
        // Each character takes two bytes, low byte first. The count is still in bytes, so 4 bytes
        // bring back "ab" from the six that were written.
        QTest::newRow("UTF-16 into a string array element")
            << "s = \"abc\";\nWriteBinary(r, p, 6, 11, s);\n" << QByteArray::fromHex("610062006300")
            << "string t[2];\nReadBinary(r, p, 4, 11, t[0]);\nprintf(t[0]);\n" << "ab\n";
    }
    void elementCodes()
    {
        QFETCH(QString, write);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, read);
        QFETCH(QString, expected);
        FilesFixture f;
        // The file starts empty, so every byte compared below comes from the program.
        f.write(QStringLiteral("f"));
        QCOMPARE(runOnFile(f, write), QString());
        // Comparing the hex text makes a mismatch readable in the test report.
        QCOMPARE(f.read(QStringLiteral("f")).toHex(), bytes.toHex());
        QCOMPARE(runOnFile(f, read), expected);
    }

    // At most 255 characters follow the length byte.
    void longLengthPrefixedString()
    {
        FilesFixture f;
        f.write(QStringLiteral("f"));
        QCOMPARE(runOnFile(f, QStringLiteral("s = \"\";\nfor (i = 0; i < 300; i++) s = Concat(s, \"x\");\n"
                                             "WriteBinary(r, p, 400, 7, s);\n")),
            QString());
        // One length byte FF, 255 characters and 144 zeros make up the 400 bytes requested; the
        // other 45 characters of the string are dropped.
        QCOMPARE(f.read(QStringLiteral("f")),
            QByteArray(1, '\xFF') + QByteArray(255, 'x') + QByteArray(144, '\0'));
        QCOMPARE(runOnFile(f, QStringLiteral("t = \"\";\nReadBinary(r, p, 400, 7, t);\nprintf(Length(t));\n")),
            QStringLiteral("255 \n"));
    }

    // A 30-byte file of the bytes 1 .. 30, read with code 2 or 4.
    void positionsAndCounts_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expected");
        // From position 10 there are 20 bytes left, which make ten 16-bit elements.
        QTest::newRow("count 0 reads the rest") << "p = 10;\nReadBinary(r, p, 0, 4, a);\nprintf(arraysize(a), p);\n"
                                                << "10 30 \n";
        // Only one whole element fits in 6 bytes, but p still moves by 6. 16909060 is 0x01020304,
        // the first four bytes in big-endian order.
        QTest::newRow("6 bytes of 32-bit") << "ReadBinary(r, p, 6, 2, a);\nprintf(arraysize(a), a[0] == 16909060, p);\n"
                                           << "1 true 6 \n";
        // The 100 bytes make 25 elements, of which the file can fill five. The last of those,
        // a[4], starts at offset 26 and holds the bytes 27 to 30, 0x1B1C1D1E or 454827294. The
        // position becomes 110 although the file ends at 30.
        QTest::newRow("past the end reads zeros")
            << "p = 10;\nReadBinary(r, p, 100, 2, a);\nprintf(arraysize(a), a[4] == 454827294, a[5], a[24], p);\n"
            << "25 true 0 0 110 \n";
        // Only the bytes 29 and 30 remain, and two zeros complete the element: 0x1D1E0000 is
        // 488505344.
        QTest::newRow("an element cut by the end")
            << "p = 28;\nReadBinary(r, p, 4, 2, a);\nprintf(arraysize(a), a[0] == 488505344);\n"
            << "1 true \n";
        // The array a is declared with three elements, so a printed 3 means that the call did not
        // touch it.
        QTest::newRow("negative count") << "ReadBinary(r, p, -1, 2, a);\nprintf(arraysize(a), p);\n" << "3 0 \n";
        QTest::newRow("negative position") << "p = -4;\nReadBinary(r, p, 4, 2, a);\nWriteBinary(r, p, 4, 2, a);\n"
                                              "printf(arraysize(a), p);\n"
                                           << "3 -4 \n";
        // The code decides which target is allowed: number codes need a numeric array here, string
        // codes a string variable. ReadBinaryValue takes neither a string code nor a string
        // variable.
        QTest::newRow("a string target for a number code") << "s = \"\";\nReadBinary(r, p, 4, 2, s);\n"
                                                            << "Numeric array expression expected";
        QTest::newRow("a number target for a string code") << "ReadBinary(r, p, 4, 7, a);\n"
                                                            << "String variable expected";
        QTest::newRow("a string code for a value") << "ReadBinaryValue(r, p, 11, x);\n"
                                                   << "Numeric variable expected";
        QTest::newRow("a string variable for a value") << "s = \"\";\nReadBinaryValue(r, p, 2, s);\n"
                                                       << "Numeric variable expected";
        QTest::newRow("an unknown reference") << "ReadBinary(r + 1, p, 4, 2, a);\n" << "File not found";
        // Whole variables are read from where the last read left the file.
        const QString next = QStringLiteral("ReadBinaryVariable(r, v);\nprintf(v == %1);\n");
        // The value in v tells where the file stood, since byte n of the file is n + 1 and an
        // integer is read low byte first. 0x09080706 means offset 5: two elements were stored from
        // 5 bytes, and the odd byte was skipped as well.
        QTest::newRow("an odd count moves the file past every byte")
            << "ReadBinary(r, p, 5, 4, a);\n" + next.arg(0x09080706) << "true \n";
        // Offset 6 is expected, as the next four bytes are 7, 8, 9 and 10.
        QTest::newRow("a code that stores nothing moves the file too")
            << "ReadBinary(r, p, 6, 13, a);\n" + next.arg(0x0A090807) << "true \n";
        QTest::newRow("a converting read moves the file")
            << "ReadBinary(r, p, 6, 2, d);\n" + next.arg(0x0A090807) << "true \n";
        // The file stops at 30 and not at 60, so a whole variable read next finds no bytes at all
        // and reports the corrupt file.
        QTest::newRow("a read past the end leaves the file at its end")
            << "p = 20;\nReadBinary(r, p, 40, 2, a);\nReadBinaryVariable(r, v);\n"
            << "Corrupt file. Attempt to read beyond the end of file during binary read.";
        // The first read leaves the file at offset 4. The one from position 40 must not move it,
        // so v gets the bytes 5 to 8.
        QTest::newRow("a read from past the end leaves the file where it was")
            << "ReadBinary(r, p, 4, 4, a);\np = 40;\nReadBinary(r, p, 4, 2, a);\n"
                + next.arg(0x08070605)
            << "true \n";
    }
    void positionsAndCounts()
    {
        QFETCH(QString, program);
        QFETCH(QString, expected);
        FilesFixture f;
        QByteArray bytes;
        for (char c = 1; c <= 30; ++c)
            bytes.append(c);
        f.write(QStringLiteral("f"), bytes);
        // These declarations run before the program of the row, and the globals remain for it.
        // That gives each row an array a of three elements, an integer v and a file opened with
        // OpenBinary.
        f.runner.run(QStringLiteral("int a[3];\nint v;\ndouble d[1];\nr = OpenBinary(\"f\");\n"));
        QCOMPARE(f.runner.resultFor(Flavour::C, QStringLiteral("p = 0;\n") + program, expected),
            expected);
        // No row may alter the file, including the one that tries to write at a negative position.
        QCOMPARE(f.read(QStringLiteral("f")), bytes);
    }

    // A file of 300 001 bytes that are not a pattern, larger than one block of the
    // reads, read whole or in part into arrays of each kind; every element is
    // compared with the file's bytes decoded one at a time.
    void largeReads_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("count"); // 0: the rest of the file
        QTest::newRow("16-bit little-endian, the rest") << "short" << 4 << 0 << 0;
        QTest::newRow("16-bit big-endian, odd position") << "short" << 1 << 3 << 0;
        // 300004 bytes make 150002 elements. Number 150000 starts at offset 300000 and has one
        // real byte and one zero; the last one is all zeros.
        QTest::newRow("16-bit big-endian, a byte cut by the end") << "short" << 1 << 0 << 300004;
        QTest::newRow("16-bit big-endian into scaled") << "scaledshort" << 1 << 1 << 300000;
        QTest::newRow("16-bit little-endian into scaled, past the end")
            << "scaledshort" << 4 << 0 << 300011;
        // 200003 bytes hold 50000 whole elements; the three odd bytes are not stored but still
        // count for the position.
        QTest::newRow("32-bit big-endian, odd count") << "int" << 2 << 1 << 200003;
        // Two elements are complete, the third starts at 299998 with three bytes left, and the
        // other 13 of the 16 are zeros.
        QTest::newRow("32-bit big-endian, three bytes cut by the end")
            << "int" << 2 << 299990 << 64;
        QTest::newRow("32-bit little-endian, past the end") << "int" << 5 << 299990 << 64;
        QTest::newRow("float big-endian") << "float" << 3 << 0 << 0;
        QTest::newRow("float little-endian, odd position") << "float" << 6 << 5 << 0;
        QTest::newRow("double big-endian, past the end") << "double" << 9 << 7 << 300000;
        QTest::newRow("double little-endian") << "double" << 10 << 0 << 0;
        QTest::newRow("16-bit big-endian into doubles") << "double" << 1 << 0 << 0;
        QTest::newRow("16-bit little-endian into integers, past the end")
            << "int" << 4 << 1 << 300003;
        QTest::newRow("32-bit little-endian into doubles, past the end")
            << "double" << 5 << 2 << 400001;
        QTest::newRow("float big-endian into doubles") << "double" << 3 << 0 << 0;
        // Two real bytes remain at this position, so the first float is padded with two zeros and
        // the second consists of zeros.
        QTest::newRow("float little-endian into doubles, cut by the end")
            << "double" << 6 << 299999 << 8;
        QTest::newRow("booleans, past the end") << "bool" << 12 << 1 << 300100;
        // Nothing can be read from here, yet the array must still get 12 / 4 = 3 zero elements and
        // p must still move.
        QTest::newRow("from past the end") << "int" << 2 << 300005 << 12;
    }
    void largeReads()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(int, position);
        QFETCH(int, count);
        FilesFixture f;
        QByteArray file(300001, Qt::Uninitialized);
        // A fixed starting value gives the same bytes in every run, so a failure can be repeated.
        quint32 state = 12345;
        for (char &c : file) {
            state = state * 1103515245u + 12345u;
            // The byte is taken from bits 23 to 30, as the low bits of such a generator repeat
            // after a short cycle.
            c = char(state >> 23);
        }
        f.write(QStringLiteral("f"), file);
        // The array starts with seven elements, a size no row ends with, so a read that failed to
        // resize it would be noticed.
        QCOMPARE(f.runner.run(QStringLiteral("%1 a[7];\nr = OpenBinary(\"f\");\np = %2;\n"
                                             "ReadBinary(r, p, %3, %4, a);\nCloseBinary(r);\n")
                                  .arg(kind)
                                  .arg(position)
                                  .arg(count)
                                  .arg(code)),
            QString());
        const qint64 bytes = count > 0 ? count : qMax(0, int(file.size()) - position);
        const int width = widthOfCode(code);
        const QList<double> values = f.runner.elementsOf("a");
        // Integer division drops an incomplete element at the end of the count, while the position
        // checked next includes its bytes.
        QCOMPARE(values.size(), bytes / width);
        QCOMPARE(f.runner.elementsOf("p"), QList<double>({ double(position + bytes) }));
        for (qsizetype i = 0; i < values.size(); ++i) {
            double expected = elementOf(file, position + i * width, code);
            if (kind == QLatin1String("float"))
                expected = float(expected);
            // NaN is unequal to itself, and arbitrary bytes read as floating-point numbers can be
            // NaN, so two NaNs have to be accepted as a match.
            if (values[i] != expected && !(std::isnan(values[i]) && std::isnan(expected)))
                QFAIL(qPrintable(
                    QStringLiteral("element %1: %2, not %3").arg(i).arg(values[i]).arg(expected)));
        }
    }

    // A write that fails says so and leaves the position.
    void failedWriteLeavesThePosition()
    {
        FilesFixture f;
        f.write(QStringLiteral("f"), QByteArray("abcd"));
        StandardErrorCapture capture;
        f.runner.run(QStringLiteral("int a[1];\n"));
        // OpenBinary, unlike OpenBinaryWrite, gives a file that refuses writing, so both calls
        // fail. Printing p afterwards shows that neither moved it and that the program went on.
        QCOMPARE(f.runner.run(QStringLiteral("r = OpenBinary(\"f\");\np = 0;\n"
                                             "WriteBinary(r, p, 4, 5, a);\nWriteBinaryValue(r, p, 5, 1);\n"
                                             "printf(p);\n")),
            QStringLiteral("0 \n"));
        // Taking the text also restores standard error, so the checks that follow report to the
        // usual place.
        const QByteArray diagnostics = capture.text();
        QVERIFY2(diagnostics.contains("DoWriteBinary: write failed"), diagnostics.constData());
        QVERIFY2(diagnostics.contains("DoWriteBinaryValue: write failed"), diagnostics.constData());
        QCOMPARE(f.read(QStringLiteral("f")), QByteArray("abcd"));
    }

    // Every kind written whole and read back into fresh variables of its kind
    // and size; a list, which has no bytes, comes first, as a read with
    // nothing left is the corrupt-file error.
    void wholeVariablesRoundTrip()
    {
        FilesFixture f;
        f.write(QStringLiteral("f"));
        // The suffix in %1 makes two sets of variables from one text: those ending in 1 are
        // written, those ending in 2 are read.
        const QString declarations = QStringLiteral(
            "int i%1; double d%1; bool b%1; string s%1; short sa%1[2]; int ia%1[2]; float fa%1[2]; "
            "double da%1[2]; bool ba%1[2]; series se%1[3]; scaledshort sc%1[2]; string st%1[2]; "
            "arraylist li%1[1];\n");
        // One list serves both directions because the reads walk through the file in sequence and
        // must meet the variables in the order they were written.
        const QString variables = QStringLiteral("li%1 i%1 d%1 b%1 s%1 sa%1 ia%1 fa%1 da%1 ba%1 se%1 sc%1 st%1");
        // Every kind except the list gets at least one value that differs from a fresh variable,
        // so a read that stored nothing would fail the comparison.
        QCOMPARE(f.runner.run(declarations.arg(1)
                     + QStringLiteral("i1 = -7; d1 = 0.1; b1 = true; s1 = \"h\u00E9\"; sa1[1] = -300; "
                                      "ia1[0] = 70000; fa1[1] = 1.5; da1[0] = -2.25; ba1[1] = true; "
                                      "FillArray(se1, 5, 1); st1[0] = \"one\"; st1[1] = \"\";\n")),
            QString());
        // Scale and offset are set directly on the array: the stored 3 means 3 * 0.5 + 1 = 2.5 and
        // the stored 0 means 1. Losing either of them in the file would change both the values and
        // the check on sc2 below.
        ScaledShortArray *scaled = f.runner.global("sc1")->scaledArray();
        scaled->data()[0] = 3;
        scaled->scale = 0.5;
        scaled->offset = 1.0;
        QString write;
        QString read = declarations.arg(2) + QStringLiteral("r = OpenBinary(\"f\");\n");
        for (const QString &name : variables.arg(1).split(QLatin1Char(' ')))
            write += QStringLiteral("WriteBinaryVariable(r, %1);\n").arg(name);
        for (const QString &name : variables.arg(2).split(QLatin1Char(' ')))
            read += QStringLiteral("ReadBinaryVariable(r, %1);\n").arg(name);
        QCOMPARE(runOnFile(f, write), QString());
        QCOMPARE(f.runner.run(read), QString());
        for (const QString &name : variables.arg(1).split(QLatin1Char(' '))) {
            const QByteArray one = name.toLatin1();
            // Each name contains the digit once, at its end, so the replacement yields the
            // partner's name.
            const QByteArray two = QByteArray(one).replace('1', '2');
            const int kind = f.runner.kindOf(one.constData());
            QCOMPARE(f.runner.kindOf(two.constData()), kind);
            // Strings are compared as text, a boolean by its own field and the other kinds as
            // numbers. For a list only the kind is checked.
            if (kind == VariableType::String || kind == VariableType::StringArray)
                QCOMPARE(f.runner.textOf(two.constData()), f.runner.textOf(one.constData()));
            else if (kind == VariableType::Bool)
                QCOMPARE(f.runner.global(two.constData())->value.boolValue, true);
            else if (kind != VariableType::ArrayList)
                QCOMPARE(f.runner.elementsOf(two.constData()), f.runner.elementsOf(one.constData()));
        }
        // Comparing the two sets alone would pass if both were wrong in the same way, so some
        // values are also checked outright.
        QCOMPARE(f.runner.elementsOf("sc2"), QList<double>({ 2.5, 1.0 }));
        QCOMPARE(f.runner.textOf("s2"), QStringLiteral("h\u00E9"));
        QCOMPARE(f.runner.elementsOf("d2"), QList<double>({ 0.1 }));
        QCOMPARE(f.runner.elementsOf("se2"), QList<double>({ 5.0, 6.0, 7.0 }));
    }

    void wholeVariableBytes_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("integer") << "int v; v = 1;\n" << QByteArray::fromHex("01000000");
        QTest::newRow("real") << "double v; v = 1;\n" << QByteArray::fromHex("000000000000F03F");
        QTest::newRow("boolean") << "bool v; v = true;\n" << QByteArray::fromHex("01");
        // The leading 32-bit number counts characters, not bytes: 2 for the two letters, which
        // then take four bytes as UTF-16 with the low byte first.
        QTest::newRow("string") << "string v; v = \"h\u00E9\";\n" << QByteArray::fromHex("020000006800E900");
    }
    void wholeVariableBytes()
    {
        QFETCH(QString, program);
        QFETCH(QByteArray, bytes);
        FilesFixture f;
        f.write(QStringLiteral("f"));
        QCOMPARE(runOnFile(f, program + QStringLiteral("WriteBinaryVariable(r, v);\n")), QString());
        QCOMPARE(f.read(QStringLiteral("f")).toHex(), bytes.toHex());
    }

    void corruptWholeVariables_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("left"); // the string array afterwards
        QTest::newRow("empty file") << QByteArray() << "int v;\nReadBinaryVariable(r, v);\n" << "a|b";
        // Two doubles need 16 bytes, so 15 is the longest input that still falls short.
        QTest::newRow("truncated double array") << QByteArray(15, '\1') << "double v[2];\nReadBinaryVariable(r, v);\n"
                                                << "a|b";
        // The length claims 2147483647 characters while only four bytes follow it. It has to be
        // refused by comparing it with what the file holds.
        QTest::newRow("huge string length") << QByteArray::fromHex("FFFFFF7F41004200")
                                            << "string v;\nReadBinaryVariable(r, v);\n" << "a|b";
        QTest::newRow("negative string length") << QByteArray::fromHex("FFFFFFFF")
                                                << "string v;\nReadBinaryVariable(r, v);\n" << "a|b";
        // The first entry is complete, length 1 and "Z", and replaces "a". The second claims a
        // huge length, so the read stops there and "b" stays.
        QTest::newRow("string array stops at the first misfit")
            << QByteArray::fromHex("010000005A00FFFFFF7F") << "ReadBinaryVariable(r, st);\n" << "Z|b";
    }
    void corruptWholeVariables()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, program);
        QFETCH(QString, left);
        FilesFixture f;
        f.write(QStringLiteral("f"), bytes);
        // The array is declared in an earlier run so that it outlasts the failing program and can
        // be inspected afterwards, also by rows that never touch it.
        f.runner.run(QStringLiteral("string st[2];\nst[0] = \"a\"; st[1] = \"b\";\n"));
        // The opening statement is put directly in front of the read, after any declaration in the
        // row. Each row contains the name ReadBinaryVariable once, so the file is opened once.
        QCOMPARE(f.runner.reportOf(program.replace(QStringLiteral("ReadBinaryVariable"),
                     QStringLiteral("r = OpenBinary(\"f\");\nReadBinaryVariable"))),
            QStringLiteral("Corrupt file. Attempt to read beyond the end of file during binary read."));
        QCOMPARE(f.runner.textOf("st"), left);
    }

    void references()
    {
        FilesFixture f;
        f.write(QStringLiteral("data.bin"), QByteArray(5, 'x'));
        // The second opening gets 2 although 1 has been closed, so a closed reference is not given
        // out again straight away. A missing file gives -1 without stopping the program.
        QCOMPARE(f.runner.run(QStringLiteral(
                     "a = OpenBinary(\"data.bin\");\nCloseBinary(a);\nb = OpenBinary(\"data.bin\");\n"
                     "printf(a, b, OpenBinary(\"missing\"), BinaryLength(b), BinaryTitle(b), BigEndian);\n")),
            QStringLiteral("1 2 -1 5 data.binfalse \n"));
        // A closed reference and one never given out, such as 7, are refused with the same
        // message.
        QCOMPARE(f.runner.reportOf(QStringLiteral("CloseBinary(a);\n")), QStringLiteral("File not found"));
        QCOMPARE(f.runner.reportOf(QStringLiteral("n = BinaryLength(a);\n")), QStringLiteral("File not found"));
        QCOMPARE(f.runner.reportOf(QStringLiteral("s = BinaryTitle(7);\n")), QStringLiteral("File not found"));
    }

    // Files are counted with case ignored.
    void indexOpenBinary()
    {
        FilesFixture f;
        f.write(QStringLiteral("B"), QByteArray("bb"));
        f.write(QStringLiteral("a"), QByteArray("a"));
        f.write(QStringLiteral(".hidden"));
        f.folder(QStringLiteral("folder"));
        // The program is in Pascal and run() is given no flavour, so the default is switched
        // beforehand.
        f.runner.macro.defaultFlavour = Flavour::Pascal;
        // Ignoring case puts "a" before "B", so B is number 2; by character code it would come
        // first. Number 3 gives -1 because neither the hidden file nor the folder is counted, and
        // 0 gives -1 because counting starts at 1.
        QCOMPARE(f.runner.run(QStringLiteral(
                     "r := IndexOpenBinary(2);\nwriteln(r, BinaryTitle(r), IndexOpenBinary(3), IndexOpenBinary(0));\n")),
            QStringLiteral("1 B-1 -1 \n"));
    }

    void openPanel()
    {
        FilesFixture f;
        f.folder(QStringLiteral("sub"));
        f.write(QStringLiteral("sub/x.bin"), QByteArray("xyz"));
        FakeFilePanel panel;
        // The panel is given one reply for each opening call, in order: a file for a, then a
        // cancel for b, which turns into -1.
        panel.answer(f.path() + QStringLiteral("/sub/x.bin"));
        panel.cancel();
        QCOMPARE(f.runner.run(QStringLiteral("a = OpenBinaryWrite();\nb = OpenBinary;\nprintf(a, b, BinaryLength(a));\n")),
            QStringLiteral("1 -1 3 \n"));
        QCOMPARE(panel.requests().first().kind, FilePanelRequest::ExistingFile);
        QCOMPARE(panel.requests().first().directory, f.path());
        // Choosing a file also makes its folder the current one, and the later cancel leaves that
        // as it is.
        QCOMPARE(QDir::current().canonicalPath(), f.path() + QStringLiteral("/sub"));
    }

    void createBinary()
    {
        FilesFixture f;
        // The file already exists with content, so creating it again must empty it.
        f.write(QStringLiteral("x"), QByteArray("old"));
        FakeFilePanel panel;
        panel.answer(f.path() + QStringLiteral("/chosen"));
        // The creator comes before the type in the arguments, the reverse of the order in which
        // they are checked below. An empty name asks the panel, and the chosen path is stored back
        // in n.
        QCOMPARE(f.runner.run(QStringLiteral("x = \"x\";\nCreateBinary(x, \"ABCD\", \"TEXT\");\n"
                                             "n = \"\";\nCreateBinary(n);\nm = \"plain\";\nCreateBinary(m);\n")),
            QString());
        QCOMPARE(f.read(QStringLiteral("x")), QByteArray());
        const AppleDoubleInfo info = AppleDouble::readForFile(f.path() + QStringLiteral("/x"));
        QVERIFY(info.valid);
        QCOMPARE(info.fileType, fourCharCode("TEXT"));
        QCOMPARE(info.creator, fourCharCode("ABCD"));
        QCOMPARE(f.runner.textOf("n"), f.path() + QStringLiteral("/chosen"));
        QVERIFY(f.exists(QStringLiteral("chosen")));
        QVERIFY(f.exists(QStringLiteral("plain")));
        // Files created without the two codes must not get a companion file with the "._" prefix.
        QVERIFY(!f.exists(QStringLiteral("._plain")));
        QVERIFY(!f.exists(QStringLiteral("._chosen")));
    }
};

QTEST_MAIN(TestBinaryFiles)
#include "tst_binaryfiles.moc"
