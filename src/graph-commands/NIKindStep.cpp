/*
 * Finds National Instruments devices through a library whose path comes from the settings. The
 * file must exist and its modification date must lie inside a fixed window before it is loaded.
 * The loaded library then serves a new device object, which fills the caller's count and table.
 */
#include "graph-commands/NIKindStep.h"

#include "calculator/QuitSignals.h"
#include "digitizer/ni/DaqmxLibrary.h"
#include "digitizer/ni/NI_Digitizer.h"
#include "framework/LogFile.h"
#include "framework/Settings.h"

#include <QDateTime>
#include <QFileInfo>

#include <cstdio>

namespace {

class NIKindStep : public DigitizerKindStep
{
public:
    int kind() const override { return kNIKind; }

    void search(
        std::shared_ptr<Digitizer> &device, int &count, DigitizerDescription *table) override
    {
        // Set first because the early return and a failed load leave device and table untouched.
        count = 0;
        LogFile log(QString::fromLatin1(kVespolarProduct));
        log.append(QStringLiteral("Looking for nidaqmxbase.framework"), QString());
        // The library's path is read at every search.
        const Settings settings(
            QString::fromLatin1(kVespolarDomain), QString::fromLatin1(kVespolarProduct));
        const QString path
            = settings.readString(QString::fromLatin1(daqmx::kLibraryPathKey), QString());
        const QFileInfo file(path);
        // A folder fails this test too, so the path must name the library file itself.
        if (path.isEmpty() || !file.isFile())
            return;
        log.append(QStringLiteral("nidaqmxbase.framework"), QStringLiteral("exists"));
        const QDateTime modified = file.lastModified();
        const QDateTime earliest(QDate(2008, 5, 1), QTime(0, 0));
        const QDateTime latest(QDate(2012, 12, 1), QTime(0, 0));
        log.append(QStringLiteral("fileModified"), modified.toString(Qt::TextDate));
        log.append(QStringLiteral("earliestDate"), earliest.toString(Qt::TextDate));
        log.append(QStringLiteral("latestDate"), latest.toString(Qt::TextDate));
        // Both limits are exclusive and in local time: a file dated exactly midnight on 1 May 2008
        // is not loaded.
        if (modified > earliest && modified < latest) {
            QString cause;
            std::shared_ptr<daqmx::DaqmxLibrary> library = daqmx::DaqmxLibrary::load(path, &cause);
            if (library) {
                auto ni = std::make_shared<NI_Digitizer>(library->api(), library);
                // The device is handed over before the search, so the caller receives it even when
                // the count stays 0.
                device = ni;
                ni->searchForNIDigitizers(count, table);
            } else {
                log.append(QStringLiteral("nidaqmxbase"), cause);
                std::printf("%s\n", cause.toLocal8Bit().constData());
                std::fflush(stdout);
            }
        }
        // Loading the library may have replaced the quit signal handlers.
        installQuitSignalHandlers();
    }
};

} // namespace

std::unique_ptr<DigitizerKindStep> makeNIKindStep() { return std::make_unique<NIKindStep>(); }
