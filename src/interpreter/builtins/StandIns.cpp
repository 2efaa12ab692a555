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
void Macro::DoBinArray() { notAvailableYet(); }
void Macro::DoCalculateCurrent() { notAvailableYet(); }
void Macro::DoCalculateExactCurrent() { notAvailableYet(); }
void Macro::DoPoissonList() { notAvailableYet(); }
void Macro::DoBinList() { notAvailableYet(); }
void Macro::DoBuildGamma() { notAvailableYet(); }
void Macro::DoBuildLookup() { notAvailableYet(); }
void Macro::DoCalculateChi2() { notAvailableYet(); }
void Macro::DoDrawSamples() { notAvailableYet(); }
void Macro::DoTrimDistribution() { notAvailableYet(); }
void Macro::DoRunKineticModel() { notAvailableYet(); }
void Macro::DoReadLn() { notAvailableYet(); }
void Macro::DoGetReadFrom() { notAvailableYet(); }
void Macro::DoReadFrom() { notAvailableYet(); }
void Macro::DoGetWriteTo() { notAvailableYet(); }
void Macro::DoWriteTo() { notAvailableYet(); }
void Macro::DoSelectOffset() { notAvailableYet(); }
void Macro::DoSetSelection() { notAvailableYet(); }
void Macro::DoGetSelection() { notAvailableYet(); }
void Macro::DoShowSelection() { notAvailableYet(); }
void Macro::DoClearText() { notAvailableYet(); }
void Macro::DoCutCopyPasteText() { notAvailableYet(); }
void Macro::DoOpenAllText() { notAvailableYet(); }
void Macro::DoGetScreenSize() { notAvailableYet(); }
void Macro::DoGetUsableScreenSize() { notAvailableYet(); }
void Macro::DoGetWindowLocation() { notAvailableYet(); }
void Macro::DoGetWindowSize() { notAvailableYet(); }
void Macro::DoSetWindowLocation() { notAvailableYet(); }
void Macro::DoGetFrontTextWindow() { notAvailableYet(); }
void Macro::DoSetFrontTextWindow() { notAvailableYet(); }
void Macro::DoSetUpdatesEnabled() { notAvailableYet(); }

void Macro::DoReadText(bool read)
{
    Q_UNUSED(read);
    notAvailableYet();
}

// ---- functions ----
Variable Macro::DoEndOfFile() { return notAvailableYetValue(); }
Variable Macro::DoTextLength() { return notAvailableYetValue(); }
Variable Macro::DoNewText() { return notAvailableYetValue(); }
Variable Macro::DoOpenText() { return notAvailableYetValue(); }
Variable Macro::DoIndexOpenText() { return notAvailableYetValue(); }
Variable Macro::DoIsATextWindow() { return notAvailableYetValue(); }
Variable Macro::DoNWindows() { return notAvailableYetValue(); }
Variable Macro::DoWindowTitle() { return notAvailableYetValue(); }

// ---- the virtual hooks, which the graph command layer extends ----

void Macro::DoClose(bool askToSave)
{
    Q_UNUSED(askToSave);
    notAvailableYet();
}

void Macro::DoSave(bool viaDialog)
{
    Q_UNUSED(viaDialog);
    notAvailableYet();
}

void Macro::DoSaveViaDialog() { notAvailableYet(); }

void Macro::DoSaveAs() { notAvailableYet(); }

void Macro::DoSetWindowSize() { notAvailableYet(); }
