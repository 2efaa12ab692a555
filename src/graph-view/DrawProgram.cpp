#include "graph-view/DrawProgram.h"

#include "interpreter/Macro.h"

namespace {

DrawProgramRunner& installedRunner()
{
    static DrawProgramRunner runner;
    return runner;
}

} // namespace

void setDrawProgramRunner(DrawProgramRunner runner)
{
    installedRunner() = std::move(runner);
}

void runDrawProgram(QString& programText)
{
    if (installedRunner())
        installedRunner()(programText);
    else if (gMacro)
        gMacro->ExecuteString(programText);
}
