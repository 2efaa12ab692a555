/*
 * Writes the heading and column-title lines of result blocks, remembering the last file name and
 * header so that repeats can be left out.
 */
#include "application/VespolarTextBuffer.h"

#include "graph-window/VespolarPreferences.h"

VespolarTextBuffer::VespolarTextBuffer() = default;

void VespolarTextBuffer::appendLines(short linesBefore, short linesAfter, QString& text)
{
    addStringToBuffer(linesBefore, linesAfter, text);
}

void VespolarTextBuffer::writeColumnHeaderToBuffer(QString& header)
{
    // Drops one trailing tab before the comparison, so the remembered header never includes it.
    if (header.endsWith(QLatin1Char('\t')))
        header.chop(1);
    if (!vespolarPreferences().fSuppressAnalysisType || header != lastColumnHeader) {
        appendLines(0, 1, header);
        lastColumnHeader = header;
    }
}

// A new name "cell1" with type "Decay" gives "cell1 :  Decay"; the same name again gives just
// "Decay". With neither part to write, no line is added.
void VespolarTextBuffer::writeFileNameToBuffer(QString& fileName, QString& analysisType)
{
    const VespolarPreferences& preferences = vespolarPreferences();
    QString line;
    bool nameWritten = false;
    if (!preferences.fSuppressFileNames && fileName != lastFileName) {
        line = fileName;
        lastFileName = fileName;
        nameWritten = true;
    }
    if (!preferences.fSuppressAnalysisType && !analysisType.isEmpty())
        line = nameWritten ? fileName + QStringLiteral(" :  ") + analysisType : analysisType;
    else if (!nameWritten)
        return;
    appendLines(1, 1, line);
}
