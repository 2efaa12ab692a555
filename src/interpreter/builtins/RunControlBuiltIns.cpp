// Run-control and timing built-ins: "Stop", "CurrentTime" and "LoadingPlugIns".

#include "interpreter/Macro.h"

#include "framework/Clock.h"
#include "interpreter/ValueKinds.h"

// Counted from system boot, so it suits measuring intervals, not telling the date.
double Macro::currentTimeInSeconds() const { return Clock::current().secondsSinceBoot(); }

void Macro::DoStop()
{
    NoParameters();
    // The stop travels the same path as an error; if the parameter check has already aborted, that
    // first message stands.
    if (currentCode != Token::Aborted)
        MacroError(tr("Stopped at a program break point"), false);
}

Variable Macro::DoCurrentTime()
{
    NoParameters();
    return valueKinds::makeDouble(currentTimeInSeconds());
}

Variable Macro::DoLoadingPlugIns()
{
    NoParameters();
    return valueKinds::makeBool(!plugInsLoaded);
}
