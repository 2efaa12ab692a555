#pragma once

// Application preferences that the graph view and the analysis commands read and write.
// The application fills this block from the settings store at start-up and writes it back;
// until then it holds the values of a first start. The SI-unit keys and the default trace
// colour live in DataPreferences.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

struct GraphPreferences {
    // Dialog positions ("/f<stem>DialogLocationX/Y"); 0, 0 means never placed.
    int spreadsheetLocationX = 0;              // "/fSpreadsheetLocationX"
    int spreadsheetLocationY = 0;              // "/fSpreadsheetLocationY"
    int changeAxesDialogLocationX = 0;         // "/fChangeAxesDialogLocationX"
    int changeAxesDialogLocationY = 0;
    int reviewDialogLocationX = 0;             // "/fReviewDialogLocationX"
    int reviewDialogLocationY = 0;
    int maskSelectedDialogLocationX = 0;       // "/fMaskSelectedDialogLocationX"
    int maskSelectedDialogLocationY = 0;
    int groupDialogLocationX = 0;              // "/fGroupDialogLocationX"
    int groupDialogLocationY = 0;
    int deleteDialogLocationX = 0;             // "/fDeleteDialogLocationX"
    int deleteDialogLocationY = 0;
    int symbolDialogLocationX = 0;             // "/fSymbolDialogLocationX"
    int symbolDialogLocationY = 0;
    int assignTraceColumnsDialogLocationX = 0; // "/fAssignTraceColumnsDialogLocationX"
    int assignTraceColumnsDialogLocationY = 0;

    // Column assignment dialog.
    bool fTabToNextTrace = true;               // Tab moves to the next trace
    bool fDeleteUnusedColumns = false;         // columns no trace uses are deleted
    int notesDialogLocationX = 0;              // "/fNotesDialogLocationX"
    int notesDialogLocationY = 0;
    int notesDialogWidth = 500;                // "/fNotesDialogWidth"
    int notesDialogHeight = 500;               // "/fNotesDialogHeight"
    int intervalBarDialogLocationX = 0;        // "/fIntervalBarDialogLocationX"
    int intervalBarDialogLocationY = 0;
    int rangeDialogLocationX = 0;              // "/fRangeDialogLocationX"
    int rangeDialogLocationY = 0;
    int peakDialogLocationX = 0;               // "/fPeakDialogLocationX"
    int peakDialogLocationY = 0;
    int averageDialogLocationX = 0;            // "/fAverageDialogLocationX"
    int averageDialogLocationY = 0;
    int filterDialogLocationX = 0;             // "/fFilterDialogLocationX"
    int filterDialogLocationY = 0;
    int histogramDialogLocationX = 0;          // "/fHistogramDialogLocationX"
    int histogramDialogLocationY = 0;
    int powerSpectrumDialogLocationX = 0;      // "/fPowerSpectrumDialogLocationX"
    int powerSpectrumDialogLocationY = 0;
    int crossCorrelateDialogLocationX = 0;     // "/fCrossCorrelateDialogLocationX"
    int crossCorrelateDialogLocationY = 0;
    int appendFittedDialogLocationX = 0;       // "/fAppendFittedDialogLocationX"
    int appendFittedDialogLocationY = 0;
    int exponentialDialogLocationX = 0;        // "/fExponentialDialogLocationX"
    int exponentialDialogLocationY = 0;
    int generalFitDialogLocationX = 0;         // "/fGeneralFitDialogLocationX"
    int generalFitDialogLocationY = 0;
    int normalizeDialogLocationX = 0;          // "/fNormalizeDialogLocationX"
    int normalizeDialogLocationY = 0;

