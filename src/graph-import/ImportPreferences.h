#pragma once

// Text-import and export preferences of the import layer. The application loads this block
// from the settings store and stores it back; until then it holds the defaults.

#include <QString>

struct ImportPreferences {
    bool autoText = true;                // "/fAutoText": find delimiter and titles automatically
    int delimiterType = 1;               // "/fDelimiterType": 1 tab, 2 comma, 3 semicolon, 4 space, 5 spaces, 6 other
    QString otherDelimiter;              // "/fOtherDelimiter": the delimiter of type 6
    int skipLines = 0;                   // "/fSkipLines": lines before the titles
    int skipLinesAfterTitle = 0;         // "/fSkipLinesAfterTitle": lines between titles and data
    bool readTitles = true;              // "/fReadTitles": a title line is read
    bool scanTitlesForUnits = true;      // "/fScanTitlesForUnits": titles carry units
    bool yVersusX = true;                // "/fYvsXData": one text column is the X column
    bool writeTitles = true;             // "/fWriteTitles": tab text is written with a title line
    bool exportABFInFloatFormat = true;  // "/fExportABFInFloatFormat": ABF export writes floats
    bool fBypassTextImportDialog = false; // run time only, never stored: read text without asking
};

// The block every reader and writer of the import layer reads: the library's own unless a
// higher layer installed one.
ImportPreferences& importPreferences();
// Installs the block the accessor returns (not owned); null restores the library's own.
void installImportPreferences(ImportPreferences* preferences);
