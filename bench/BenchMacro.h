// What the benchmarks that run program text share: a global variable that a run left.
#pragma once

#include "interpreter/Macro.h"

namespace bench {

// The global variable of that name, or null when the runs left none.
inline const Variable *global(Macro &m, const char *name)
{
    int id = -1;
    m.GetSymbolID(QByteArray(name), &id);
    for (qint32 i = 0; i < m.globalCount; ++i)
        if (m.globalStack[std::size_t(i)].nameId == id)
            return &m.globalStack[std::size_t(i)].variable;
    return nullptr;
}

// True when the last run ended without an error.
inline bool ranWithoutError(const Macro &m)
{
    return m.currentCode != Token::Aborted;
}

} // namespace bench