    // Toolbar bypass of option dialogs.
    bool bypassCursorMeasureDialog = false;    // "/fBypassCursorMeasureDialog"
    bool bypassPeakDialog = false;             // "/fBypassPeakDialog"
    bool bypassMouseMeasureDialog = false;     // "/fBypassMouseMeasureDialog"
    bool bypassExponentialDialog = false;      // "/fBypassExponentialDialog"
    bool bypassNormalizeDialog = false;        // "/fBypassNormalizeDialog"
    bool bypassBaselineDialog = false;         // "/fBypassBaselineDialog"

    // Cursor and mouse measurement.
    int mouseMeasureType = 1;                  // "/fMouseMeasureType"
    bool measureAvAmplitude = true;            // "/fMeasureAvAmplitude"
    bool measureArea = false;                  // "/fMeasureArea"
    bool countPoints = false;                  // "/fCountPoints"
    bool measureStdDeviation = false;          // "/fMeasureStdDeviation"
    bool measureStandardError = false;         // "/fMeasureStandardError"
    bool measureVariance = false;              // "/fMeasureVariance"
    bool measureMinimumLevel = false;          // "/fMeasureMinimumLevel"
    bool measureMaximumLevel = false;          // "/fMeasureMaximumLevel"
    int measureXY = 3;                         // "/fMeasureXY"
    bool measureAllGroups = false;             // "/fMeasureAllGroups"
    double measure = 0.5;                      // "/fMeasure"
    double measureMin = 0.0;                   // "/fMeasureMin"
    double measureMax = 0.0;                   // "/fMeasureMax"
    double measureMinFraction = 0.4;           // "/fMeasureMinFraction"
    double measureMaxFraction = 0.6;           // "/fMeasureMaxFraction"

    // Peak measurement.
    int peakDirection = 0;                     // "/fPeakDirection"
    bool percentageThreshold = true;           // "/fPercentageThreshold"
    double peakThreshold = 10.0;               // "/fPeakThreshold"
    double maxValleyPercent = 50.0;            // "/fMaxValleyPercent"
    bool peakAmplitude = true;                 // "/fPeakAmplitude"
    bool peakAverage = false;                  // "/fPeakAverage"
    double peakAverageFrom = 0.0;              // "/fPeakAverageFrom"
    double peakAverageTo = 0.0;                // "/fPeakAverageTo"
    bool peakLocation = false;                 // "/fPeakLocation"
    bool peakRise = false;                     // "/fPeakRise"
    double riseFrom = 10.0;                    // "/fRiseFrom"
    double riseTo = 90.0;                      // "/fRiseTo"
    bool peakWidth = false;                    // "/fPeakWidth"
    double widthAt = 50.0;                     // "/fWidthAt"
    bool peakDecay = false;                    // "/fPeakDecay"
    double decayFrom = 100.0;                  // "/fDecayFrom"
    double decayTo = 50.0;                     // "/fDecayTo"
    bool peakBaseline = false;                 // "/fPeakBaseline"
    bool peakOnset = false;                    // "/fPeakOnset"
    double onsetAt = 5.0;                      // "/fOnsetAt"
    bool peakMultiEpisodeStartNewTable = true; // "/fPeakMultiEpisode_StartNewTable"
    bool peakMultiEpisodeAddEpisodeColumn = false; // "/fPeakMultiEpisode_AddEpisodeColumn"
    bool peakRestrictRange = true;             // "/fPeakRestrictRange"
    int peakType = 2;                          // "/fPeakType"
    bool peakMeasureAllGroups = false;         // "/fPeakMeasureAllGroups"
    double peakRangeMin = 0.0;                 // "/fPeakRangeMin"
    double peakRangeMax = 0.0;                 // "/fPeakRangeMax"
    double peakRangeMinFraction = 0.1;         // "/fPeakRangeMinFraction"
    double peakRangeMaxFraction = 0.9;         // "/fPeakRangeMaxFraction"

