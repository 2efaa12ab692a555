#pragma once

// The table view of one graph window's columns in displayed units. The graph view fills it
// and hears of the user's edits through valueChanged; the window itself selects, copies and
// carries its own menus in separate-windows mode.

#include "graph-view/ViewSpreadsheet.h"
#include "graph-window/VespolarMenus.h"

#include <QPointer>
#include <QTableWidget>

class GraphWindow;
class HelpMenu;
class SpreadsheetEditMenu;
class SpreadsheetFileMenu;

class SpreadsheetWindow;

// The cells.
class SpreadsheetTable : public QTableWidget
{
    Q_OBJECT

public:
    SpreadsheetTable(int rows, int columns, QWidget* parent);
};

class SpreadsheetWindow : public TableSpreadsheet
{
    Q_OBJECT

public:
    SpreadsheetWindow(int rows, int columns, QWidget* parent = nullptr, const QString& name = QString(),
                      Qt::WindowFlags flags = {});
    ~SpreadsheetWindow() override;

    void setGraphWindow(GraphViewHost* window) override;

    // The window's own menus, in separate-windows mode; none inside the main window.
    void createMenus();
    void clearMenus();

    // The copy of the selected cells as tab text, as Copy puts it on the clipboard.
    QString selectedCellsText(bool includeTitles, int digits) const;

    // The table is a SpreadsheetTable named "table".
    QPointer<QWidget> shownWindow;         // the graph shown, not owned
    SpreadsheetFileMenu* fileMenu = nullptr;   // owned
    SpreadsheetEditMenu* editMenu = nullptr;   // owned
    HelpMenu* helpMenu = nullptr;              // owned

public slots:
    // Both close and delete the window, whatever the argument.
    bool close(bool alsoDelete = false);
    void closeWindow();
    void setEditMenuSpreadsheetWindow();
    void editSelectAll();
    void editCopy();
    void editUndo();
    void editRedo();
    void editCut();
    void editPaste();
    void editDelete();
    void copyAxisStyle();
    void pasteAxisStyle();
    void copyAnalysisSettings();
    void pasteAnalysisSettings();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    virtual void windowActivationChange(bool oldActive);

private:
    GraphWindow* shownGraphWindow() const;
};

// The spreadsheet File menu: the application's commands, and Close; the document commands
// are shown disabled for good.
class SpreadsheetFileMenu : public VespolarFileMenu
{
    Q_OBJECT

public:
    SpreadsheetFileMenu(QWidget* parent, const QString& name);

    void initialize() override;
    void updateFileMenu() override;
};

// The spreadsheet Edit menu: only Copy, Select All and Preferences... are enabled.
class SpreadsheetEditMenu : public VespolarEditMenu
{
    Q_OBJECT

public:
    SpreadsheetEditMenu(QWidget* parent, const QString& name);

    void initialize() override;

    QPointer<SpreadsheetWindow> spreadsheetWindow;  // the window the items act on, or none

signals:
    void getEditMenuSpreadsheetWindow();

public slots:
    void updateEditMenu() override;
};
