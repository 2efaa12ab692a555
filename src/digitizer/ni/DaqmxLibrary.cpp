/*
 * Opens the NI-DAQmx Base library from a path and binds its exported functions to the table that
 * the device code calls. The table and the open file live in one shared object, so the function
 * pointers stay usable as long as a caller holds it.
 */
#include "digitizer/ni/DaqmxLibrary.h"

#include "digitizer/VendorLibrary.h"

namespace daqmx {

std::shared_ptr<DaqmxLibrary> DaqmxLibrary::load(const QString &path, QString *cause)
{
    auto library = std::make_shared<DaqmxLibrary>();
    DaqmxApi &api = library->m_api;
    // An empty path is not handled apart here, as it is in the LIH loader, but goes to the open
    // call like any other.
    library->m_file = VendorLibrary::open(
        QStringLiteral("NI-DAQmx Base library"), path,
        [&api](VendorLibrary &file) {
            file.resolve(api.createTask, "DAQmxBaseCreateTask");
            file.resolve(api.createAIVoltageChan, "DAQmxBaseCreateAIVoltageChan");
            file.resolve(api.createAOVoltageChan, "DAQmxBaseCreateAOVoltageChan");
            file.resolve(api.createDIChan, "DAQmxBaseCreateDIChan");
            file.resolve(api.createDOChan, "DAQmxBaseCreateDOChan");
            file.resolve(api.cfgSampClkTiming, "DAQmxBaseCfgSampClkTiming");
            file.resolve(api.cfgDigEdgeStartTrig, "DAQmxBaseCfgDigEdgeStartTrig");
            file.resolve(api.startTask, "DAQmxBaseStartTask");
            file.resolve(api.stopTask, "DAQmxBaseStopTask");
            file.resolve(api.clearTask, "DAQmxBaseClearTask");
            file.resolve(api.readAnalogF64, "DAQmxBaseReadAnalogF64");
            file.resolve(api.writeAnalogF64, "DAQmxBaseWriteAnalogF64");
            file.resolve(api.readDigitalU32, "DAQmxBaseReadDigitalU32");
            file.resolve(api.writeDigitalU32, "DAQmxBaseWriteDigitalU32");
            file.resolve(api.getDevSerialNum, "DAQmxBaseGetDevSerialNum");
            file.resolve(api.getExtendedErrorInfo, "DAQmxBaseGetExtendedErrorInfo");
        },
        cause);
    // A null file marks the failure, and returning null then keeps callers from ever seeing a
    // table without a library behind it.
    return library->m_file ? library : nullptr;
}

} // namespace daqmx