    // Averaging.
    bool calculateAverage = true;              // "/fCalculateAverage"
    bool calculateEnsembleSD = false;          // "/fCalculateEnsembleSD"
    bool calculateEnsembleSEM = false;         // "/fCalculateEnsembleSEM"
    bool calculateEnsembleVar = false;         // "/fCalculateEnsembleVar"
    bool calculateResidualVar = false;         // "/fCalculateResidualVar"
    bool calculateTrialToTrialVar = false;     // "/fCalculateTrialToTrialVar"
    bool includeErrorBars = false;             // "/fIncludeErrorBars"
    bool includeConfidenceLimits = false;      // "/fIncludeConfidenceLimits"

    // Baseline subtraction.
    bool baselineAllGroups = true;             // "/fBaselineAllGroups"
    int baselineType = 0;                      // "/fBaselineType"
    double baselineMin = 0.0;                  // "/fBaselineMin"
    double baselineMax = 0.0;                  // "/fBaselineMax"
    double baselineMinFraction = 0.0;          // "/fBaselineMinFraction"
    double baselineMaxFraction = 0.05;         // "/fBaselineMaxFraction"
    double baseline2ndMin = 0.0;               // "/fBaseline2ndMin"
    double baseline2ndMax = 0.0;               // "/fBaseline2ndMax"
    double baseline2ndMinFraction = 0.95;      // "/fBaseline2ndMinFraction"
    double baseline2ndMaxFraction = 1.0;       // "/fBaseline2ndMaxFraction"

    // Normalisation.
    bool adjustAxes = true;                    // "/fAdjustAxes"
    int normalizeType = 0;                     // "/fNormalizeType"
    int normalizePeakDirection = 0;            // "/fNormalizePeakDirection"
    double normalizeRangeMin = 0.0;            // "/fNormalizeRangeMin"
    double normalizeRangeMax = 0.0;            // "/fNormalizeRangeMax"
    double normalizeRangeMinFraction = 0.1;    // "/fNormalizeRangeMinFraction"
    double normalizeRangeMaxFraction = 0.9;    // "/fNormalizeRangeMaxFraction"

    // Histogram.
    double binWidth = 0.0;                     // "/fBinWidth"
    bool simpleHistogram = true;               // "/fSimpleHistogram"
    bool zeroCenteredBins = true;              // "/fZeroCenteredBins"
    bool histogramAllGroups = false;           // "/fHistogramAllGroups"
    bool includeHistogramErrorBars = true;     // "/fIncludeHistogramErrorBars"
    bool includeHistogramConfidenceIntervals = true; // "/fIncludeHistogramConfidenceIntervals"
    bool includeResampledHistogram = false;    // "/fIncludeResampledHistogram"
    int numberOfTimesToResample = 200;         // "/fNumberOfTimesToResample"
    double histogramRangeMin = 0.0;            // "/fHistogramRangeMin"
    double histogramRangeMax = 0.0;            // "/fHistogramRangeMax"
    double histogramRangeMinFraction = 0.2;    // "/fHistogramRangeMinFraction"
    double histogramRangeMaxFraction = 0.9;    // "/fHistogramRangeMaxFraction"

    // Power spectrum.
    int powerSpectrumPointsPerSegment = 1024;  // "/fPowerSpectrumPointsPerSegment"
    bool powerSpectrumAllGroups = false;       // "/fPowerSpectrumAllGroups"
    bool powerSpectrumProcessInSegments = false; // "/fPowerSpectrumProcessInSegments"
    bool powerSpectrumSegmentPointsIsPowerOfTwo = false; // "/fPowerSpectrumSegmentPointsIsPowerOfTwo"
    double powerSpectrumRangeMin = 0.0;        // "/fPowerSpectrumRangeMin"
    double powerSpectrumRangeMax = 0.0;        // "/fPowerSpectrumRangeMax"
    double powerSpectrumRangeMinFraction = 0.2; // "/fPowerSpectrumRangeMinFraction"
    double powerSpectrumRangeMaxFraction = 0.9; // "/fPowerSpectrumRangeMaxFraction"

