#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// What a file panel is asked to show.
struct FilePanelRequest
{
    enum Kind { ExistingFile, ExistingFiles, AcceptSave, Directory };

    Kind kind = ExistingFile;
    QString directory;        // folder shown first; empty for the panel's default
    QString proposedName;     // file name proposed by a save panel
    QString caption;          // window title
    QStringList nameFilters;  // empty: no restriction
    bool resolveSymlinks = true;
    bool confirmOverwrite = true;  // save panels ask before replacing a file
    bool classic = false;          // the toolkit's own dialog, never the platform's
    QString selectedFilter;        // the filter shown first; empty for the first
    QString* chosenFilter = nullptr;  // receives the filter the user chose; valid while it runs
};

// Shows a panel and returns the chosen paths, or an empty list when cancelled.
using FilePanelRunner = std::function<QStringList(const FilePanelRequest&)>;

// Open, multi-open, save and folder panels with the arguments of the old
// toolkit file dialog. An empty result always means the user cancelled.
// parent, name and dirOnly are accepted and not used; the native panels pass
// selectedFilter on and do not change it.
class VesFileDialog
{
public:
    static QString getOpenFileName(const QString& startWith = QString(), const QString& filter = QString(),
                                   QWidget* parent = nullptr, const char* name = nullptr,
                                   const QString& caption = QString(), QString* selectedFilter = nullptr,
                                   bool resolveSymlinks = true);
    static QStringList getOpenFileNames(const QString& filter = QString(), const QString& dir = QString(),
                                        QWidget* parent = nullptr, const char* name = nullptr,
                                        const QString& caption = QString(), QString* selectedFilter = nullptr,
                                        bool resolveSymlinks = true);
    // confirmOverwrite false leaves the "replace?" question to the caller.
    // The toolkit's own multi-file dialog with every filter of the text (";;" between them),
    // opening on *selectedFilter, which then receives the filter chosen.
    static QStringList getClassicOpenFileNames(const QString& filter, const QString& dir, const QString& caption,
                                               QString* selectedFilter);
    static QString getSaveFileName(const QString& startWith = QString(), const QString& filter = QString(),
                                   QWidget* parent = nullptr, const char* name = nullptr,
                                   const QString& caption = QString(), QString* selectedFilter = nullptr,
                                   bool resolveSymlinks = true, bool confirmOverwrite = true);
    // The toolkit's own save dialog with every filter of the text (";;" between them), opening
    // on *selectedFilter, which then receives the filter chosen. It asks no overwrite question.
    static QString getClassicSaveFileName(const QString& startWith, const QString& filter, const QString& caption,
                                          QString* selectedFilter);
    static QString getExistingDirectory(const QString& dir = QString(), QWidget* parent = nullptr,
                                        const char* name = nullptr, const QString& caption = QString(),
                                        bool dirOnly = true, bool resolveSymlinks = true);

    // Replaces the panel runner (tests); an empty runner restores the default.
    // Returns the runner that was installed before.
    static FilePanelRunner setPanelRunner(FilePanelRunner runner);

    // The default runner: a modal QFileDialog.
    static QStringList runFileDialog(const FilePanelRequest& request);
};

// The file extensions named in a filter: the lower-case letters after each "*.".
QStringList extractExtensions(const QString& filter);
