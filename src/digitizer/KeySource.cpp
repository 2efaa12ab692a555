/*
 * Looks up gMacro on each call, so one shared stateless source works before an interpreter exists.
 */
#include "digitizer/KeySource.h"

#include "interpreter/BusyState.h"
#include "interpreter/Macro.h"

KeySource::~KeySource() = default;

int KeySource::lastKey() const { return gMacro ? gMacro->busy().lastKey() : 0; }

KeySource &KeySource::interpreter()
{
    static KeySource source;
    return source;
}
