#pragma once
// Interpreter data model: token codes, symbol tables, the name table, loaded
// programs and the records of the two variable stacks.

#include "data/Variable.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// Syntax flavours; a flavour number also indexes the keyword tables.
namespace Flavour {
enum : int { Pascal = 0, Fortran = 1, Basic = 2, C = 3 };
}

// Token codes (unsigned 16-bit). The class a code's payload belongs to is
// given by Macro::TokenClass; keep in the order of the classes there.
namespace Token {
enum Code : quint16 {
    Unresolved = 0, // a name no lookup found
    LeftParen = 1,
    RightParen = 2,
    LeftBracket = 3,
    RightBracket = 4,
    Comma = 5,
    Colon = 6,
    EndOfStatement = 7,
    Stray = 8, // any other character; also the neutral code of a fresh run
    Begin = 9,
    End = 10,
    Next = 11,
    EndOfText = 12,
    Aborted = 13, // sticky until the next run
    Call = 14,
    Dim = 15,
    Array = 16,
    Var = 17,
    ShortType = 18, // 16-bit integer
    IntType = 19, // 32-bit integer
    FloatType = 20,
    DoubleType = 21,
    BoolType = 22,
    StringType = 23,
    For = 24,
    To = 25,
    Do = 26,
    If = 27,
    Then = 28,
    Else = 29,
    While = 30,
    Repeat = 31,
    Until = 32,
    Of = 33,
    VariableName = 34, // a name found as a local or global variable
    Number = 35,
    StringLiteral = 36,
    Plus = 37,
    Minus = 38,
    Times = 39,
    Divide = 40,
    Power = 41,
    IntegerDivide = 42,
    Increment = 43,
    Decrement = 44,
    ShiftLeft = 45,
    ShiftRight = 46,
    PlusAssign = 47,
    MinusAssign = 48,
    TimesAssign = 49,
    DivideAssign = 50,
    ShiftLeftAssign = 51,
    ShiftRightAssign = 52,
    Modulo = 53,
    Equal = 54,
    Less = 55,
    Greater = 56,
    NotEqual = 57,
    LessOrEqual = 58,
    GreaterOrEqual = 59,
    Or = 60,
    And = 61,
    Not = 62,
    BitAnd = 63,
    BitOr = 64,
    Assign = 65,
    UserProcedure = 66,
    UserFunction = 67,
    ProcedureHeader = 68,
    TrueWord = 69, // not True and False: X11 headers define those as macros
    FalseWord = 70,
    Return = 71,
    Void = 72,
    Range = 73,
    PlugInFunction = 74,
    BuiltInCommand = 75,
    BuiltInNumericFunction = 76,
    BuiltInStringFunction = 77,
    Cycle = 78,
    Leave = 79,
    Exit = 80,
    StringArrayType = 81,
    SeriesType = 83,
    ScaledShortType = 84,
    ArrayListType = 85,
    Switch = 86,
    Case = 87,
    Default = 88,
    // Names of the graph interpreter: data arrays and axis values.
    DataArray = 101,
    AxisValue = 102,
};
}

// Entry point of a compiled plug-in function: the parameter block in, a status out (0 success).
using PlugInFunction = qint32 (*)(void *parameterBlock);

struct CallPlan; // what a procedure's parameter list reads as (CallPlan.h)

// One loaded procedure, program, submenu entry or plug-in function.
struct Program
{
    qint32 flavour = 3; // flavour of the text that defined it
    QByteArray source; // the procedure's text, 8-bit
    QByteArray tokens; // its own token array
    // 1: a Program-menu entry (a "program" or a submenu entry); 0: a procedure,
    // function or plug-in function.
    qint16 isProgram = 0;
    // Empty unless the definition gives one; a submenu entry holds the submenu name.
    QString menuTitle;
    qint32 nameId = 0; // name-table id of its name
    qint32 resultType = 0; // 0 integer, 1 real, 2 boolean
    PlugInFunction plugInFunction = nullptr; // compiled entry point; null for interpreted entries
    QString filePath; // file the definition came from; empty without one
    qint32 offset = 0; // offset of the definition's first character in that file
    // Made by the first call; checked against the tokens on every use.
    std::shared_ptr<CallPlan> callPlan;
};

// A name in a symbol table and what it reads as.
struct SymbolTableRecord
{
    qint32 nameId = 0; // position in the name table
    quint16 code = 0; // token code the name reads as
    quint16 builtInId = 4; // handler id of a built-in; 4 (unread) for other records
    Program *program = nullptr; // user records only; not owned
};

// A table of names, sorted by name id before it is searched.
struct SymbolTable
{
    static constexpr int kGrowth = 1024; // records added whenever the table is full

    qint32 count = 0; // records in use, at the front of records
    // One slot per record of room; grows by kGrowth slots when count reaches it.
    std::vector<SymbolTableRecord> records;

    int capacity() const { return int(records.size()); }
};

// The name table: every name the interpreter has seen, kept as first spelled.
// A name's id is its position; ids are never reused or removed.
struct LookupTable
{
    static constexpr int kInitialRoom = 2048;
    static constexpr int kGrowth = 1024;

    qint32 count = 0; // names in use
    std::vector<QByteArray> names; // as first spelled
    std::vector<quint32> checksums; // checksum of each name lower-cased, parallel to names
};

// Where an interpreter variable lives: the handle through which built-ins and
// other subsystems read and write program variables.
struct StackLocation
{
    bool global = true; // true: the global stack; false: the local stack
    qint32 index = -1; // position in that stack

    friend bool operator==(const StackLocation &a, const StackLocation &b)
    {
        return a.global == b.global && a.index == b.index;
    }
};

// One variable on a stack.
struct StackRecord
{
    qint32 nameId = 0; // name-table id of the variable's name
    // Its value; a real 0.0 without storage until filled.
    Variable variable { VariableType::Double };
};
