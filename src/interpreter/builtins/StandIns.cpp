// Stand-ins for the built-in library's handlers that are not built yet.
// Each reports at the built-in's name that it is not available, which ends
// the run: a stand-in never succeeds silently.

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

// ---- commands ----
void Macro::DoPoseDialog() { notAvailableYet(); }
void Macro::DoPoseModelessDialog() { notAvailableYet(); }
void Macro::DoAlert() { notAvailableYet(); }
void Macro::DoChoiceDialog() { notAvailableYet(); }
void Macro::DoVariableDialog() { notAvailableYet(); }
void Macro::DoRadioDialog() { notAvailableYet(); }

void Macro::DoVariableRadioDialog(bool withCancel)
{
    Q_UNUSED(withCancel);
    notAvailableYet();
}
