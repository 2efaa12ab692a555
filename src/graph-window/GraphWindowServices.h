#pragma once

// What graph windows ask of the application above them. The application implements it and
// installs itself at start-up; without one the answers are the plain defaults.

#include <QString>
#include <QStringList>

class GraphWindowServices
{
public:
    virtual ~GraphWindowServices() = default;

    // A recorded-data kind: such a file opens as a converted copy.
    virtual bool isDigitizedType(unsigned int kind) = 0;

    // ---- saving and reverting graph windows ----
    // The filter texts of the classic Save As dialog, in order.
    virtual QStringList saveFilterTexts() { return {}; }
    // The file kind a save filter text stands for; '????' for an unknown text.
    virtual unsigned int saveFilterFileType(const QString& filterText);
    // Opens the file in a new graph window, as File > Open does; false when it did not open.
    virtual bool reopenGraphFile(const QString& path);

    // ---- exporting graphs ----
    // The filter texts of the data formats, the export programs and the pictures, in order.
    virtual QStringList dataExportFilterTexts() { return {}; }
    virtual QStringList exportProgramFilterTexts() { return {}; }
    virtual QStringList pictureExportFilterTexts() { return {}; }
    // Runs the export program registered under the filter text.
    virtual void runExportProgram(const QString& /*filter*/) {}

    // The operating system's minor version number: above 6, printing and picture export
    // first show the compatibility notice.
    virtual int systemMinorVersion() { return kDefaultSystemMinorVersion; }
    static constexpr int kDefaultSystemMinorVersion = 3;
};

// The installed services, or none.
GraphWindowServices* graphWindowServices();
// Not owned; null removes them.
void installGraphWindowServices(GraphWindowServices* services);
// The installed services' answer, or the default without services.
int graphSystemMinorVersion();
