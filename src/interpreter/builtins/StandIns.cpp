// The report of a built-in whose handler is not built yet (the graph commands'
// stand-ins): it names the built-in and ends the run, so a stand-in never
// succeeds silently.

#include "interpreter/Macro.h"

#include "interpreter/ValueKinds.h"

// The report, naming the built-in as the built-in table spells it.
void Macro::notAvailableYet()
{
    if (currentCode == Token::Aborted)
        return;
    const SymbolTable &table = builtInTable();
    const qint32 index = currentBuiltInRecordIndex;
    const qint32 nameId
        = (index >= 0 && index < table.count && std::size_t(index) < table.records.size())
        ? table.records[std::size_t(index)].nameId
        : currentNameId;
    MacroError(QLatin1Char('"') + QString::fromLatin1(symbolName(nameId)) + QLatin1Char('"')
            + Macro::tr(" is not available yet"),
        false);
}

Variable Macro::notAvailableYetValue()
{
    notAvailableYet();
    return valueKinds::makeDouble(0.0);
}

Macro::SuppressedErrors *Macro::suppressErrors(SuppressedErrors *record)
{
    Q_UNUSED(record);
    return nullptr;
}
