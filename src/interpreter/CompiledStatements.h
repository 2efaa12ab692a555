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
//
// Loops whose names keep their records and kinds, and function bodies for
// each set of their arguments' kinds, run further as lists of operations on
// values of known kinds, checked again whenever a statement read from the
// tokens, a script at a poll or a change of the bindings may have changed
// what they rely on.

#include "interpreter/BusyState.h"
#include "interpreter/Macro.h"

#include <QtGlobal>

#include <memory>
#include <unordered_map>
#include <vector>


namespace compiled {
struct Node;
struct Statement;
struct Unit;
struct CallFrame;
struct TypedLoop;
struct TypedOp;
struct TypedBody;
struct FrameOp;
struct Entered;
struct LeanStop;
}
struct CallPlan;
struct Program;
struct ScalarOperand;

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
    // Runs the body of the function or procedure just entered, its opening
    // brace current, as the token path runs it; false, with nothing done,
    // when it is not one to run compiled.
    bool runBody();
    // A call made again by the token reader while it reads a statement whose
    // compiled run stopped short after making it: its result, once.
    bool replayedCall(const Program *program, Variable &result);

    // A call of a loaded function from an expression: its arguments, a frame
    // and its compiled body, as the token path makes it. False, with nothing
    // called, when it must be read from its tokens, or after an error.
    bool call(const compiled::Unit &unit, const compiled::Node &node, ScalarOperand &out);
    // The same, by the interpreter's own compiled statements.
    static bool call(Macro &m, const compiled::Unit &unit, const compiled::Node &node, ScalarOperand &out)
    {
        return m.compiledStatements && m.compiledStatements->call(unit, node, out);
    }

    // Off: every statement takes the token path, for comparison runs.
    static inline bool enabled = true;
    // Statements run from their compiled form since the program started.
    static inline qint64 compiledRuns = 0;
    // Loops run with their variables' records and kinds fixed.
    static inline qint64 typedLoopRuns = 0;
    // Function bodies run with their arguments' kinds fixed.
    static inline qint64 typedBodyRuns = 0;