    // Filter.
    bool filterAllGroups = true;               // "/fFilterAllGroups"

    // Straight-line fit.
    double linearRangeMin = 0.0;               // "/fLinearRangeMin"
    double linearRangeMax = 0.0;               // "/fLinearRangeMax"
    double linearRangeMinFraction = 0.2;       // "/fLinearRangeMinFraction"
    double linearRangeMaxFraction = 0.9;       // "/fLinearRangeMaxFraction"
    bool appendLinearFit = false;              // "/fAppendLinearFit"
    bool limitAppendRangeLinearFit = false;    // "/fLimitAppendRangeLinearFit"
    QColor linearFitColor{0x00, 0xFF, 0x00};   // "/fLinearFitColor"

    // Exponential fit.
    int exponentialFitMethod = 1;              // "/fExponentialFitMethod"
    int numberOfExponentials = 1;              // "/fNumberOfExponentials"
    bool addedConstant = false;                // "/fAddedConstant"
    bool includeExponentialGoodnessOfFit = false; // "/fIncludeExponentialGoodnessOfFit"
    double exponentialRangeMin = 0.0;          // "/fExponentialRangeMin"
    double exponentialRangeMax = 0.0;          // "/fExponentialRangeMax"
    double exponentialRangeMinFraction = 0.2;  // "/fExponentialRangeMinFraction"
    double exponentialRangeMaxFraction = 0.9;  // "/fExponentialRangeMaxFraction"
    bool appendExponentialFit = false;         // "/fAppendExponentialFit"
    bool limitAppendRangeExponentialFit = false; // "/fLimitAppendRangeExponentialFit"
    QColor exponentialFitColor{0xFF, 0x00, 0x00}; // "/fExponentialFitColor"

    // General equation fit. The equation library is empty here: the preference loader
    // appends the built-in equations when the store holds no library.
    QString generalFitEquation = QStringLiteral("slope * x");                     // "/fGeneralFitEquation"
    QString generalFitEquationName = QStringLiteral("Linear Fit Through Zero");   // "/fGeneralFitEquationName"
    QStringList generalFitEquationList;             // "/fGeneralFitEquationList"
    QStringList generalFitEquationNameList;         // "/fGeneralFitEquationNameList"
    QStringList generalFitEquationDescriptionList;  // "/fGeneralFitEquationDescriptionList"
    bool generalFitSSEMinimization = true;     // "/fGeneralFitSSEMinimization"
    double generalFitPrecision = 0.05;         // "/fGeneralFitPrecision"
    QList<double> generalFitParameters;        // "/fGeneralFitParameters"
    double generalFitRangeMin = 0.0;           // "/fGeneralFitRangeMin"
    double generalFitRangeMax = 0.0;           // "/fGeneralFitRangeMax"
    double generalFitRangeMinFraction = 0.2;   // "/fGeneralFitRangeMinFraction"
    double generalFitRangeMaxFraction = 0.9;   // "/fGeneralFitRangeMaxFraction"
    bool appendGeneralFit = false;             // "/fAppendGeneralFit"
    bool limitAppendRangeGeneralFit = false;   // "/fLimitAppendRangeGeneralFit"
    QColor generalFitColor{0x00, 0x00, 0xFF};  // "/fGeneralFitColor"

    // Colours.
    QColor graphPaperColor{0xDC, 0xDC, 0xF0};  // "/fGraphPaperColor"
    QColor titleColor{0x00, 0x00, 0x00};       // "/fTitleColor"
    QColor notesColor{0x00, 0x00, 0x00};       // "/fNotesColor"
    QColor axisLineColor{0x00, 0x00, 0x00};    // "/fAxisLineColor"
    QColor axisLabelColor{0x00, 0x00, 0x00};   // "/fAxisLabelColor"
    QColor feedbackColor{0x00, 0x00, 0xFF};    // "/fFeedbackColor"

