#pragma once

#include "framework/FileMenu.h"
#include "framework/HelpMenu.h"

#include <functional>

class EditMenu;
class QMainWindow;
class QMenuBar;
class TextFormatMenu;

// Addresses of the maker's pages and support mail.
namespace CalcLinks {
extern const char* const kDocumentationUrl;
extern const char* const kSupportMailUrl;  // with the subject of a question
extern const char* const kMakerUrl;
extern const char* const kDownloadUrl;  // the graph program's download page
extern const char* const kQtUrl;

// Opens a URL; tests replace it. The default is launch_url.
using Launcher = std::function<int(const QString& url, QWidget* parent)>;
Launcher& launcher();
int open(const QString& url, QWidget* parent = nullptr);
// Opens a URL; when nothing could be started, a warning box names the address.
void openOrWarn(const QString& url, QWidget* parent = nullptr);
} // namespace CalcLinks

// Puts the program manager's menus into a menu bar in front of its last two
// entries (Window and Help).
void insertProgramMenus(QMenuBar* menuBar);

// Ends a menu bar: the shared Window menu, the Help menu, then the program menus before them.
void finishMenuBar(QMainWindow* window, HelpMenu* helpMenu);

// Fills a calculator window's menu bar: File, Edit, Search, Format, the program
// manager's menus, Window and Help. Menus the window does not have are left out. A layer
// above adds its own text menus after Format through the last argument.
void fillCalculatorMenuBar(QMainWindow* window, FileMenu* fileMenu, EditMenu* editMenu,
                           TextFormatMenu* formatMenu, HelpMenu* helpMenu,
                           const std::function<void()>& addAfterFormatMenu = {});

// The calculator's File menu: Close is disabled for the log window, Quit runs
// the ordered quit.
class VesCalcFileMenu : public FileMenu
{
    Q_OBJECT

public:
    VesCalcFileMenu(QWidget* parent, const QString& name);

    void initialize() override;

public slots:
    void updateFileMenu() override;

private:
    template <typename Window>
    void addItems(Window* window);
    bool activeIsLog() const;
};

// The calculator's Help menu: documentation, support mail and the about box.
class VesCalcHelpMenu : public HelpMenu
{
    Q_OBJECT

public:
    VesCalcHelpMenu(QWidget* parent, const QString& name);

    void initialize(QString applicationName) override;

public slots:
    virtual void documentation();
    virtual void contact_tech_support();
    void about() override;
};
