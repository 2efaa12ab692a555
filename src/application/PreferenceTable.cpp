/*
 * Binds stored preferences to the fields of a VespolarPreferences record through one table of
 * rows, so that loading, saving and resetting share a single list of keys, kinds and defaults.
 * preferenceRows builds the table afresh for a given record by running five section functions over
 * one RowBuilder, and its rows point into that record, which must therefore outlive them. The
 * PreferenceStore functions walk the rows and hand each to a reader, writer or resetter that
 * switches on its kind. List preferences spread over several keys: a count and numbered entries.
 */
#include "application/PreferenceTable.h"

#include "framework/FourCharCode.h"
#include "framework/Settings.h"
#include "graph-window/VespolarPreferences.h"

#include <QCoreApplication>
#include <QColor>
#include <QFont>
#include <algorithm>

namespace {

QString tr(const char* text)
{
    // The context is given by name because this free function belongs to no QObject class.
    // Translations are looked up under "VespolarApplication", so the texts must be filed under
    // that context to be found.
    return QCoreApplication::translate("VespolarApplication", text);
}

// Appends rows in the order they are given.
class RowBuilder
{
public:
    // The field's type picks the overload: a non-const reference binds only to its exact type, and
    // the default is then converted to match. The kind and the pointer type therefore agree
    // without the caller naming either.
    void add(const char* key, bool& field, bool value) { push(key, PreferenceKind::Boolean, value, &field); }
    void add(const char* key, int& field, int value) { push(key, PreferenceKind::Integer, value, &field); }
    void add(const char* key, double& field, double value) { push(key, PreferenceKind::Real, value, &field); }
    void add(const char* key, QString& field, const QString& value) { push(key, PreferenceKind::Text, value, &field); }
    // The array reference accepts only literals of four characters plus the terminator, so a code
    // of another length does not compile.
    void code(const char* key, quint32& field, const char (&value)[5])
    {
        push(key, PreferenceKind::Code, QVariant::fromValue(fourCharCode(value)), &field);
    }
    // Colours and fonts keep their default as text. It is parsed when a row is read or reset,
    // which lets the same text serve as the fallback passed to the store.
    void colour(const char* key, QColor& field, const char* value)
    {
        push(key, PreferenceKind::Colour, QString::fromLatin1(value), &field);
    }
    void font(const char* key, QFont& field, const char* value)
    {
        push(key, PreferenceKind::Font, QString::fromLatin1(value), &field);
    }
    // A point or size field: two integer keys, the name followed by the two suffixes.
    void pair(const QString& name, int& first, int& second, const char* firstSuffix = "X",
              const char* secondSuffix = "Y", int value = 0)
    {
        // The name and suffix are joined as they stand. With the default suffixes
        // "/fDefaultWindowSize" gives "/fDefaultWindowSizeX" and "/fDefaultWindowSizeY"; both rows
        // share the one default value.
        push(name + QLatin1String(firstSuffix), PreferenceKind::Integer, value, &first);
        push(name + QLatin1String(secondSuffix), PreferenceKind::Integer, value, &second);
    }
    // rx() and ry() return references into the point itself, so the two rows write straight to its
    // coordinates and no copy has to be put back afterwards.
    void location(const char* stem, QPoint& field) { location(stem, field.rx(), field.ry()); }
    void location(const char* stem, int& x, int& y)
    {
        // The stem "Average" becomes "/fAverageDialogLocation", and pair then adds X and Y.
        // Changing a stem changes both stored keys, so positions saved under the old one are no
        // longer picked up.
        pair(QStringLiteral("/f%1DialogLocation").arg(QLatin1String(stem)), x, y);
    }
    // The key names the count, not the values. The default of 0 only fills the row: reading and
    // resetting a list ignore it.
    void list(const char* key, QList<double>& field) { push(key, PreferenceKind::ParameterList, 0, &field); }
    void library(const char* key, EquationLibraryFields fields)
    {
        push(key, PreferenceKind::EquationLibrary, 0, fields);
    }

