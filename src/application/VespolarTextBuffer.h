#pragma once

#include "calculator/TextBuffer.h"

// The results log: the text buffer plus the heading line (file name and analysis type) and
// the column-title line of each block of analysis results. File names and headers already
// written are not repeated, as the results-log preferences ask.
class VespolarTextBuffer : public TextBuffer
{
    Q_OBJECT

public:
    VespolarTextBuffer();

public slots:
    // Both change the caller's strings: connect them directly, never queued.
    void writeFileNameToBuffer(QString& fileName, QString& analysisType);
    void writeColumnHeaderToBuffer(QString& header);

protected:
    // Where the lines go; addStringToBuffer unless a test records them.
    virtual void appendLines(short linesBefore, short linesAfter, QString& text);

private:
    QString lastColumnHeader;  // the header last written
    QString lastFileName;      // the file name last written
};
