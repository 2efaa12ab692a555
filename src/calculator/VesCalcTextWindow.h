#pragma once

#include "framework/VesEditorTextWindow.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QSize>

// The calculator's text window: the keypad Enter key runs the selection, or
// the current line, and puts the output right after it. One of these is the
// log window, which receives output when no other window is chosen, keeps its
// own geometry and appearance, and stays open while other windows are open.
class VesCalcTextWindow : public VesEditorTextWindow
{
    Q_OBJECT

public:
    VesCalcTextWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags, bool log);
    ~VesCalcTextWindow() override;

    virtual void loadSettings();
    virtual void saveSettings();

    void createMenus() override;
    void initializeTextEditSettings() override;

    void evaluateSelection();
    bool isLogWindow() const { return isLog; }

    bool quitRequested = false;     // the quit sequence lets the log window close
    bool isLog = false;             // this is the log window
    QPoint logPosition{0, 0};       // last position of the log window
    QSize logSize{-1, -1};          // last size of the log window
    QString settingsPrefix;         // prefix of the log window's appearance keys
    QFont logFont;                  // the log window's font
    QColor logFontColor;            // its text colour
    QColor logPaperColor;           // its paper colour
    int logTabWidth = 20;           // tab stop in half points of the font size
    int logTextWidth = 5;           // stored and restored only
    bool logShowInvisibles = false; // stored and restored only
    bool logLineWrap = false;       // wrap lines
    bool logAutoIndent = true;      // stored and restored only

public slots:
    virtual void rebuildMenus();
    bool saveAs();
    bool saveAs(bool askForName) override;
    void print() override;
    void textAppearancePreferences();
    void textAppearancePreferences(bool allowDefault) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The own menu bar's menus, in order, with the program menus in front of Window and Help.
    void fillOwnMenuBar();
    bool inWorkspace() const;
};
