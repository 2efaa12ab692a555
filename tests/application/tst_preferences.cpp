/*
 * Checks that the preference record and its store agree, by writing records out, reading them back
 * and comparing fields or stored text. The expected content comes from a text table of keys, kinds
 * and defaults, and from three lists of built-in equations. Small helpers set a record to its
 * defaults, write or read it through PreferenceStore, or put raw text into the store. A round trip
 * starts from defaults, and the store is cleared before each test function, so the outcome of one
 * test does not feed the next. The first test goes through the application object; the others work
 * on local VespolarPreferences records.
 */
#include "application/PreferenceTable.h"
#include "application/VespolarApplication.h"
#include "framework/FourCharCode.h"
#include "framework/Settings.h"

#include "StoreHelpers.h"

#include <QtTest>

#include <bit>
#include <cmath>

namespace {

// Every stored key of the preference tables with its kind and first-start value, in table
// order: key|kind|default. Colours as tabled (upper case), fonts in their short form.
const char* const kTabledKeys = R"(
/fLandscapeOutput|bool|true
/fVerticalFraction|int|100
/fHorizontalFraction|int|100
/fImportType|code|vplx
/fImportSignature|code|VpLX
/fExportType|code|vplx
/fExportSignature|code|VpLX
/gSelectedFileOpenFilter|text|Vespolar (*.vplx *.vplt *.vpld)
/gSelectedFileExportFilter|text|Vespolar ()
/fYvsXData|bool|true
/fSkipLines|int|0
/fSkipLinesAfterTitle|int|0
/fReadTitles|bool|true
/fScanTitlesForUnits|bool|true
/fYOnlySampleInterval|real|1.0
/fDefaultXColumnNumber|int|1
/fDelimiterType|int|1
/fOtherDelimiter|text|
/fAutoText|bool|true
/fSelectionYvsXData|bool|true
/fSelectionSkipLines|int|0
/fSelectionSkipLinesAfterTitle|int|0
/fSelectionReadTitles|bool|true
/fSelectionScanTitlesForUnits|bool|true
/fSelectionYOnlySampleInterval|real|1.0
/fSelectionDefaultXColumnNumber|int|1
/fSelectionDelimiterType|int|1
/fSelectionOtherDelimiter|text|
/fSelectionAutoText|bool|true
/fExportVespolarCreator|bool|false
/fOnlyExportDisplayedData|bool|true
/fShowExportedGraph|bool|true
/fSaveExportedGraph|bool|true
/fExportABFInFloatFormat|bool|true
/fDrawEveryLineSegment|bool|false
/fWriteTitles|bool|true
/fCopyGraphFormat|int|0
/fCopyIncludeColumnTitles|bool|true
/fCopySignificantFigures|int|7
/fClassicFileDialogs|bool|false
/fSuppressFileNames|bool|false
/fSuppressAnalysisType|bool|false
/fAutoSI|bool|true
/fAutoSIThreshold|real|1000.0
/fAutoTime|bool|true
/fDeleteEmpty|bool|true
/fDeletePlainTextLines|bool|false
/fDeleteColumnHeaders|bool|false
/fDeleteMixedNumericText|bool|false
/fTabToNextTrace|bool|true
/fDeleteUnusedColumns|bool|false
/fSpreadsheetLocationX|int|0
/fSpreadsheetLocationY|int|0
/fDefaultWindowSizeX|int|0
/fDefaultWindowSizeY|int|0
/fDefaultWindowLocationX|int|0
/fDefaultWindowLocationY|int|0
/fAverageDialogLocationX|int|0
/fAverageDialogLocationY|int|0
/fReviewDialogLocationX|int|0
/fReviewDialogLocationY|int|0
/fChangeAxesDialogLocationX|int|0
/fChangeAxesDialogLocationY|int|0
/fGroupDialogLocationX|int|0
/fGroupDialogLocationY|int|0
/fAxesOptionsDialogLocationX|int|0
/fAxesOptionsDialogLocationY|int|0
/fNotesDialogLocationX|int|0
/fNotesDialogLocationY|int|0
/fIntervalBarDialogLocationX|int|0
/fIntervalBarDialogLocationY|int|0
/fSymbolDialogLocationX|int|0
/fSymbolDialogLocationY|int|0
/fScaleOffsetDialogLocationX|int|0
/fScaleOffsetDialogLocationY|int|0
/fNormalizeDialogLocationX|int|0
/fNormalizeDialogLocationY|int|0
/fMouseDialogLocationX|int|0
/fMouseDialogLocationY|int|0
/fBaseRangeDialogLocationX|int|0
/fBaseRangeDialogLocationY|int|0
/fMouseClickDialogLocationX|int|0
/fMouseClickDialogLocationY|int|0
/fRasterDialogLocationX|int|0
/fRasterDialogLocationY|int|0
/fFilterDialogLocationX|int|0
/fFilterDialogLocationY|int|0
/fPowerSpectrumDialogLocationX|int|0
/fPowerSpectrumDialogLocationY|int|0
/fHistogramDialogLocationX|int|0
/fHistogramDialogLocationY|int|0
/fPeakDialogLocationX|int|0
/fPeakDialogLocationY|int|0
/fMouseMeasureDialogLocationX|int|0
/fMouseMeasureDialogLocationY|int|0
/fCursorMeasureDialogLocationX|int|0
/fCursorMeasureDialogLocationY|int|0
/fRangeDialogLocationX|int|0
/fRangeDialogLocationY|int|0
/fExponentialDialogLocationX|int|0
/fExponentialDialogLocationY|int|0
/fAppendFittedDialogLocationX|int|0
/fAppendFittedDialogLocationY|int|0
/fMaskSelectedDialogLocationX|int|0
/fMaskSelectedDialogLocationY|int|0
/fAssignTraceColumnsDialogLocationX|int|0
/fAssignTraceColumnsDialogLocationY|int|0
/fDeleteDialogLocationX|int|0
/fDeleteDialogLocationY|int|0
/fSelectDialogLocationX|int|0
/fSelectDialogLocationY|int|0
/fCrossCorrelateDialogLocationX|int|0
/fCrossCorrelateDialogLocationY|int|0
/fCorrelateDialogLocationX|int|0
/fCorrelateDialogLocationY|int|0
/fTidyDialogLocationX|int|0
/fTidyDialogLocationY|int|0
/fXZeroDialogLocationX|int|0
/fXZeroDialogLocationY|int|0
/fGeneralFitDialogLocationX|int|0
/fGeneralFitDialogLocationY|int|0
/fGeneralFitInitializeDialogLocationX|int|0
/fGeneralFitInitializeDialogLocationY|int|0
/fNotesDialogWidth|int|500
/fNotesDialogHeight|int|500
/fBypassPeakDialog|bool|false
/fBypassMouseMeasureDialog|bool|false
/fBypassCursorMeasureDialog|bool|false
/fBypassExponentialDialog|bool|false
/fBypassBaselineDialog|bool|false
/fBypassNormalizeDialog|bool|false
/fAutoAdjustAxisTitleFont|bool|true
/fAxisTitleFont|font|Arial,12
/fAxisLabelFont|font|Arial,12
/fNotesFont|font|Arial,10
/fScaleBarFont|font|Arial,12
/fGraphTitleFont|font|Arial,12
/fGroupAxisTitlesDisplayed|bool|true
/fVerticalYTitles|bool|true
/fAxesDisplayed|bool|true
/fAllXAxesDisplayed|bool|true
/fXScaleBarsDisplayed|bool|false
/fYScaleBarsDisplayed|bool|false
/fXBarLockedToY|bool|true
/fHorizontalMajorGridDisplayed|bool|false
/fHorizontalMinorGridDisplayed|bool|false
/fVerticalMajorGridDisplayed|bool|false
/fVerticalMinorGridDisplayed|bool|false
/fGraphFileNameDisplayed|bool|false
/fEventsDisplayed|bool|false
/fEventNotesDisplayed|bool|false
/fEventNotesCascade|bool|false
/fLegendDisplayed|bool|false
/fNotesDisplayed|bool|false
/fAxisLineThickness|real|0.5
/fScaleBarThickness|real|4.0
/fGridLineThickness|real|0.5
/fMajorXTickLength|int|6
/fMinorXTickLength|int|3
/fMajorYTickLength|int|8
/fMinorYTickLength|int|4
/fXTicksInside|bool|false
/fXTicksOutside|bool|true
/fYTicksInside|bool|false
/fYTicksOutside|bool|true
/fTitleBelowIntervalBar|bool|false
/fRasterAutoAdjust|bool|true
/fRasterForceScaleBar|bool|true
/fDefaultTraceColor|colour|#281890
/fGraphPaperColor|colour|#DCDCF0
/fFeedbackColor|colour|#0000FF
/fAxisLineColor|colour|#000000
/fAxisLabelColor|colour|#000000
/fTitleColor|colour|#000000
/fNotesColor|colour|#000000
/fCombineEveryNth|int|2
/fCombineGroupsOfN|int|4
/fNumberFromZero|bool|false
/fSymbolDisplay|bool|true
/fCalculateAverage|bool|true
/fCalculateEnsembleSEM|bool|false
/fCalculateEnsembleSD|bool|false
/fCalculateEnsembleVar|bool|false
/fCalculateResidualVar|bool|false
/fCalculateTrialToTrialVar|bool|false
/fIncludeErrorBars|bool|false
/fIncludeConfidenceLimits|bool|false
/fBaselineType|int|0
/fBaselineAllGroups|bool|true
/fBaselineMin|real|0.0
/fBaselineMax|real|0.0
/fBaseline2ndMin|real|0.0
/fBaseline2ndMax|real|0.0
/fBaselineMinFraction|real|0.0
/fBaselineMaxFraction|real|0.05
/fBaseline2ndMinFraction|real|0.95
/fBaseline2ndMaxFraction|real|1.0
/fBaselineColor|colour|#0000FF
/fPowerSpectrumPointsPerSegment|int|1024
/fPowerSpectrumProcessInSegments|bool|false
/fPowerSpectrumSegmentPointsIsPowerOfTwo|bool|false
/fPowerSpectrumRangeMin|real|0.0
/fPowerSpectrumRangeMax|real|0.0
/fPowerSpectrumRangeMinFraction|real|0.2
/fPowerSpectrumRangeMaxFraction|real|0.9
/fPowerSpectrumAllGroups|bool|false
/fSimpleHistogram|bool|true
/fBinWidth|real|0.0
/fZeroCenteredBins|bool|true
/fIncludeHistogramErrorBars|bool|true
/fIncludeHistogramConfidenceIntervals|bool|true
/fIncludeResampledHistogram|bool|false
/fNumberOfTimesToResample|int|200
/fHistogramRangeMin|real|0.0
/fHistogramRangeMax|real|0.0
/fHistogramRangeMinFraction|real|0.2
/fHistogramRangeMaxFraction|real|0.9
/fHistogramAllGroups|bool|false
/fPeakDirection|int|0
/fPeakType|int|2
/fPercentageThreshold|bool|true
/fPeakThreshold|real|10.0
/fMaxValleyPercent|real|50.0
/fPeakAmplitude|bool|true
/fPeakAverage|bool|false
/fPeakAverageFrom|real|0.0
/fPeakAverageTo|real|0.0
/fPeakLocation|bool|false
/fPeakRise|bool|false
/fRiseFrom|real|10.0
/fRiseTo|real|90.0
/fPeakWidth|bool|false
/fWidthAt|real|50.0
/fPeakDecay|bool|false
/fDecayFrom|real|100.0
/fDecayTo|real|50.0
/fPeakBaseline|bool|false
/fPeakOnset|bool|false
/fOnsetAt|real|5.0
/fPeakMultiEpisode_StartNewTable|bool|true
/fPeakMultiEpisode_AddEpisodeColumn|bool|false
/fPeakRestrictRange|bool|true
/fPeakRangeMin|real|0.0
/fPeakRangeMax|real|0.0
/fPeakRangeMinFraction|real|0.1
/fPeakRangeMaxFraction|real|0.9
/fPeakMeasureAllGroups|bool|false
/fMouseMeasureType|int|1
/fMeasureXY|int|3
/fMeasureAvAmplitude|bool|true
/fMeasureArea|bool|false
/fCountPoints|bool|false
/fMeasureStdDeviation|bool|false
/fMeasureStandardError|bool|false
/fMeasureVariance|bool|false
/fMeasureMinimumLevel|bool|false
/fMeasureMaximumLevel|bool|false
/fMeasure|real|0.5
/fMeasureMin|real|0.0
/fMeasureMax|real|0.0
/fMeasureMinFraction|real|0.4
/fMeasureMaxFraction|real|0.6
/fMeasureAllGroups|bool|false
/fNormalizeType|int|0
/fNormalizePeakDirection|int|0
/fAdjustAxes|bool|true
/fNormalizeRangeMin|real|0.0
/fNormalizeRangeMax|real|0.0
/fNormalizeRangeMinFraction|real|0.1
/fNormalizeRangeMaxFraction|real|0.9
/fFilterAllGroups|bool|true
/fExponentialFitMethod|int|1
/fNumberOfExponentials|int|1
/fAddedConstant|bool|false
/fIncludeExponentialGoodnessOfFit|bool|false
/fExponentialRangeMin|real|0.0
/fExponentialRangeMax|real|0.0
/fExponentialRangeMinFraction|real|0.2
/fExponentialRangeMaxFraction|real|0.9
/fAppendExponentialFit|bool|false
/fLimitAppendRangeExponentialFit|bool|false
/fExponentialFitColor|colour|#FF0000
/fLinearRangeMin|real|0.0
/fLinearRangeMax|real|0.0
/fLinearRangeMinFraction|real|0.2
/fLinearRangeMaxFraction|real|0.9
/fAppendLinearFit|bool|false
/fLimitAppendRangeLinearFit|bool|false
/fLinearFitColor|colour|#00FF00
/fGeneralFitEquation|text|slope * x
/fGeneralFitEquationName|text|Linear Fit Through Zero
/fGeneralFitSSEMinimization|bool|true
/fGeneralFitPrecision|real|0.05
/fGeneralFitRangeMin|real|0.0
/fGeneralFitRangeMax|real|0.0
/fGeneralFitRangeMinFraction|real|0.2
/fGeneralFitRangeMaxFraction|real|0.9
/fAppendGeneralFit|bool|false
/fLimitAppendRangeGeneralFit|bool|false
/fGeneralFitColor|colour|#0000FF
/fManualInitialization|bool|true
/fGeneralFitParameters_Count|int|0
/fGeneralFitEquationList_Count|int|0
)";

