/*
 * Builds, once, the list that ties each settings member of the view to its default, any preference
 * and its copying rules, and looks entries up by name. Four small templates, constant, preference,
 * exchanged and other, each fill a ViewSetting for one kind of row, so a row states just what sets
 * it apart. buildTable lists the rows in step order, viewSettings keeps the result for the life of
 * the program, and findViewSetting searches it. The rows hold pointers to members rather than
 * addresses, so one shared table serves every GraphView and GraphPreferences object.
 */
#include "graph-view/ViewSettings.h"

#include <cstring>
#include <type_traits>

namespace {

using Default = ViewSetting::Default;
using Group = ViewSetting::OptionGroup;

// A row whose default is fixed in the table and which has no preference. T is deduced from the
// member pointer alone: std::type_identity_t keeps value out of the deduction and lets it convert
// to the member's type. Without it, a literal of another type, such as 0 for a double member,
// would give two answers for T and the call would not compile. The conversion is an ordinary one,
// so 0.5 passed for an int member would become 0 without an error.
template <class T>
ViewSetting constant(const char* name, T GraphView::*member, std::type_identity_t<T> value, int step)
{
    // The initializer is positional and must follow the order of ViewSetting's fields. The two
    // bools, copiedWithView and analysisSetting, stand side by side, so swapping them would still
    // compile and would change what gets copied. ViewSettingField<T> turns into the variant
    // alternative with the same T, so a member whose type is missing from ViewSettingVariant fails
    // to compile here.
    return {name, ViewSettingField<T>{member, nullptr, value}, Default::Constant, nullptr, step, true, false,
            Group::None};
}

// A row whose default lives in a preference; it holds a pointer to the preference, not its value,
// so it stays right when the preference changes. Both pointers deduce the same T, so a member and
// a preference of different types do not compile. The key is written out because it can differ
// from the name: peakMultiEpisodeStartNewTable goes with /fPeakMultiEpisode_StartNewTable. With 8,
// true, baselineType joins the analysis settings without a group; with 8, true, Group::Peak,
// peakDirection joins both.
template <class T>
ViewSetting preference(const char* name, T GraphView::*member, T GraphPreferences::*pref, const char* key,
                       int step, bool analysis = false, Group group = Group::None)
{
    // T{} only fills the constant slot and is not the default of the row. Code that walks the
    // table has to look at defaultKind before it reads the field, or it would take false, 0 or an
    // empty string for a real setting. copiedWithView is true whatever analysis says, so the two
    // ways of copying stay independent.
    return {name, ViewSettingField<T>{member, pref, T{}}, Default::Preference, key, step, true, analysis, group};
}

// A constant default whose member "Copy/Paste Analysis Settings" exchanges with a preference.
template <class T>
ViewSetting exchanged(const char* name, T GraphView::*member, std::type_identity_t<T> value,
                      T GraphPreferences::*pref, const char* key, Group group = Group::None)
{
    // The row carries both a constant and a preference pointer, and defaultKind says which one is
    // the default. A view therefore starts from value even though a preference exists: the default
    // of peakMeasureAllGroups is false whatever its preference holds. Code that took a non-null
    // preference pointer as a sign of Default::Preference would get these rows wrong. The step is
    // fixed at 8, the block in which every row of this kind stands; a row for another step would
    // need a parameter.
    return {name, ViewSettingField<T>{member, pref, value}, Default::Constant, key, 8, true, true, group};
}

// A row whose default is neither a constant nor a plain preference; kind says where the value
// comes from instead. The trailing arguments are positional, so a row that must not be copied has
// to spell out step and key as well: viewStateVersion passes 0, nullptr, false. That row and
// spreadsheetLocation are the two with copiedWithView off. A Step row needs its number, as
// plotWidth passes 3; with the default 0 it would belong to no step.
template <class T>
ViewSetting other(const char* name, T GraphView::*member, Default kind, int step = 0, const char* key = nullptr,
                  bool copied = true)
{
    // Passing Default::Constant or Default::Preference as kind would compile, but the default
    // would then come from T{} or a null pointer. A key can be present without a preference
    // pointer, as for fileNameDisplayed, so a non-null preferenceKey does not prove that the
    // field's preference can be followed.
    return {name, ViewSettingField<T>{member, nullptr, T{}}, kind, key, step, copied, false, Group::None};
}

// The default unit of the x axis. Only unit is set; anything else in SIUnits keeps its
// default-constructed value. A function lets the table's single expression use the finished
// record.
SIUnits seconds()
{
    SIUnits units;
    units.unit = QStringLiteral("s");
    return units;
}

using V = GraphView;
using P = GraphPreferences;

// The rows with step 0 come first, then steps 1 to 8. A new row belongs in the block of its step,
// and its step argument has to agree: position and number are given separately and nothing
// compares them. The name and the member pointer are likewise written separately. The compiler
// checks that the member exists, not that the string matches, so renaming a member means changing
// both, or findViewSetting goes on answering to the old name.
QList<ViewSetting> buildTable()
{
    // One row traced: numberOfExponentials becomes a field with both pointers and the constant 0,
    // then Default::Constant, its key, step 8, true, true and Group::Exponential. The members
    // ending in RangeMin and RangeMax are constants of 0.0 outside the analysis exchange, so they
    // are not among the settings that the analysis commands carry from view to view; measure,
    // measureMin and measureMax are.
    return {
        // Not set by setViewStateDefaults.
        other("viewStateTag", &V::viewStateTag, Default::Binding),
        other("viewStateVersion", &V::viewStateVersion, Default::Kept, 0, nullptr, false),
        other("traceCount", &V::traceCount, Default::Binding),
        other("groupCount", &V::groupCount, Default::Binding),
        other("viewStateSpare", &V::viewStateSpare, Default::Kept),
        other("spareWindowPosition", &V::spareWindowPosition, Default::Kept),
        other("spareWindowSize", &V::spareWindowSize, Default::Kept),
        other("episodesDisplayed", &V::episodesDisplayed, Default::Kept),
        other("episodesSelected", &V::episodesSelected, Default::Kept),
        other("episodesMasked", &V::episodesMasked, Default::Kept),
        other("xDataMin", &V::xDataMin, Default::Binding),
        other("xDataMax", &V::xDataMax, Default::Binding),
        other("xDisplayMin", &V::xDisplayMin, Default::Binding),
        other("xDisplayMax", &V::xDisplayMax, Default::Binding),
        other("xDataMinPositive", &V::xDataMinPositive, Default::Binding),
        other("xMajorTickInterval", &V::xMajorTickInterval, Default::Kept),
        other("xMinorTickInterval", &V::xMinorTickInterval, Default::Kept),
        other("fixedXWidth", &V::fixedXWidth, Default::Kept),
        other("xWidth", &V::xWidth, Default::Kept),
        other("axesCrossAtZero", &V::axesCrossAtZero, Default::Kept),
        other("xLogAxis", &V::xLogAxis, Default::Kept),
        other("yLogAxis", &V::yLogAxis, Default::Kept),
        other("eventPositions", &V::eventPositions, Default::Kept),
        other("eventNotes", &V::eventNotes, Default::Kept),
        other("intervalBars", &V::intervalBars, Default::Kept),

        // Step 1.
        constant("windowPosition", &V::windowPosition, QPoint(0, 0), 1),
        constant("windowSize", &V::windowSize, QSize(0, 0), 1),
        constant("autoScaleX", &V::autoScaleX, true, 1),
        constant("autoScaleY", &V::autoScaleY, true, 1),
        // Step 2.
        preference("autoAdjustAxisTitleFont", &V::autoAdjustAxisTitleFont, &P::autoAdjustAxisTitleFont,
                   "/fAutoAdjustAxisTitleFont", 2),
        preference("axisTitleFont", &V::axisTitleFont, &P::axisTitleFont, "/fAxisTitleFont", 2),
        preference("axisLabelFont", &V::axisLabelFont, &P::axisLabelFont, "/fAxisLabelFont", 2),
        preference("notesFont", &V::notesFont, &P::notesFont, "/fNotesFont", 2),
        preference("scaleBarFont", &V::scaleBarFont, &P::scaleBarFont, "/fScaleBarFont", 2),
        preference("graphTitleFont", &V::graphTitleFont, &P::graphTitleFont, "/fGraphTitleFont", 2),
        // Step 3.
        constant("xAxisHeight", &V::xAxisHeight, 10, 3),
        constant("plotLeft", &V::plotLeft, 60, 3),
        constant("plotRightMargin", &V::plotRightMargin, 20, 3),
        other("plotWidth", &V::plotWidth, Default::Step, 3),
        // Step 4.
        constant("xAutoTicks", &V::xAutoTicks, true, 4),
        constant("xAxisTitle", &V::xAxisTitle, QStringLiteral("Time"), 4),
        constant("xAxisUnits", &V::xAxisUnits, seconds(), 4),
        // Step 5.
        preference("groupAxisTitlesDisplayed", &V::groupAxisTitlesDisplayed, &P::groupAxisTitlesDisplayed,
                   "/fGroupAxisTitlesDisplayed", 5),
        preference("verticalYTitles", &V::verticalYTitles, &P::verticalYTitles, "/fVerticalYTitles", 5),
        preference("axesDisplayed", &V::axesDisplayed, &P::axesDisplayed, "/fAxesDisplayed", 5),
        preference("allXAxesDisplayed", &V::allXAxesDisplayed, &P::allXAxesDisplayed, "/fAllXAxesDisplayed", 5),
        preference("xScaleBarsDisplayed", &V::xScaleBarsDisplayed, &P::xScaleBarsDisplayed,
                   "/fXScaleBarsDisplayed", 5),
        preference("yScaleBarsDisplayed", &V::yScaleBarsDisplayed, &P::yScaleBarsDisplayed,
                   "/fYScaleBarsDisplayed", 5),
        preference("xBarLockedToY", &V::xBarLockedToY, &P::xBarLockedToY, "/fXBarLockedToY", 5),
        preference("horizontalMajorGridDisplayed", &V::horizontalMajorGridDisplayed,
                   &P::horizontalMajorGridDisplayed, "/fHorizontalMajorGridDisplayed", 5),
        preference("horizontalMinorGridDisplayed", &V::horizontalMinorGridDisplayed,
                   &P::horizontalMinorGridDisplayed, "/fHorizontalMinorGridDisplayed", 5),
        preference("verticalMajorGridDisplayed", &V::verticalMajorGridDisplayed, &P::verticalMajorGridDisplayed,
                   "/fVerticalMajorGridDisplayed", 5),
        preference("verticalMinorGridDisplayed", &V::verticalMinorGridDisplayed, &P::verticalMinorGridDisplayed,
                   "/fVerticalMinorGridDisplayed", 5),
        other("fileNameDisplayed", &V::fileNameDisplayed, Default::Step, 5, "/fGraphFileNameDisplayed"),
        // Step 6.
        constant("intervalBarsDisplayed", &V::intervalBarsDisplayed, true, 6),
        other("legendRect", &V::legendRect, Default::Step, 6),
        other("notesRect", &V::notesRect, Default::Step, 6),
        // Step 7.
        preference("axisLineThickness", &V::axisLineThickness, &P::axisLineThickness, "/fAxisLineThickness", 7),
        preference("scaleBarThickness", &V::scaleBarThickness, &P::scaleBarThickness, "/fScaleBarThickness", 7),
        preference("gridLineThickness", &V::gridLineThickness, &P::gridLineThickness, "/fGridLineThickness", 7),
        preference("majorXTickLength", &V::majorXTickLength, &P::majorXTickLength, "/fMajorXTickLength", 7),
        preference("minorXTickLength", &V::minorXTickLength, &P::minorXTickLength, "/fMinorXTickLength", 7),
        preference("majorYTickLength", &V::majorYTickLength, &P::majorYTickLength, "/fMajorYTickLength", 7),
        preference("minorYTickLength", &V::minorYTickLength, &P::minorYTickLength, "/fMinorYTickLength", 7),
        preference("xTicksInside", &V::xTicksInside, &P::xTicksInside, "/fXTicksInside", 7),
        preference("xTicksOutside", &V::xTicksOutside, &P::xTicksOutside, "/fXTicksOutside", 7),
        preference("yTicksInside", &V::yTicksInside, &P::yTicksInside, "/fYTicksInside", 7),
        preference("yTicksOutside", &V::yTicksOutside, &P::yTicksOutside, "/fYTicksOutside", 7),
        constant("traceStylesInitialized", &V::traceStylesInitialized, true, 7),
        constant("spareFlagA", &V::spareFlagA, true, 7),

        // Step 8: baseline.
        preference("baselineAllGroups", &V::baselineAllGroups, &P::baselineAllGroups, "/fBaselineAllGroups", 8, true),
        preference("baselineType", &V::baselineType, &P::baselineType, "/fBaselineType", 8, true),
        constant("baselineMin", &V::baselineMin, 0.0, 8),
        constant("baselineMax", &V::baselineMax, 0.0, 8),
        constant("baseline2ndMin", &V::baseline2ndMin, 0.0, 8),
        constant("baseline2ndMax", &V::baseline2ndMax, 0.0, 8),
        // Filter.
        constant("filterCutoffFrequency", &V::filterCutoffFrequency, 0.0, 8),
        preference("filterAllGroups", &V::filterAllGroups, &P::filterAllGroups, "/fFilterAllGroups", 8, true),
        // Peak.
        preference("peakDirection", &V::peakDirection, &P::peakDirection, "/fPeakDirection", 8, true, Group::Peak),
        exchanged("peakType", &V::peakType, 0, &P::peakType, "/fPeakType", Group::Peak),
        preference("percentageThreshold", &V::percentageThreshold, &P::percentageThreshold,
                   "/fPercentageThreshold", 8, true, Group::Peak),
        preference("peakThreshold", &V::peakThreshold, &P::peakThreshold, "/fPeakThreshold", 8, true, Group::Peak),
        preference("maxValleyPercent", &V::maxValleyPercent, &P::maxValleyPercent, "/fMaxValleyPercent", 8, true,
                   Group::Peak),
        preference("peakAmplitude", &V::peakAmplitude, &P::peakAmplitude, "/fPeakAmplitude", 8, true, Group::Peak),
        preference("peakAverage", &V::peakAverage, &P::peakAverage, "/fPeakAverage", 8, true, Group::Peak),
        preference("peakAverageFrom", &V::peakAverageFrom, &P::peakAverageFrom, "/fPeakAverageFrom", 8, true,
                   Group::Peak),
        preference("peakAverageTo", &V::peakAverageTo, &P::peakAverageTo, "/fPeakAverageTo", 8, true, Group::Peak),
        preference("peakLocation", &V::peakLocation, &P::peakLocation, "/fPeakLocation", 8, true, Group::Peak),
        preference("peakRise", &V::peakRise, &P::peakRise, "/fPeakRise", 8, true, Group::Peak),
        preference("riseFrom", &V::riseFrom, &P::riseFrom, "/fRiseFrom", 8, true, Group::Peak),
        preference("riseTo", &V::riseTo, &P::riseTo, "/fRiseTo", 8, true, Group::Peak),
        preference("peakWidth", &V::peakWidth, &P::peakWidth, "/fPeakWidth", 8, true, Group::Peak),
        preference("widthAt", &V::widthAt, &P::widthAt, "/fWidthAt", 8, true, Group::Peak),
        preference("peakDecay", &V::peakDecay, &P::peakDecay, "/fPeakDecay", 8),
        preference("decayFrom", &V::decayFrom, &P::decayFrom, "/fDecayFrom", 8),
        preference("decayTo", &V::decayTo, &P::decayTo, "/fDecayTo", 8),
        preference("peakBaseline", &V::peakBaseline, &P::peakBaseline, "/fPeakBaseline", 8, true, Group::Peak),
        preference("peakOnset", &V::peakOnset, &P::peakOnset, "/fPeakOnset", 8, true, Group::Peak),
        preference("onsetAt", &V::onsetAt, &P::onsetAt, "/fOnsetAt", 8, true, Group::Peak),
        preference("peakMultiEpisodeStartNewTable", &V::peakMultiEpisodeStartNewTable,
                   &P::peakMultiEpisodeStartNewTable, "/fPeakMultiEpisode_StartNewTable", 8, true, Group::Peak),
        preference("peakMultiEpisodeAddEpisodeColumn", &V::peakMultiEpisodeAddEpisodeColumn,
                   &P::peakMultiEpisodeAddEpisodeColumn, "/fPeakMultiEpisode_AddEpisodeColumn", 8, true, Group::Peak),
        preference("peakRestrictRange", &V::peakRestrictRange, &P::peakRestrictRange, "/fPeakRestrictRange", 8, true,
                   Group::Peak),
        constant("peakRangeMin", &V::peakRangeMin, 0.0, 8),
        constant("peakRangeMax", &V::peakRangeMax, 0.0, 8),
        exchanged("peakMeasureAllGroups", &V::peakMeasureAllGroups, false, &P::peakMeasureAllGroups,
                  "/fPeakMeasureAllGroups"),
        // Events and legend flags.
        preference("legendDisplayed", &V::legendDisplayed, &P::legendDisplayed, "/fLegendDisplayed", 8),
        preference("notesDisplayed", &V::notesDisplayed, &P::notesDisplayed, "/fNotesDisplayed", 8),
        preference("eventsDisplayed", &V::eventsDisplayed, &P::eventsDisplayed, "/fEventsDisplayed", 8),
        preference("eventNotesDisplayed", &V::eventNotesDisplayed, &P::eventNotesDisplayed, "/fEventNotesDisplayed", 8),
        preference("eventNotesCascade", &V::eventNotesCascade, &P::eventNotesCascade, "/fEventNotesCascade", 8),
        constant("eventCount", &V::eventCount, 0, 8),
        preference("titleBelowIntervalBar", &V::titleBelowIntervalBar, &P::titleBelowIntervalBar,
                   "/fTitleBelowIntervalBar", 8),
        preference("rasterAutoAdjust", &V::rasterAutoAdjust, &P::rasterAutoAdjust, "/fRasterAutoAdjust", 8),
        preference("rasterForceScaleBar", &V::rasterForceScaleBar, &P::rasterForceScaleBar, "/fRasterForceScaleBar", 8),
        // Exponential fit.
        exchanged("exponentialFitMethod", &V::exponentialFitMethod, 0, &P::exponentialFitMethod,
                  "/fExponentialFitMethod", Group::Exponential),
        exchanged("numberOfExponentials", &V::numberOfExponentials, 0, &P::numberOfExponentials,
                  "/fNumberOfExponentials", Group::Exponential),
        exchanged("addedConstant", &V::addedConstant, false, &P::addedConstant, "/fAddedConstant",
                  Group::Exponential),
        constant("exponentialRangeMin", &V::exponentialRangeMin, 0.0, 8),
        constant("exponentialRangeMax", &V::exponentialRangeMax, 0.0, 8),
        exchanged("includeExponentialGoodnessOfFit", &V::includeExponentialGoodnessOfFit, false,
                  &P::includeExponentialGoodnessOfFit, "/fIncludeExponentialGoodnessOfFit", Group::Exponential),
        // Cursor and mouse measurement.
        preference("mouseMeasureType", &V::mouseMeasureType, &P::mouseMeasureType, "/fMouseMeasureType", 8, true),
        preference("measureAvAmplitude", &V::measureAvAmplitude, &P::measureAvAmplitude, "/fMeasureAvAmplitude", 8,
                   true),
        preference("measureArea", &V::measureArea, &P::measureArea, "/fMeasureArea", 8, true),
        preference("countPoints", &V::countPoints, &P::countPoints, "/fCountPoints", 8, true),
        preference("measureStdDeviation", &V::measureStdDeviation, &P::measureStdDeviation,
                   "/fMeasureStdDeviation", 8, true),
        preference("measureStandardError", &V::measureStandardError, &P::measureStandardError,
                   "/fMeasureStandardError", 8, true),
        preference("measureVariance", &V::measureVariance, &P::measureVariance, "/fMeasureVariance", 8, true),
        preference("measureMinimumLevel", &V::measureMinimumLevel, &P::measureMinimumLevel,
                   "/fMeasureMinimumLevel", 8, true),
        preference("measureMaximumLevel", &V::measureMaximumLevel, &P::measureMaximumLevel,
                   "/fMeasureMaximumLevel", 8, true),
        preference("measureXY", &V::measureXY, &P::measureXY, "/fMeasureXY", 8, true),
        preference("measureAllGroups", &V::measureAllGroups, &P::measureAllGroups, "/fMeasureAllGroups", 8, true),
        exchanged("measure", &V::measure, 0.0, &P::measure, "/fMeasure"),
        exchanged("measureMin", &V::measureMin, 0.0, &P::measureMin, "/fMeasureMin"),
        exchanged("measureMax", &V::measureMax, 0.0, &P::measureMax, "/fMeasureMax"),
        // Normalisation.
        preference("adjustAxes", &V::adjustAxes, &P::adjustAxes, "/fAdjustAxes", 8, true),
        preference("normalizeType", &V::normalizeType, &P::normalizeType, "/fNormalizeType", 8, true),
        preference("normalizePeakDirection", &V::normalizePeakDirection, &P::normalizePeakDirection,
                   "/fNormalizePeakDirection", 8, true),
        constant("normalizeRangeMin", &V::normalizeRangeMin, 0.0, 8),
        constant("normalizeRangeMax", &V::normalizeRangeMax, 0.0, 8),
        // Straight-line fit.
        constant("linearRangeMin", &V::linearRangeMin, 0.0, 8),
        constant("linearRangeMax", &V::linearRangeMax, 0.0, 8),
        // Front episode.
        constant("frontEpisode", &V::frontEpisode, 1, 8),
        // General fit.
        constant("generalFitRangeMin", &V::generalFitRangeMin, 0.0, 8),
        constant("generalFitRangeMax", &V::generalFitRangeMax, 0.0, 8),
        // Power spectrum.
        preference("powerSpectrumPointsPerSegment", &V::powerSpectrumPointsPerSegment,
                   &P::powerSpectrumPointsPerSegment, "/fPowerSpectrumPointsPerSegment", 8, true),
        constant("powerSpectrumRangeMin", &V::powerSpectrumRangeMin, 0.0, 8),
        constant("powerSpectrumRangeMax", &V::powerSpectrumRangeMax, 0.0, 8),
        preference("powerSpectrumAllGroups", &V::powerSpectrumAllGroups, &P::powerSpectrumAllGroups,
                   "/fPowerSpectrumAllGroups", 8, true),
        // Histogram.
        preference("binWidth", &V::binWidth, &P::binWidth, "/fBinWidth", 8, true),
        preference("simpleHistogram", &V::simpleHistogram, &P::simpleHistogram, "/fSimpleHistogram", 8, true),
        preference("zeroCenteredBins", &V::zeroCenteredBins, &P::zeroCenteredBins, "/fZeroCenteredBins", 8),
        constant("histogramRangeMin", &V::histogramRangeMin, 0.0, 8),
        constant("histogramRangeMax", &V::histogramRangeMax, 0.0, 8),
        preference("histogramAllGroups", &V::histogramAllGroups, &P::histogramAllGroups, "/fHistogramAllGroups", 8,
                   true),
        preference("includeHistogramErrorBars", &V::includeHistogramErrorBars, &P::includeHistogramErrorBars,
                   "/fIncludeHistogramErrorBars", 8, true),
        preference("includeHistogramConfidenceIntervals", &V::includeHistogramConfidenceIntervals,
                   &P::includeHistogramConfidenceIntervals, "/fIncludeHistogramConfidenceIntervals", 8, true),
        preference("includeResampledHistogram", &V::includeResampledHistogram, &P::includeResampledHistogram,
                   "/fIncludeResampledHistogram", 8, true),
        preference("numberOfTimesToResample", &V::numberOfTimesToResample, &P::numberOfTimesToResample,
                   "/fNumberOfTimesToResample", 8, true),
        // Reserved.
        constant("spareFlagB", &V::spareFlagB, false, 8),
        constant("spareFlagC", &V::spareFlagC, false, 8),
        constant("spareValueA", &V::spareValueA, 1.0, 8),
        constant("spareValueB", &V::spareValueB, 0.0, 8),
        constant("spareInt", &V::spareInt, 0, 8),
        // Last of step 8.
        other("spreadsheetLocation", &V::spreadsheetLocation, Default::Step, 8, nullptr, false),
    };
}

} // namespace

// The table is built on the first call and kept until statics are destroyed at exit, so references
// and pointers to its rows stay valid until then. As a local static it does not depend on the
// order in which globals of different source files are constructed, and C++ lets only one thread
// build it while others wait.
const QList<ViewSetting>& viewSettings()
{
    static const QList<ViewSetting> table = buildTable();
    return table;
}

// Compares whole names, case included: "peakType" finds its row, while "PeakType" and "peak" give
// null. The search runs from the front and stops at the first match, so a second row with the same
// name would never be found. name must not be null, since strcmp reads it. The returned row
// belongs to the table and must not be deleted.
const ViewSetting* findViewSetting(const char* name)
{
    // setting has to be a reference to the row in the static table; the address of a copy would
    // dangle once the function returned.
    for (const ViewSetting& setting : viewSettings())
        if (std::strcmp(setting.name, name) == 0)
            return &setting;
    return nullptr;
}
