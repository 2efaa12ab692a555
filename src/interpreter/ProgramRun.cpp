// Program runs: a whole program text (Evaluate), a loaded program from a menu
// or a hook (runProgram), and a string of statements inside a run in progress
// (ExecuteString, the built-ins "Execute" and "Evaluate").

#include "interpreter/Macro.h"

#include "interpreter/BusyState.h"
#include "interpreter/MacroOutput.h"
#include "interpreter/RunState.h"

#include <algorithm>
#include <limits>

namespace {

short asShort(qint32 count)
{
    return short(std::clamp<qint32>(count, 0, std::numeric_limits<short>::max()));
}

// No run, call or string run is in progress: a run starting now is the outermost.
bool idle(const Macro &m)
{
    return m.runNesting == 0 && m.executeNesting == 0 && m.activeCalls.empty();
}

} // namespace

void Macro::Evaluate(const QString &text)
{
    if (text.isNull())
        return;
    QByteArray program = text.toLatin1();
    if (program.isEmpty())
        return;

    // Reached from inside a run (a dialog's text, a graph command): that run
    // goes on afterwards as if nothing had happened.
    const bool nested = !idle(*this);
    if (nested && nativeStackExhausted())
        return;
    const RunState outer = RunState::of(*this);
    const qint32 outerLocals = localCount;
    auto restoreOuter = [&] {
        if (!nested)
            return;
        outer.restoreScan(*this);
        outer.restoreCaller(*this);
        frameBase = outer.frameBase;
        expressionLineBreaks = outer.expressionLineBreaks;
        pendingLineBreaks = outer.pendingLineBreaks;
        currentCode = outer.currentCode;
        previousCode = outer.previousCode;
    };

    programText = program;
    pointScanAtText(programText);
    const int breaks = text.endsWith(QLatin1Char('\n')) ? 0 : 1;
    expressionLineBreaks = breaks;
    pendingLineBreaks = breaks;
    currentCode = Token::Stray;
    runningProgram = nullptr;
    currentProcedureNameId = 0;
    inProcedure = false;
    flavour = defaultFlavour;
    if (nested)
        frameBase = outerLocals; // the outer run's locals are not this text's

    if (!PreScan()) {
        MacroError(message(Msg::InitialScanError), true);
        restoreOuter();
        return;
    }
    // A text whose directive, loading or tokenizing failed runs nothing.
    bool failed = currentCode == Token::Aborted;
    LoadProgramsAndArrays();
    failed = failed || currentCode == Token::Aborted;
    tokenArray = QByteArray();
    Tokenize(programText, tokenArray);
    failed = failed || currentCode == Token::Aborted;

    runningProgram = nullptr;
    pointScanAtTokens(tokenArray);
    currentCode = Token::Stray;
    currentProcedureNameId = 0;

    if (runNesting++ == 0) {
        if (!nested)
            markNativeStackBase();
        busy().startSpinCursor();
    }
    if (!failed) {
        GetToken();
        DoDeclarations(true);
        if (currentCode != Token::Aborted)
            EvaluateCompoundStatement();
    }
    UnloadStack();
    if (runNesting == 1) {
        busy().stopSpinCursor();
        updateAllWindows();
    }
    --runNesting;

    if (pendingLineBreaks > 0) {
        QString empty;
        emit writeString(asShort(pendingLineBreaks), 0, empty);
        pendingLineBreaks = 0;
    }
    emit flushTextWindowBuffer();
    restoreOuter();
}

void Macro::runProgram(Program *program)
{
    const bool listed = std::any_of(programs.begin(), programs.end(),
        [program](const std::unique_ptr<Program> &p) { return p.get() == program; });
    if (!program || !listed || program->tokens.isEmpty())
        return;
    const bool outermost = idle(*this);
    if (!outermost && currentCode == Token::Aborted)
        return;

    output().makeLogTheWriteToWindow();
    if (runNesting++ == 0) {
        if (outermost)
            markNativeStackBase();
        busy().startSpinCursor();
    }

    // The call reads no arguments: the scan stands on an empty token array.
    const RunState outer = RunState::of(*this);
    programText = QByteArray();
    tokenArray = QByteArray();
    pointScanAtTokens(tokenArray);
    currentCode = Token::UserProcedure;
    foundProgram = program;
    currentNameId = program->nameId;
    DoVoidFunction();

    if (runNesting == 1) {
        updateAllWindows();
        output().flushBufferToEndOfText();
        busy().stopSpinCursor();
    }
    --runNesting;
    if (!outermost) {
        const bool failed = currentCode == Token::Aborted;
        outer.restoreScan(*this);
        currentCode = failed ? quint16(Token::Aborted) : outer.currentCode;
        previousCode = outer.previousCode;
    }
}

void Macro::ExecuteString(QString &programString)
{
    const bool outermost = idle(*this);
    if (outermost)
        markNativeStackBase();
    else if (nativeStackExhausted())
        return;

    const RunState outer = RunState::of(*this);
    ++executeNesting;
    programText = (programString + QLatin1Char('\n')).toLatin1();
    pointScanAtText(programText);
    currentCode = Token::Stray;
    if (!PreScan()) {
        MacroError(message(Msg::InitialScanError), true);
    } else if (currentCode != Token::Aborted) {
        tokenArray = QByteArray();
        Tokenize(programText, tokenArray);
        runningProgram = nullptr;
        pointScanAtTokens(tokenArray);
        if (currentCode != Token::Aborted) {
            currentCode = Token::Stray;
            GetToken();
            EvaluateCompoundStatement();
        }
    }
    output().flushBufferToEndOfText();
    busy().restoreOverrideCursor();
    --executeNesting;

    // A cycle, leave or exit in the string ends only the string; the run
    // around it goes on with the token it stood at.
    const bool failed = currentCode == Token::Aborted;
    outer.restoreScan(*this);
    runningProgram = outer.runningProgram;
    currentCode = failed ? quint16(Token::Aborted) : outer.currentCode;
    previousCode = outer.previousCode;
}

void Macro::DoExecute()
{
    QString text;
    GetWriteParameters(text);
    if (currentCode == Token::Aborted)
        return;
    ExecuteString(text);
}