// One line of the table above, split at its bars. The value stays as text, and the kind decides
// how a test compares it with what the store holds.
struct TabledKey {
    QString key;
    QString kind;
    QString value;
};

// Parses the table on each call. A line must have all three fields, and a default may not contain
// a bar itself, since the text after a third bar would be ignored.
QList<TabledKey> tabledKeys()
{
    QList<TabledKey> keys;
    // The raw string begins and ends with a line break, so empty lines are skipped here.
    for (const QString& line : QString::fromLatin1(kTabledKeys).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Empty parts are kept in this split: "/fOtherDelimiter|text|" still gives three parts,
        // the last one empty, which is what makes at(2) valid for a text whose default is empty.
        const QStringList parts = line.split(QLatin1Char('|'));
        keys.append({parts.at(0), parts.at(1), parts.at(2)});
    }
    return keys;
}

// Returns the record it was given, so that a test can nest the calls as
// readRecord(freshRecord(record)) and have the defaults in place before the store is read.
VespolarPreferences& freshRecord(VespolarPreferences& record)
{
    PreferenceStore::setStateDefaults(record);
    return record;
}

// Writes the whole record, not just changed fields. The sync comes before the Settings object is
// gone, so that a test can open the store again and see these values.
void writeRecord(VespolarPreferences& record)
{
    Settings settings = store();
    PreferenceStore::writePreferences(record, settings);
    settings.sync();
}

