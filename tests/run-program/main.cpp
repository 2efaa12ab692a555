// run-program [--flavour pascal|fortran|basic|c] [--plugins <folder>] <file>
//
// Runs a program file as a whole text and prints everything it writes,
// gathered as the text buffer gathers it, followed by one line feed. Exit
// status 0 after a run without an error report, 1 after one, 2 when the file
// cannot be read or the command line is wrong.

#include "framework/TextFile.h"
#include "interpreter/Macro.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

// Notes every error report.
class RunProgramMacro : public Macro
{
public:
    void MacroError(const QString &message, bool atPrevious) override
    {
        reported = true;
        Macro::MacroError(message, atPrevious);
    }

    bool reported = false;
};

void writeError(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int usage()
{
    writeError(QStringLiteral(
        "usage: run-program [--flavour pascal|fortran|basic|c] [--plugins <folder>] <file>"));
    return 2;
}

int flavourNamed(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("pascal"))
        return Flavour::Pascal;
    if (n == QLatin1String("fortran"))
        return Flavour::Fortran;
    if (n == QLatin1String("basic"))
        return Flavour::Basic;
    if (n == QLatin1String("c"))
        return Flavour::C;
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    int flavour = -1;
    QString plugInFolder;
    QString path;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--flavour") && i + 1 < arguments.size()) {
            flavour = flavourNamed(arguments.at(++i));
            if (flavour < 0)
                return usage();
        } else if (a == QLatin1String("--plugins") && i + 1 < arguments.size()) {
            plugInFolder = arguments.at(++i);
        } else if (a.startsWith(QLatin1String("--")) || !path.isEmpty()) {
            return usage();
        } else {
            path = a;
        }
    }
    if (path.isEmpty())
        return usage();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        writeError(QStringLiteral("Could not read ") + path);
        return 2;
    }
    const QString text = TextFile::decode(file.readAll());

    RunProgramMacro macro;
    gMacro = &macro;
    QString output;
    QObject::connect(
        &macro, &Macro::writeString, [&output](short before, short after, QString &piece) {
            if (after > 0) {
                while (piece.endsWith(QLatin1Char('\t')))
                    piece.chop(1);
            }
            output += QString(qMax<int>(before, 0), QLatin1Char('\n'));
            output += piece;
            output += QString(qMax<int>(after, 0), QLatin1Char('\n'));
        });

    // The run's flavour is not the user's setting: it goes back before the
    // interpreter writes its settings.
    const qint16 savedFlavour = macro.defaultFlavour;
    if (flavour >= 0)
        macro.defaultFlavour = qint16(flavour);
    if (!plugInFolder.isEmpty()) {
        qputenv("VESPOLAR_PLUGIN_FOLDER", QFile::encodeName(plugInFolder));
        macro.LoadPlugIns();
    }
    macro.plugInsLoaded = true;
    macro.reported = false;

    macro.sourcePath = path;
    macro.sourceOffset = 0;
    macro.Evaluate(text);
    const bool failed = macro.reported || macro.currentCode == Token::Aborted;

    const QByteArray bytes = (output + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);

    macro.defaultFlavour = savedFlavour;
    macro.UnloadPlugIns();
    gMacro = nullptr;
    return failed ? 1 : 0;
}
