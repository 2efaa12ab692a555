// Built-in dispatch: the command and function of the current built-in id.

#include "interpreter/Macro.h"

#include "interpreter/ValueKinds.h"

namespace {

// Built-in ids handled at this layer.
enum : quint16 {
    kBeep = 25,
    kNop = 26,
    kArraySize = 86,
    kUnload = 107,
};

bool isSimpleFunction(quint16 id) { return (id >= 5 && id <= 15) || (id >= 17 && id <= 24); }

} // namespace

void Macro::ExecuteCommand()
{
    switch (currentBuiltInId) {
    case kBeep:
        DoBeep();
        break;
    case kNop:
        break;
    case kUnload:
        DoUnload();
        break;
    default:
        break;
    }
}

Variable Macro::ExecuteFunction()
{
    const quint16 id = currentBuiltInId;
    if (currentCode == Token::BuiltInNumericFunction && isSimpleFunction(id))
        return DoSimpleFunction();
    if (currentCode == Token::BuiltInNumericFunction && id == kArraySize)
        return DoArraySize();
    MacroError(message(Msg::FunctionOrProgramNameExpected), true);
    return valueKinds::makeDouble(0.0);
}
