// Stand-ins for the built-in library's handlers that are not built yet.
// Each reports at the built-in's name that it is not available, which ends
// the run: a stand-in never succeeds silently.

#include "interpreter/Macro.h"

#include "interpreter/ValueKinds.h"

namespace {

// The report, naming the built-in as the built-in table spells it.
void notAvailableYet(Macro &m)
{
    if (m.currentCode == Token::Aborted)
        return;
    const SymbolTable &table = m.builtInTable();
    const qint32 index = m.currentBuiltInRecordIndex;
    const qint32 nameId
        = (index >= 0 && index < table.count && std::size_t(index) < table.records.size())
        ? table.records[std::size_t(index)].nameId
        : m.currentNameId;
    m.MacroError(QLatin1Char('"') + QString::fromLatin1(m.symbolName(nameId)) + QLatin1Char('"')
            + Macro::tr(" is not available yet"),
        false);
}

Variable notAvailableYetValue(Macro &m)
{
    notAvailableYet(m);
    return valueKinds::makeDouble(0.0);
}

} // namespace

// ---- commands ----
void Macro::DoWriteArray() { notAvailableYet(*this); }
void Macro::DoPoseDialog() { notAvailableYet(*this); }
void Macro::DoPoseModelessDialog() { notAvailableYet(*this); }
void Macro::DoAlert() { notAvailableYet(*this); }
void Macro::DoChoiceDialog() { notAvailableYet(*this); }
void Macro::DoVariableDialog() { notAvailableYet(*this); }
void Macro::DoRadioDialog() { notAvailableYet(*this); }
void Macro::DoPause() { notAvailableYet(*this); }
void Macro::DoPauseUntil() { notAvailableYet(*this); }
void Macro::DoNewString() { notAvailableYet(*this); }
void Macro::DoReplace() { notAvailableYet(*this); }
void Macro::DoDelete() { notAvailableYet(*this); }
void Macro::DoInsert() { notAvailableYet(*this); }
void Macro::DoLowerCase() { notAvailableYet(*this); }
void Macro::DoGetSignificantFigures() { notAvailableYet(*this); }
void Macro::DoSetSignificantFigures() { notAvailableYet(*this); }
void Macro::DoMinimize() { notAvailableYet(*this); }
void Macro::DoGetBit() { notAvailableYet(*this); }
void Macro::DoSetBit() { notAvailableYet(*this); }
void Macro::DoGetByte() { notAvailableYet(*this); }
void Macro::DoSetByte() { notAvailableYet(*this); }
void Macro::DoGetWord() { notAvailableYet(*this); }
void Macro::DoSetWord() { notAvailableYet(*this); }
void Macro::DoArrayStats() { notAvailableYet(*this); }
void Macro::DoMergeArrays() { notAvailableYet(*this); }
void Macro::DoSetArraySize() { notAvailableYet(*this); }
void Macro::DoConcatArrays() { notAvailableYet(*this); }
void Macro::DoSetArray() { notAvailableYet(*this); }
void Macro::DoSetBoolArray() { notAvailableYet(*this); }
void Macro::DoFillArray() { notAvailableYet(*this); }
void Macro::DoDecimateArray() { notAvailableYet(*this); }
void Macro::DoBinArray() { notAvailableYet(*this); }
void Macro::DoDeltaArray() { notAvailableYet(*this); }
void Macro::DoGaussianNoiseArray() { notAvailableYet(*this); }
void Macro::DoLnArray() { notAvailableYet(*this); }
void Macro::DoMaxArrayPoint() { notAvailableYet(*this); }
void Macro::DoMinArrayPoint() { notAvailableYet(*this); }
void Macro::DoAbsMaxArrayPoint() { notAvailableYet(*this); }
void Macro::DoRandomArray() { notAvailableYet(*this); }
void Macro::DoReverseArray() { notAvailableYet(*this); }
void Macro::DoScaleOffsetArray() { notAvailableYet(*this); }
void Macro::DoSmoothedFirstDerivative() { notAvailableYet(*this); }
void Macro::DoSortArray() { notAvailableYet(*this); }
void Macro::DoSqrtArray() { notAvailableYet(*this); }
void Macro::DoCovarianceArray() { notAvailableYet(*this); }
void Macro::DoBoxCarFilter() { notAvailableYet(*this); }
void Macro::DoCalculateCurrent() { notAvailableYet(*this); }
void Macro::DoCalculateExactCurrent() { notAvailableYet(*this); }
void Macro::DoGaussianFilter() { notAvailableYet(*this); }
void Macro::DoGeneralFilter() { notAvailableYet(*this); }
void Macro::DoHighPassFilter() { notAvailableYet(*this); }
void Macro::DoPoissonList() { notAvailableYet(*this); }
void Macro::DoSortTwoArrays() { notAvailableYet(*this); }
void Macro::DoReverseString() { notAvailableYet(*this); }
void Macro::DoConvolve() { notAvailableYet(*this); }
void Macro::DoResampleArray() { notAvailableYet(*this); }
void Macro::DoMedianFilter() { notAvailableYet(*this); }
void Macro::DoZeroNANs() { notAvailableYet(*this); }
void Macro::DoBinList() { notAvailableYet(*this); }
void Macro::DoBinomial() { notAvailableYet(*this); }
void Macro::DoBuildGamma() { notAvailableYet(*this); }
void Macro::DoBuildLookup() { notAvailableYet(*this); }
void Macro::DoCalculateChi2() { notAvailableYet(*this); }
void Macro::DoDrawSamples() { notAvailableYet(*this); }
void Macro::DoGamma() { notAvailableYet(*this); }
void Macro::DoIncompleteBeta() { notAvailableYet(*this); }
void Macro::DoIncompleteGamma() { notAvailableYet(*this); }
void Macro::DoRandomBinomialArray() { notAvailableYet(*this); }
void Macro::DoTrimDistribution() { notAvailableYet(*this); }
void Macro::DoEventDetection() { notAvailableYet(*this); }
void Macro::DoFixedEventDetection() { notAvailableYet(*this); }
void Macro::DoFindTemplateEvents() { notAvailableYet(*this); }
void Macro::DoFindEvents() { notAvailableYet(*this); }
void Macro::DoCorrelatedEventDetection() { notAvailableYet(*this); }
void Macro::DoRunKineticModel() { notAvailableYet(*this); }
void Macro::DoReadLn() { notAvailableYet(*this); }
void Macro::DoGetReadFrom() { notAvailableYet(*this); }
void Macro::DoReadFrom() { notAvailableYet(*this); }
void Macro::DoGetWriteTo() { notAvailableYet(*this); }
void Macro::DoWriteTo() { notAvailableYet(*this); }
void Macro::DoSelectOffset() { notAvailableYet(*this); }
void Macro::DoSetSelection() { notAvailableYet(*this); }
void Macro::DoGetSelection() { notAvailableYet(*this); }
void Macro::DoShowSelection() { notAvailableYet(*this); }
void Macro::DoClearText() { notAvailableYet(*this); }
void Macro::DoCutCopyPasteText() { notAvailableYet(*this); }
void Macro::DoOpenAllText() { notAvailableYet(*this); }
void Macro::DoDeleteFile() { notAvailableYet(*this); }
void Macro::DoLock() { notAvailableYet(*this); }
void Macro::DoUnlock() { notAvailableYet(*this); }
void Macro::DoChangeFolder() { notAvailableYet(*this); }
void Macro::DoGetScreenSize() { notAvailableYet(*this); }
void Macro::DoGetUsableScreenSize() { notAvailableYet(*this); }
void Macro::DoGetWindowLocation() { notAvailableYet(*this); }
void Macro::DoGetWindowSize() { notAvailableYet(*this); }
void Macro::DoSetWindowLocation() { notAvailableYet(*this); }
void Macro::DoGetFrontTextWindow() { notAvailableYet(*this); }
void Macro::DoSetFrontTextWindow() { notAvailableYet(*this); }
void Macro::DoGetFolder() { notAvailableYet(*this); }
void Macro::DoSetFolder() { notAvailableYet(*this); }
void Macro::DoCreateFolder() { notAvailableYet(*this); }
void Macro::DoFitLine() { notAvailableYet(*this); }
void Macro::DoFitExponential() { notAvailableYet(*this); }
void Macro::DoFitExponentialPlus() { notAvailableYet(*this); }
void Macro::DoFitDoubleExp() { notAvailableYet(*this); }
void Macro::DoFitMultiExponential() { notAvailableYet(*this); }
void Macro::DoPowerSpectrum() { notAvailableYet(*this); }
void Macro::DoComplexFFT() { notAvailableYet(*this); }
void Macro::DoSetHomeFolder() { notAvailableYet(*this); }
void Macro::DoSetApplicationFolder() { notAvailableYet(*this); }
void Macro::DoSetUpdatesEnabled() { notAvailableYet(*this); }
void Macro::DoReadBinary() { notAvailableYet(*this); }
void Macro::DoWriteBinary() { notAvailableYet(*this); }
void Macro::DoReadBinaryValue() { notAvailableYet(*this); }
void Macro::DoWriteBinaryValue() { notAvailableYet(*this); }
void Macro::DoReadBinaryVariable() { notAvailableYet(*this); }
void Macro::DoWriteBinaryVariable() { notAvailableYet(*this); }
void Macro::DoCloseBinary() { notAvailableYet(*this); }
void Macro::DoCreateBinary() { notAvailableYet(*this); }
void Macro::DoReadFromPreferences() { notAvailableYet(*this); }
void Macro::DoWriteToPreferences() { notAvailableYet(*this); }

