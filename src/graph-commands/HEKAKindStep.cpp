#include "graph-commands/HEKAKindStep.h"

#include "digitizer/heka/HEKA_Digitizer.h"
#include "digitizer/heka/LihLibrary.h"

namespace {

class HEKAKindStep : public DigitizerKindStep
{
public:
    int kind() const override { return kHEKAKind; }

    void search(
        std::shared_ptr<Digitizer> &device, int &count, DigitizerDescription *table) override
    {
        count = 0;
        // The library's path is read at every search; without the library the kind has no device.
        std::shared_ptr<lih::LihLibrary> library = lih::loadConfiguredLibrary();
        if (!library)
            return;
        auto heka = std::make_shared<HEKA_Digitizer>(library->api(), library);
        device = heka;
        heka->searchForHEKADigitizers(count, table);
    }
};

} // namespace

std::unique_ptr<DigitizerKindStep> makeHEKAKindStep() { return std::make_unique<HEKAKindStep>(); }