private:
    struct Entry
    {
        std::vector<char> bytes; // every byte the parse looked at
        qint64 bufferLength = -1; // required only when the parse reached the buffer's end
        std::shared_ptr<compiled::Statement> statement; // null: refused
    };
    struct LoggedCall
    {
        const Program *program = nullptr;
        Variable result;
    };

    // The plan of a loaded function that a compiled call can enter with
    // count arguments, or null.
    CallPlan *callablePlan(Program &program, int count);
    // The frame of a call pushed, and who runs set, as the token path's call
    // does it; false, with nothing pushed, without room.
    template<typename Arguments>
    bool pushFrame(Program &program, CallPlan &plan, const Arguments &arguments, int count, compiled::Entered &e);
    // Who ran before comes back and the frame goes; the result in out, false
    // after an error or for a result of another kind (logged).
    bool popFrame(Program &program, const compiled::Entered &e, ScalarOperand &out);
    // Calls the function with these arguments (a variable for each index),
    // as the token path calls it; false after an error or with a result of
    // another kind. Its body runs typed when typed, found for the plan of
    // serial typedPlan, still holds; else typed is found again for the kinds
    // in key.
    template<typename Arguments>
    bool enter(Program &program, CallPlan &plan, const Arguments &arguments, int count, ScalarOperand &out,
        quint32 key, compiled::TypedBody *&typed, quint64 &typedPlan);
    // The function's body typed for the arguments' kinds in key, or null.
    compiled::TypedBody *typedBody(Program &program, CallPlan &plan, quint32 key);
    // The body typed for the frame the token path's call pushed, when it is
    // laid out as a compiled call lays it out; else null.
    compiled::TypedBody *typedBodyOfFrame(Program &program, CallPlan &plan);
    // A typed body that is still right for the frame just pushed.
    inline bool usable(compiled::TypedBody *body);
    // The statement's operations added to the body; child: run as runChild
    // runs it.
    void compileFrame(compiled::TypedBody &body, compiled::Statement &s, bool child);
    // Runs a typed body in the frame from base, as runInner runs the body;
    // each statement runs compiled once a poll, a call or a statement read
    // from the tokens may have changed a kind or a binding it relies on.
    // onTokens: the scan is on the body's own tokens already.
    // registers: the body's, where a quick run left off at from.
    void runFrame(Program &program, compiled::TypedBody &body, qint32 base, bool onTokens,
        Variable::Value *registers = nullptr, const compiled::LeanStop *from = nullptr);
    // The quick run of a typed body in the frame from base, its constants in
    // registers already: only operations that leave nothing to report, polls
    // that pass and calls of typed bodies. True at the body's end; else
    // stop says where the full run goes on.
    bool runLean(compiled::TypedBody &body, qint32 base, Variable::Value *r, compiled::LeanStop &stop);
    // The calls made from first up to stop logged ahead of those logged from
    // mark on.
    void logCalls(const compiled::TypedBody &body, const compiled::FrameOp *first, const compiled::FrameOp *stop,
        const Variable::Value *r, std::size_t mark);
    void runInner(compiled::Statement &s);
    // The rest of a for or while loop, after its initial statements, with
    // its names' records and kinds fixed as long as nothing changes them;
    // false, with nothing done, when it is not one to run so.
    bool runTypedLoop(compiled::Statement &s);
    bool prepareTyped(compiled::Statement &s, compiled::TypedLoop &t);
    bool stillTyped(const compiled::TypedLoop &t) const;
    // Typed operations from first: a unit's, to their end; a loop's passes,
    // while typed stays true. -1 once the loop's test fails; else the
    // position in a pass where the loop goes on statement by statement (an
    // index outside an array makes typed false).
    qint32 runTypedOps(const compiled::TypedOp *first, compiled::TypedLoop &t, bool &typed, quint64 &epoch);
    void runChild(compiled::Statement &s);
    void runAssignment(compiled::Statement &s);
    void runReturn(compiled::Statement &s);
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
    // As the interpreter's nativeStackHasRoom, inline. A local's address
    // stands for the frame's, which would cost its callers a frame pointer.
    __attribute__((always_inline)) bool stackHasRoom() const
    {
        char probe = 0;
        const quintptr here = reinterpret_cast<quintptr>(&probe);
        return here < m.nativeStackBase && here >= m.nativeStackFloor;
    }
    // A run that ended or an error: nothing more runs.
    bool stopped() const { return m.currentCode == Token::Aborted || m.currentCode == Token::EndOfText; }
    // The poll that ends a statement; true when a busy state was asked.
    __attribute__((always_inline)) bool poll()
    {
        if (m.currentCode == Token::Aborted)
            return false;
        // The headless state's poll does nothing, nor one the busy state lets pass.
        BusyState *busy = m.busyStateHook;
        if (!busy || busy->skipPoll() || busy == headless)
            return false;
        if (busy->spinCursor())
            m.currentCode = Token::Aborted;
        return true;
    }
    // The polls the busy state lets pass, held while only typed operations
    // run: nothing else polls then, and a poll that passes changes nothing.
    // They are given back before anything else can run, and taken again after.
    struct HeldPolls
    {
        BusyState *busy = nullptr; // the busy state they are given back to; null: none
        int count = 0;
        const bool *stop = nullptr; // the busy state's stop record
        bool held = false;
    };
    void holdPolls();
    void releasePolls()
    {
        if (heldPolls.busy)
            heldPolls.busy->givePollsBack(heldPolls.count);
        heldPolls = HeldPolls();
    }
    // A statement's poll while the polls are held: true when a busy state
    // was asked, as poll() gives it.
    __attribute__((always_inline)) bool heldPoll()
    {
        if (heldPolls.count > 0 && !*heldPolls.stop && m.currentCode != Token::Aborted) {
            --heldPolls.count;
            return false;
        }
        return pollReleased();
    }
    bool pollReleased();
    // Runs what may poll or read the busy state, the polls given back meanwhile.
    template<typename Run>
    void released(Run &&run)
    {
        const bool held = heldPolls.held;
        releasePolls();
        run();
        if (held)
            holdPolls();
    }
    void goTo(qint64 offset);
    // The statement at start read by the token path, with the calls its
    // compiled run made from mark on given back to it.
    void readAgain(std::size_t mark, qint64 start, bool asCondition, bool *result = nullptr);
    // A statement whose compiled run stopped short: nothing more after an
    // error, else read again from its tokens.
    void finishByTokens(compiled::Statement &s, std::size_t mark);
    void materialize(compiled::CallFrame &frame);

    Macro &m;
    BusyState *const headless = &BusyState::headless();
    std::unordered_map<const char *, Entry> entries; // by the first token's record
    // The function whose body runs compiled now; null while the statement
    // run is read from the tokens the scan is on.
    compiled::CallFrame *frame = nullptr;
    HeldPolls heldPolls;
    bool returning = false; // a return ends the body that runs
    qint32 resultEntry = -1; // the function's result entry, when known
    std::vector<LoggedCall> callLog; // calls made by the statements being run
    std::vector<LoggedCall> replay; // calls the token reader meets again
    std::size_t replayAt = 0;
    // Typed loops' storage, kept for the next loop at the same depth.
    std::vector<std::unique_ptr<compiled::TypedLoop>> typedLoops;
    std::size_t typedDepth = 0;
};
