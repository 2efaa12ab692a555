/*
 * Covers the Digidata 1320 part of the device search. A search builds a new device object on the
 * stored SCSI transport and lets it fill the table; prepare later gives that object its firmware
 * path, before it is initialised.
 */
#include "graph-commands/DigidataKindStep.h"

#include "calculator/VesCalcApplication.h"
#include "digitizer/digidata1320/DD1320_Digitizer.h"

#include <QFile>

DigidataKindStep::DigidataKindStep(std::shared_ptr<ScsiTransport> transport, QString firmwarePath)
    : m_transport(std::move(transport))
    , m_firmwarePath(std::move(firmwarePath))
{ }

void DigidataKindStep::search(
    std::shared_ptr<Digitizer> &device, int &count, DigitizerDescription *table)
{
    count = 0;
    // The previous object goes first, so that its hold on the device is given up
    // unless it is still the current digitizer.
    device.reset();
    auto digidata = std::make_shared<DD1320_Digitizer>(m_transport);
    device = digidata;
    digidata->searchForDigidata1320Digitizers(count, table);
}

void DigidataKindStep::prepare(Digitizer &device)
{
    // A device of another class is left as it is.
    auto *digidata = dynamic_cast<DD1320_Digitizer *>(&device);
    if (!digidata)
        return;
    // The encoded bytes need a named variable, because the call below takes a bare pointer and a
    // length.
    const QByteArray path
        = QFile::encodeName(m_firmwarePath.isEmpty() ? defaultFirmwarePath() : m_firmwarePath);
    digidata->setFirmwarePathName(int(path.size()), path.constData());
}

QString DigidataKindStep::defaultFirmwarePath()
{
    return VesCalcApplication::resourcesFolder() + QStringLiteral("/ram.bin");
}
