#pragma once

#include "calculator/VesCalcTextWindow.h"

class SelectedTextMenu;

// The graph program's text window, the log window included: the calculator's text window
// plus the Selected Text menu, whose tools turn the selection into tables, graphs,
// statistics and program arrays.
class VespolarTextWindow : public VesCalcTextWindow
{
    Q_OBJECT

public:
    VespolarTextWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags, bool isLogWindow);
    // The log window tells the window manager first.
    ~VespolarTextWindow() override;

    void createMenus() override;
    void clearMenus() override;

    // The selection as plain text, lines separated by "\n"; empty without one.
    QString selectedPlainText() const;
    // Puts text in place of the selection and selects it.
    void replaceSelection(const QString& text);
    // Puts text after the selection; the cursor ends after it with nothing selected.
    void insertAfterSelection(const QString& text);
    // The text import options of "/fSelection..." in the text import dialog; false for Cancel.
    bool poseTextImportDialog();

    SelectedTextMenu* selectedTextMenu = nullptr;  // own menu, separate-windows mode only

public slots:
    void rebuildMenus() override;
    void setActiveTextWindowForSelectedTextMenu();

    // ---- Selected Text tools; each does nothing without a selection ----
    void graphSelectedText();
    void cleanUpSelectedText();
    void selectedTextToTable();
    void transposeSelectedText();
    void reverseSelectedText();
    void selectedTextToArrays();
    void selectedTextStatistics();
    // The selection in a new untitled window; nothing is written to disk.
    void saveSelectedText();

protected:
    void windowActivationChange(bool oldActive) override;

private:
    bool inSharedMenuBar() const;
    void fillOwnMenuBar();
    // Selection end paragraph and index, or false without a selection.
    bool selectionEnd(int& paragraph, int& index) const;
};
