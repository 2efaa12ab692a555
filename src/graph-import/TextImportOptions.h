#pragma once

// The options of the delimited-text parser, the two saved sets they come from, and the
// seam through which the text import dialog edits them.

#include <QString>

struct TextImportOptions {
    bool automatic = false;         // find delimiter, header lines and titles from the text
    int delimiterType = 1;          // 1 tab, 2 comma, 3 semicolon, 4 space, 5 spaces, 6 other
    QString otherDelimiter;         // first character is the delimiter of type 6
    int skipLines = 0;              // lines before the titles
    int skipLinesAfterTitle = 0;    // lines between the titles and the data
    bool readTitles = true;         // a title line is read
    bool titlesWithUnits = true;    // units are cut off the titles (always when automatic)
    bool yVersusX = true;           // one text column becomes the X column
    int xColumnNumber = 1;          // 1-based; out of range means the first column
    double xStep = 1.0;             // first value and step of an added X column
};

// Lines scanned and the run length that decide automatic detection for file reads.
constexpr int kFileScanLines = 200;
constexpr int kFileRunLength = 10;

// The program's own tab text and ATF: tab, no automatic detection, titles with units.
TextImportOptions ownTextImportOptions();
// Any other delimited text: the saved text-import preferences.
TextImportOptions otherTextImportOptions();
// Stores edited options back into the saved text-import preferences; the X column number
// or the X step, whichever the Y-versus-X choice uses.
void storeTextImportOptions(const TextImportOptions& options);

// Poses the text import dialog: options in, edited options out; false for Cancel. The asker
// owns the modal protocol (the dialog-showing flag and the update after it).
class TextImportAsker {
public:
    virtual ~TextImportAsker() = default;
    virtual bool ask(TextImportOptions& options) = 0;
};

// Null restores the default, the text import dialog (TextImport.h).
void setTextImportAsker(TextImportAsker* asker);
TextImportAsker& textImportAsker();
