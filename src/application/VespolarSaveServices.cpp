// What graph windows ask of the application when they save, revert and export.

#include "application/VespolarApplication.h"

QStringList VespolarApplication::saveFilterTexts()
{
    return saveFilterList;
}

unsigned int VespolarApplication::saveFilterFileType(const QString& filterText)
{
    return convertSaveFilterToFileType(filterText);
}

bool VespolarApplication::reopenGraphFile(const QString& path)
{
    return openGraphFile(path);
}

QStringList VespolarApplication::exportProgramFilterTexts()
{
    return exportFilterSource ? exportFilterSource() : QStringList();
}