    // Fonts.
    QFont axisTitleFont{QStringLiteral("Arial"), 12};  // "/fAxisTitleFont"
    QFont axisLabelFont{QStringLiteral("Arial"), 12};  // "/fAxisLabelFont"
    QFont notesFont{QStringLiteral("Arial"), 10};      // "/fNotesFont"
    QFont scaleBarFont{QStringLiteral("Arial"), 12};   // "/fScaleBarFont"
    QFont graphTitleFont{QStringLiteral("Arial"), 12}; // "/fGraphTitleFont"
    bool autoAdjustAxisTitleFont = true;       // "/fAutoAdjustAxisTitleFont"

    // Display and other.
    bool drawEveryLineSegment = false;         // "/fDrawEveryLineSegment"
    bool groupAxisTitlesDisplayed = true;      // "/fGroupAxisTitlesDisplayed"
    bool verticalYTitles = true;               // "/fVerticalYTitles"
    bool axesDisplayed = true;                 // "/fAxesDisplayed"
    bool allXAxesDisplayed = true;             // "/fAllXAxesDisplayed"
    bool xScaleBarsDisplayed = false;          // "/fXScaleBarsDisplayed"
    bool yScaleBarsDisplayed = false;          // "/fYScaleBarsDisplayed"
    bool xBarLockedToY = true;                 // "/fXBarLockedToY"
    bool horizontalMajorGridDisplayed = false; // "/fHorizontalMajorGridDisplayed"
    bool horizontalMinorGridDisplayed = false; // "/fHorizontalMinorGridDisplayed"
    bool verticalMajorGridDisplayed = false;   // "/fVerticalMajorGridDisplayed"
    bool verticalMinorGridDisplayed = false;   // "/fVerticalMinorGridDisplayed"
    double axisLineThickness = 0.5;            // "/fAxisLineThickness"
    double scaleBarThickness = 4.0;            // "/fScaleBarThickness"
    double gridLineThickness = 0.5;            // "/fGridLineThickness"
    int majorXTickLength = 6;                  // "/fMajorXTickLength"
    int minorXTickLength = 3;                  // "/fMinorXTickLength"
    int majorYTickLength = 8;                  // "/fMajorYTickLength"
    int minorYTickLength = 4;                  // "/fMinorYTickLength"
    bool xTicksInside = false;                 // "/fXTicksInside"
    bool xTicksOutside = true;                 // "/fXTicksOutside"
    bool yTicksInside = false;                 // "/fYTicksInside"
    bool yTicksOutside = true;                 // "/fYTicksOutside"
    bool graphFileNameDisplayed = false;       // "/fGraphFileNameDisplayed"
    bool legendDisplayed = false;              // "/fLegendDisplayed"
    bool notesDisplayed = false;               // "/fNotesDisplayed"
    bool eventsDisplayed = false;              // "/fEventsDisplayed"
    bool eventNotesDisplayed = false;          // "/fEventNotesDisplayed"
    bool eventNotesCascade = false;            // "/fEventNotesCascade"
    bool titleBelowIntervalBar = false;        // "/fTitleBelowIntervalBar"
    bool rasterAutoAdjust = true;              // "/fRasterAutoAdjust"
    bool rasterForceScaleBar = true;           // "/fRasterForceScaleBar"
    int combineGroupsOfN = 4;                  // "/fCombineGroupsOfN"
    int combineEveryNth = 2;                   // "/fCombineEveryNth"
    bool numberFromZero = false;               // "/fNumberFromZero"
    int verticalFraction = 100;                // "/fVerticalFraction"
    int horizontalFraction = 100;              // "/fHorizontalFraction"
};

// The block every part of the graph view reads: the library's own unless a higher layer
// installed one. Tests reset it by assigning a new one.
GraphPreferences& graphPreferences();
// Installs the block the accessor returns (not owned); null restores the library's own.
void installGraphPreferences(GraphPreferences* preferences);
