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
void Macro::DoArrayStats() { notAvailableYet(); }
void Macro::DoMergeArrays() { notAvailableYet(); }
void Macro::DoConcatArrays() { notAvailableYet(); }
void Macro::DoDecimateArray() { notAvailableYet(); }
void Macro::DoDeltaArray() { notAvailableYet(); }
void Macro::DoGaussianNoiseArray() { notAvailableYet(); }
void Macro::DoLnArray() { notAvailableYet(); }
void Macro::DoMaxArrayPoint() { notAvailableYet(); }
void Macro::DoMinArrayPoint() { notAvailableYet(); }
void Macro::DoAbsMaxArrayPoint() { notAvailableYet(); }
void Macro::DoRandomArray() { notAvailableYet(); }
void Macro::DoReverseArray() { notAvailableYet(); }
void Macro::DoScaleOffsetArray() { notAvailableYet(); }
void Macro::DoSmoothedFirstDerivative() { notAvailableYet(); }
void Macro::DoSortArray() { notAvailableYet(); }
void Macro::DoSqrtArray() { notAvailableYet(); }
void Macro::DoCovarianceArray() { notAvailableYet(); }
void Macro::DoBoxCarFilter() { notAvailableYet(); }
void Macro::DoGaussianFilter() { notAvailableYet(); }
void Macro::DoGeneralFilter() { notAvailableYet(); }
void Macro::DoHighPassFilter() { notAvailableYet(); }
void Macro::DoSortTwoArrays() { notAvailableYet(); }
void Macro::DoReverseString() { notAvailableYet(); }
void Macro::DoConvolve() { notAvailableYet(); }
void Macro::DoResampleArray() { notAvailableYet(); }
void Macro::DoMedianFilter() { notAvailableYet(); }
void Macro::DoZeroNANs() { notAvailableYet(); }
void Macro::DoBinomial() { notAvailableYet(); }
void Macro::DoGamma() { notAvailableYet(); }
void Macro::DoIncompleteBeta() { notAvailableYet(); }
void Macro::DoIncompleteGamma() { notAvailableYet(); }
void Macro::DoRandomBinomialArray() { notAvailableYet(); }
void Macro::DoEventDetection() { notAvailableYet(); }
void Macro::DoFixedEventDetection() { notAvailableYet(); }
void Macro::DoFindTemplateEvents() { notAvailableYet(); }
void Macro::DoFindEvents() { notAvailableYet(); }
void Macro::DoCorrelatedEventDetection() { notAvailableYet(); }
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
void Macro::DoDeleteFile() { notAvailableYet(); }
void Macro::DoLock() { notAvailableYet(); }
void Macro::DoUnlock() { notAvailableYet(); }
void Macro::DoChangeFolder() { notAvailableYet(); }
void Macro::DoGetScreenSize() { notAvailableYet(); }
void Macro::DoGetUsableScreenSize() { notAvailableYet(); }
void Macro::DoGetWindowLocation() { notAvailableYet(); }
void Macro::DoGetWindowSize() { notAvailableYet(); }
void Macro::DoSetWindowLocation() { notAvailableYet(); }
void Macro::DoGetFrontTextWindow() { notAvailableYet(); }
void Macro::DoSetFrontTextWindow() { notAvailableYet(); }
void Macro::DoGetFolder() { notAvailableYet(); }
void Macro::DoSetFolder() { notAvailableYet(); }
void Macro::DoCreateFolder() { notAvailableYet(); }
void Macro::DoFitLine() { notAvailableYet(); }
void Macro::DoFitExponential() { notAvailableYet(); }
void Macro::DoFitExponentialPlus() { notAvailableYet(); }
void Macro::DoFitDoubleExp() { notAvailableYet(); }
void Macro::DoFitMultiExponential() { notAvailableYet(); }
void Macro::DoPowerSpectrum() { notAvailableYet(); }
void Macro::DoComplexFFT() { notAvailableYet(); }
void Macro::DoSetHomeFolder() { notAvailableYet(); }
void Macro::DoSetApplicationFolder() { notAvailableYet(); }
void Macro::DoSetUpdatesEnabled() { notAvailableYet(); }
void Macro::DoReadBinary() { notAvailableYet(); }
void Macro::DoWriteBinary() { notAvailableYet(); }
void Macro::DoReadBinaryValue() { notAvailableYet(); }
void Macro::DoWriteBinaryValue() { notAvailableYet(); }
void Macro::DoReadBinaryVariable() { notAvailableYet(); }
void Macro::DoWriteBinaryVariable() { notAvailableYet(); }
void Macro::DoCloseBinary() { notAvailableYet(); }
void Macro::DoCreateBinary() { notAvailableYet(); }
void Macro::DoReadFromPreferences() { notAvailableYet(); }
void Macro::DoWriteToPreferences() { notAvailableYet(); }

void Macro::DoVariableRadioDialog(bool withCancel)
{
    Q_UNUSED(withCancel);
    notAvailableYet();
}

void Macro::DoReadText(bool read)
{
    Q_UNUSED(read);
    notAvailableYet();
}

// ---- functions ----
Variable Macro::DoSumArray() { return notAvailableYetValue(); }
Variable Macro::DoArrayFunction() { return notAvailableYetValue(); }
Variable Macro::CalcCorrelationCoefficient() { return notAvailableYetValue(); }
Variable Macro::DoCopyArray() { return notAvailableYetValue(); }
Variable Macro::DoCombineArrays() { return notAvailableYetValue(); }
Variable Macro::DoEndOfFile() { return notAvailableYetValue(); }
Variable Macro::DoTextLength() { return notAvailableYetValue(); }
Variable Macro::DoNewText() { return notAvailableYetValue(); }
Variable Macro::DoOpenText() { return notAvailableYetValue(); }
Variable Macro::DoIndexOpenText() { return notAvailableYetValue(); }
Variable Macro::DoNewFileName() { return notAvailableYetValue(); }
Variable Macro::DoIsATextFile() { return notAvailableYetValue(); }
Variable Macro::DoIsATextWindow() { return notAvailableYetValue(); }
Variable Macro::DoLaunchFile() { return notAvailableYetValue(); }
Variable Macro::DoNWindows() { return notAvailableYetValue(); }
Variable Macro::DoWindowTitle() { return notAvailableYetValue(); }
Variable Macro::DoIndexChangeFolder() { return notAvailableYetValue(); }
Variable Macro::DoBigEndian() { return notAvailableYetValue(); }
Variable Macro::DoIndexOpenBinary() { return notAvailableYetValue(); }
Variable Macro::DoBinaryTitle() { return notAvailableYetValue(); }
Variable Macro::DoBinaryLength() { return notAvailableYetValue(); }

Variable Macro::DoOpenBinary(bool readOnly)
{
    Q_UNUSED(readOnly);
    return notAvailableYetValue();
}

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

Variable Macro::DoFileExists() { return notAvailableYetValue(); }

Variable Macro::DoFolderExists() { return notAvailableYetValue(); }

void Macro::DoFiles() { notAvailableYet(); }

void Macro::DoFilesToStringArray() { notAvailableYet(); }

void Macro::listFiles(short option)
{
    Q_UNUSED(option);
    notAvailableYet();
}

void Macro::DoSetPreferencesFolder() { notAvailableYet(); }

void Macro::DoSetWindowSize() { notAvailableYet(); }
