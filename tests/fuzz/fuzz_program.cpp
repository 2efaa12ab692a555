// libFuzzer target: program text through the pre-scan, program discovery, the
// tokenizer and the run-time readers, in each of the four flavours.
#include "interpreter/Macro.h"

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

ScanningMacro &interpreter()
{
    // Never destroyed, so that no settings are written.
    static ScanningMacro *macro = new ScanningMacro;
    return *macro;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ScanningMacro &macro = interpreter();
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
    return 0;
}
