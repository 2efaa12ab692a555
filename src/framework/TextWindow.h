#pragma once

#include <QMainWindow>

class FileMenu;
class HelpMenu;
class QFile;
class QPrinter;
class VesEditorEdit;

// Base of every text window: an editor bound to a file, registered with the
// window manager from construction to destruction. In separate-windows mode
// it carries its own File, Window and Help menus.
class TextWindow : public QMainWindow
{
    Q_OBJECT

public:
    TextWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});
    ~TextWindow() override;

    virtual void createMenus();
    virtual void clearMenus();
    virtual void initializeTextEditSettings();
    virtual void readTextEditSettings();
    virtual bool writeToFile(QFile& file);

    // True when the window is bound to a file that exists.
    bool revertFileExists() const;

    // Prints the text, one paragraph per line, with page progress in the
    // status bar. print() asks for the printer first.
    void printTo(QPrinter& printer);

    VesEditorEdit* editor = nullptr;  // central widget
    QString name;                     // caption and Window-menu text
    QString fileName;                 // file name with extension
    QString path;                     // absolute path; empty when untitled
    bool richText = false;            // the window holds rich text
    FileMenu* fileMenu = nullptr;     // own menu, separate-windows mode only
    HelpMenu* helpMenu = nullptr;     // own menu, separate-windows mode only
    QPrinter* printer = nullptr;      // made on first use, owned

signals:
    void fileMenuChanged();

public slots:
    // Not virtual in the toolkit; the window manager reaches these by name.
    virtual void showMaximized();
    virtual void showNormal();
    virtual bool save();
    bool saveAs();
    virtual bool saveAs(bool askForName);
    virtual void readFromFile(QFile& file);
    virtual void print();
    void pageSetup();
    void revert();
    void closeWindow();
    virtual void setActiveTextWindowForFileMenu();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    virtual void windowActivationChange(bool oldActive);
};
