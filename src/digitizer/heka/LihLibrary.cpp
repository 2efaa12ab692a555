#include "digitizer/heka/LihLibrary.h"

#include "framework/Settings.h"

#include <QFileInfo>
#include <QLibrary>

#include <cstdio>

namespace lih {

bool LihApi::complete() const
{
    return initializeInterface && getBoardInfo && setInputRange && startStimAndSample
        && availableStimAndSample && readStimAndSample && appendToFIFO && halt && setDac
        && setDigital && readAdc && readDigital && getErrorText && shutdown;
}

LihLibrary::~LihLibrary() = default;

namespace {

class LoadedLibrary : public LihLibrary
{
public:
    explicit LoadedLibrary(const QString &path)
        : m_library(path)
    { }
    ~LoadedLibrary() override { m_library.unload(); }

    // Loads the file and resolves every function; the missing symbol, or empty when it did not
    // load.
    bool open(QString &missing)
    {
        if (!m_library.load())
            return false;
        const auto resolve = [&](auto &slot, const char *name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
                m_library.resolve(name));
            if (!slot && missing.isEmpty())
                missing = QString::fromLatin1(name);
        };
        resolve(m_api.initializeInterface, "LIH_InitializeInterface");
        resolve(m_api.getBoardInfo, "LIH_GetBoardInfo");
        resolve(m_api.setInputRange, "LIH_SetInputRange");
        resolve(m_api.startStimAndSample, "LIH_StartStimAndSample");
        resolve(m_api.availableStimAndSample, "LIH_AvailableStimAndSample");
        resolve(m_api.readStimAndSample, "LIH_ReadStimAndSample");
        resolve(m_api.appendToFIFO, "LIH_AppendToFIFO");
        resolve(m_api.halt, "LIH_Halt");
        resolve(m_api.setDac, "LIH_SetDac");
        resolve(m_api.setDigital, "LIH_SetDigital");
        resolve(m_api.readAdc, "LIH_ReadAdc");
        resolve(m_api.readDigital, "LIH_ReadDigital");
        resolve(m_api.getErrorText, "LIH_GetErrorText");
        resolve(m_api.shutdown, "LIH_Shutdown");
        return m_api.complete();
    }

private:
    QLibrary m_library;
};

} // namespace

std::shared_ptr<LihLibrary> LihLibrary::load(const QString &path, QString *cause)
{
    if (path.isEmpty())
        return nullptr;
    const auto fail = [&](const QString &text) -> std::shared_ptr<LihLibrary> {
        if (cause)
            *cause = text;
        return nullptr;
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("HEKA LIH library %1 not found").arg(path));
    auto library = std::make_shared<LoadedLibrary>(path);
    QString missing;
    if (library->open(missing))
        return library;
    if (missing.isEmpty())
        return fail(QStringLiteral("HEKA LIH library %1 could not be loaded").arg(path));
    return fail(QStringLiteral("HEKA LIH library %1 lacks %2").arg(path, missing));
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
