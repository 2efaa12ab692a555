/*
 * Turns each question for a file or folder into a FilePanelRequest and passes it through runPanel,
 * which gives it to the installed runner or, without one, to runFileDialog and a QFileDialog. The
 * answer is a list of paths, empty on cancel, of which the single-path functions return the first.
 * The runner is shared by the whole process, and setPanelRunner swaps it for the calls that
 * follow. The classic functions also send along a pointer to the caller's filter string, which
 * runFileDialog writes only when the dialog is accepted.
 */
#include "framework/VesFileDialog.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// Icons and types from the file name alone: a panel never opens a file to list a folder,
// whose read may block (FIFOs, /proc, devices) or be slow (network folders).
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    // Declaring the overload below hides this one of the base class, so it is repeated here for
    // the calls with an icon type.
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }

    QIcon icon(const QFileInfo& info) const override
    {
        // Tested before isDir(), because a root is a directory too and would get the folder icon.
        if (info.isRoot())
            return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }

    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return QFileDialog::tr("Drive");
        if (info.isDir())
            return QFileDialog::tr("Folder");
        // The default match mode may read the file's contents when the name does not settle the
        // type; this one looks at the name only.
        const QMimeType mime = m_mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase m_mimes;
};

// Built on first use, so a runner can be installed even while other static objects are still being
// set up.
FilePanelRunner& installedRunner()
{
    static FilePanelRunner runner;
    return runner;
}

QStringList runPanel(const FilePanelRequest& request)
{
    // Copy: a runner may replace itself while it runs.
    const FilePanelRunner runner = installedRunner();
    // runFileDialog does not ask for the runner, so a runner may call it to show the real dialog
    // without ending up here again.
    return runner ? runner(request) : VesFileDialog::runFileDialog(request);
}

QString firstOf(const QStringList& paths)
{
    return paths.isEmpty() ? QString() : paths.first();
}

} // namespace

QString VesFileDialog::getOpenFileName(const QString& startWith, const QString& /*filter*/, QWidget* /*parent*/,
                                       const char* /*name*/, const QString& caption, QString* /*selectedFilter*/,
                                       bool resolveSymlinks)
{
    FilePanelRequest request;
    request.kind = FilePanelRequest::ExistingFile;
    request.directory = startWith;
    request.caption = caption;
    request.resolveSymlinks = resolveSymlinks;
    return firstOf(runPanel(request));
}

QStringList VesFileDialog::getOpenFileNames(const QString& filter, const QString& dir, QWidget* /*parent*/,
                                            const char* /*name*/, const QString& caption,
                                            QString* selectedFilter, bool resolveSymlinks)
{
    FilePanelRequest request;
    request.kind = FilePanelRequest::ExistingFiles;
    // Only read here: chosenFilter stays unset, so the caller's string does not receive the user's
    // choice as it does in the classic panel.
    if (selectedFilter)
        request.selectedFilter = *selectedFilter;
    request.directory = dir;
    request.caption = caption;
    request.resolveSymlinks = resolveSymlinks;
    // Filters count only if the text names at least one lower-case extension. "All (*)" alone
    // gives a panel without filters, while "Text (*.txt);;All (*)" gives both entries.
    if (!extractExtensions(filter).isEmpty())
        request.nameFilters = filter.split(QLatin1String(";;"), Qt::SkipEmptyParts);
    return runPanel(request);
}

// The toolkit's own dialog with every filter of the text, opening on *selectedFilter, which
// then receives the filter chosen.
static FilePanelRequest classicRequest(FilePanelRequest::Kind kind, const QString& filter, const QString& caption,
                                       QString* selectedFilter)
{
    FilePanelRequest request;
    request.kind = kind;
    request.classic = true;
    request.caption = caption;
    request.nameFilters = filter.split(QLatin1String(";;"), Qt::SkipEmptyParts);
    if (selectedFilter) {
        request.selectedFilter = *selectedFilter;
        // Written while the panel runs, so the caller's string has to live until runPanel returns.
        request.chosenFilter = selectedFilter;
    }
    return request;
}

QStringList VesFileDialog::getClassicOpenFileNames(const QString& filter, const QString& dir,
                                                   const QString& caption, QString* selectedFilter)
{
    FilePanelRequest request = classicRequest(FilePanelRequest::ExistingFiles, filter, caption, selectedFilter);
    request.directory = dir;
    return runPanel(request);
}

