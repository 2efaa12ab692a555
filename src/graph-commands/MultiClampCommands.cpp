// The amplifier commands of the graph interpreter: MultiClamp channels found through their
// Commanders, and the latest telegraph of each. The commands create the manager when there
// is none; the interpreter's destructor deletes it.

#include "graph-commands/GraphMacro.h"

#include "digitizer/MultiClampManager.h"
#include "framework/Clock.h"
#include "framework/WindowManagerApplication.h"
#include "interpreter/ValueKinds.h"

#include <QCoreApplication>
#include <QTimer>

#include <functional>

namespace {

// Upper limit only: the wait ends as soon as the expected number of channels has announced itself.
constexpr int kIdentifierWait = 1000; // ms for the Commanders' identifiers
// This wait and the next run back to back on the same condition, so a connection with a telegraph
// missing holds the command for about 5500 ms.
constexpr int kFirstTelegraphPause = 500; // ms, then
constexpr int kFirstTelegraphWait = 5000; // ms for the first telegraphs
constexpr int kReconnectWait = 100;
// Number of variables DoGetMCTelegraphs takes after the channel; it must match the indexes 0 to 11
// stored there.
constexpr int kTelegraphValues = 12;

// Creates the manager on first use, so whichever amplifier command runs first can call it. The
// reference is good until deleteMultiClampManager().
MultiClampManager &multiClampManager()
{
    if (!gMultiClampManager)
        gMultiClampManager = new MultiClampManagerLinux;
    return *gMultiClampManager;
}

// Processes events until the time is up on the program's clock or done() holds. Answers
// come over sockets a little after the request, so the loop sleeps in the event loop between
// turns rather than returning once nothing is pending.
void processEventsUntil(int milliseconds, const std::function<bool()> &done)
{
    // Events are handled here in the middle of a command, so deferred deletions are held until the
    // loop ends; each hold needs its release below.
    WindowManagerApplication *app = wmApp();
    if (app)
        app->holdDeferredDeletions();
    QTimer tick; // wakes the event loop while nothing arrives
    tick.start(5);
    ElapsedTimer timer;
    timer.start();
    // done() is tested first, so a condition that already holds returns without handling an event.
    // WaitForMoreEvents blocks, and without the 5 ms tick it could sleep past the time limit.
    while (!done() && !timer.hasExpired(milliseconds))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    tick.stop();
    if (app)
        app->releaseDeferredDeletions();
}

} // namespace

void GraphMacro::deleteMultiClampManager()
{
    delete gMultiClampManager;
    // The null pointer lets multiClampManager() build a new manager if a command runs later.
    gMultiClampManager = nullptr;
}

// Reads only the variables and the commas between them; the caller reads the parentheses and
// checks for an abort afterwards.
void GraphMacro::GetNumericVariables(StackLocation *locations, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            GetComma();
        GetNumericVariable(locations[i]);
    }
}

// Returns -1 both for an aborted parse and for an unknown channel, whose error is already
// reported, so callers only test the sign.
int GraphMacro::readKnownMultiClampChannel()
{
    int channel = -1;
    GetLeftParen();
    GetInt(channel);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return -1;
    if (!multiClampManager().isKnownChannel(channel)) {
        MacroError(tr("Parameter Error"), false);
        return -1;
    }
    return channel;
}

// Drops the old connections, searches again, waits for the identifiers and then for the first
// telegraphs. The result is the channel count, or 0 when no Commander is found.
Variable GraphMacro::DoConnectToMCCommanders()
{
    NoParameters();
    if (currentCode == Token::Aborted)
        return valueKinds::makeInt(0);
    MultiClampManager &manager = multiClampManager();
    manager.disconnectFromMCCommanders();
    manager.findMCCommanders();
    if (manager.channelCount <= 0)
        return valueKinds::makeInt(0);
    // Two channels of each Commander found announce themselves.
    const int expected = manager.channelCount;
    // The expected count was copied before this request because the wait compares it with the
    // manager's live count.
    manager.getMCCommanderIDs();
    processEventsUntil(
        kIdentifierWait, [&manager, expected] { return manager.channelCount >= expected; });
    // Clearing comes before connecting, so an answer to the new request cannot be wiped.
    manager.clearArrivals();
    manager.connectToMCCommanders();
    const auto allIn = [&manager] { return manager.telegraphsComplete(); };
    processEventsUntil(kFirstTelegraphPause, allIn);
    // Returns at once when the first pause already brought in everything.
    processEventsUntil(kFirstTelegraphWait, allIn);
    return valueKinds::makeInt(manager.channelCount);
}

