#pragma once
// The Digidata 1320 series step of the device search.

#include "graph-commands/DigitizerKindStep.h"

#include <QString>

#include <memory>

class ScsiTransport;

class DigidataKindStep : public DigitizerKindStep
{
public:
    // transport: where devices are found (null: the system's SCSI generic
    // devices); firmwarePath: empty for "ram.bin" in the resources folder.
    explicit DigidataKindStep(
        std::shared_ptr<ScsiTransport> transport = nullptr, QString firmwarePath = {});

    int kind() const override { return kDigidataKind; }
    // Makes a new Digidata device the kind's device, then lists what it finds.
    void search(
        std::shared_ptr<Digitizer> &device, int &count, DigitizerDescription *table) override;
    // Hands the device its firmware file.
    void prepare(Digitizer &device) override;

    static QString defaultFirmwarePath();

private:
    std::shared_ptr<ScsiTransport> m_transport;
    QString m_firmwarePath;
};
