// libFuzzer target: program text through the pre-scan, program discovery, the
// tokenizer and the run-time readers, in each of the four flavours; then the
// whole text through Evaluate, which loads its procedures and runs it under a
// busy state that stops the run after a bounded number of statements.
#include "interpreter/BusyState.h"
#include "interpreter/DelayedExecution.h"
#include "interpreter/Macro.h"
#include "FuzzOutcome.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// The loader's hooks measure the block they are handed, then put the scan back.
class ScanningMacro : public Macro
{
public:
    void AddFunction(QString headerWord) override
    {
        const qint64 at = scanOffset();
        setScanOffset(at + headerWord.size());
        FindEndOfBlock();
        setScanOffset(at);
    }

    void AddArray(bool valuesFollow) override
    {
        Q_UNUSED(valuesFollow);
        const qint64 at = scanOffset();
        setScanOffset(at + 5);
        FindEndOfArray();
        setScanOffset(at);
    }
};

// What the interpreters wrote for the last input.
QByteArray &outcome()
{
    static QByteArray text;
    return text;
}

void collectOutput(Macro &macro)
{
    QObject::connect(&macro, &Macro::writeString,
                     [](short, short, QString &piece) { outcome() += piece.toUtf8() + '\n'; });
}

ScanningMacro &interpreter()
{
    // Never destroyed, so that no settings are written.
    static ScanningMacro *macro = [] {
        auto *made = new ScanningMacro;
        collectOutput(*made);
        return made;
    }();
    return *macro;
}

// Stops a run after a bounded number of statements, or once its variables
// hold more than a bounded amount of memory.
class BoundedBusyState : public BusyState
{
public:
    static constexpr long kStatements = 300;
    static constexpr qint64 kBytes = qint64(8) << 20;

    explicit BoundedBusyState(Macro &m)
        : macro(m)
    { }
    bool spinCursor() override
    {
        if (++polls > kStatements)
            return true;
        qint64 bytes = 0;
        for (qint32 i = 0; i < macro.globalCount; ++i)
            bytes += macro.globalStack[std::size_t(i)].variable.sizeInBytes();
        for (qint32 i = 0; i < macro.localCount; ++i)
            bytes += macro.localStack[std::size_t(i)].variable.sizeInBytes();
        return bytes > kBytes;
    }

    Macro &macro;
    long polls = 0;
};

Macro &runningInterpreter()
{
    static Macro *macro = [] {
        auto *made = new Macro;
        collectOutput(*made);
        return made;
    }();
    return *macro;
}

// Inputs longer than this are only scanned: a run is bounded by statements,
// and a short text already reaches every construct.
constexpr std::size_t kLongestRunText = 4096;

} // namespace

QByteArray fuzzOutcome() { return outcome(); }

// Variables are bounded by the busy state; single allocations by the sanitizer.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ScanningMacro &macro = interpreter();
    outcome().truncate(0);
    const qint32 names = macro.nameTable.count;
    for (int flavour = Flavour::Pascal; flavour <= Flavour::C; ++flavour) {
        macro.programText = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
        macro.flavour = flavour;
        macro.currentCode = Token::Stray;
        macro.pendingLineBreaks = 1;
        macro.sourceOffset = 0;
        if (macro.PreScan())
            macro.LoadProgramsAndArrays();
        macro.Tokenize(macro.programText, macro.tokenArray);

        macro.pointScanAtTokens(macro.tokenArray);
        macro.currentCode = Token::Stray;
        int reads = 0;
        while (macro.currentCode != Token::EndOfText && macro.currentCode != Token::Aborted) {
            if (++reads % 3 == 0) {
                macro.GetNextToken();
                macro.GetRawToken();
            }
            macro.GetToken();
        }
        // A report wherever the reading stopped.
        macro.MacroError(QStringLiteral("fuzz"), (reads & 1) != 0);
    }
    // Forget the names this input brought, so that inputs do not slow each other down.
    macro.nameTable.count = names;
    macro.nameTable.names.resize(std::size_t(names));
    macro.nameTable.checksums.resize(std::size_t(names));

    if (size > kLongestRunText)
        return 0;
    Macro &runner = runningInterpreter();
    const qint32 runnerNames = runner.nameTable.count;
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    for (int flavour = Flavour::Pascal; flavour <= Flavour::C; ++flavour) {
        BoundedBusyState busy(runner);
        runner.setBusyState(&busy);
        runner.defaultFlavour = qint16(flavour);
        runner.Evaluate(text);
        runner.setBusyState(nullptr);
        // Every input starts from an empty interpreter.
        runner.UnloadPlugIns();
        qDeleteAll(runner.findChildren<DelayedProgramExecutor *>());
    }
    runner.nameTable.count = runnerNames;
    runner.nameTable.names.resize(std::size_t(runnerNames));
    runner.nameTable.checksums.resize(std::size_t(runnerNames));
    return 0;
}
