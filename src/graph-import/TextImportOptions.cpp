/*
 * Supplies parser options, largely fixed for the program's own text and taken from the preferences
 * for other text, and holds the object that asks the user. An accepted answer reaches the parser
 * through the preferences: readTabText stores it, and the reading step then fetches the options
 * anew, so storing must come first.
 */
#include "graph-import/TextImportOptions.h"

#include "data/DataPreferences.h"
#include "graph-import/ImportPreferences.h"
#include "graph-import/TextImport.h"

namespace {

TextImportDialogAsker gDialogAsker;
TextImportAsker* gAsker = &gDialogAsker;

} // namespace

TextImportOptions ownTextImportOptions()
{
    TextImportOptions options;
    options.automatic = false;
    options.delimiterType = 1;
    options.skipLines = 0;
    options.skipLinesAfterTitle = 0;
    options.readTitles = true;
    options.titlesWithUnits = true;
    options.yVersusX = true;
    options.xColumnNumber = dataPreferences().defaultXColumnNumber;
    // Still needed with yVersusX on: text that yields a single column gets a generated X column
    // with this step.
    options.xStep = 1.0;
    return options;
}

TextImportOptions otherTextImportOptions()
{
    const ImportPreferences& p = importPreferences();
    TextImportOptions options;
    options.automatic = p.autoText;
    options.delimiterType = p.delimiterType;
    options.otherDelimiter = p.otherDelimiter;
    options.skipLines = p.skipLines;
    options.skipLinesAfterTitle = p.skipLinesAfterTitle;
    options.readTitles = p.readTitles;
    options.titlesWithUnits = p.scanTitlesForUnits;
    options.yVersusX = p.yVersusX;
    options.xColumnNumber = dataPreferences().defaultXColumnNumber;
    options.xStep = dataPreferences().yOnlySampleInterval;
    return options;
}

void storeTextImportOptions(const TextImportOptions& options)
{
    ImportPreferences& p = importPreferences();
    p.autoText = options.automatic;
    p.delimiterType = options.delimiterType;
    p.otherDelimiter = options.otherDelimiter;
    p.skipLines = options.skipLines;
    p.skipLinesAfterTitle = options.skipLinesAfterTitle;
    p.readTitles = options.readTitles;
    p.scanTitlesForUnits = options.titlesWithUnits;
    p.yVersusX = options.yVersusX;
    // The dialog fills only the member its layout uses, so only the matching preference is
    // updated.
    if (options.yVersusX)
        dataPreferences().defaultXColumnNumber = options.xColumnNumber;
    else
        dataPreferences().yOnlySampleInterval = options.xStep;
}

void setTextImportAsker(TextImportAsker* asker)
{
    // Null restores the built-in dialog, so gAsker never becomes null. An installed asker is not
    // owned and must outlive its use here.
    gAsker = asker ? asker : &gDialogAsker;
}

TextImportAsker& textImportAsker()
{
    return *gAsker;
}
