#pragma once

// What graph programs ask of the application above the graph commands: the file kinds that
// hold graphs, new graph windows and opening files. The application hands itself to its interpreter; without one no kind is a
// graph kind.

class QString;
class QWidget;

class GraphProgramServices
{
public:
    virtual ~GraphProgramServices() = default;

    // A kind that opens as a graph (digitized kinds and numeric text included).
    virtual bool isGraphType(unsigned int kind) = 0;
    // A recorded-data kind.
    virtual bool isDigitizedType(unsigned int kind) = 0;
    // A new empty graph window of that name (empty: no name), shown; null when none was made.
    virtual QWidget *newEmptyGraphWindow(const QString &name) = 0;
    // Opens the file (relative to the current folder) into a window, with the application's
    // own warnings; false when it was not opened.
    virtual bool openGraphFile(const QString &path) = 0;
    // The same, the file read as numeric text whatever its name, without the import dialog.
    virtual bool openTextAsGraph(const QString &path) = 0;
};
