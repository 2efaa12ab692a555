#pragma once

// Application preferences that the data model reads. The application fills this block
// from the settings store at start-up; until then it holds the defaults.

#include <QColor>

struct DataPreferences {
    bool autoSI = true;                  // "/fAutoSI": columns hold base units
    double autoSIThreshold = 1000.0;     // "/fAutoSIThreshold": magnitude where the prefix steps up
    bool autoTime = true;                // "/fAutoTime": minutes, hours, days become seconds
    double yOnlySampleInterval = 1.0;    // "/fYOnlySampleInterval": step of an added series X column
    int defaultXColumnNumber = 1;        // "/fDefaultXColumnNumber": 1-based X column of a read file
    QColor defaultTraceColor{0x28, 0x18, 0x90}; // "/fDefaultTraceColor" (#281890)
};

// The block every part of the data model reads: the library's own unless a higher layer
// installed one.
DataPreferences& dataPreferences();
// Installs the block the accessor returns (not owned); null restores the library's own.
void installDataPreferences(DataPreferences* preferences);
