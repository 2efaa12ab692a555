#pragma once
// Resolved form of C-flavour loops: a for or while statement is parsed once
// into a tree of statements and expressions, kept by where its tokens start,
// and run from that tree on every later pass without reading a token.
//
// Each assignment and each condition binds its names to stack slots the
// first time it runs (locals relative to the frame base, globals by index)
// and binds them again whenever the number of globals, the size of the
// current frame or the interpreter's binding generation has changed. A
// statement or condition that cannot be bound, or meets at run time a value
// it does not handle, runs through the token reader at its own position,
// before anything was changed, so every error is reported exactly as the
// token path reports it.

#include "interpreter/BusyState.h"
#include "interpreter/Macro.h"

#include <QtGlobal>

#include <memory>
#include <unordered_map>
#include <vector>


namespace compiled {
struct Statement;
struct Unit;
}

class CompiledStatements
{
public:
    explicit CompiledStatements(Macro &macro);
    ~CompiledStatements();
    CompiledStatements(const CompiledStatements &) = delete;
    CompiledStatements &operator=(const CompiledStatements &) = delete;

    // Runs the for or while statement whose first token is current, leaving
    // the reader where the token path leaves it, without the poll that ends
    // every statement. False, with nothing done, when it is not one to run
    // compiled.
    bool run();

    // Off: every statement takes the token path, for comparison runs.
    static inline bool enabled = true;
    // Statements run from their compiled form since the program started.
    static inline qint64 compiledRuns = 0;

private:
    struct Entry
    {
        std::vector<char> bytes; // every byte the parse looked at
        qint64 bufferLength = -1; // required only when the parse reached the buffer's end
        std::shared_ptr<compiled::Statement> statement; // null: refused
    };

    void runInner(compiled::Statement &s);
    void runChild(compiled::Statement &s);
    void runAssignment(compiled::Statement &s);
    bool assign(compiled::Statement &s);
    // Kinds and operators the in-place cases of assign leave.
    [[gnu::noinline]] bool assignGenerally(compiled::Statement &s, Variable &stored);
    // The value into an existing scalar variable by the kind rules of assignments.
    static bool store(Macro &m, Variable &stored, Variable v);
    bool condition(compiled::Unit &unit, qint64 start);
    // The unit's bindings for the names as they stand now; false when it
    // must be read from its tokens.
    inline bool bound(compiled::Unit &unit);
    bool bind(compiled::Unit &unit);
    // A run that ended or an error: nothing more runs.
    bool stopped() const { return m.currentCode == Token::Aborted || m.currentCode == Token::EndOfText; }
    void poll()
    {
        if (m.currentCode == Token::Aborted)
            return;
        BusyState *busy = m.busyStateHook ? m.busyStateHook : headless;
        if (busy->spinCursor())
            m.currentCode = Token::Aborted;
    }
    void goTo(qint64 offset);

    Macro &m;
    BusyState *const headless = &BusyState::headless();
    std::unordered_map<const char *, Entry> entries; // by the first token's record
};
