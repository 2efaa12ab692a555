#pragma once

#include "framework/WindowManagerApplication.h"

#include <QColor>
#include <QFont>

class QTranslator;

// The editor layer of the application object: a small text editor on the
// window framework. It keeps the default text format of new text windows in
// the settings store, installs the translators, creates the find-and-replace
// engine and makes the editor's own main and text windows.
class VesEditorApplication : public WindowManagerApplication
{
    Q_OBJECT

public:
    VesEditorApplication(const QString& identifier, int& argc, char** argv);
    ~VesEditorApplication() override;

    virtual void setTranslator(QString baseName);
    virtual void createTextSearch();
    virtual void loadSettings();
    virtual void saveSettings();

    void createMainWindow() override;
    TextWindow* newTextWindow(QString& name) override;
    TextWindow* newTextWindow(QFileInfo& file) override;
    bool openTextFile(const QString& path) override;
    QString layerApplicationName() const override;

    // Where the translation files are looked up: the resources folder beside
    // the executable.
    QString translationFolder() const;

    // The format new text windows start with.
    QFont defaultFont;              // "/font"
    QColor defaultFontColor;        // "/fontColor"
    QColor defaultPaperColor;       // "/PaperColor"
    int defaultTabWidth = 4;        // "/tabWidth", in characters
    int defaultTextWidth = 5;       // "/textWidth", stored only
    bool defaultShowInvisibles = false;  // "/showInvisibles", stored only
    bool defaultLineWrap = false;   // "/lineWrap"
    bool defaultAutoIndent = true;  // "/autoIndent"

public slots:
    virtual void about();
    virtual void preferences();

private:
    QTranslator* qtTranslator = nullptr;       // the toolkit's texts; owned by the application
    QTranslator* programTranslator = nullptr;  // the program's texts; owned by the application
};

// The application object when it is an editor layer or above, else none.
VesEditorApplication* editorApp();