QString VesFileDialog::getSaveFileName(const QString& startWith, const QString& /*filter*/, QWidget* /*parent*/,
                                       const char* /*name*/, const QString& caption, QString* /*selectedFilter*/,
                                       bool resolveSymlinks, bool confirmOverwrite)
{
    FilePanelRequest request;
    request.kind = FilePanelRequest::AcceptSave;
    // The slash stays with the directory: "/tmp/a.txt" gives "/tmp/" and "a.txt". Without a slash
    // the index is -1, so the directory is empty and the whole text becomes the proposed name.
    const qsizetype slash = startWith.lastIndexOf(QLatin1Char('/'));
    request.directory = startWith.left(slash + 1);
    request.proposedName = startWith.mid(slash + 1);
    request.caption = caption;
    request.resolveSymlinks = resolveSymlinks;
    request.confirmOverwrite = confirmOverwrite;
    return firstOf(runPanel(request));
}

QString VesFileDialog::getClassicSaveFileName(const QString& startWith, const QString& filter,
                                             const QString& caption, QString* selectedFilter)
{
    FilePanelRequest request = classicRequest(FilePanelRequest::AcceptSave, filter, caption, selectedFilter);
    // The name of an existing file comes back without a question, so the caller has to expect one.
    request.confirmOverwrite = false;
    const qsizetype slash = startWith.lastIndexOf(QLatin1Char('/'));
    request.directory = startWith.left(slash + 1);
    request.proposedName = startWith.mid(slash + 1);
    return firstOf(runPanel(request));
}

QString VesFileDialog::getExistingDirectory(const QString& dir, QWidget* /*parent*/, const char* /*name*/,
                                            const QString& caption, bool /*dirOnly*/, bool resolveSymlinks)
{
    FilePanelRequest request;
    request.kind = FilePanelRequest::Directory;
    request.directory = dir;
    request.caption = caption;
    request.resolveSymlinks = resolveSymlinks;
    return firstOf(runPanel(request));
}

// Returns the runner it replaces, so a caller can put it back later. Installing an empty one
// brings back the built-in dialog.
FilePanelRunner VesFileDialog::setPanelRunner(FilePanelRunner runner)
{
    FilePanelRunner previous = std::move(installedRunner());
    installedRunner() = std::move(runner);
    return previous;
}

QStringList VesFileDialog::runFileDialog(const FilePanelRequest& request)
{
    NameOnlyIconProvider icons;  // outlives the dialog, which does not own it
    QFileDialog dialog;
    dialog.setIconProvider(&icons);
    dialog.setWindowTitle(request.caption);
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);

    // Collected first and set in one go below, because setOptions replaces the whole set and a
    // later call would drop the earlier flags.
    QFileDialog::Options options;
    if (!request.resolveSymlinks)
        options |= QFileDialog::DontResolveSymlinks;
    if (request.classic)
        options |= QFileDialog::DontUseNativeDialog;
    switch (request.kind) {
    case FilePanelRequest::ExistingFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FilePanelRequest::ExistingFiles:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case FilePanelRequest::AcceptSave:
        // The file to be saved need not exist yet, which the ExistingFile mode would refuse.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (!request.confirmOverwrite)
            options |= QFileDialog::DontConfirmOverwrite;
        break;
    case FilePanelRequest::Directory:
        dialog.setFileMode(QFileDialog::Directory);
        options |= QFileDialog::ShowDirsOnly;
        break;
    }
    dialog.setOptions(options);
    if (!request.nameFilters.isEmpty()) {
        dialog.setNameFilters(request.nameFilters);
        // A selected filter that is not among the name filters, or is empty, falls back to the
        // first one.
        const bool known = request.nameFilters.contains(request.selectedFilter);
        dialog.selectNameFilter(known ? request.selectedFilter : request.nameFilters.first());
    }
    // A bare name is taken relative to the dialog's directory, so this has to follow setDirectory.
    if (!request.proposedName.isEmpty())
        dialog.selectFile(request.proposedName);

    // Cancelling returns before the caller's filter string is touched.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (request.chosenFilter)
        *request.chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

// Collects the letters behind each "*.", in order and with duplicates: "Text (*.txt *.h);;All (*)"
// gives "txt" and "h". Only a to z count, so "*.TXT" and "*.*" add nothing.
QStringList extractExtensions(const QString& filter)
{
    QStringList extensions;
    qsizetype from = 0;
    while ((from = filter.indexOf(QLatin1String("*."), from)) >= 0) {
        // Stepping over the two characters found also keeps the next search from finding the same
        // place again.
        from += 2;
        qsizetype end = from;
        while (end < filter.size() && filter[end] >= QLatin1Char('a') && filter[end] <= QLatin1Char('z'))
            ++end;
        if (end > from)
            extensions.append(filter.mid(from, end - from));
    }
    return extensions;
}