    QList<PreferenceRow> rows;

private:
    // The kind must match the pointer type held in the field, since the row functions call
    // std::get with the type that the kind implies and a mismatch throws. The public methods keep
    // the two together, which is why this one is private.
    void push(const QString& key, PreferenceKind kind, const QVariant& value, PreferenceField field)
    {
        rows.append(PreferenceRow{key, kind, value, field});
    }
};

// Keep in the order of the key tables: files and windows, dialog positions and bypass
// flags, appearance, measurement, fitting. The store order follows it.
void addFileRows(RowBuilder& b, VespolarPreferences& r)
{
    // The key text alone ties a saved value to its field, and the two names may differ, as in
    // "/fYvsXData" and yVersusX. A field can be renamed freely, but a renamed key loses the saved
    // value and falls back to the default given here.
    b.add("/fLandscapeOutput", r.fLandscapeOutput, true);
    b.add("/fVerticalFraction", r.verticalFraction, 100);
    b.add("/fHorizontalFraction", r.horizontalFraction, 100);
    // Type and signature codes differ only in letter case, and the case matters because the
    // characters themselves make up the number.
    b.code("/fImportType", r.fImportType, "vplx");
    b.code("/fImportSignature", r.fImportSignature, "VpLX");
    b.code("/fExportType", r.fExportType, "vplx");
    b.code("/fExportSignature", r.fExportSignature, "VpLX");
    b.add("/gSelectedFileOpenFilter", r.gSelectedFileOpenFilter, QStringLiteral("Vespolar (*.vplx *.vplt *.vpld)"));
    b.add("/gSelectedFileExportFilter", r.gSelectedFileExportFilter, QStringLiteral("Vespolar ()"));

    b.add("/fYvsXData", r.yVersusX, true);
    b.add("/fSkipLines", r.skipLines, 0);
    b.add("/fSkipLinesAfterTitle", r.skipLinesAfterTitle, 0);
    b.add("/fReadTitles", r.readTitles, true);
    b.add("/fScanTitlesForUnits", r.scanTitlesForUnits, true);
    b.add("/fYOnlySampleInterval", r.yOnlySampleInterval, 1.0);
    b.add("/fDefaultXColumnNumber", r.defaultXColumnNumber, 1);
    b.add("/fDelimiterType", r.delimiterType, 1);
    b.add("/fOtherDelimiter", r.otherDelimiter, QString());
    b.add("/fAutoText", r.autoText, true);

    // A second set of the import settings above, with the same defaults but its own keys and
    // fields, so a change to one set leaves the other alone. A default meant for both has to be
    // edited in both blocks.
    b.add("/fSelectionYvsXData", r.fSelectionYvsXData, true);
    b.add("/fSelectionSkipLines", r.fSelectionSkipLines, 0);
    b.add("/fSelectionSkipLinesAfterTitle", r.fSelectionSkipLinesAfterTitle, 0);
    b.add("/fSelectionReadTitles", r.fSelectionReadTitles, true);
    b.add("/fSelectionScanTitlesForUnits", r.fSelectionScanTitlesForUnits, true);
    b.add("/fSelectionYOnlySampleInterval", r.fSelectionYOnlySampleInterval, 1.0);
    b.add("/fSelectionDefaultXColumnNumber", r.fSelectionDefaultXColumnNumber, 1);
    b.add("/fSelectionDelimiterType", r.fSelectionDelimiterType, 1);
    b.add("/fSelectionOtherDelimiter", r.fSelectionOtherDelimiter, QString());
    b.add("/fSelectionAutoText", r.fSelectionAutoText, true);

    b.add("/fExportVespolarCreator", r.fExportVespolarCreator, false);
    b.add("/fOnlyExportDisplayedData", r.fOnlyExportDisplayedData, true);
    b.add("/fShowExportedGraph", r.fShowExportedGraph, true);
    b.add("/fSaveExportedGraph", r.fSaveExportedGraph, true);
    b.add("/fExportABFInFloatFormat", r.exportABFInFloatFormat, true);
    b.add("/fDrawEveryLineSegment", r.drawEveryLineSegment, false);
    b.add("/fWriteTitles", r.writeTitles, true);
    b.add("/fCopyGraphFormat", r.fCopyGraphFormat, 0);
    b.add("/fCopyIncludeColumnTitles", r.fCopyIncludeColumnTitles, true);
    b.add("/fCopySignificantFigures", r.fCopySignificantFigures, 7);
    b.add("/fClassicFileDialogs", r.fClassicFileDialogs, false);

    b.add("/fSuppressFileNames", r.fSuppressFileNames, false);
    b.add("/fSuppressAnalysisType", r.fSuppressAnalysisType, false);

    b.add("/fAutoSI", r.autoSI, true);
    b.add("/fAutoSIThreshold", r.autoSIThreshold, 1000.0);
    b.add("/fAutoTime", r.autoTime, true);

    b.add("/fDeleteEmpty", r.fDeleteEmpty, true);
    b.add("/fDeletePlainTextLines", r.fDeletePlainTextLines, false);
    b.add("/fDeleteColumnHeaders", r.fDeleteColumnHeaders, false);
    b.add("/fDeleteMixedNumericText", r.fDeleteMixedNumericText, false);

    b.add("/fTabToNextTrace", r.fTabToNextTrace, true);
    b.add("/fDeleteUnusedColumns", r.fDeleteUnusedColumns, false);

    b.add("/fSpreadsheetLocationX", r.spreadsheetLocationX, 0);
    b.add("/fSpreadsheetLocationY", r.spreadsheetLocationY, 0);
    // Width is stored under the X suffix and height under Y, because pair is called with its
    // default suffixes. Both start at 0.
    b.pair(QStringLiteral("/fDefaultWindowSize"), r.fDefaultWindowSize.rwidth(), r.fDefaultWindowSize.rheight());
    b.pair(QStringLiteral("/fDefaultWindowLocation"), r.fDefaultWindowLocation.rx(), r.fDefaultWindowLocation.ry());
}

void addDialogRows(RowBuilder& b, VespolarPreferences& r)
{
    b.location("Average", r.averageDialogLocationX, r.averageDialogLocationY);
    b.location("Review", r.reviewDialogLocationX, r.reviewDialogLocationY);
    b.location("ChangeAxes", r.changeAxesDialogLocationX, r.changeAxesDialogLocationY);
    b.location("Group", r.groupDialogLocationX, r.groupDialogLocationY);
    b.location("AxesOptions", r.fAxesOptionsDialogLocation);
    b.location("Notes", r.notesDialogLocationX, r.notesDialogLocationY);
    b.location("IntervalBar", r.intervalBarDialogLocationX, r.intervalBarDialogLocationY);
    b.location("Symbol", r.symbolDialogLocationX, r.symbolDialogLocationY);
    b.location("ScaleOffset", r.fScaleOffsetDialogLocation);
    b.location("Normalize", r.normalizeDialogLocationX, r.normalizeDialogLocationY);
    b.location("Mouse", r.fMouseDialogLocation);
    b.location("BaseRange", r.fBaseRangeDialogLocation);
    b.location("MouseClick", r.fMouseClickDialogLocation);
    b.location("Raster", r.fRasterDialogLocation);
    b.location("Filter", r.filterDialogLocationX, r.filterDialogLocationY);
    b.location("PowerSpectrum", r.powerSpectrumDialogLocationX, r.powerSpectrumDialogLocationY);
    b.location("Histogram", r.histogramDialogLocationX, r.histogramDialogLocationY);
    b.location("Peak", r.peakDialogLocationX, r.peakDialogLocationY);
    b.location("MouseMeasure", r.fMouseMeasureDialogLocation);
    b.location("CursorMeasure", r.fCursorMeasureDialogLocation);
    b.location("Range", r.rangeDialogLocationX, r.rangeDialogLocationY);
    b.location("Exponential", r.exponentialDialogLocationX, r.exponentialDialogLocationY);
    b.location("AppendFitted", r.appendFittedDialogLocationX, r.appendFittedDialogLocationY);
    b.location("MaskSelected", r.maskSelectedDialogLocationX, r.maskSelectedDialogLocationY);
    b.location("AssignTraceColumns", r.assignTraceColumnsDialogLocationX, r.assignTraceColumnsDialogLocationY);
    b.location("Delete", r.deleteDialogLocationX, r.deleteDialogLocationY);
    b.location("Select", r.fSelectDialogLocation);
    b.location("CrossCorrelate", r.crossCorrelateDialogLocationX, r.crossCorrelateDialogLocationY);
    b.location("Correlate", r.fCorrelateDialogLocation);
    b.location("Tidy", r.fTidyDialogLocation);
    b.location("XZero", r.fXZeroDialogLocation);
    b.location("GeneralFit", r.generalFitDialogLocationX, r.generalFitDialogLocationY);
    b.location("GeneralFitInitialize", r.fGeneralFitInitializeDialogLocation);

    // Passes its own suffixes, so the keys are "/fNotesDialogWidth" and "/fNotesDialogHeight",
    // each with a default of 500. The stem stands apart from "/fNotesDialogLocation", which the
    // Notes row above uses.
    b.pair(QStringLiteral("/fNotesDialog"), r.notesDialogWidth, r.notesDialogHeight, "Width", "Height", 500);

    b.add("/fBypassPeakDialog", r.bypassPeakDialog, false);
    b.add("/fBypassMouseMeasureDialog", r.bypassMouseMeasureDialog, false);
    b.add("/fBypassCursorMeasureDialog", r.bypassCursorMeasureDialog, false);
    b.add("/fBypassExponentialDialog", r.bypassExponentialDialog, false);
    b.add("/fBypassBaselineDialog", r.bypassBaselineDialog, false);
    b.add("/fBypassNormalizeDialog", r.bypassNormalizeDialog, false);
}

void addAppearanceRows(RowBuilder& b, VespolarPreferences& r)
{
    b.add("/fAutoAdjustAxisTitleFont", r.autoAdjustAxisTitleFont, true);
    b.font("/fAxisTitleFont", r.axisTitleFont, "Arial,12");
    b.font("/fAxisLabelFont", r.axisLabelFont, "Arial,12");
    b.font("/fNotesFont", r.notesFont, "Arial,10");
    b.font("/fScaleBarFont", r.scaleBarFont, "Arial,12");
    b.font("/fGraphTitleFont", r.graphTitleFont, "Arial,12");
    b.add("/fGroupAxisTitlesDisplayed", r.groupAxisTitlesDisplayed, true);
    b.add("/fVerticalYTitles", r.verticalYTitles, true);
    b.add("/fAxesDisplayed", r.axesDisplayed, true);
    b.add("/fAllXAxesDisplayed", r.allXAxesDisplayed, true);
    b.add("/fXScaleBarsDisplayed", r.xScaleBarsDisplayed, false);
    b.add("/fYScaleBarsDisplayed", r.yScaleBarsDisplayed, false);
    b.add("/fXBarLockedToY", r.xBarLockedToY, true);
    b.add("/fHorizontalMajorGridDisplayed", r.horizontalMajorGridDisplayed, false);
    b.add("/fHorizontalMinorGridDisplayed", r.horizontalMinorGridDisplayed, false);
    b.add("/fVerticalMajorGridDisplayed", r.verticalMajorGridDisplayed, false);
    b.add("/fVerticalMinorGridDisplayed", r.verticalMinorGridDisplayed, false);
    b.add("/fGraphFileNameDisplayed", r.graphFileNameDisplayed, false);
    b.add("/fEventsDisplayed", r.eventsDisplayed, false);
    b.add("/fEventNotesDisplayed", r.eventNotesDisplayed, false);
    b.add("/fEventNotesCascade", r.eventNotesCascade, false);
    b.add("/fLegendDisplayed", r.legendDisplayed, false);
    b.add("/fNotesDisplayed", r.notesDisplayed, false);
    b.add("/fAxisLineThickness", r.axisLineThickness, 0.5);
    b.add("/fScaleBarThickness", r.scaleBarThickness, 4.0);
    b.add("/fGridLineThickness", r.gridLineThickness, 0.5);
    b.add("/fMajorXTickLength", r.majorXTickLength, 6);
    b.add("/fMinorXTickLength", r.minorXTickLength, 3);
    b.add("/fMajorYTickLength", r.majorYTickLength, 8);
    b.add("/fMinorYTickLength", r.minorYTickLength, 4);
    b.add("/fXTicksInside", r.xTicksInside, false);
    b.add("/fXTicksOutside", r.xTicksOutside, true);
    b.add("/fYTicksInside", r.yTicksInside, false);
    b.add("/fYTicksOutside", r.yTicksOutside, true);

    b.add("/fTitleBelowIntervalBar", r.titleBelowIntervalBar, false);
    b.add("/fRasterAutoAdjust", r.rasterAutoAdjust, true);
    b.add("/fRasterForceScaleBar", r.rasterForceScaleBar, true);

    // These texts have to be valid colours: readRow falls back to them when a stored text cannot
    // be parsed, and nothing stands behind them.
    b.colour("/fDefaultTraceColor", r.defaultTraceColor, "#281890");
    b.colour("/fGraphPaperColor", r.graphPaperColor, "#DCDCF0");
    b.colour("/fFeedbackColor", r.feedbackColor, "#0000FF");
    b.colour("/fAxisLineColor", r.axisLineColor, "#000000");
    b.colour("/fAxisLabelColor", r.axisLabelColor, "#000000");
    b.colour("/fTitleColor", r.titleColor, "#000000");
    b.colour("/fNotesColor", r.notesColor, "#000000");

    b.add("/fCombineEveryNth", r.combineEveryNth, 2);
    b.add("/fCombineGroupsOfN", r.combineGroupsOfN, 4);
    b.add("/fNumberFromZero", r.numberFromZero, false);

    b.add("/fSymbolDisplay", r.fSymbolDisplay, true);
}

void addMeasurementRows(RowBuilder& b, VespolarPreferences& r)
{
    b.add("/fCalculateAverage", r.calculateAverage, true);
    b.add("/fCalculateEnsembleSEM", r.calculateEnsembleSEM, false);
    b.add("/fCalculateEnsembleSD", r.calculateEnsembleSD, false);
    b.add("/fCalculateEnsembleVar", r.calculateEnsembleVar, false);
    b.add("/fCalculateResidualVar", r.calculateResidualVar, false);
    b.add("/fCalculateTrialToTrialVar", r.calculateTrialToTrialVar, false);
    b.add("/fIncludeErrorBars", r.includeErrorBars, false);
    b.add("/fIncludeConfidenceLimits", r.includeConfidenceLimits, false);

    // The range settings in this section come as absolute limits that start at 0.0 and as separate
    // fractions with useful defaults. They are independent rows: loading one pair does not
    // recompute the other.
    b.add("/fBaselineType", r.baselineType, 0);
    b.add("/fBaselineAllGroups", r.baselineAllGroups, true);
    b.add("/fBaselineMin", r.baselineMin, 0.0);
    b.add("/fBaselineMax", r.baselineMax, 0.0);
    b.add("/fBaseline2ndMin", r.baseline2ndMin, 0.0);
    b.add("/fBaseline2ndMax", r.baseline2ndMax, 0.0);
    b.add("/fBaselineMinFraction", r.baselineMinFraction, 0.0);
    b.add("/fBaselineMaxFraction", r.baselineMaxFraction, 0.05);
    b.add("/fBaseline2ndMinFraction", r.baseline2ndMinFraction, 0.95);
    b.add("/fBaseline2ndMaxFraction", r.baseline2ndMaxFraction, 1.0);
    b.colour("/fBaselineColor", r.fBaselineColor, "#0000FF");

    b.add("/fPowerSpectrumPointsPerSegment", r.powerSpectrumPointsPerSegment, 1024);
    b.add("/fPowerSpectrumProcessInSegments", r.powerSpectrumProcessInSegments, false);
    b.add("/fPowerSpectrumSegmentPointsIsPowerOfTwo", r.powerSpectrumSegmentPointsIsPowerOfTwo, false);
    b.add("/fPowerSpectrumRangeMin", r.powerSpectrumRangeMin, 0.0);
    b.add("/fPowerSpectrumRangeMax", r.powerSpectrumRangeMax, 0.0);
    b.add("/fPowerSpectrumRangeMinFraction", r.powerSpectrumRangeMinFraction, 0.2);
    b.add("/fPowerSpectrumRangeMaxFraction", r.powerSpectrumRangeMaxFraction, 0.9);
    b.add("/fPowerSpectrumAllGroups", r.powerSpectrumAllGroups, false);

    b.add("/fSimpleHistogram", r.simpleHistogram, true);
    b.add("/fBinWidth", r.binWidth, 0.0);
    b.add("/fZeroCenteredBins", r.zeroCenteredBins, true);
    b.add("/fIncludeHistogramErrorBars", r.includeHistogramErrorBars, true);
    b.add("/fIncludeHistogramConfidenceIntervals", r.includeHistogramConfidenceIntervals, true);
    b.add("/fIncludeResampledHistogram", r.includeResampledHistogram, false);
    b.add("/fNumberOfTimesToResample", r.numberOfTimesToResample, 200);
    b.add("/fHistogramRangeMin", r.histogramRangeMin, 0.0);
    b.add("/fHistogramRangeMax", r.histogramRangeMax, 0.0);
    b.add("/fHistogramRangeMinFraction", r.histogramRangeMinFraction, 0.2);
    b.add("/fHistogramRangeMaxFraction", r.histogramRangeMaxFraction, 0.9);
    b.add("/fHistogramAllGroups", r.histogramAllGroups, false);

    b.add("/fPeakDirection", r.peakDirection, 0);
    b.add("/fPeakType", r.peakType, 2);
    b.add("/fPercentageThreshold", r.percentageThreshold, true);
    b.add("/fPeakThreshold", r.peakThreshold, 10.0);
    b.add("/fMaxValleyPercent", r.maxValleyPercent, 50.0);
    b.add("/fPeakAmplitude", r.peakAmplitude, true);
    b.add("/fPeakAverage", r.peakAverage, false);
    b.add("/fPeakAverageFrom", r.peakAverageFrom, 0.0);
    b.add("/fPeakAverageTo", r.peakAverageTo, 0.0);
    b.add("/fPeakLocation", r.peakLocation, false);
    b.add("/fPeakRise", r.peakRise, false);
    b.add("/fRiseFrom", r.riseFrom, 10.0);
    b.add("/fRiseTo", r.riseTo, 90.0);
    b.add("/fPeakWidth", r.peakWidth, false);
    b.add("/fWidthAt", r.widthAt, 50.0);
    b.add("/fPeakDecay", r.peakDecay, false);
    b.add("/fDecayFrom", r.decayFrom, 100.0);
    b.add("/fDecayTo", r.decayTo, 50.0);
    b.add("/fPeakBaseline", r.peakBaseline, false);
    b.add("/fPeakOnset", r.peakOnset, false);
    b.add("/fOnsetAt", r.onsetAt, 5.0);
    // The underscore belongs to the stored key although the field name has none, so it must stay
    // for saved values to be found.
    b.add("/fPeakMultiEpisode_StartNewTable", r.peakMultiEpisodeStartNewTable, true);
    b.add("/fPeakMultiEpisode_AddEpisodeColumn", r.peakMultiEpisodeAddEpisodeColumn, false);
    b.add("/fPeakRestrictRange", r.peakRestrictRange, true);
    b.add("/fPeakRangeMin", r.peakRangeMin, 0.0);
    b.add("/fPeakRangeMax", r.peakRangeMax, 0.0);
    b.add("/fPeakRangeMinFraction", r.peakRangeMinFraction, 0.1);
    b.add("/fPeakRangeMaxFraction", r.peakRangeMaxFraction, 0.9);
    b.add("/fPeakMeasureAllGroups", r.peakMeasureAllGroups, false);

    b.add("/fMouseMeasureType", r.mouseMeasureType, 1);
    b.add("/fMeasureXY", r.measureXY, 3);
    b.add("/fMeasureAvAmplitude", r.measureAvAmplitude, true);
    b.add("/fMeasureArea", r.measureArea, false);
    b.add("/fCountPoints", r.countPoints, false);
    b.add("/fMeasureStdDeviation", r.measureStdDeviation, false);
    b.add("/fMeasureStandardError", r.measureStandardError, false);
    b.add("/fMeasureVariance", r.measureVariance, false);
    b.add("/fMeasureMinimumLevel", r.measureMinimumLevel, false);
    b.add("/fMeasureMaximumLevel", r.measureMaximumLevel, false);
    b.add("/fMeasure", r.measure, 0.5);
    b.add("/fMeasureMin", r.measureMin, 0.0);
    b.add("/fMeasureMax", r.measureMax, 0.0);
    b.add("/fMeasureMinFraction", r.measureMinFraction, 0.4);
    b.add("/fMeasureMaxFraction", r.measureMaxFraction, 0.6);
    b.add("/fMeasureAllGroups", r.measureAllGroups, false);

    b.add("/fNormalizeType", r.normalizeType, 0);
    b.add("/fNormalizePeakDirection", r.normalizePeakDirection, 0);
    b.add("/fAdjustAxes", r.adjustAxes, true);
    b.add("/fNormalizeRangeMin", r.normalizeRangeMin, 0.0);
    b.add("/fNormalizeRangeMax", r.normalizeRangeMax, 0.0);
    b.add("/fNormalizeRangeMinFraction", r.normalizeRangeMinFraction, 0.1);
    b.add("/fNormalizeRangeMaxFraction", r.normalizeRangeMaxFraction, 0.9);

    b.add("/fFilterAllGroups", r.filterAllGroups, true);
}

void addFittingRows(RowBuilder& b, VespolarPreferences& r)
{
    b.add("/fExponentialFitMethod", r.exponentialFitMethod, 1);
    b.add("/fNumberOfExponentials", r.numberOfExponentials, 1);
    b.add("/fAddedConstant", r.addedConstant, false);
    b.add("/fIncludeExponentialGoodnessOfFit", r.includeExponentialGoodnessOfFit, false);
    b.add("/fExponentialRangeMin", r.exponentialRangeMin, 0.0);
    b.add("/fExponentialRangeMax", r.exponentialRangeMax, 0.0);
    b.add("/fExponentialRangeMinFraction", r.exponentialRangeMinFraction, 0.2);
    b.add("/fExponentialRangeMaxFraction", r.exponentialRangeMaxFraction, 0.9);
    b.add("/fAppendExponentialFit", r.appendExponentialFit, false);
    b.add("/fLimitAppendRangeExponentialFit", r.limitAppendRangeExponentialFit, false);
    b.colour("/fExponentialFitColor", r.exponentialFitColor, "#FF0000");

    b.add("/fLinearRangeMin", r.linearRangeMin, 0.0);
    b.add("/fLinearRangeMax", r.linearRangeMax, 0.0);
    b.add("/fLinearRangeMinFraction", r.linearRangeMinFraction, 0.2);
    b.add("/fLinearRangeMaxFraction", r.linearRangeMaxFraction, 0.9);
    b.add("/fAppendLinearFit", r.appendLinearFit, false);
    b.add("/fLimitAppendRangeLinearFit", r.limitAppendRangeLinearFit, false);
    b.colour("/fLinearFitColor", r.linearFitColor, "#00FF00");

    // Equation and name repeat the third entry of appendBuiltInEquations. Change them together, or
    // the default will no longer correspond to an entry in the library.
    b.add("/fGeneralFitEquation", r.generalFitEquation, QStringLiteral("slope * x"));
    // Translated each time the table is built, so the default follows the translation in force at
    // that moment. A name already saved is read back as it was written.
    b.add("/fGeneralFitEquationName", r.generalFitEquationName, tr("Linear Fit Through Zero"));
    b.add("/fGeneralFitSSEMinimization", r.generalFitSSEMinimization, true);
    b.add("/fGeneralFitPrecision", r.generalFitPrecision, 0.05);
    b.add("/fGeneralFitRangeMin", r.generalFitRangeMin, 0.0);
    b.add("/fGeneralFitRangeMax", r.generalFitRangeMax, 0.0);
    b.add("/fGeneralFitRangeMinFraction", r.generalFitRangeMinFraction, 0.2);
    b.add("/fGeneralFitRangeMaxFraction", r.generalFitRangeMaxFraction, 0.9);
    b.add("/fAppendGeneralFit", r.appendGeneralFit, false);
    b.add("/fLimitAppendRangeGeneralFit", r.limitAppendRangeGeneralFit, false);
    b.colour("/fGeneralFitColor", r.generalFitColor, "#0000FF");
    b.add("/fManualInitialization", r.fManualInitialization, true);
    // Only the count sits under this key. The values go under kGeneralFitParametersKey followed by
    // their index, which readRow and writeRow add themselves.
    b.list("/fGeneralFitParameters_Count", r.generalFitParameters);
    // The order is equations, names, descriptions. All three are lists of the same type, so a swap
    // here would compile and put the texts into the wrong lists.
    b.library("/fGeneralFitEquationList_Count",
              {&r.generalFitEquationList, &r.generalFitEquationNameList, &r.generalFitEquationDescriptionList});
}
// Keep in the order of the key tables (end).

QColor parsedColour(const QString& text, const QString& fallback)
{
    // An unreadable stored text gives an invalid colour, which is replaced by the row's default
    // instead of reaching the record.
    const QColor colour = QColor::fromString(text);
    return colour.isValid() ? colour : QColor::fromString(fallback);
}

// Makes the key of one list entry by adding the plain decimal index, without padding: index 12
// appends "12". entriesPresent accepts just this form, so the two must change together.
QString indexedKey(const char* name, qsizetype i)
{
    return QLatin1String(name) + QString::number(i);
}

// How many of the indexed keys name + "0", name + "1", ... the store holds, counting only
// the decimal forms the writer makes. A damaged count is lowered to this before anything
// is sized, so it cannot make the reader loop or allocate beyond what is there.
qsizetype entriesPresent(const Settings& store, const char* name)
{
    const QString prefix = QLatin1String(name + 1);  // child keys carry no leading "/"
    qsizetype present = 0;
    for (const QString& key : store.childKeys()) {
        if (!key.startsWith(prefix))
            continue;
        const QString digits = key.mid(prefix.size());
        bool ok = false;
        // A tail that is not a whole number leaves ok false, so a key that merely starts with the
        // same text is not counted.
        const qlonglong index = digits.toLongLong(&ok);
        // Turning the number back into text rejects other spellings of the same index. The tail
        // "05" parses as 5, but 5 is written "5", so the key is skipped; otherwise "5" and "05"
        // would count as two entries.
        if (ok && index >= 0 && QString::number(index) == digits)
            ++present;
    }
    return present;
}

// Gives the number of list entries to read, never more than the store holds. A stored count of
// 1000000 with three numbered keys yields 3, while a count of 2 with the same keys yields 2.
qsizetype boundedCount(const Settings& store, const QString& countKey, const char* name)
{
    const int count = store.readInt(countKey, 0);
    // Zero and negative counts go back unchanged and skip the scan of the keys. The callers' loops
    // then run no times.
    if (count <= 0)
        return count;
    // This is a number of keys, not proof that they run from 0 without a gap. With only entries 0
    // and 2 present the result is at most 2, so index 1 is asked for and gets the fallback passed
    // with the read.
    return std::min<qsizetype>(count, entriesPresent(store, name));
}

// Loads one row into its field, passing the row's default to the store as the fallback. A new
// PreferenceKind needs a case here, in writeRow and in setRowDefault, as none of the three
// switches has a default branch.
void readRow(const PreferenceRow& row, const Settings& store)
{
    const QString& key = row.key;
    const QVariant& value = row.defaultValue;
    switch (row.kind) {
    case PreferenceKind::Boolean:
        *std::get<bool*>(row.field) = store.readBool(key, value.toBool());
        break;
    case PreferenceKind::Integer:
        *std::get<int*>(row.field) = store.readInt(key, value.toInt());
        break;
    // The store handles signed integers, so the default goes in as qint32 and the result comes
    // back as quint32. The bits survive both ways, even for a code whose top bit is set and which
    // therefore looks negative in the store.
    case PreferenceKind::Code:
        *std::get<quint32*>(row.field) = quint32(store.readInt(key, qint32(value.toUInt())));
        break;
    case PreferenceKind::Real:
        *std::get<double*>(row.field) = store.readDouble(key, value.toDouble());
        break;
    case PreferenceKind::Text:
        *std::get<QString*>(row.field) = store.readString(key, value.toString());
        break;
    case PreferenceKind::Colour:
        *std::get<QColor*>(row.field) = parsedColour(store.readString(key, value.toString()), value.toString());
        break;
    case PreferenceKind::Font: {
        QFont* field = std::get<QFont*>(row.field);
        // Parsing works on a copy, and the field is assigned only on success. A damaged font text
        // thus leaves the record's present font in place, not the row's default.
        QFont font = *field;
        if (font.fromString(store.readString(key, value.toString())))
            *field = font;
        break;
    }
    case PreferenceKind::ParameterList: {
        QList<double>* parameters = std::get<QList<double>*>(row.field);
        const qsizetype count = boundedCount(store, key, kGeneralFitParametersKey);
        // Cleared before filling, so reading into a record that is already in use replaces its
        // parameters instead of adding to them. An entry that is absent below the count is read as
        // 1.0.
        parameters->clear();
        for (qsizetype i = 0; i < count; ++i)
            parameters->append(store.readDouble(indexedKey(kGeneralFitParametersKey, i), 1.0));
        break;
    }
    case PreferenceKind::EquationLibrary: {
        const EquationLibraryFields lists = std::get<EquationLibraryFields>(row.field);
        // The equations alone decide the count. A name or description missing for an index is read
        // as an empty text, which keeps the three lists the same length.
        const qsizetype count = boundedCount(store, key, kEquationListKey);
        lists.equations->clear();
        lists.names->clear();
        lists.descriptions->clear();
        // Zero stands for "nothing stored" and brings in the built-in equations. A positive count
        // with no entries behind it is lowered to 0 and ends here too, as does a library that was
        // saved empty. The lists are cleared first because appendBuiltInEquations only appends.
        if (count == 0)
            PreferenceStore::appendBuiltInEquations(*lists.equations, *lists.names, *lists.descriptions);
        for (qsizetype i = 0; i < count; ++i) {
            lists.equations->append(store.readString(indexedKey(kEquationListKey, i), QString()));
            lists.names->append(store.readString(indexedKey(kEquationNameListKey, i), QString()));
            lists.descriptions->append(store.readString(indexedKey(kEquationDescriptionListKey, i), QString()));
        }
        break;
    }
    }
}

// Saves one row in the form that readRow expects, so a change of format in one must be made in the
// other. The row's default plays no part: a value equal to it is written all the same.
void writeRow(const PreferenceRow& row, Settings& store)
{
    const QString& key = row.key;
    switch (row.kind) {
    case PreferenceKind::Boolean:
        store.write(key, *std::get<bool*>(row.field));
        break;
    case PreferenceKind::Integer:
        store.write(key, *std::get<int*>(row.field));
        break;
    case PreferenceKind::Code:
        // Goes through qint32 to keep the bit pattern; readRow converts it back to quint32.
        store.write(key, int(qint32(*std::get<quint32*>(row.field))));
        break;
    case PreferenceKind::Real:
        store.write(key, *std::get<double*>(row.field));
        break;
    case PreferenceKind::Text:
        store.write(key, *std::get<QString*>(row.field));
        break;
    case PreferenceKind::Colour:
        // name() gives "#RRGGBB", which carries no alpha, so a partly transparent colour comes
        // back opaque.
        store.write(key, std::get<QColor*>(row.field)->name());
        break;
    case PreferenceKind::Font:
        store.write(key, std::get<QFont*>(row.field)->toString());
        break;
    case PreferenceKind::ParameterList: {
        const QList<double>& parameters = *std::get<QList<double>*>(row.field);
        // Entries left from a longer list are not removed here; the count hides them. After five
        // parameters are replaced by three, indexes 3 and 4 may remain in the store, but the count
        // of 3 stops the reader before them.
        store.write(key, int(parameters.size()));
        for (qsizetype i = 0; i < parameters.size(); ++i)
            store.write(indexedKey(kGeneralFitParametersKey, i), parameters.at(i));
        break;
    }
    case PreferenceKind::EquationLibrary: {
        const EquationLibraryFields lists = std::get<EquationLibraryFields>(row.field);
        const qsizetype count = lists.equations->size();
        store.write(key, int(count));
        // The three lists are kept the same length; a shorter one writes empty texts.
        for (qsizetype i = 0; i < count; ++i) {
            // at() needs a valid index and has one, because count is the length of this very list.
            // The names and descriptions use value(), which returns an empty text past the end.
            store.write(indexedKey(kEquationListKey, i), lists.equations->at(i));
            store.write(indexedKey(kEquationNameListKey, i), lists.names->value(i));
            store.write(indexedKey(kEquationDescriptionListKey, i), lists.descriptions->value(i));
        }
        break;
    }
    }
}

// Puts the row's default into its field without consulting a store. Starting from the same default
// values as readRow keeps a reset record in line with one read from a store that has no saved
// values.
void setRowDefault(const PreferenceRow& row)
{
    const QVariant& value = row.defaultValue;
    switch (row.kind) {
    case PreferenceKind::Boolean:
        *std::get<bool*>(row.field) = value.toBool();
        break;
    case PreferenceKind::Integer:
        *std::get<int*>(row.field) = value.toInt();
        break;
    case PreferenceKind::Code:
        *std::get<quint32*>(row.field) = value.toUInt();
        break;
    case PreferenceKind::Real:
        *std::get<double*>(row.field) = value.toDouble();
        break;
    case PreferenceKind::Text:
        *std::get<QString*>(row.field) = value.toString();
        break;
    case PreferenceKind::Colour:
        *std::get<QColor*>(row.field) = QColor::fromString(value.toString());
        break;
    case PreferenceKind::Font: {
        // Starts from a fresh QFont, unlike readRow, so nothing of the record's earlier font
        // carries over into the default.
        QFont font;
        font.fromString(value.toString());
        *std::get<QFont*>(row.field) = font;
        break;
    }
    case PreferenceKind::ParameterList:
        // The default is an empty list, the same result as reading a count of 0.
        std::get<QList<double>*>(row.field)->clear();
        break;
    case PreferenceKind::EquationLibrary: {
        const EquationLibraryFields lists = std::get<EquationLibraryFields>(row.field);
        lists.equations->clear();
        lists.names->clear();
        lists.descriptions->clear();
        // The library's default is the built-in set, not an empty list. Clearing first keeps a
        // second reset from doubling the entries.
        PreferenceStore::appendBuiltInEquations(*lists.equations, *lists.names, *lists.descriptions);
        break;
    }
    }
}

} // namespace

