#pragma once

// The runner of a graph's draw program, the program text that runs each time the graph's
// embellishments are drawn. By default it is the interpreter's ExecuteString; without an
// interpreter nothing runs.

#include <QString>

#include <functional>

using DrawProgramRunner = std::function<void(QString& programText)>;

// Replaces the runner; an empty function restores the default.
void setDrawProgramRunner(DrawProgramRunner runner);
void runDrawProgram(QString& programText);
