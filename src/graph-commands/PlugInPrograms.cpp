// Plug-in programs of the graph program: the roles their titles give them, and the shutdown
// programs that run when the plug-ins go.

#include "graph-commands/GraphMacro.h"

#include "interpreter/MacroOutput.h"

#include <vector>

namespace {

// Program kinds beyond the base loader's 0 (procedure) and 1 (menu program).
constexpr qint16 kImportProgram = 2;
constexpr qint16 kExportProgram = 3;
constexpr qint16 kShutdownProgram = 4;
constexpr qint16 kToolbarProgram = 5;

bool isDelimiter(const Program &program) { return program.flavour < 0; }

// The title a toolbar button or a click looks for: a trailing "/" that is the first one goes.
QString titleWithoutTrailingSlash(const QString &title)
{
    const qsizetype slash = title.indexOf(QLatin1Char('/'));
    if (slash >= 0 && slash == title.size() - 1)
        return title.left(slash);
    return title;
}

} // namespace

void GraphMacro::AddFunction(QString headerWord)
{
    Macro::AddFunction(headerWord);
    if (currentCode == Token::Aborted || headerWord.compare(QLatin1String("program"), Qt::CaseInsensitive) != 0
        || programs.empty())
        return;
    Program &program = *programs.back();
    // Only a menu program just made; one classified before has lost its prefix or its kind.
    if (program.isProgram != 1 || isDelimiter(program))
        return;

    QString &title = program.menuTitle;
    const auto strip = [&title](const QString &prefix) {
        if (!title.startsWith(prefix, Qt::CaseInsensitive))
            return false;
        title.remove(0, prefix.size());
        return true;
    };
    if (strip(tr("*Import"))) {
        program.isProgram = kImportProgram;
        importFilterTitles.append(title);
    } else if (strip(tr("*Export"))) {
        program.isProgram = kExportProgram;
        if (!title.endsWith(QLatin1Char(')')))
            title += QStringLiteral(" ()");
        exportFilterTitles.append(title);
    } else if (title.startsWith(tr("*Shutdown"), Qt::CaseInsensitive)) {
        program.isProgram = kShutdownProgram;
    } else if (strip(tr("*Toolbar"))) {
        program.isProgram = kToolbarProgram;
    }
}

void GraphMacro::UnloadGraphPlugIns()
{
    // By id: a shutdown program may load or remove programs while it runs.
    std::vector<qint32> shutdownPrograms;
    for (const auto &program : programs) {
        if (program && program->isProgram == kShutdownProgram && !program->source.isEmpty())
            shutdownPrograms.push_back(program->nameId);
    }
    for (const qint32 id : shutdownPrograms) {
        // A failed run has reported; the next one runs all the same.
        if (Program *program = findProgramById(id)) {
            output().makeLogTheWriteToWindow();
            runProgram(program);
            output().flushBufferToEndOfText();
        }
    }
    importFilterTitles.clear();
    exportFilterTitles.clear();
    deleteDigitizer();
}

Program *GraphMacro::findProgramByTitle(const QString &title) const
{
    for (const auto &program : programs) {
        if (program && !program->tokens.isEmpty() && !isDelimiter(*program)
            && titleWithoutTrailingSlash(program->menuTitle) == title)
            return program.get();
    }
    return nullptr;
}

Program *GraphMacro::findProgramById(int nameId) const
{
    for (const auto &program : programs) {
        if (program && program->nameId == nameId && !program->tokens.isEmpty())
            return program.get();
    }
    return nullptr;
}
