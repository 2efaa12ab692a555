#pragma once
// The part of the interpreter's state that a nested run replaces: procedure
// calls, string runs and nested program texts save it and give it back.

#include "interpreter/Macro.h"

#include <utility>

struct RunState
{
    QByteArray programText; // the text being run; keeps the scanned bytes alive
    QByteArray tokenArray; // its tokens; keeps the scanned records alive
    const char *scanStart = nullptr; // the scan pointers over one of the two
    const char *scanEnd = nullptr;
    const char *scanPosition = nullptr;
    const char *previousPosition = nullptr;
    bool scanOnText = true; // the scan is on the text, not on the tokens
    quint16 currentCode = Token::Stray; // token just read, and the one before
    quint16 previousCode = Token::Stray;
    qint32 flavour = Flavour::C; // flavour of the text being run
    Program *runningProgram = nullptr; // loaded program whose body runs
    qint32 currentProcedureNameId = 0; // name of the procedure or function that runs
    bool inProcedure = false; // a procedure (not a function) runs
    qint32 frameBase = 0; // first local of the innermost call
    qint32 expressionLineBreaks = 0; // line breaks owed by the output
    qint32 pendingLineBreaks = 0;

    static RunState of(const Macro &m)
    {
        RunState s = withoutBuffers(m);
        s.programText = m.programText;
        s.tokenArray = m.tokenArray;
        return s;
    }

    // As of(), with the text and the tokens taken over rather than shared:
    // the interpreter's own are left empty, for the caller to replace at once.
    static RunState takenFrom(Macro &m)
    {
        RunState s = withoutBuffers(m);
        s.programText = std::move(m.programText);
        s.tokenArray = std::move(m.tokenArray);
        m.programText = QByteArray();
        m.tokenArray = QByteArray();
        return s;
    }

    // The text, the tokens and the scan over them, and the flavour. The
    // shared byte arrays give back the very buffers the pointers point into.
    void restoreScan(Macro &m) const
    {
        m.programText = programText;
        m.tokenArray = tokenArray;
        restorePointers(m);
    }

    // As restoreScan(), handing the text and the tokens back; this state is
    // not used again.
    void giveScanBack(Macro &m)
    {
        m.programText = std::move(programText);
        m.tokenArray = std::move(tokenArray);
        restorePointers(m);
    }

    // Who runs: the program, its name, the kind of call.
    void restoreCaller(Macro &m) const
    {
        m.runningProgram = runningProgram;
        m.currentProcedureNameId = currentProcedureNameId;
        m.inProcedure = inProcedure;
    }

private:
    static RunState withoutBuffers(const Macro &m)
    {
        RunState s;
        s.scanStart = m.scanStart;
        s.scanEnd = m.scanEnd;
        s.scanPosition = m.scanPosition;
        s.previousPosition = m.previousPosition;
        s.scanOnText = m.scanOnText;
        s.currentCode = m.currentCode;
        s.previousCode = m.previousCode;
        s.flavour = m.flavour;
        s.runningProgram = m.runningProgram;
        s.currentProcedureNameId = m.currentProcedureNameId;
        s.inProcedure = m.inProcedure;
        s.frameBase = m.frameBase;
        s.expressionLineBreaks = m.expressionLineBreaks;
        s.pendingLineBreaks = m.pendingLineBreaks;
        return s;
    }

    void restorePointers(Macro &m) const
    {
        m.scanStart = scanStart;
        m.scanEnd = scanEnd;
        m.scanPosition = scanPosition;
        m.previousPosition = previousPosition;
        m.scanOnText = scanOnText;
        m.flavour = flavour;
    }
};
