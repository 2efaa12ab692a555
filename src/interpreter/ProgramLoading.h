#pragma once
// Registration of loaded programs, shared by the program loader and the
// plug-in loader.

#include "interpreter/MacroTypes.h"

#include <memory>

class Macro;

// Appends program to the interpreter's programs and its name to the table of
// user procedures under code (procedure, function or plug-in function); the
// program, or null after a report when there is no room.
Program *registerProgram(Macro &m, std::unique_ptr<Program> program, quint16 code);