// Asks the channels already found to connect again and waits briefly for telegraphs, without a new
// search and without a result.
void GraphMacro::DoCheckMCCommanderConnected()
{
    NoParameters();
    if (currentCode == Token::Aborted)
        return;
    MultiClampManager &manager = multiClampManager();
    manager.clearArrivals();
    manager.connectToMCCommanders();
    processEventsUntil(kReconnectWait, [&manager] { return manager.telegraphsComplete(); });
}

Variable GraphMacro::DoGetMultiClampChannelID()
{
    const int channel = readKnownMultiClampChannel();
    Variable v(VariableType::String);
    if (!v.value.string) {
        MacroError(message(Msg::NotEnoughMemory), true);
        return valueKinds::makeDouble(0.0);
    }
    // For an invalid channel the new string is returned untouched, after the error.
    if (channel >= 0)
        *v.value.string = multiClampManager().channelName(channel);
    return v;
}

Variable GraphMacro::DoGetMCType()
{
    const int channel = readKnownMultiClampChannel();
    return valueKinds::makeInt(channel >= 0 ? multiClampManager().channelType(channel) : 0);
}

void GraphMacro::DoGetMCTelegraphs()
{
    int channel = 0;
    StackLocation locations[kTelegraphValues];
    GetLeftParen();
    GetInt(channel);
    GetComma();
    GetNumericVariables(locations, kTelegraphValues);
    GetRightParen();
    // All arguments are parsed before the first store, so an aborted parse leaves the variables as
    // they were.
    if (currentCode == Token::Aborted)
        return;
    MultiClampManager &manager = multiClampManager();
    // The channel is an index into the four telegraph records here, so a range check replaces the
    // known-channel test of the commands above.
    if (channel < 0 || channel > 3) {
        MacroError(tr("Parameter Error"), false);
        return;
    }
    const MCTelegraphData &t = manager.telegraphs[std::size_t(channel)];
    SetStackIntValue(locations[0], t.operatingMode);
    SetStackValue(locations[1], t.externalCommandSensitivity);
    SetStackIntValue(locations[2], t.scaledOutputSignal);
    SetStackIntValue(locations[3], t.scaleFactorUnits);
    // The stored gain is the product: alpha 2 with a scale factor of 0.5 gives 1.
    SetStackValue(locations[4], t.alpha * t.scaleFactor);
    SetStackIntValue(locations[5], t.rawOutputSignal);
    SetStackIntValue(locations[6], t.rawScaleFactorUnits);
    // The secondary gain enters the raw scale factor only for a nonzero hardware type.
    SetStackValue(
        locations[7], t.hardwareType != 0 ? t.rawScaleFactor * t.secondaryAlpha : t.rawScaleFactor);
    SetStackValue(locations[8], t.lowPassCutoff);
    SetStackValue(locations[9], t.membraneCapacitance);
    SetStackValue(locations[10], t.secondaryLowPassCutoff);
    SetStackIntValue(locations[11], t.hardwareType);
    // Reading a channel's telegraph clears its change flag, which DoMCTelegraphsChanged reports.
    manager.telegraphChanged[std::size_t(channel)] = false;
}

// Stores the four change flags without clearing them, so repeated calls report the same change
// until DoGetMCTelegraphs reads that channel.
void GraphMacro::DoMCTelegraphsChanged()
{
    StackLocation locations[4];
    GetLeftParen();
    GetNumericVariables(locations, 4);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    const MultiClampManager &manager = multiClampManager();
    for (int i = 0; i < 4; ++i)
        SetStackBoolValue(locations[i], manager.telegraphChanged[std::size_t(i)]);
}