// The returned rows hold pointers into the record, so they are valid only while it lives and stays
// at the same address. Assigning through a row changes the record at once. Rows made for one
// record say nothing about another: each needs its own table.
QList<PreferenceRow> preferenceRows(VespolarPreferences& record)
{
    RowBuilder builder;
    // The calls run in the order in which rows are to be stored, since the builder only appends
    // and writePreferences walks the list from front to back.
    addFileRows(builder, record);
    addDialogRows(builder, record);
    addAppearanceRows(builder, record);
    addMeasurementRows(builder, record);
    addFittingRows(builder, record);
    return builder.rows;
}

namespace PreferenceStore {

// Resets the whole table and then sets the few fields that have no row. Those fields have no key
// either, so readPreferences and writePreferences leave them untouched; a new field without a row
// needs its starting value here.
void setStateDefaults(VespolarPreferences& record)
{
    for (const PreferenceRow& row : preferenceRows(record))
        setRowDefault(row);
    record.fNumberOfToolbars = 2;
    record.fToolbarsAtBottom = true;
    record.fBypassTextImportDialog = false;
    record.osx107WarningPending = true;
    record.graphColorsChanged = false;
}

// Assigns the fields that have rows. The others keep what they hold, so a new record should go
// through setStateDefaults first.
void readPreferences(VespolarPreferences& record, const Settings& store)
{
    for (const PreferenceRow& row : preferenceRows(record))
        readRow(row, store);
}

// The record is only read, yet it cannot be const, because preferenceRows needs pointers through
// which the other functions assign.
void writePreferences(VespolarPreferences& record, Settings& store)
{
    for (const PreferenceRow& row : preferenceRows(record))
        writeRow(row, store);
}

// Appends one text to each list per equation, so an equation, its name and its description share
// an index. A new entry must add to all three, or the later ones shift against each other. The
// lists are not cleared here; callers that want only the built-in set do that first.
void appendBuiltInEquations(QStringList& equations, QStringList& names, QStringList& descriptions)
{
    // Layout marks stay outside tr(), so translators see plain sentences and a change of spacing
    // does not alter the lookup texts.
    const QString paragraph = QStringLiteral(" \n\n");
    const QString line = QStringLiteral("\n");
    const QString spacedLine = QStringLiteral(" \n");

    names << tr("Hill Equation: Dose-Response");
    // For positive N the curve rises from 0 at x = 0 towards Amplitude. At x = Kd the ratio is 1,
    // so the value is Amplitude * (1 - 1/2), half the maximum whatever N is.
    equations << QStringLiteral("Amplitude * ( 1 - 1/( 1 + (x/Kd)^N ) )");
    descriptions << tr("Used to fit dose-response curves ('x' = agonist concentration).") + paragraph
                        + tr("Amplitude = maximum response amplitude") + line
                        + tr("Kd = dissociation constant (similar to EC50)") + line
                        + tr("N = Hill coefficient (index of cooperativity)");

    names << tr("Hill Equation: Dose-Inhibition");
    // The mirror image of the dose-response curve: Amplitude at x = 0, half of it at x = Kd,
    // falling towards 0. For the same parameters the two add up to Amplitude at each x.
    equations << QStringLiteral("Amplitude * ( 1 / ( 1 + (x/Kd)^N ) ) ");
    descriptions << tr("Used to fit dose-inhibition curves ('x' = antagonist concentration).") + paragraph
                        + tr("Amplitude = maximum response amplitude") + line
                        + tr("Kd = dissociation constant (similar to IC50)") + line
                        + tr("N = Hill coefficient (index of cooperativity)");

    names << tr("Linear Fit Through Zero");
    equations << QStringLiteral("slope * x");
    descriptions << tr("Straight line through (0,0).") + paragraph
                        + tr("Use instead of standard linear regression when theory") + spacedLine
                        + tr("predicts that data will have zero amplitude at x = 0.");

    names << tr("Parabola Through Zero: Variance-Mean");
    // Crosses zero at x = 0 and x = slope / b, with its peak halfway between. With slope 4 and b 1
    // the zeros are 0 and 4, and the peak at x = 2 is 8 - 4 = 4.
    equations << QStringLiteral("slope * x - b * x * x");
    descriptions << tr("An inverted parabola that passes through (0,0).") + paragraph
                        + tr("Can be used for fitting variance-mean plots,") + spacedLine
                        + tr("where the noise variance has been subtracted.") + spacedLine
                        + tr("slope = unitary conductance") + spacedLine
                        + tr("'b' is related to probability of unitary event");

    names << tr("Lorentzian Function: Noise Power");
    equations << QStringLiteral("Amplitude / ( x^2 + f0^2 )");
    descriptions << tr("Used to fit power spectra of channel noise ('x' = frequency).") + paragraph
                        + tr("Amplitude = noise power density at low frequencies.") + line
                        + tr("f0 = Lorentzian frequency");
}

} // namespace PreferenceStore
