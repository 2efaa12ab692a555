/*
 * Answers file and window questions with neutral values when no override is supplied; only the
 * existence test looks at the disk.
 */
#include "interpreter/MacroFiles.h"

#include <QFileInfo>

MacroFiles::~MacroFiles() = default;

int MacroFiles::windowNumberFromTitle(const QString &) { return 0; }

bool MacroFiles::isTextWindow(int) { return false; }

bool MacroFiles::fileExists(QString &name)
{
    // The name is tried as given, then with the suffix: "notes" also matches "notes.vptx".
    return QFileInfo::exists(name) || QFileInfo::exists(name + QStringLiteral(".vptx"));
}

bool MacroFiles::isTextFile(QFileInfo &) { return false; }

QString MacroFiles::newFileName(const QString &name) { return name; }

bool MacroFiles::setPreferencesFolder() { return false; }

QWidget *MacroFiles::writeToWindow() { return nullptr; }

void MacroFiles::setWriteToWindow(QWidget *) {}

MacroFiles &MacroFiles::none()
{
    static MacroFiles instance;
    return instance;
}
