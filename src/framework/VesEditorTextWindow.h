#pragma once

#include "framework/PlatformUtilities.h"
#include "framework/TextWindow.h"

#include <QColor>
#include <QFont>

class EditMenu;
class QTextCharFormat;
class TextFormatMenu;

// The editor layer's text window: its own font, colours, tab width, wrapping
// and auto indent, per-file format settings in the settings store, the Edit,
// Search and Format menus, saving under ".vptx", and the editing commands of
// the Format menu and the keyboard.
class VesEditorTextWindow : public TextWindow
{
    Q_OBJECT

public:
    VesEditorTextWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});
    ~VesEditorTextWindow() override;

    void createMenus() override;
    void clearMenus() override;
    void initializeTextEditSettings() override;
    void readTextEditSettings() override;
    bool writeToFile(QFile& file) override;

    virtual void associateWithFile(QFile& file);

    // Writes the window's format, selection and geometry under "/<name>/".
    void saveTextFormat();
    // The name without a ".vptx", ".html", ".txt" or ".rtf" ending.
    static QString stripTextFileNameExtension(const QString& fileName);
    // Appends ".vptx" unless the name already ends with it.
    static void checkVesEditorFileNameExtension(QString& fileName);
    void getTheFSRef(QFile& file);
    void hideFileNameExtension();
    // Return with auto indent: a new line with this line's indentation.
    void doAutoIndent();

    // Applies font, colours, tab stops and wrapping to the editor.
    void applyTextEditSettings();

    QFont textFont;              // the window's text font
    QColor fontColor;            // text colour
    QColor paperColor;           // background colour
    int tabWidth = 4;            // tab stop distance in characters
    int textWidth = 5;           // stored and restored only
    bool showInvisibles = false; // stored and restored only
    bool lineWrap = false;       // wrap long lines at the window edge
    bool autoIndent = true;      // Return repeats the line's indentation
    EditMenu* editMenu = nullptr;        // own menu, separate-windows mode only
    TextFormatMenu* formatMenu = nullptr; // own menu, separate-windows mode only
    FSRef fileReference;         // of the file last written

public slots:
    void checkDoubleClick(int paragraph, int index);
    bool save() override;
    bool saveAs();
    bool saveAs(bool askForName) override;
    virtual void setActiveTextWindowForEditMenu();
    virtual void setActiveTextWindowForFormatMenu();
    void editUndo();
    void editRedo();
    void editCut();
    virtual void editCopy();
    void editPaste();
    void editDelete();
    void editSelectAll();
    void makeDefaultFormat();
    void textBold();
    void textItalic();
    void textUnderline();
    void textSizeIncrement();
    void textSizeDecrement();
    void textSize(int size);
    void textFamily();
    void setTextColor();
    void setPaperColor();
    void blockIndentRight();
    void blockIndentLeft();
    void repairText();
    void textAppearancePreferences();
    virtual void textAppearancePreferences(bool allowDefault);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void windowActivationChange(bool oldActive) override;

private:
    bool handleKeyPress(QKeyEvent* event);
    // A style change: to the selection (or the text typed next) in a rich
    // window, to the whole text in a plain one.
    void applyCharFormat(const QTextCharFormat& format);
    void applyToWholeText(const QTextCharFormat& format);
    // The point size of the editor's current font, also for a pixel-sized one.
    int currentPointSize() const;
    void setTabStops(int pointSize);
};
