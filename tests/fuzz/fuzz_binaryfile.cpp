// libFuzzer target: a binary file read by programs. The input's first four
// bytes give a position (16-bit) and a byte count (signed 16-bit); the rest
// is the file. ReadBinaryVariable reads it into a small variable of every
// kind, and ReadBinary with every element code from that position and count.
#include "interpreter/Macro.h"
#include "FuzzOutcome.h"
#include "FuzzScratch.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

QByteArray &outcome()
{
    static QByteArray text;
    return text;
}

Macro &interpreter()
{
    // Never destroyed, so that no settings are written.
    static Macro *macro = [] {
        auto *made = new Macro;
        QObject::connect(made, &Macro::writeString,
                         [](short, short, QString &piece) { outcome() += piece.toUtf8() + '\n'; });
        return made;
    }();
    return *macro;
}

const char *const kDeclarations
    = "int v0; double v1; bool v2; string v3; short v4[3]; int v5[3]; float v6[3]; double v7[3]; "
      "bool v8[3]; series v9[3]; scaledshort v10[3]; string v11[3]; arraylist v12[2];\n";

} // namespace

QByteArray fuzzOutcome() { return outcome(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    outcome().truncate(0);
    const int position = qFromBigEndian<quint16>(data);
    const int count = qFromBigEndian<qint16>(data + 2);
    const QString path = fuzzScratchFolder().filePath(QStringLiteral("input.bin"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data + 4), qint64(size - 4));
    }

    Macro &macro = interpreter();
    macro.defaultFlavour = Flavour::C;
    const QString open = QStringLiteral("r = OpenBinary(\"%1\");\n").arg(path);
    macro.Evaluate(QString::fromLatin1(kDeclarations));
    // Each read is a run of its own, so that an error stops only that read.
    for (int kind = 0; kind <= 12; ++kind)
        macro.Evaluate(open + QStringLiteral("ReadBinaryVariable(r, v%1);\n").arg(kind));
    for (int code = 0; code <= 13; ++code) {
        const bool text = code == 7 || code == 8 || code == 11;
        const QString target = text ? (code == 8 ? QStringLiteral("v11[1]") : QStringLiteral("v3"))
                                    : QStringLiteral("v%1").arg(4 + code % 7);
        macro.Evaluate(open + QStringLiteral("p = %1;\nReadBinary(r, p, %2, %3, %4);\n")
                                  .arg(position)
                                  .arg(count)
                                  .arg(code)
                                  .arg(target));
    }
    // Every input starts from an empty interpreter with no file open.
    qDeleteAll(macro.openBinaryFiles);
    macro.openBinaryFiles.clear();
    macro.UnloadPlugIns();
    return 0;
}
