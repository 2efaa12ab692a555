#pragma once
// Holds error suppression on the interpreter for its lifetime: errors reported meanwhile
// neither show nor stop the run; they are counted, and the first one's text is kept.
// Guards nest: each restores what was installed before it.

#include "interpreter/Macro.h"

class ErrorSuppressionGuard
{
public:
    ErrorSuppressionGuard()
        : macro(gMacro)
    {
        if (macro)
            previous = macro->suppressErrors(&record);
    }
    ~ErrorSuppressionGuard()
    {
        if (macro && macro == gMacro)
            macro->suppressErrors(previous);
    }
    ErrorSuppressionGuard(const ErrorSuppressionGuard &) = delete;
    ErrorSuppressionGuard &operator=(const ErrorSuppressionGuard &) = delete;

    int count() const { return record.count; }
    const QString &firstMessage() const { return record.first; }

private:
    Macro *macro = nullptr;
    Macro::SuppressedErrors record;
    Macro::SuppressedErrors *previous = nullptr;
};
