#pragma once
// Shared by the interpreter's expression, statement and corpus tests: running a
// program text, collecting its output, and a busy state that can ask for an abort.

#include "interpreter/BusyState.h"
#include "interpreter/Macro.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace testRuns {

// Output gathered as the text buffer gathers it: per piece the line feeds
// before, the text (its trailing tabs dropped when line feeds follow), the
// line feeds after.
class OutputCollector
{
public:
    explicit OutputCollector(Macro &macro)
    {
        m_connection = QObject::connect(&macro, &Macro::writeString,
                                        [this](short before, short after, QString &piece) {
                                            if (after > 0) {
                                                while (piece.endsWith(QLatin1Char('\t')))
                                                    piece.chop(1);
                                            }
                                            text += QString(qMax<int>(before, 0), QLatin1Char('\n'));
                                            text += piece;
                                            text += QString(qMax<int>(after, 0), QLatin1Char('\n'));
                                        });
    }
    ~OutputCollector() { QObject::disconnect(m_connection); }
    OutputCollector(const OutputCollector &) = delete;
    OutputCollector &operator=(const OutputCollector &) = delete;

    QString text;

private:
    QMetaObject::Connection m_connection;
};

// Runs a whole text the way a program run does, without loading procedures:
// pre-scan, tokenize, the global declarations, the statements, the release of
// locals, and the closing line break.
inline void runText(Macro &macro, const QString &text)
{
    if (text.isNull())
        return;
    macro.programText = text.toLatin1();
    if (macro.programText.isEmpty())
        return;
    macro.pointScanAtText(macro.programText);
    const int breaks = text.endsWith(QLatin1Char('\n')) ? 0 : 1;
    macro.expressionLineBreaks = breaks;
    macro.pendingLineBreaks = breaks;
    macro.currentCode = Token::Stray;
    macro.runningProgram = nullptr;
    macro.flavour = macro.defaultFlavour;

    if (!macro.PreScan()) {
        macro.MacroError(macro.message(Msg::InitialScanError), true);
        return;
    }
    macro.Tokenize(macro.programText, macro.tokenArray);
    const bool tokenized = macro.currentCode != Token::Aborted;

    macro.runningProgram = nullptr;
    macro.pointScanAtTokens(macro.tokenArray);
    macro.currentCode = Token::Stray;
    macro.currentProcedureNameId = 0;
    macro.markNativeStackBase();
    if (tokenized) {
        macro.GetToken();
        macro.DoDeclarations(true);
        if (macro.currentCode != Token::Aborted)
            macro.EvaluateCompoundStatement();
    }
    macro.UnloadStack();

    if (macro.pendingLineBreaks > 0) {
        QString empty;
        emit macro.writeString(short(macro.pendingLineBreaks), 0, empty);
    }
    emit macro.flushTextWindowBuffer();
}

// Runs text in a flavour and gives what it wrote.
inline QString outputOf(Macro &macro, int flavour, const QString &text)
{
    OutputCollector output(macro);
    macro.defaultFlavour = qint16(flavour);
    runText(macro, text);
    return output.text;
}

// Counts its polls and asks for an abort from the n-th on (never when n is 0).
class FakeBusyState : public BusyState
{
public:
    explicit FakeBusyState(long abortFrom = 0)
        : m_abortFrom(abortFrom)
    {
        stopAsked = &m_stopped;
    }
    bool spinCursor() override
    {
        ++polls;
        m_stopped = m_abortFrom > 0 && polls >= m_abortFrom;
        return m_stopped;
    }
    void beep() override { ++beeps; }
    // The busy cursor's switches, in order: "start", "stop", "pause", "resume".
    void startSpinCursor() override { cursorSteps.append(QStringLiteral("start")); }
    void stopSpinCursor() override { cursorSteps.append(QStringLiteral("stop")); }
    void pauseSpinCursor() override { cursorSteps.append(QStringLiteral("pause")); }
    void resumeSpinCursor() override { cursorSteps.append(QStringLiteral("resume")); }

    long polls = 0;
    int beeps = 0;
    QStringList cursorSteps;

private:
    long m_abortFrom = 0;
    bool m_stopped = false; // a poll has asked to stop
};

} // namespace testRuns
