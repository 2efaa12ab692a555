#pragma once
// What the file built-ins ask of the application: window titles that stand
// for files, file kinds, free names and the preferences folder.

#include <QString>

class QFileInfo;
class QWidget;

// The default knows no windows and no file kinds; the calculator application
// supplies one over its window manager and file kinds through
// Macro::setFiles.
class MacroFiles
{
public:
    virtual ~MacroFiles();

    // The number of the window whose title the name gives (folder and a
    // ".vptx" or ".vplx" dropped); 0 when none.
    virtual int windowNumberFromTitle(const QString &name);
    // True when the window is a text window; number as above.
    virtual bool isTextWindow(int number);
    // A window of that title, the file, or the file with ".vptx" exists.
    virtual bool fileExists(QString &name);
    // The file's kind is text.
    virtual bool isTextFile(QFileInfo &file);
    // A name that no window or file uses yet.
    virtual QString newFileName(const QString &name);
    // Makes the application's preferences folder current; false when it cannot.
    virtual bool setPreferencesFolder();
    // The text window that receives the output (the log window when none
    // was chosen or it closed); null when there is none.
    virtual QWidget *writeToWindow();
    // The output goes to that text window from now on.
    virtual void setWriteToWindow(QWidget *window);

    // The shared default.
    static MacroFiles &none();
};
