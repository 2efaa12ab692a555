#pragma once

#include "graph-window/VespolarPreferences.h"
#include "interpreter/VesCalcApplication.h"

#include <QStringList>

#include <functional>

// Margins in pixels that the program toolbars take off the usable screen area.
struct ToolbarMargins {
    int top;
    int bottom;
};

// The toolbar count a store may give, brought into the range the preferences offer.
int clampedToolbarCount(int count);
ToolbarMargins toolbarMargins(int count, bool atBottom);

// The graph program's application object. It is the running preference record: the fields of
// VespolarPreferences are its own, and its blocks are what the lower layers read.
class VespolarApplication : public VesCalcApplication, public VespolarPreferences
{
    Q_OBJECT

public:
    VespolarApplication(const QString& identifier, int& argc, char** argv);
    // Writes the preferences when the interpreter was created.
    ~VespolarApplication() override;

    // Global defaults, state defaults, then the stored preferences, through the virtual table.
    void setGlobalValues();

    // File kinds: graph documents, recorded data, and the kind of a file on disk.
    bool fileExists(QString& name) override;
    unsigned int getFileType(QFileInfo& file) override;
    unsigned int getOS9FileType(QFileInfo& file) override;
    bool hasPClampExtension(const QFileInfo& file) const;
    quint32 convertSaveFilterToFileType(const QString& filterText) const;
    // The import filter texts of the loaded plug-in programs, from the installed source.
    QStringList importFilterTexts() const;
    // The filter lists and the operating-system version; part of setGlobalDefaults.
    void setFileFilterDefaults();

    // Keep in this order: later layers add their virtuals after these.
    virtual bool isGraphType(unsigned int kind);
    virtual bool isDigitizedType(unsigned int kind);
    virtual void setGlobalDefaults();
    virtual void setStateDefaults();
    virtual void readPreferences();
    virtual void writePreferences();

    // The two program-toolbar keys, read and written apart from the other preferences.
    void loadToolbarSettings();
    void saveToolbarSettings();

    // File dialog filters, built by setGlobalDefaults.
    QStringList openFilterList;           // Open and Import
    QStringList saveFilterList;           // classic Save As
    QStringList dataExportFilterList;     // data export
    QStringList pictureExportFilterList;  // picture export
    QString tecellaFilter;                // in no list; converts to 'TLC '
    int osMinorVersion = 3;               // minor release of the operating system
    // Gives the import filter texts; none installed means no import filters.
    std::function<QStringList()> importFilterSource;

public slots:
    // Asks for the kind of files to import; true when one was chosen, which then becomes
    // the remembered open filter.
    bool getImportFileType();
};

// The application object when it is the graph program, else none.
VespolarApplication* vespolarApp();
