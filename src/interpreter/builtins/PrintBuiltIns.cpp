// Print built-ins: "print" and "printf" (also "Write" and "WriteLn"),
// "FlushOutput", and the string function "Concat".

#include "interpreter/Macro.h"
#include "interpreter/builtins/BuiltInSupport.h"

using builtIns::writeOutput;

void Macro::DoPrint()
{
    QString text;
    GetWriteParameters(text);
    // An error in the parameters leaves text incomplete, so nothing is printed. The last argument,
    // 0 here and 1 in DoPrintf, is all that separates the two.
    if (currentCode != Token::Aborted)
        writeOutput(*this, text, 0);
}

void Macro::DoPrintf()
{
    QString text;
    GetWriteParameters(text);
    if (currentCode != Token::Aborted)
        writeOutput(*this, text, 1);
}

void Macro::DoFlushOutput()
{
    NoParameters();
    if (currentCode != Token::Aborted)
        emit flushTextWindowBuffer();
}

Variable Macro::DoConcat()
{
    QString text;
    GetWriteParameters(text);
    Variable v(VariableType::String);
    // The constructor could not get the string's storage. The error is raised only if the
    // parameters have not already caused one.
    if (!v.value.string) {
        if (currentCode != Token::Aborted)
            MacroError(message(Msg::NotEnoughMemory), true);
        return v;
    }
    if (currentCode != Token::Aborted)
        *v.value.string = text;
    return v;
}
