/*
 * Opens the LIH library from a path and fills the table of function pointers through which it is
 * called. The settings entry point reads the path and passes it to the loader, which returns the
 * table and the open file in one shared object. Whoever holds that object therefore keeps both
 * alive.
 */
#include "digitizer/heka/LihLibrary.h"

#include "digitizer/VendorLibrary.h"
#include "framework/Settings.h"

#include <cstdio>

namespace lih {

std::shared_ptr<LihLibrary> LihLibrary::load(const QString &path, QString *cause)
{
    // *cause stays untouched on this path, and loadConfiguredLibrary relies on that to print
    // nothing when no library is set.
    if (path.isEmpty())
        return nullptr;
    auto library = std::make_shared<LihLibrary>();
    LihApi &api = library->m_api;
    library->m_file = VendorLibrary::open(
        QStringLiteral("HEKA LIH library"), path,
        [&api](VendorLibrary &file) {
            file.resolve(api.initializeInterface, "LIH_InitializeInterface");
            file.resolve(api.getBoardInfo, "LIH_GetBoardInfo");
            file.resolve(api.setInputRange, "LIH_SetInputRange");
            file.resolve(api.startStimAndSample, "LIH_StartStimAndSample");
            file.resolve(api.availableStimAndSample, "LIH_AvailableStimAndSample");
            file.resolve(api.readStimAndSample, "LIH_ReadStimAndSample");
            file.resolve(api.appendToFIFO, "LIH_AppendToFIFO");
            file.resolve(api.halt, "LIH_Halt");
            file.resolve(api.setDac, "LIH_SetDac");
            file.resolve(api.setDigital, "LIH_SetDigital");
            file.resolve(api.readAdc, "LIH_ReadAdc");
            file.resolve(api.readDigital, "LIH_ReadDigital");
            file.resolve(api.getErrorText, "LIH_GetErrorText");
            file.resolve(api.shutdown, "LIH_Shutdown");
        },
        cause);
    // The object exists before the file is opened, so the null file is what marks a failure; the
    // table is then dropped with the object.
    return library->m_file ? library : nullptr;
}

std::shared_ptr<LihLibrary> loadConfiguredLibrary()
{
    const Settings settings(
        QString::fromLatin1(kVespolarDomain), QString::fromLatin1(kVespolarProduct));
    const QString path = settings.readString(QString::fromLatin1(kLibraryPathKey), QString());
    QString cause;
    std::shared_ptr<LihLibrary> library = LihLibrary::load(path, &cause);
    if (!library && !cause.isEmpty()) {
        std::printf("%s\n", cause.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    return library;
}

} // namespace lih