// Reads over whatever the record already holds. Callers set the defaults first, because a stored
// value that is rejected, such as a bad font text, leaves the field as it was.
void readRecord(VespolarPreferences& record)
{
    const Settings settings = store();
    PreferenceStore::readPreferences(record, settings);
}

// Puts text under a key without going through the preference rows, so a test can store values that
// no record would write, such as a word under an integer key.
void storeText(const QString& key, const QString& text)
{
    Settings settings = store();
    settings.write(key, text);
    settings.sync();
}

// Appends lines to the store file as a person editing it by hand would.
void appendToStoreFile(const QByteArray& lines)
{
    // The name is fetched in an inner scope so that the Settings object is closed before the file
    // is appended to. Writing and syncing a marker first gives the store something to put on disk.
    QString fileName;
    {
        Settings settings = store();
        settings.write(QStringLiteral("/marker"), 1);
        settings.sync();
        fileName = settings.fileName();
    }
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::Append | QIODevice::Text));
    file.write(lines);
}

const PreferenceRow* rowOf(const QList<PreferenceRow>& rows, const QString& key)
{
    for (const PreferenceRow& row : rows) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

// Drops the type of a field pointer so that addresses of booleans, fonts, lists and the rest can
// be gathered in one set and compared.
template <typename T>
const void* fieldAddress(T* field)
{
    return field;
}

// A library row has three lists behind one key, and the address of its equations list stands for
// all three.
const void* fieldAddress(const EquationLibraryFields& fields)
{
    return fields.equations;
}

// Compares the bit patterns, which is stricter than ==. A value that lost its last digit in the
// store fails, 0.0 and -0.0 count as different, and a NaN equals itself when its bits are the
// same.
bool sameBits(double a, double b)
{
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

// The sizes are compared first, because the loop uses the indexes of the first list on both.
bool sameDoubles(const QList<double>& a, const QList<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameBits(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

// Gives the field of one row a value of its kind that no table uses, different for each row.
void setUnusualValue(const PreferenceRow& row, int n)
{
    // std::get throws when the row's kind and the pointer type in its field do not match, so this
    // switch also checks that each row is tabled with the right kind.
    switch (row.kind) {
    // A boolean has just two values, so the opposite of the default is the one value that shows
    // whether the field was really stored and read.
    case PreferenceKind::Boolean:
        *std::get<bool*>(row.field) = !row.defaultValue.toBool();
        break;
    // Negative numbers that move with the row number: row 0 gets -1000 and row 302 gets -1302. Two
    // integer fields swapped in the store would therefore be noticed.
    case PreferenceKind::Integer:
        *std::get<int*>(row.field) = -1000 - n;
        break;
    // The top bit is set, so the code does not fit a positive signed integer. With n = 3 the field
    // is 0x80000003, which as a signed 32-bit number is -2147483645 and has to come back as the
    // same unsigned code.
    case PreferenceKind::Code:
        *std::get<quint32*>(row.field) = 0x80000000u + quint32(n);  // negative when stored
        break;
    // Sums like this have no short decimal form. For n = 0 the result is 0.30000000000000004, so a
    // store that writes too few digits brings back 0.3 and fails the bit comparison.
    case PreferenceKind::Real:
        *std::get<double*>(row.field) = n + 0.1 + 0.2;
        break;
    // The text carries a comma, quotes, a semicolon and a letter outside ASCII, all of which need
    // correct quoting or encoding in a text store.
    case PreferenceKind::Text:
        *std::get<QString*>(row.field) = QStringLiteral("text %1, with \"quotes\"; and µ").arg(n);
        break;
    // The remainder keeps each part within 0 to 255, the range QColor accepts. With n = 300 the
    // colour is 44, 211, 7.
    case PreferenceKind::Colour:
        *std::get<QColor*>(row.field) = QColor(n % 256, 255 - n % 256, 7);
        break;
    // The size runs from 7 to 26 points with the row number. Bold and italic are set because a
    // store that kept only family and size would lose them. The braces are needed for the local
    // font inside a switch.
    case PreferenceKind::Font: {
        QFont font(QStringLiteral("DejaVu Serif"), 7 + n % 20);
        font.setBold(true);
        font.setItalic(true);
        *std::get<QFont*>(row.field) = font;
        break;
    }
    // Two numbers that are hard to keep exactly: one that needs 17 significant digits and a
    // negative one near the lower end of the range of a double.
    case PreferenceKind::ParameterList:
        *std::get<QList<double>*>(row.field) = {0.1 + 0.2, -1e-300};
        break;
    // The struct is copied here but holds pointers, so the assignments below still change the
    // lists in the record. All three lists get two entries, since the same index in each belongs
    // to one equation. The trailing space, the blank line and the empty description must survive
    // the store as well.
    case PreferenceKind::EquationLibrary: {
        const EquationLibraryFields lists = std::get<EquationLibraryFields>(row.field);
        *lists.equations = {QStringLiteral("a * exp(-x / tau) "), QStringLiteral("slope * x")};
        *lists.names = {QStringLiteral("Decay, single"), QStringLiteral("Line")};
        *lists.descriptions = {QStringLiteral("One exponential.\n\nTau = time constant"), QString()};
        break;
    }
    }
}

// Covers the kinds for which == is exact enough. The plain overloads below are preferred over this
// template where their types fit, and they handle the kinds that need another comparison.
template <typename T>
bool sameValue(const T* a, const T* b)
{
    return *a == *b;
}

bool sameValue(const double* a, const double* b)
{
    return sameBits(*a, *b);
}

// Fonts are compared by their text form, which carries family, size and style.
bool sameValue(const QFont* a, const QFont* b)
{
    return a->toString() == b->toString();
}

bool sameValue(const QList<double>* a, const QList<double>* b)
{
    return sameDoubles(*a, *b);
}

// Compares the lists themselves. The pointers always differ between two records, so comparing
// those would say nothing.
bool sameValue(const EquationLibraryFields& a, const EquationLibraryFields& b)
{
    return *a.equations == *b.equations && *a.names == *b.names && *a.descriptions == *b.descriptions;
}

// Empty when the two rows' fields hold the same value, else a description of the difference.
QString differenceOf(const PreferenceRow& a, const PreferenceRow& b)
{
    // Visiting two variants compiles the lambda for each pairing of field types. The constexpr
    // branch keeps mixed pairs, for which there is no sameValue, out of the build. At run time
    // such a pair counts as different.
    const bool same = std::visit(
        [](const auto& x, const auto& y) {
            if constexpr (std::is_same_v<decltype(x), decltype(y)>)
                return sameValue(x, y);
            else
                return false;
        },
        a.field, b.field);
    // The key of the first row names the preference in the failure message.
    return same ? QString() : a.key + QStringLiteral(" differs after the round trip");
}

// These three lists run in parallel: entry i of each belongs to the same equation. Entry 2 has the
// same name and equation as the tabled defaults of /fGeneralFitEquationName and
// /fGeneralFitEquation.
const QStringList kBuiltInNames = {
    QStringLiteral("Hill Equation: Dose-Response"),
    QStringLiteral("Hill Equation: Dose-Inhibition"),
    QStringLiteral("Linear Fit Through Zero"),
    QStringLiteral("Parabola Through Zero: Variance-Mean"),
    QStringLiteral("Lorentzian Function: Noise Power"),
};

// Compared character for character, so the space at the end of the second equation counts.
const QStringList kBuiltInEquations = {
    QStringLiteral("Amplitude * ( 1 - 1/( 1 + (x/Kd)^N ) )"),
    QStringLiteral("Amplitude * ( 1 / ( 1 + (x/Kd)^N ) ) "),
    QStringLiteral("slope * x"),
    QStringLiteral("slope * x - b * x * x"),
    QStringLiteral("Amplitude / ( x^2 + f0^2 )"),
};

// The spaces in front of some line breaks are part of the expected text. An editor that strips
// them inside these literals would make the comparison fail.
const QStringList kBuiltInDescriptions = {
    QStringLiteral("Used to fit dose-response curves ('x' = agonist concentration). \n\n"
                   "Amplitude = maximum response amplitude\n"
                   "Kd = dissociation constant (similar to EC50)\n"
                   "N = Hill coefficient (index of cooperativity)"),
    QStringLiteral("Used to fit dose-inhibition curves ('x' = antagonist concentration). \n\n"
                   "Amplitude = maximum response amplitude\n"
                   "Kd = dissociation constant (similar to IC50)\n"
                   "N = Hill coefficient (index of cooperativity)"),
    QStringLiteral("Straight line through (0,0). \n\n"
                   "Use instead of standard linear regression when theory \n"
                   "predicts that data will have zero amplitude at x = 0."),
    QStringLiteral("An inverted parabola that passes through (0,0). \n\n"
                   "Can be used for fitting variance-mean plots, \n"
                   "where the noise variance has been subtracted. \n"
                   "slope = unitary conductance \n"
                   "'b' is related to probability of unitary event"),
    QStringLiteral("Used to fit power spectra of channel noise ('x' = frequency). \n\n"
                   "Amplitude = noise power density at low frequencies.\n"
                   "f0 = Lorentzian frequency"),
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name without the ending, which then runs once for each row.
class PreferencesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so a value stored for
    // one row cannot reach the next.
    void init() { clearStore(); }

    // Starts from an empty store and checks both directions: each tabled key is there with its
    // default, and no key is there that is not expected.
    void freshStoreWritesEveryTabledKeyWithItsDefault()
    {
        VespolarApplication* app = vespolarApp();
        // The order is that of a first start: defaults, then a read that finds nothing stored,
        // then the write. Toolbar settings are saved by a call of their own.
        app->setStateDefaults();
        app->readPreferences();
        app->writePreferences();
        app->saveToolbarSettings();

        const Settings settings = store();
        QSet<QString> expectedKeys;
        const QList<TabledKey> keys = tabledKeys();
        // A fixed number, so that a row lost from the table above fails here instead of silently
        // shrinking the test.
        QCOMPARE(keys.size(), 303);
        for (const TabledKey& tabled : keys) {
            const QString& key = tabled.key;
            // The table writes keys with a leading slash, while allKeys() lists them without it.
            expectedKeys.insert(key.mid(1));
            QVERIFY2(settings.contains(key), qPrintable(key + QStringLiteral(" is not written")));
            // The table gives both counts as 0, but the library is written with its five built-in
            // equations. The counts are therefore checked one by one after the loop.
            if (key.endsWith(QLatin1String("_Count")))
                continue;
            const QString stored = settings.readString(key, QString());
            const QString why = key + QStringLiteral(" holds ") + stored;
            // The fallback given to readBool is the opposite of the expected value, so text that
            // cannot be read as a boolean fails too. Reals are compared as numbers because 10.0 is
            // stored as "10". Codes are stored as signed decimals, so 'vplx' is 1987079288.
            // Colours are stored in lower case.
            if (tabled.kind == QLatin1String("bool"))
                QVERIFY2(settings.readBool(key, tabled.value != QLatin1String("true")) == (tabled.value == QLatin1String("true")), qPrintable(why));
            else if (tabled.kind == QLatin1String("int") || tabled.kind == QLatin1String("text"))
                QVERIFY2(stored == tabled.value, qPrintable(why));
            else if (tabled.kind == QLatin1String("real"))
                QVERIFY2(stored.toDouble() == tabled.value.toDouble(), qPrintable(why));
            else if (tabled.kind == QLatin1String("code"))
                QVERIFY2(quint32(stored.toInt()) == fourCharCodeFromString(tabled.value), qPrintable(why));
            else if (tabled.kind == QLatin1String("colour"))
                QVERIFY2(stored == tabled.value.toLower(), qPrintable(why));
            else if (tabled.kind == QLatin1String("font")) {
                // Only family and point size are compared, since the table has the short form
                // "Arial,12" and the stored text may carry more fields.
                QFont expected;
                QVERIFY(expected.fromString(tabled.value));
                QFont font;
                QVERIFY2(font.fromString(stored), qPrintable(why));
                QVERIFY2(font.family() == expected.family() && font.pointSize() == expected.pointSize(), qPrintable(why));
            } else
                QFAIL(qPrintable(QStringLiteral("unknown kind ") + tabled.kind));
        }
        // A fallback of -1 tells a missing count from a stored 0.
        QCOMPARE(settings.readInt(QStringLiteral("/fGeneralFitParameters_Count"), -1), 0);
        QCOMPARE(settings.readInt(QStringLiteral("/fGeneralFitEquationList_Count"), -1), 5);
        QCOMPARE(settings.readInt(QStringLiteral("/fNumberOfToolbars"), -1), 2);
        QCOMPARE(settings.readBool(QStringLiteral("/fToolbarsAtBottom"), false), true);

        expectedKeys << QStringLiteral("fNumberOfToolbars") << QStringLiteral("fToolbarsAtBottom");
        // Each equation has three keys, for its text, name and description, which makes 15 keys
        // for five equations.
        for (int i = 0; i < 5; ++i) {
            expectedKeys << QStringLiteral("fGeneralFitEquationList%1").arg(i)
                         << QStringLiteral("fGeneralFitEquationNameList%1").arg(i)
                         << QStringLiteral("fGeneralFitEquationDescriptionList%1").arg(i);
        }
        // The list is kept in a variable because both iterators must come from the same container.
        const QStringList allKeys = settings.allKeys();
        const QSet<QString> storedKeys(allKeys.begin(), allKeys.end());
        // 303 tabled keys, 2 for the toolbars and 15 for the equations make 320. With the count
        // right and each stored key expected, the two sets are equal.
        QCOMPARE(storedKeys.size(), 303 + 2 + 15);
        for (const QString& key : storedKeys)
            QVERIFY2(expectedKeys.contains(key), qPrintable(key + QStringLiteral(" is not a preference key")));
    }

    // Reads an empty store over a record with defaults. The result must be the tabled values, so
    // this fails if either the defaults or the read puts something else in a field.
    void freshRecordHoldsTabledValues()
    {
        VespolarPreferences record;
        freshRecord(record);
        readRecord(record);
        QCOMPARE(record.gSelectedFileOpenFilter, QStringLiteral("Vespolar (*.vplx *.vplt *.vpld)"));
        QCOMPARE(record.gSelectedFileExportFilter, QStringLiteral("Vespolar ()"));
        QCOMPARE(record.fImportType, fourCharCode("vplx"));
        QCOMPARE(record.fExportSignature, fourCharCode("VpLX"));
        QCOMPARE(record.graphPaperColor, QColor(0xDC, 0xDC, 0xF0));
        QCOMPARE(record.defaultTraceColor, QColor(0x28, 0x18, 0x90));
        QCOMPARE(record.notesFont.family(), QStringLiteral("Arial"));
        QCOMPARE(record.notesFont.pointSize(), 10);
        QCOMPARE(QSize(record.notesDialogWidth, record.notesDialogHeight), QSize(500, 500));
        QCOMPARE(record.generalFitEquation, QStringLiteral("slope * x"));
        QCOMPARE(record.generalFitEquationName, QStringLiteral("Linear Fit Through Zero"));
        QVERIFY(record.generalFitSSEMinimization);
        QVERIFY(record.generalFitParameters.isEmpty());
        QCOMPARE(record.generalFitEquationNameList, kBuiltInNames);
        QCOMPARE(record.generalFitEquationList, kBuiltInEquations);
        QCOMPARE(record.generalFitEquationDescriptionList, kBuiltInDescriptions);
        // These three flags have no key in the table, so the values checked here do not come from
        // a stored entry.
        QVERIFY(!record.fBypassTextImportDialog);
        QVERIFY(record.osx107WarningPending);
        QVERIFY(!record.graphColorsChanged);
    }

    // Round trip of all rows at once. Each field is first moved away from its default, so a field
    // that is not written or not read comes back as the default and shows up.
    void everyFieldSurvivesTheStore()
    {
        VespolarPreferences written;
        freshRecord(written);
        // The rows hold pointers into the record. What is set through them or through the members
        // below is the same data, and the record must outlive them.
        const QList<PreferenceRow> rows = preferenceRows(written);
        QCOMPARE(rows.size(), 303);
        QSet<const void*> fields;
        // Two keys that pointed at one field would insert the same address twice and make the set
        // smaller than the list of rows.
        for (const PreferenceRow& row : rows)
            fields.insert(std::visit([](auto field) { return fieldAddress(field); }, row.field));
        QCOMPARE(fields.size(), rows.size());  // no two keys share a field
        for (int i = 0; i < rows.size(); ++i)
            setUnusualValue(rows.at(i), i);
        // Set after the loop, which would otherwise overwrite them. These are values that are
        // easily lost: exact and very small reals, a code ending in a space, positions off the
        // screen, and delimiters that are a single comma, space or semicolon.
        written.autoSIThreshold = 0.1 + 0.2;
        written.binWidth = 1e-300;
        written.fImportType = fourCharCode("ABF ");
        written.averageDialogLocationX = -40;
        written.averageDialogLocationY = 3000;
        written.fXZeroDialogLocation = QPoint(-40, 3000);
        written.otherDelimiter = QStringLiteral(",");
        written.fSelectionOtherDelimiter = QStringLiteral(" ");
        written.gSelectedFileExportFilter = QStringLiteral(";");
        writeRecord(written);

        VespolarPreferences read;
        freshRecord(read);
        readRecord(read);
        // Both lists come from the same function, and the comparison relies on index i meaning the
        // same key in each.
        const QList<PreferenceRow> readRows = preferenceRows(read);
        for (int i = 0; i < rows.size(); ++i) {
            const QString difference = differenceOf(rows.at(i), readRows.at(i));
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
        QVERIFY(read.axisTitleFont.bold() && read.axisTitleFont.italic());
        QVERIFY(sameBits(read.autoSIThreshold, 0.1 + 0.2));
        QVERIFY(sameBits(read.binWidth, 1e-300));
        QCOMPARE(read.fXZeroDialogLocation, QPoint(-40, 3000));
        QCOMPARE(read.generalFitParameters.size(), 2);
        QCOMPARE(read.generalFitEquationNameList.size(), 2);
        // The characters 'ABF ' are 0x41424620, which is 1094862368 in decimal, the form in which
        // a code is stored.
        QCOMPARE(store().readString(QStringLiteral("/fImportType"), QString()), QStringLiteral("1094862368"));
    }

    // What the store holds is read into the field and written back as the second text.
    void storedTextReadsAndWritesBack_data()
    {
        // The third column is what the store holds after the record is written again. It equals
        // the second where the text was accepted, apart from the case of colour letters.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");

        QTest::newRow("upper-case colour") << "/fGraphPaperColor" << "#ABCDEF" << "#abcdef";
        QTest::newRow("comma delimiter") << "/fOtherDelimiter" << "," << ",";
        QTest::newRow("space delimiter") << "/fOtherDelimiter" << " " << " ";
        QTest::newRow("semicolon delimiter") << "/fSelectionOtherDelimiter" << ";" << ";";
        QTest::newRow("code 'ABF '") << "/fImportType" << "1094862368" << "1094862368";
        QTest::newRow("negative position") << "/fAverageDialogLocationX" << "-40" << "-40";
        QTest::newRow("other delimiter type, none given") << "/fDelimiterType" << "6" << "6";
        // Values the store cannot give in the field's kind give the tabled default.
        QTest::newRow("word as boolean") << "/fAutoSI" << "abc" << "true";
        QTest::newRow("word as integer") << "/fSkipLines" << "abc" << "0";
        // The whole text has to be a number. "12x" is not cut down to 12 but gives the default of
        // 7.
        QTest::newRow("suffix on integer") << "/fCopySignificantFigures" << "12x" << "7";
        // Reals are written without a trailing ".0", so the default 10.0 comes out as "10".
        QTest::newRow("word as real") << "/fPeakThreshold" << "abc" << "10";
        QTest::newRow("two points in real") << "/fRiseTo" << "1.5.2" << "90";
        QTest::newRow("short colour") << "/fGraphPaperColor" << "#12" << "#dcdcf0";
        QTest::newRow("colour word") << "/fTitleColor" << "blue-ish" << "#000000";
        // A code must be stored as a number, so its four characters are rejected like any other
        // word. The default that takes their place is 'vplx' too, and it is written as 1987079288.
        QTest::newRow("word as code") << "/fExportType" << "vplx" << "1987079288";
    }

    void storedTextReadsAndWritesBack()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, written);
        storeText(key, stored);
        VespolarPreferences record;
        readRecord(freshRecord(record));
        // The store is emptied between read and write. Otherwise the text stored at the start
        // could still be there and pass for something the record wrote.
        clearStore();
        writeRecord(record);
        // The fallback tells a key that was not written from one holding an empty text.
        QCOMPARE(store().readString(key, QStringLiteral("<absent>")), written);
    }

    void importTypeCodeReadsAsItsCharacters()
    {
        storeText(QStringLiteral("/fImportType"), QStringLiteral("1094862368"));
        VespolarPreferences record;
        readRecord(freshRecord(record));
        QCOMPARE(fourCharCodeToString(record.fImportType), QStringLiteral("ABF "));
    }

    // QFont accepts a family with a size, or a full description, but not three fields. Both this
    // text and an empty one must leave the font set by the defaults.
    void rejectedFontTextLeavesTheDefault()
    {
        storeText(QStringLiteral("/fAxisTitleFont"), QStringLiteral("Arial,12,5"));
        storeText(QStringLiteral("/fNotesFont"), QString());
        VespolarPreferences record;
        readRecord(freshRecord(record));
        QCOMPARE(record.axisTitleFont.family(), QStringLiteral("Arial"));
        QCOMPARE(record.axisTitleFont.pointSize(), 12);
        QCOMPARE(record.notesFont.pointSize(), 10);
    }

    // A comma without quotes can be taken as a separator between list items when a settings file
    // is read. The font text has to reach QFont with both its parts.
    void handEditedFontLineReadsWhole()
    {
        appendToStoreFile("fAxisTitleFont=Arial,12\nfScaleBarFont=DejaVu Sans,9\n");
        VespolarPreferences record;
        freshRecord(record);
        // The stored text equals the default font, so the field is first set to something else.
        // Otherwise a read that ignored the key would pass.
        record.axisTitleFont = QFont(QStringLiteral("DejaVu Serif"), 30);
        readRecord(record);
        QCOMPARE(record.axisTitleFont.family(), QStringLiteral("Arial"));
        QCOMPARE(record.axisTitleFont.pointSize(), 12);
        QCOMPARE(record.scaleBarFont.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(record.scaleBarFont.pointSize(), 9);
    }

    // Writing must only touch the preference keys. A write that cleared the store first would lose
    // this entry.
    void unknownKeysAreLeftAlone()
    {
        storeText(QStringLiteral("/someoneElsesKey"), QStringLiteral("kept"));
        VespolarPreferences record;
        readRecord(freshRecord(record));
        writeRecord(record);
        QCOMPARE(store().readString(QStringLiteral("/someoneElsesKey"), QString()), QStringLiteral("kept"));
    }

    // Stored counts of both lists against the entries the store holds.
    void listCounts_data()
    {
        // The same count is stored for both lists, but they differ in what an empty result means:
        // the parameters stay empty, while the library may fall back to its built-in equations.
        QTest::addColumn<int>("storedCount");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("parameters");
        QTest::addColumn<QStringList>("names");

        const QStringList three = {QStringLiteral("n0"), QStringLiteral("n1"), QStringLiteral("n2")};
        QTest::newRow("count of entries") << 3 << 3 << 3 << three;
        // A count of 0 brings the built-in library back even though three entries are stored.
        QTest::newRow("zero") << 0 << 3 << 0 << kBuiltInNames;
        // A negative count differs from 0: it leaves the library empty instead of restoring the
        // built-in equations.
        QTest::newRow("negative") << -1 << 3 << 0 << QStringList();
        QTest::newRow("most negative") << int(0x80000000) << 3 << 0 << QStringList();
        QTest::newRow("below entries") << 2 << 5 << 2 << QStringList{QStringLiteral("n0"), QStringLiteral("n1")};
        // The count must be limited by the entries that exist. Trusting 2147483647 would mean a
        // loop or a list of that size; here reading ends after the three stored entries.
        QTest::newRow("damaged, above entries") << 2147483647 << 3 << 3 << three;
        // With no entry to back the count of 5, the library is treated as absent and becomes the
        // built-in one.
        QTest::newRow("damaged, no entries") << 5 << 0 << 0 << kBuiltInNames;
    }

    void listCounts()
    {
        QFETCH(int, storedCount);
        QFETCH(int, entries);
        QFETCH(int, parameters);
        QFETCH(QStringList, names);
        {
            // The inner scope closes this Settings object before the record is read through
            // another one.
            Settings settings = store();
            settings.write(QStringLiteral("/fGeneralFitParameters_Count"), storedCount);
            settings.write(QStringLiteral("/fGeneralFitEquationList_Count"), storedCount);
            for (int i = 0; i < entries; ++i) {
                // Each value carries its index, so parameter 2 is 2.5 and its name is "n2". An
                // entry read from the wrong place is then visible.
                settings.write(QStringLiteral("/fGeneralFitParameters%1").arg(i), i + 0.5);
                settings.write(QStringLiteral("/fGeneralFitEquationList%1").arg(i), QStringLiteral("e%1").arg(i));
                settings.write(QStringLiteral("/fGeneralFitEquationNameList%1").arg(i), QStringLiteral("n%1").arg(i));
                settings.write(QStringLiteral("/fGeneralFitEquationDescriptionList%1").arg(i), QStringLiteral("d%1").arg(i));
            }
            settings.sync();
        }
        VespolarPreferences record;
        readRecord(freshRecord(record));
        QCOMPARE(record.generalFitParameters.size(), parameters);
        for (int i = 0; i < parameters; ++i)
            QCOMPARE(record.generalFitParameters.at(i), i + 0.5);
        QCOMPARE(record.generalFitEquationNameList, names);
        // The three library lists must keep the same length whatever the count says, since they
        // are used by common index.
        QCOMPARE(record.generalFitEquationList.size(), names.size());
        QCOMPARE(record.generalFitEquationDescriptionList.size(), names.size());
        // Checks that the last description belongs to the last name, "d2" for three entries. An
        // empty list is left out because last() needs an entry, and the built-in texts do not
        // follow this pattern.
        if (names != kBuiltInNames && !names.isEmpty())
            QCOMPARE(record.generalFitEquationDescriptionList.last(), QStringLiteral("d%1").arg(names.size() - 1));
    }

    // The second entry exists but is not a number. It reads as 1.0 and keeps its place, so the
    // parameters after such an entry would not move up by one.
    void parameterMissingBelowItsCountReadsAsOne()
    {
        Settings settings = store();
        settings.write(QStringLiteral("/fGeneralFitParameters_Count"), 2);
        settings.write(QStringLiteral("/fGeneralFitParameters0"), 4.0);
        settings.write(QStringLiteral("/fGeneralFitParameters1"), QStringLiteral("not a number"));
        settings.sync();
        VespolarPreferences record;
        readRecord(freshRecord(record));
        QCOMPARE(record.generalFitParameters, (QList<double>{4.0, 1.0}));
    }

    // Writing a shorter list does not remove the entries beyond its end. The stored count alone
    // decides how many are read.
    void shorterListLeavesOldEntriesUnread()
    {
        VespolarPreferences record;
        freshRecord(record);
        record.generalFitParameters = {1.5, 2.5, 3.5, 4.5, 5.5};
        writeRecord(record);  // five built-in equations and five parameters
        record.generalFitParameters.resize(3);
        // The loop goes over pointers so that the lists in the record are shortened and not copies
        // of them. All three are cut to keep them the same length.
        for (QStringList* list : {&record.generalFitEquationList, &record.generalFitEquationNameList,
                                  &record.generalFitEquationDescriptionList})
            list->resize(3);
        writeRecord(record);

        const Settings settings = store();
        QCOMPARE(settings.readInt(QStringLiteral("/fGeneralFitEquationList_Count"), -1), 3);
        // Index 4 was written the first time and lies beyond the new count of 3, yet it is still
        // in the store.
        QCOMPARE(settings.readString(QStringLiteral("/fGeneralFitEquationNameList4"), QString()), kBuiltInNames.at(4));
        QCOMPARE(settings.readDouble(QStringLiteral("/fGeneralFitParameters4"), 0.0), 5.5);
        VespolarPreferences read;
        readRecord(freshRecord(read));
        // The old entries 3 and 4 must not come back, although their keys can still be read.
        QCOMPARE(read.generalFitEquationNameList, kBuiltInNames.mid(0, 3));
        QCOMPARE(read.generalFitParameters, (QList<double>{1.5, 2.5, 3.5}));
    }

    // An empty library is stored as a count of 0, which a read answers with the built-in
    // equations. An emptied library therefore does not stay empty across a write and a read.
    void emptiedLibraryComesBackBuiltIn()
    {
        VespolarPreferences record;
        freshRecord(record);
        record.generalFitEquationList.clear();
        record.generalFitEquationNameList.clear();
        record.generalFitEquationDescriptionList.clear();
        writeRecord(record);
        QCOMPARE(store().readInt(QStringLiteral("/fGeneralFitEquationList_Count"), -1), 0);
        VespolarPreferences read;
        readRecord(freshRecord(read));
        QCOMPARE(read.generalFitEquationNameList, kBuiltInNames);
        QCOMPARE(read.generalFitEquationList, kBuiltInEquations);
    }
};

int main(int argc, char** argv)
{
    // The application is created before the test object and lives until the tests are done,
    // because the first test uses it through vespolarApp() and fonts need a running GUI
    // application.
    VespolarApplication app(QStringLiteral("Vespolar"), argc, argv);
    // Without this, closing the last window during a test could ask the application to quit.
    app.setQuitOnLastWindowClosed(false);
    PreferencesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preferences.moc"
