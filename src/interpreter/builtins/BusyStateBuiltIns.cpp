// Busy-state built-ins: the abort-key and busy-cursor switches and the input
// recorded while a program runs.

#include "interpreter/Macro.h"

#include "interpreter/BusyState.h"
#include "interpreter/ValueKinds.h"

namespace {

// Reads "( boolean )"; false when the reading failed.
bool readBoolArgument(Macro &m, bool &value)
{
    m.GetLeftParen();
    m.GetBool(value);
    m.GetRightParen();
    // Tested once the whole list is read, so an abort at any step leaves the caller's setting
    // untouched.
    return m.currentCode != Token::Aborted;
}

} // namespace

void Macro::DoIgnoreEscapeKey()
{
    bool ignore = false;
    if (readBoolArgument(*this, ignore))
        busy().setIgnoreEscapeKey(ignore);
}

void Macro::DoCanSpinCursor()
{
    bool can = true;
    if (readBoolArgument(*this, can))
        busy().setCanSpinCursor(can);
}

Variable Macro::DoGetKeyClicked()
{
    NoParameters();
    BusyState &state = busy();
    // A key goes before a click, and one call takes only one of them: with key 65 and a click
    // recorded, successive calls return 65, -1 and then 0.
    if (const int key = state.lastKey(); key != 0) {
        state.clearLastKey();
        return valueKinds::makeInt(key);
    }
    if (state.mouseClicked()) {
        state.clearMouseClicked();
        return valueKinds::makeInt(-1);
    }
    return valueKinds::makeInt(0);
}

Variable Macro::DoGetKeyDown()
{
    NoParameters();
    const BusyState &state = busy();
    // Nothing is cleared here, so repeated calls give the same answer while the state lasts; a
    // held key hides a held button.
    if (const int key = state.keyDown(); key != 0)
        return valueKinds::makeInt(key);
    return valueKinds::makeInt(state.mouseDown() ? -1 : 0);
}

Variable Macro::DoGetMouseClicked()
{
    NoParameters();
    BusyState &state = busy();
    if (!state.mouseClicked())
        return valueKinds::makeInt(0);
    // DoGetKeyClicked clears the same record, so a click is reported by whichever of the two asks
    // first.
    state.clearMouseClicked();
    return valueKinds::makeInt(-1);
}

Variable Macro::DoGetMouseDown()
{
    NoParameters();
    return valueKinds::makeInt(busy().mouseDown() ? -1 : 0);
}