void Macro::DoVariableRadioDialog(bool withCancel)
{
    Q_UNUSED(withCancel);
    notAvailableYet(*this);
}

void Macro::DoNewArray(quint16 id)
{
    Q_UNUSED(id);
    notAvailableYet(*this);
}

void Macro::DoReadText(bool read)
{
    Q_UNUSED(read);
    notAvailableYet(*this);
}

// ---- functions ----
Variable Macro::DoRandomBinomial() { return notAvailableYetValue(*this); }
Variable Macro::DoLength() { return notAvailableYetValue(*this); }
Variable Macro::DoFind() { return notAvailableYetValue(*this); }
Variable Macro::DoCopy() { return notAvailableYetValue(*this); }
Variable Macro::DoStringToNum() { return notAvailableYetValue(*this); }
Variable Macro::DoNumToString() { return notAvailableYetValue(*this); }
Variable Macro::DoPToCString() { return notAvailableYetValue(*this); }
Variable Macro::DoCToPString() { return notAvailableYetValue(*this); }
Variable Macro::DoTranslate() { return notAvailableYetValue(*this); }
Variable Macro::DoMultiLineStringToStringArray() { return notAvailableYetValue(*this); }
Variable Macro::DoGetDate() { return notAvailableYetValue(*this); }
Variable Macro::DoGetTime() { return notAvailableYetValue(*this); }
Variable Macro::DoSumArray() { return notAvailableYetValue(*this); }
Variable Macro::DoArrayFunction() { return notAvailableYetValue(*this); }
Variable Macro::CalcCorrelationCoefficient() { return notAvailableYetValue(*this); }
Variable Macro::DoCopyArray() { return notAvailableYetValue(*this); }
Variable Macro::DoCombineArrays() { return notAvailableYetValue(*this); }
Variable Macro::DoVariableType() { return notAvailableYetValue(*this); }
Variable Macro::DoExpressionType() { return notAvailableYetValue(*this); }
Variable Macro::DoScaledShortScale() { return notAvailableYetValue(*this); }
Variable Macro::DoScaledShortOffset() { return notAvailableYetValue(*this); }
Variable Macro::DoEndOfFile() { return notAvailableYetValue(*this); }
Variable Macro::DoTextLength() { return notAvailableYetValue(*this); }
Variable Macro::DoNewText() { return notAvailableYetValue(*this); }
Variable Macro::DoOpenText() { return notAvailableYetValue(*this); }
Variable Macro::DoIndexOpenText() { return notAvailableYetValue(*this); }
Variable Macro::DoNewFileName() { return notAvailableYetValue(*this); }
Variable Macro::DoIsATextFile() { return notAvailableYetValue(*this); }
Variable Macro::DoIsATextWindow() { return notAvailableYetValue(*this); }
Variable Macro::DoLaunchFile() { return notAvailableYetValue(*this); }
Variable Macro::DoNWindows() { return notAvailableYetValue(*this); }
Variable Macro::DoWindowTitle() { return notAvailableYetValue(*this); }
Variable Macro::DoIndexChangeFolder() { return notAvailableYetValue(*this); }
Variable Macro::DoWindowsOS() { return notAvailableYetValue(*this); }
Variable Macro::DoBigEndian() { return notAvailableYetValue(*this); }
Variable Macro::DoIndexOpenBinary() { return notAvailableYetValue(*this); }
Variable Macro::DoBinaryTitle() { return notAvailableYetValue(*this); }
Variable Macro::DoBinaryLength() { return notAvailableYetValue(*this); }

Variable Macro::DoOpenBinary(bool readOnly)
{
    Q_UNUSED(readOnly);
    return notAvailableYetValue(*this);
}

// ---- the virtual hooks, which the graph command layer extends ----

void Macro::DoClose(bool askToSave)
{
    Q_UNUSED(askToSave);
    notAvailableYet(*this);
}

void Macro::DoSave(bool viaDialog)
{
    Q_UNUSED(viaDialog);
    notAvailableYet(*this);
}

void Macro::DoSaveViaDialog() { notAvailableYet(*this); }

void Macro::DoSaveAs() { notAvailableYet(*this); }

Variable Macro::DoFileExists() { return notAvailableYetValue(*this); }

Variable Macro::DoFolderExists() { return notAvailableYetValue(*this); }

void Macro::DoFiles() { notAvailableYet(*this); }

void Macro::DoFilesToStringArray() { notAvailableYet(*this); }

void Macro::listFiles(short option)
{
    Q_UNUSED(option);
    notAvailableYet(*this);
}

void Macro::DoSetPreferencesFolder() { notAvailableYet(*this); }

void Macro::DoSetWindowSize() { notAvailableYet(*this); }
