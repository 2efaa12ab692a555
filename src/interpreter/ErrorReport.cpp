// Error reporting: the report of a program error with the offending line and
// the lines that lead back to it, the messages of the raw-text scans, line
// numbers, and the lines that name the numbers a command asked for.

#include "interpreter/Macro.h"
#include "interpreter/MacroOutput.h"
#include "interpreter/RawText.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace rawText;

Macro::SuppressedErrors *Macro::suppressErrors(SuppressedErrors *record)
{
    Q_UNUSED(record);
    return nullptr;
}

namespace {

const char kRule[] = "-----------------------------------------------------------"; // 59 dashes

// The path as it stands between the open line's quotes: a backslash and that
// quote are escaped, so that the line opens exactly this file.
QString quotedPath(const QString &path, QChar quote)
{
    QString quoted;
    quoted.reserve(path.size() + 2);
    quoted += quote;
    for (const QChar c : path) {
        if (c == QLatin1Char('\\') || c == quote)
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += quote;
    return quoted;
}

short asShort(qint32 count)
{
    return short(std::clamp<qint32>(count, 0, std::numeric_limits<short>::max()));
}

} // namespace

// ---- the output interface ----

MacroOutput::~MacroOutput() = default;

void MacroOutput::bringWriteToWindowToFront() { }

void MacroOutput::makeLogTheWriteToWindow() { }

void MacroOutput::flushBufferToEndOfText() { }

void MacroOutput::preparePlugInProgress(QProgressDialog &) { }

MacroOutput &MacroOutput::none()
{
    static MacroOutput instance;
    return instance;
}

MacroOutput &Macro::output() const { return outputHook ? *outputHook : MacroOutput::none(); }

void Macro::setOutput(MacroOutput *output) { outputHook = output; }

// ---- reports ----

void Macro::MacroError(const QString &message, bool atPrevious)
{
    // 1. The error offset in the text, and the scan moved onto the text.
    qint64 errorOffset = 0;
    if (scanOnText) {
        const qint64 n = scanLength();
        const qint64 scan = offsetOf(scanPosition);
        const bool usePrevious = atPrevious || scan < 0 || scan >= n - 1;
        errorOffset = usePrevious ? offsetOf(previousPosition) : scan;
        if (errorOffset < 0 || errorOffset >= n) {
            errorOffset = n;
            setScanOffset(n);
        }
    } else {
        // Each record holds where scanning for the token before it began.
        const qint64 m = scanLength();
        const qint64 scan = offsetOf(scanPosition);
        const qint64 record
            = (atPrevious || scan < 0 || scan >= m) ? offsetOf(previousPosition) : scan;
        errorOffset = -1;
        if (record >= 0 && record + 4 <= m) {
            qint32 stored = 0;
            std::memcpy(&stored, scanStart + record, sizeof stored);
            errorOffset = stored;
        }
        const qint64 n = programText.size();
        if (errorOffset < 0 || errorOffset > n)
            errorOffset = n;
        pointScanAtText(programText);
        setScanOffset(errorOffset);
        previousPosition = scanPosition;
    }

    // 2. The source line around it.
    const char *t = scanStart;
    const qint64 n = scanLength();
    qint64 lineStart = 0;
    for (qint64 i = std::min(errorOffset, n) - 1; i >= 0; --i) {
        if (isLineEnd(t[i])) {
            lineStart = i + 1;
            break;
        }
    }
    qint64 lineEnd = n;
    for (qint64 i = errorOffset + 1; i < n; ++i) {
        if (isLineEnd(t[i])) {
            lineEnd = i;
            break;
        }
    }
    QString line = QString::fromLatin1(t + lineStart, lineEnd - lineStart);
    const qint64 lineLength = line.size();

    // 3. The offending token between angle quotes, measured without reading it.
    const qint64 tokenEnd = textTokenEnd(scanOffset());
    setScanOffset(tokenEnd);
    const qint64 column = std::clamp<qint64>(errorOffset - lineStart, 0, lineLength);
    const qint64 endColumn = std::clamp<qint64>(tokenEnd - lineStart, column, lineLength);
    line.insert(endColumn, QStringLiteral(">>"));
    qint64 startColumn = column;
    while (startColumn < endColumn
        && (line.at(startColumn) == QLatin1Char(' ') || line.at(startColumn) == QLatin1Char('\t')))
        ++startColumn;
    line.insert(startColumn, QStringLiteral("<<"));

    // 4. Where it happened, and how to get back there.
    QString procedure;
    QString goTo;
    if (runningProgram) {
        const QString name = runningProgram->menuTitle.isEmpty()
            ? QString::fromLatin1(symbolName(currentProcedureNameId))
            : runningProgram->menuTitle;
        procedure = QStringLiteral(" : ") + tr("while executing") + QLatin1Char(' ') + name;
        const QChar quote = (defaultFlavour == Flavour::Basic || defaultFlavour == Flavour::C)
            ? QLatin1Char('"')
            : QLatin1Char('\'');
        const qint64 offset = runningProgram->offset;
        goTo = QStringLiteral("\n")
            + tr("Go to the error by selecting the following line and pressing 'enter'")
            + QStringLiteral(" ...\n\n") + QStringLiteral("errorWindow = OpenText( ")
            + quotedPath(runningProgram->filePath, quote) + QStringLiteral(" );\n")
            + QStringLiteral("  SelectOffset( errorWindow, %1, %2 );\n")
                  .arg(offset + lineStart)
                  .arg(offset + lineEnd);
    } else if (currentProcedureNameId != 0) {
        procedure = QStringLiteral(" : ") + tr("while executing") + QLatin1Char(' ')
            + QString::fromLatin1(symbolName(currentProcedureNameId));
    }

    // 5. The report, after the plug-in file it concerns.
    reportPlugInFile();
    QString first = message + procedure;
    QString rule = QString::fromLatin1(kRule);
    QString rule2 = rule;
    emit writeString(1, 1, first);
    emit writeString(0, 1, rule);
    emit writeString(0, 1, line);
    emit writeString(0, 1, rule2);
    if (!goTo.isEmpty())
        emit writeString(0, 1, goTo);

    // 6. Shown at once.
    emit flushTextWindowBuffer();
    output().bringWriteToWindowToFront();

    // 7. The run unwinds.
    pendingLineBreaks = 0;
    currentCode = Token::Aborted;
}

bool Macro::reportPlugInFile()
{
    if (unreportedPlugInFile.isEmpty())
        return false;
    QString line = tr("In plug-in file %1:").arg(unreportedPlugInFile);
    unreportedPlugInFile.clear();
    emit writeString(1, 0, line);
    return true;
}

void Macro::writeScanMessage(const QString &text)
{
    // The message goes on its own line below the file's path.
    if (reportPlugInFile())
        pendingLineBreaks = std::max(pendingLineBreaks, 1);
    QString line = text;
    emit writeString(asShort(pendingLineBreaks), 1, line);
    pendingLineBreaks = 0;
}

int Macro::LineNumber() const
{
    const qint64 n = scanLength();
    if (n <= 0)
        return 0;
    const qint64 position = std::clamp<qint64>(offsetOf(scanPosition), 0, n);
    // The first character counts even at the start of the text.
    const qint64 limit = std::max<qint64>(position, 1);
    qint64 lines = 0;
    for (qint64 i = 0; i < limit; ++i) {
        if (isLineEnd(scanStart[i]))
            ++lines;
    }
    return int(std::min<qint64>(lines, std::numeric_limits<int>::max()));
}

// ---- requested numbers ----

void Macro::WindowNumberError(int window)
{
    QString text = tr("Requested window number : %1").arg(window);
    emit writeString(1, 0, text);
}

void Macro::TraceNumberError(int trace)
{
    QString text = tr("Requested trace number : ") + QString::number(trace);
    emit writeString(1, 0, text);
}

void Macro::GroupNumberError(int group)
{
    QString text = tr("Requested group number : ") + QString::number(group);
    emit writeString(1, 0, text);
}

void Macro::TraceNumberError(int window, int trace)
{
    QString text = tr("Requested window number : %1, trace number : %2").arg(window).arg(trace);
    emit writeString(1, 0, text);
}

void Macro::GroupNumberError(int window, int group)
{
    QString text = tr("Requested window number : %1, group number : %2").arg(window).arg(group);
    emit writeString(1, 0, text);
}

void Macro::EpisodeNumberError(int window, int group, int episode)
{
    QString text = tr("Requested window number : %1, group number : %2, episode number : %3")
                       .arg(window)
                       .arg(group)
                       .arg(episode);
    emit writeString(1, 0, text);
}
