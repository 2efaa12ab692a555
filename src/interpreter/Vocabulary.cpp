/*
 * Holds the interpreter's fixed vocabulary as constant tables and copies it into a Macro object.
 * Each keyword row ties a spelling to a token code, so four flavours with different words can
 * share one set of codes; a built-in row adds the id that selects its handler.
 * InitializeLangSymbolTables fills one table per flavour through addKeywords,
 * InitializeFunctionSymbolTable fills and then sorts the single built-in table, and
 * InitializeErrorMessages stores the translated texts by Msg constant. The three methods do not
 * call each other and write to separate members. Row order matters in the built-in table, and
 * compile-time counts guard the length of every word table.
 */
#include "interpreter/Macro.h"

#include <iterator>

// Vocabulary tables: the keywords of the four flavours, the built-in names and
// the error messages, and the operations that fill the interpreter's tables.

namespace {

// One spelling of a keyword in one flavour. Several rows may carry the same code, which is how
// synonyms work: "program", "procedure" and "function" in the Pascal table all yield
// Token::ProcedureHeader, so code that sees only the token cannot tell which of them was written.
struct Keyword
{
    // Points to a string literal, which lives as long as the program, so the record owns nothing
    // and needs no cleanup. It must be null-terminated, because addKeywords builds a QByteArray
    // from it without passing a length.
    const char *word;
    // A Token constant narrowed to 16 bits. The rows are brace-initialised, so a constant that
    // does not fit in a quint16 is rejected by the compiler instead of being cut silently.
    quint16 code;
};

// One callable name, or one of the two word operators. The operators "div" and "mod" are stored
// here rather than in the keyword tables, which makes them available from one place for all
// flavours; their code is an operator token and their built-in id has no meaning.
struct BuiltIn
{
    // The spelling as a null-terminated literal with static lifetime. Aliases need a row each,
    // such as "Files", "dir" and "ls", which differ in nothing but this field.
    const char *name;
    // Apart from the three classes, the rows for "div" and "mod" hold Token::IntegerDivide and
    // Token::Modulo here. Changing the class of a row also changes which dispatch its id has to be
    // known to.
    quint16 code; // class: command, numeric function or string function
    // The three classes draw their ids from one number range without overlap: 44 is the command
    // "NewString", 45 the numeric function "Length" and 48 the string function "Copy". A new
    // handler therefore needs an id that is free in all classes, not just in its own. The ids
    // reach 286, so eight bits would not hold them.
    quint16 builtInId; // selects the handler; aliases share it
};

// Keyword records carry this built-in id; nothing reads it.
constexpr quint16 kUnusedBuiltInId = 4;

// Keyword tables, each in fill order.
const Keyword kPascalKeywords[] = {
    { "program", Token::ProcedureHeader },
    { "procedure", Token::ProcedureHeader },
    { "function", Token::ProcedureHeader },
    { "var", Token::Var },
    { "integer", Token::ShortType },
    { "longint", Token::IntType },
    { "real", Token::FloatType },
    { "double", Token::DoubleType },
    { "boolean", Token::BoolType },
    { "array", Token::Array },
    { "str255", Token::StringType },
    { "string", Token::StringType },
    { "stringarray", Token::StringArrayType },
    { "series", Token::SeriesType },
    { "scaledshort", Token::ScaledShortType },
    { "begin", Token::Begin },
    { "end", Token::End },
    { "for", Token::For },
    { "to", Token::To },
    { "do", Token::Do },
    { "if", Token::If },
    { "then", Token::Then },
    { "else", Token::Else },
    { "while", Token::While },
    { "repeat", Token::Repeat },
    { "until", Token::Until },
    { "of", Token::Of },
    { "and", Token::And },
    { "or", Token::Or },
    { "not", Token::Not },
    { "true", Token::TrueWord },
    { "false", Token::FalseWord },
    { "cycle", Token::Cycle },
    { "leave", Token::Leave },
    { "exit", Token::Exit },
};

// The same word can mean another type than in the Pascal table: "integer" gives IntType here but
// ShortType there, and "real" gives DoubleType here but FloatType there. "do" opens a counted loop
// and so maps to Token::For, not to Token::Do. "end", "enddo" and "endif" share Token::End, so the
// token does not reveal which kind of block was closed.
const Keyword kFortranKeywords[] = {
    { "program", Token::ProcedureHeader },
    { "subroutine", Token::ProcedureHeader },
    { "function", Token::ProcedureHeader },
    { "call", Token::Call },
    { "integer", Token::IntType },
    { "logical", Token::BoolType },
    { "real", Token::DoubleType },
    { "array", Token::Array },
    { "string", Token::StringType },
    { "stringarray", Token::StringArrayType },
    { "series", Token::SeriesType },
    { "scaledshort", Token::ScaledShortType },
    { "end", Token::End },
    { "enddo", Token::End },
    { "endif", Token::End },
    { "do", Token::For },
    { "while", Token::While },
    { "to", Token::To },
    { "if", Token::If },
    { "then", Token::Then },
    { "else", Token::Else },
    { "and", Token::And },
    { "or", Token::Or },
    { "not", Token::Not },
    { "true", Token::TrueWord },
    { "false", Token::FalseWord },
    { "cycle", Token::Cycle },
    { "leave", Token::Leave },
    { "exit", Token::Exit },
};

// Numeric and boolean type words are absent; "dim" has its own token, and the type words present
// are those for strings, series and scaled shorts. "do" maps to Token::Repeat, with both "loop"
// and "until" mapping to Token::Until, so "do ... loop" and "do ... until" use the codes of
// Pascal's "repeat ... until". "exit" maps to Token::Leave, while the other three flavours map it
// to Token::Exit. "next" keeps its own code and is not a synonym of "end".
const Keyword kBasicKeywords[] = {
    { "program", Token::ProcedureHeader },
    { "sub", Token::ProcedureHeader },
    { "function", Token::ProcedureHeader },
    { "dim", Token::Dim },
    { "string", Token::StringType },
    { "stringarray", Token::StringArrayType },
    { "series", Token::SeriesType },
    { "scaledshort", Token::ScaledShortType },
    { "end", Token::End },
    { "wend", Token::End },
    { "next", Token::Next },
    { "for", Token::For },
    { "do", Token::Repeat },
    { "loop", Token::Until },
    { "until", Token::Until },
    { "while", Token::While },
    { "to", Token::To },
    { "if", Token::If },
    { "then", Token::Then },
    { "else", Token::Else },
    { "and", Token::And },
    { "or", Token::Or },
    { "not", Token::Not },
    { "true", Token::TrueWord },
    { "false", Token::FalseWord },
    { "cycle", Token::Cycle },
    { "exit", Token::Leave },
};

// "int" and "long" are the same type here, both IntType. "break" and "continue" become the Leave
// and Cycle codes that other flavours spell "leave" and "cycle". "do" maps to Token::Repeat as in
// the Basic table, but no word here yields Token::Until, so the closing test of such a loop has to
// be recognised by "while". "switch", "case", "default", "void", "return" and "arraylist" occur in
// this table alone. Braces are not words and have no rows.
const Keyword kCKeywords[] = {
    { "program", Token::ProcedureHeader },
    { "subroutine", Token::ProcedureHeader },
    { "function", Token::ProcedureHeader },
    { "int", Token::IntType },
    { "long", Token::IntType },
    { "short", Token::ShortType },
    { "float", Token::FloatType },
    { "double", Token::DoubleType },
    { "void", Token::Void },
    { "string", Token::StringType },
    { "series", Token::SeriesType },
    { "scaledshort", Token::ScaledShortType },
    { "arraylist", Token::ArrayListType },
    { "bool", Token::BoolType },
    { "boolean", Token::BoolType },
    { "end", Token::End },
    { "for", Token::For },
    { "do", Token::Repeat },
    { "switch", Token::Switch },
    { "case", Token::Case },
    { "default", Token::Default },
    { "while", Token::While },
    { "if", Token::If },
    { "then", Token::Then },
    { "else", Token::Else },
    { "and", Token::And },
    { "or", Token::Or },
    { "not", Token::Not },
    { "true", Token::TrueWord },
    { "false", Token::FalseWord },
    { "return", Token::Return },
    { "continue", Token::Cycle },
    { "break", Token::Leave },
    { "exit", Token::Exit },
};

// The four counts stop the build when a row is added or lost without the number being changed too.
// They check length only: a misspelt word, a duplicate or a wrong token code still compiles.
static_assert(std::size(kPascalKeywords) == 35);
static_assert(std::size(kFortranKeywords) == 29);
static_assert(std::size(kBasicKeywords) == 27);
static_assert(std::size(kCKeywords) == 34);

// Short names for the three built-in classes, which keep the long table below readable. The
// unnamed namespace confines these very general names to this source file, so they cannot clash at
// link time with the same names elsewhere.
constexpr quint16 Command = Token::BuiltInCommand;
constexpr quint16 Numeric = Token::BuiltInNumericFunction;
constexpr quint16 String = Token::BuiltInStringFunction;

// The built-in names in fill order: the fill order fixes their name ids, so
// "div" and "mod" come first (ids 0 and 1). Commands, then numeric functions,
// then string functions, each by ascending built-in id. The ids select the
// handlers; keep in step with the dispatch of ExecuteCommand and ExecuteFunction.
const BuiltIn kBuiltIns[] = {
    { "div", Token::IntegerDivide, kUnusedBuiltInId }, { "mod", Token::Modulo, kUnusedBuiltInId },
    { "print", Command, 0 }, { "Write", Command, 0 }, { "printf", Command, 1 },
    { "WriteLn", Command, 1 }, { "PrintArray", Command, 2 }, { "WriteArray", Command, 2 },
    { "WriteArr", Command, 2 }, { "FlushOutput", Command, 3 }, { "beep", Command, 25 },
    { "nop", Command, 26 }, { "PoseDialog", Command, 30 }, { "PoseModelessDialog", Command, 31 },
    { "Alert", Command, 32 }, { "ChoiceDialog", Command, 33 }, { "VariableDialog", Command, 34 },
    { "RadioDialog", Command, 35 }, { "VariableRadioDialog", Command, 36 },
    { "VariableRadioDialogNoCancel", Command, 37 }, { "Pause", Command, 38 },
    { "PauseUntil", Command, 39 }, { "Stop", Command, 40 }, { "Evaluate", Command, 41 },
    { "Execute", Command, 41 }, { "ExecuteAfterDelay", Command, 42 },
    { "ExecuteAtTime", Command, 43 }, { "NewString", Command, 44 }, { "Replace", Command, 47 },
    { "Remove", Command, 49 }, { "Delete", Command, 49 }, { "Insert", Command, 50 },
    { "LowerCase", Command, 56 }, { "ListBuiltIns", Command, 63 }, { "ListPrograms", Command, 64 },
    { "ListGlobals", Command, 65 }, { "GetSignificantFigures", Command, 66 },
    { "GetSigFigs", Command, 66 }, { "SetSignificantFigures", Command, 67 },
    { "SetSigFigs", Command, 67 }, { "IgnoreEscapeKey", Command, 68 },
    { "CanSpinCursor", Command, 69 }, { "Minimize", Command, 70 }, { "GetBit", Command, 72 },
    { "SetBit", Command, 73 }, { "GetByte", Command, 74 }, { "SetByte", Command, 75 },
    { "GetWord", Command, 76 }, { "SetWord", Command, 77 }, { "NewArray", Command, 78 },
    { "NewShortArray", Command, 79 }, { "NewIntArray", Command, 80 },
    { "NewFloatArray", Command, 81 }, { "NewDoubleArray", Command, 82 },
    { "NewBoolArray", Command, 83 }, { "NewSeriesArray", Command, 84 },
    { "NewScaledShortArray", Command, 85 }, { "stats", Command, 96 },
    { "MergeArrays", Command, 100 }, { "SetArraySize", Command, 101 },
    { "ResizeArray", Command, 101 }, { "ConcatArrays", Command, 102 }, { "SetArray", Command, 103 },
    { "SetBoolArray", Command, 104 }, { "FillArray", Command, 105 },
    { "DecimateArray", Command, 106 }, { "unload", Command, 107 }, { "dispose", Command, 107 },
    { "BinArray", Command, 108 }, { "DeltaArray", Command, 109 },
    { "GaussianNoiseArray", Command, 110 }, { "LnArray", Command, 111 },
    { "MaxArrayPoint", Command, 112 }, { "MinArrayPoint", Command, 113 },
    { "AbsMaxArrayPoint", Command, 114 }, { "RandomArray", Command, 115 },
    { "ReverseArray", Command, 116 }, { "ScaleOffsetArray", Command, 117 },
    { "SmoothedFirstDerivative", Command, 118 }, { "SortArray", Command, 119 },
    { "SqrtArray", Command, 120 }, { "CovarianceArray", Command, 121 },
    { "BoxCarFilter", Command, 122 }, { "CalculateCurrent", Command, 123 },
    { "CalculateExactCurrent", Command, 124 }, { "GaussianFilter", Command, 125 },
    { "GeneralFilter", Command, 126 }, { "HighPassFilter", Command, 127 },
    { "PoissonList", Command, 128 }, { "SortTwoArrays", Command, 129 },
    { "ReverseString", Command, 130 }, { "Convolve", Command, 131 },
    { "ResampleArray", Command, 132 }, { "MedianFilter", Command, 133 },
    { "ZeroNANs", Command, 134 }, { "BinList", Command, 135 }, { "Binomial", Command, 136 },
    { "BuildGamma", Command, 137 }, { "BuildLookup", Command, 138 },
    { "CalculateChi2", Command, 139 }, { "DrawSamples", Command, 140 }, { "Gamma", Command, 141 },
    { "IncompleteBeta", Command, 142 }, { "IncompleteGamma", Command, 143 },
    { "RandomBinomialArray", Command, 144 }, { "TrimDistribution", Command, 145 },
    { "EventDetection", Command, 146 }, { "FixedEventDetection", Command, 147 },
    { "FindTemplateEvents", Command, 148 }, { "FindEvents", Command, 149 },
    { "CorrelatedEventDetection", Command, 150 }, { "run_kineticmodel", Command, 151 },
    { "Files", Command, 201 }, { "dir", Command, 201 }, { "ls", Command, 201 },
    { "FilesToStringArray", Command, 202 }, { "readln", Command, 203 }, { "Read", Command, 204 },
    { "GetReadFrom", Command, 205 }, { "ReadFrom", Command, 206 }, { "GetWriteTo", Command, 207 },
    { "SetWriteTo", Command, 208 }, { "WriteTo", Command, 208 }, { "SelectOffset", Command, 211 },
    { "Select", Command, 212 }, { "SetSelection", Command, 212 }, { "GetSelection", Command, 213 },
    { "ShowSelection", Command, 214 }, { "ClearText", Command, 215 }, { "CutText", Command, 216 },
    { "CopyText", Command, 217 }, { "PasteText", Command, 218 }, { "OpenAllText", Command, 222 },
    { "Close", Command, 223 }, { "ForceClose", Command, 224 }, { "Save", Command, 225 },
    { "SaveAs", Command, 226 }, { "DeleteFile", Command, 227 }, { "Lock", Command, 234 },
    { "Unlock", Command, 235 }, { "SaveViaDialog", Command, 236 }, { "ChangeFolder", Command, 244 },
    { "ChangeDirectory", Command, 244 }, { "cd", Command, 244 }, { "GetScreenSize", Command, 246 },
    { "GetUsableScreenSize", Command, 247 }, { "GetWindowLocation", Command, 248 },
    { "GetWindowSize", Command, 249 }, { "SetWindowLocation", Command, 250 },
    { "SetWindowSize", Command, 251 }, { "GetFrontTextWindow", Command, 252 },
    { "SetFrontTextWindow", Command, 253 }, { "GetFolder", Command, 254 },
    { "GetDir", Command, 254 }, { "SetFolder", Command, 255 }, { "SetDir", Command, 255 },
    { "CreateFolder", Command, 256 }, { "CreateDir", Command, 256 }, { "FitLine", Command, 257 },
    { "FitExponential", Command, 258 }, { "FitExponentialPlus", Command, 259 },
    { "FitDoubleExponential", Command, 260 }, { "FitMultiExponential", Command, 261 },
    { "FFT", Command, 262 }, { "PowerSpectrum", Command, 262 }, { "ComplexFFT", Command, 263 },
    { "readf", Command, 264 }, { "SetHomeFolder", Command, 266 }, { "SetHomeDir", Command, 266 },
    { "SetPreferencesFolder", Command, 267 }, { "SetPreferencesDir", Command, 267 },
    { "SetApplicationFolder", Command, 268 }, { "SetApplicationDir", Command, 268 },
    { "SetUpdatesEnabled", Command, 269 }, { "ReadBinary", Command, 277 },
    { "WriteBinary", Command, 278 }, { "ReadBinaryValue", Command, 279 },
    { "WriteBinaryValue", Command, 280 }, { "ReadBinaryVariable", Command, 281 },
    { "WriteBinaryVariable", Command, 282 }, { "CloseBinary", Command, 283 },
    { "CreateBinary", Command, 284 }, { "ReadFromPreferences", Command, 285 },
    { "WriteToPreferences", Command, 286 }, { "trunc", Numeric, 5 }, { "floor", Numeric, 5 },
    { "round", Numeric, 6 }, { "odd", Numeric, 7 }, { "abs", Numeric, 8 }, { "fabs", Numeric, 8 },
    { "sqrt", Numeric, 9 }, { "sin", Numeric, 10 }, { "cos", Numeric, 11 }, { "tan", Numeric, 12 },
    { "exp", Numeric, 13 }, { "ln", Numeric, 14 }, { "log", Numeric, 14 }, { "sqr", Numeric, 15 },
    { "pi", Numeric, 16 }, { "sinh", Numeric, 17 }, { "cosh", Numeric, 18 },
    { "tanh", Numeric, 19 }, { "arcsin", Numeric, 20 }, { "arccos", Numeric, 21 },
    { "arctan", Numeric, 22 }, { "log10", Numeric, 23 }, { "exp10", Numeric, 24 },
    { "random", Numeric, 27 }, { "randomint", Numeric, 28 }, { "randomBinomial", Numeric, 29 },
    { "Length", Numeric, 45 }, { "Pos", Numeric, 46 }, { "Find", Numeric, 46 },
    { "StringToNum", Numeric, 52 }, { "LoadingPlugIns", Numeric, 71 }, { "arraysize", Numeric, 86 },
    { "sum", Numeric, 87 }, { "mean", Numeric, 88 }, { "av", Numeric, 88 },
    { "variance", Numeric, 89 }, { "sd", Numeric, 90 }, { "stddev", Numeric, 90 },
    { "standarddeviation", Numeric, 90 }, { "sem", Numeric, 91 }, { "stderr", Numeric, 91 },
    { "standarderror", Numeric, 91 }, { "sumofsquares", Numeric, 92 },
    { "correlationcoefficient", Numeric, 93 }, { "min", Numeric, 94 }, { "max", Numeric, 95 },
    { "count", Numeric, 97 }, { "CopyArray", Numeric, 98 }, { "CombineArrays", Numeric, 99 },
    { "GetKeyClicked", Numeric, 152 }, { "GetKeyDown", Numeric, 153 },
    { "GetMouseClicked", Numeric, 154 }, { "GetMouseDown", Numeric, 155 },
    { "VariableType", Numeric, 156 }, { "ExpressionType", Numeric, 157 },
    { "ScaledShortScale", Numeric, 158 }, { "ScaledShortOffset", Numeric, 159 },
    { "EndOfFile", Numeric, 209 }, { "TextLength", Numeric, 210 }, { "NewText", Numeric, 219 },
    { "OpenText", Numeric, 220 }, { "IndexOpenText", Numeric, 221 }, { "FileExists", Numeric, 229 },
    { "FolderExists", Numeric, 230 }, { "DirExists", Numeric, 230 },
    { "IsATextFile", Numeric, 231 }, { "IsATextWindow", Numeric, 232 },
    { "LaunchFile", Numeric, 233 }, { "NWindows", Numeric, 242 },
    { "CurrentTime", Numeric, 265 }, { "WindowsOS", Numeric, 270 }, { "BigEndian", Numeric, 271 },
    { "OpenBinary", Numeric, 272 }, { "OpenBinaryWrite", Numeric, 273 },
    { "IndexOpenBinary", Numeric, 274 }, { "BinaryLength", Numeric, 276 }, { "Copy", String, 48 },
    { "Concat", String, 51 }, { "NumToString", String, 53 }, { "PToCString", String, 54 },
    { "CToPString", String, 55 }, { "Translate", String, 57 }, { "tr", String, 57 },
    { "tab", String, 58 }, { "newline", String, 59 },
    { "MultiLineStringToStringArray", String, 60 }, { "GetDate", String, 61 },
    { "GetTime", String, 62 }, { "NewFileName", String, 228 }, { "WindowTitle", String, 243 },
    { "IndexChangeFolder", String, 245 }, { "IndexChangeDirectory", String, 245 },
    { "BinaryTitle", String, 275 },
    // End of the built-ins; keep in step with the dispatch of ExecuteCommand and ExecuteFunction.
};

// Counts names, not handlers: "div", "mod" and every alias are included, so the figure is higher
// than the number of distinct ids. It does not notice rows that change places, although moving
// another name ahead of "div" and "mod" would shift the ids those two depend on.
static_assert(std::size(kBuiltIns) == 277);

// Replaces the contents of one keyword table. Taking the array by reference lets the compiler
// deduce N, so the loop knows where each table ends without a sentinel row or a separate length; a
// plain pointer would lose that. It is a free function and therefore has to be handed the Macro
// whose AddNewSymbol does the insertion.
template<std::size_t N>
void addKeywords(Macro &macro, const Keyword (&words)[N], SymbolTable &table)
{
    // Must come before the first insertion. With the count at zero, filling a table a second time
    // does not start with the words of the previous run still counted.
    table.count = 0;
    // Rows go in from first to last. The Pascal row for "longint", for instance, becomes a call
    // with the name "longint", the code Token::IntType and the placeholder id 4. QByteArray copies
    // the characters, so the symbol name does not depend on the literal.
    for (const Keyword &k : words)
        macro.AddNewSymbol(QByteArray(k.word), k.code, kUnusedBuiltInId, table);
}

} // namespace

// Fills the tables of all flavours at once, whichever flavour is in use, so changing flavour needs
// no refill from here. Unlike the built-in table, these are not sorted afterwards; a search that
// needs alphabetical order cannot count on this method for it.
void Macro::InitializeLangSymbolTables()
{
    // Each word array has to be paired with the table of its own flavour. All four arrays have the
    // same element type, so a mixed-up pair would compile and give, for example, Pascal's 16-bit
    // meaning of "integer" to Fortran programs.
    addKeywords(*this, kPascalKeywords, keywordTable(Flavour::Pascal));
    addKeywords(*this, kFortranKeywords, keywordTable(Flavour::Fortran));
    addKeywords(*this, kBasicKeywords, keywordTable(Flavour::Basic));
    addKeywords(*this, kCKeywords, keywordTable(Flavour::C));
}

// Loads the one built-in table that serves every flavour, in two steps: insert all names in row
// order, then sort. The count is not set to zero here, in contrast to addKeywords, so the names
// are added to whatever the table already holds on entry.
void Macro::InitializeFunctionSymbolTable()
{
    // Has to be a reference: the insertions and the sort must act on the interpreter's own table,
    // and a copy would be discarded when the method returns.
    SymbolTable &table = builtInTable();
    // Passes the row on unchanged. "GetSignificantFigures" and "GetSigFigs" thus become two
    // symbols with separate names but the same class and the same id 66, and both lead to one
    // handler.
    for (const BuiltIn &b : kBuiltIns)
        AddNewSymbol(QByteArray(b.name), b.code, b.builtInId, table);
    // Comes after the loop because the insertion order, not the alphabetical one, is what the name
    // ids are based on. Sorting the rows of kBuiltIns by hand to save this step would take the
    // first two places away from "div" and "mod".
    SortSymbolTable(table);
}

// The message texts; keep in the order of the constants of Msg in Vocabulary.h.
void Macro::InitializeErrorMessages()
{
    // Each text is stored at the number of its Msg constant, so the slot depends on the constant
    // and not on the position of the statement. A constant without a statement here would leave
    // its slot as it was before the call. tr looks up the translation when it runs, so a
    // translator must be installed beforehand for its texts to be used, and a later language
    // change shows only after another call.
    messages[int(Msg::DivideByZero)] = tr("Divide by zero");
    messages[int(Msg::DoExpected)] = tr("\"do\" expected");
    messages[int(Msg::StackOverflow)] = tr("Stack overflow");
    messages[int(Msg::EmptyQuotesExpected)] = tr("\"\" expected");
    messages[int(Msg::FunctionOrProgramNameExpected)] = tr("Function or program name expected ");
    // The leading space belongs to the text: it is a sentence ending that can be joined directly
    // to the offending name. Translations have to keep it.
    messages[int(Msg::IsAReservedIdentifier)] = tr(" is a reserved identifier");
    messages[int(Msg::ColonExpected)] = tr("\":\" expected");
    // The type messages differ by flavour because the type words do. They name common choices and
    // are not complete lists: the Pascal table also accepts words such as "longint", "double" and
    // "series".
    messages[int(Msg::PascalTypeExpected)]
        = tr("\"Integer\", \"Real\", \"Boolean\", \"Array\" or \"String\" expected");
    // Written in lower case like the words of the C table. "long", "boolean", "series",
    // "scaledshort" and "arraylist" are accepted there too but not listed, so adding a type word
    // does not by itself call for a change here.
    messages[int(Msg::CTypeExpected)]
        = tr("\"short\", \"int\", \"float\", \"double\", \"bool\" or \"string\" expected");
    // "Logical" stands where the Pascal text has "Boolean", since "logical" is the Fortran table's
    // only word for BoolType.
    messages[int(Msg::FortranTypeExpected)]
        = tr("\"Integer\", \"Real\", \"Logical\" or \"String\" expected");
    messages[int(Msg::LeftParenExpected)] = tr("\"(\" expected");
    messages[int(Msg::CommaExpected)] = tr("\", \" expected");
    messages[int(Msg::StringExpressionExpected)] = tr("String expression expected");
    messages[int(Msg::LogicalExpressionExpected)] = tr("Logical expression expected");
    messages[int(Msg::NumericExpressionExpected)] = tr("Numeric expression expected");
    messages[int(Msg::ArrayIndexOutOfRange)] = tr("Array index out of range");
    // Names both bracket styles, as does the text for the closing side, so one pair of messages
    // covers indexing with square brackets and with parentheses.
    messages[int(Msg::LeftArrayParenExpected)] = tr("\"[\" or \"(\" expected");
    messages[int(Msg::RightArrayParenExpected)] = tr("\"]\" or \")\" expected");
    messages[int(Msg::UndefinedIdentifier)] = tr("Undefined identifier");
    // "begin" is a keyword in the Pascal table only; for blocks in braces there are separate texts
    // further down.
    messages[int(Msg::BeginExpected)] = tr("\"begin\" expected");
    messages[int(Msg::EndExpected)] = tr("\"end\" expected");
    messages[int(Msg::EndOfLineExpected)] = tr("End of line expected");
    // One text covers both assignment signs, so it needs no variant per flavour.
    messages[int(Msg::AssignmentExpected)] = tr("\"=\" or \":= \" expected");
    messages[int(Msg::ToExpected)] = tr("\"to\" expected");
    messages[int(Msg::NoProgramsLoaded)] = tr("No Programs Loaded");
    messages[int(Msg::ThenExpected)] = tr("\"then\" expected");
    messages[int(Msg::UntilExpected)] = tr("\"until\" expected");
    messages[int(Msg::TooFewParameters)] = tr("Too few parameters were passed");
    messages[int(Msg::TooManyParameters)] = tr("Too many parameters were passed");
    messages[int(Msg::StatementExpected)] = tr("Statement expected");
    messages[int(Msg::BadVariableName)]
        = tr("Variable names cannot start with 0-9, \".\" or \"$\"");
    messages[int(Msg::VariableExpected)] = tr("Variable expected");
    // Ends in a space so that a line number can follow directly.
    messages[int(Msg::NestedComments)] = tr("Comments cannot be nested. Error in line ");
    messages[int(Msg::IntegerExpressionExpected)] = tr("Integer expression expected");
    messages[int(Msg::CannotUseArrayHere)] = tr("Cannot use an array here");
    messages[int(Msg::ArrayExpressionExpected)] = tr("Array expression expected");
    messages[int(Msg::ArrayDimensionsDontMatch)] = tr("Array dimensions don't match");
    messages[int(Msg::ArrayDimensionSizesDontMatch)] = tr("Array dimension sizes don't match");
    messages[int(Msg::CannotAssignArrayOrString)]
        = tr("Cannot assign an array or string to this variable");
    messages[int(Msg::ArrayNamesExpected)] = tr("Array names expected");
    messages[int(Msg::ArrayVariableExpected)] = tr("Array variable expected");
    // The counterpart for built-in names of the "reserved identifier" text, again with a leading
    // space so that it can follow a name.
    messages[int(Msg::IsAReservedFunctionName)] = tr(" is a reserved function name");
    // This text and the next are labels, not complete messages: with the values appended they
    // could read "Array index = 12" and "Array size = 10". The trailing spaces separate label and
    // number.
    messages[int(Msg::ArrayIndexEquals)] = tr("Array index = ");
    messages[int(Msg::ArraySizeEquals)] = tr("Array size = ");
    messages[int(Msg::ElseExpected)] = tr("\"else\" expected");
    // The four names match the four keyword tables; a further flavour would need its name added
    // here as well as a table and a fill call.
    messages[int(Msg::LanguageExpected)]
        = tr("\"Pascal\", \"Fortran\", \"C\" or \"Basic\" expected");
    messages[int(Msg::NotUsed)] = tr("Not used");
    // "dim" is a word of the Basic table alone, so this text suits that flavour only.
    messages[int(Msg::DimExpected)] = tr("\"DIM\" expected");
    messages[int(Msg::SubroutineNameExpected)] = tr("Subroutine name expected");
    messages[int(Msg::UnmatchedCCommentTerminator)]
        = tr("Unmatched C comment terminator. Error in line");
    // In the Basic table "loop" and "until" give the same token, yet each word has a message of
    // its own, because the text shows the user a spelling and not a token.
    messages[int(Msg::LoopExpected)] = tr("\"Loop\" expected");
    // Suits the closing test of a C "do" loop, as the C table has no "until".
    messages[int(Msg::WhileExpected)] = tr("\"while\" expected");
    messages[int(Msg::LeftBraceExpected)] = tr("\"{\" expected");
    messages[int(Msg::RightBraceExpected)] = tr("\"}\" expected");
    messages[int(Msg::SemicolonExpected)] = tr("\";\" expected");
    messages[int(Msg::NumericOrStringExpressionExpected)]
        = tr("Numeric or string expression expected");
    messages[int(Msg::ArraysMustBeSameSizeAndType)]
        = tr("The two passed arrays must be same size and type");
    messages[int(Msg::IntegerOverflow)] = tr("Integer overflow");
    messages[int(Msg::StringVariableExpected)] = tr("String variable expected");
    messages[int(Msg::StringArrayVariableExpected)] = tr("String array variable expected");
    // A fragment with a trailing space, to be followed by further text such as a folder name.
    messages[int(Msg::Folder)] = tr("Folder ");
    messages[int(Msg::CorruptFileReadBeyondEnd)]
        = tr("Corrupt file. Attempt to read beyond the end of file during binary read.");
    messages[int(Msg::FileNotFound)] = tr("File not found");
    messages[int(Msg::WindowNotFound)] = tr("Window not found");
    messages[int(Msg::FolderNotFound)] = tr("Folder not found");
    messages[int(Msg::NotEnoughMemory)] = tr("Not enough memory to complete command");
    messages[int(Msg::InitialScanError)]
        = tr("Error during initial scan. Possibly an incomplete program");
    messages[int(Msg::NonNumericValueDuringRead)] = tr("Non-numeric value encountered during read");
    messages[int(Msg::NotAFolder)] = tr("Not a folder");
    messages[int(Msg::FileAlreadyExists)] = tr("File already exists");
    messages[int(Msg::NumericVariableExpected)] = tr("Numeric variable expected");
    messages[int(Msg::BooleanVariableExpected)] = tr("Boolean (true / false) variable expected");
    messages[int(Msg::NegativeArraySize)] = tr("Negative array size");
    messages[int(Msg::PositiveNumberExpected)] = tr("Positive number expected");
    messages[int(Msg::NumberExpected)] = tr("Number expected");
    messages[int(Msg::ArrayDataTypesDiffer)]
        = tr("Array data types are different - can't combine or merge");
    // Narrower than the numeric array text that follows: it names just the two floating-point
    // element types, whereas "numeric" also takes in integer arrays. Choosing the wrong one of the
    // two would mislead the user about which arrays are accepted.
    messages[int(Msg::FloatOrDoubleArrayVariableExpected)]
        = tr("\"float\" or \"double\" array variable expected");
    messages[int(Msg::NumericArrayVariableExpected)] = tr("Numeric array variable expected");
    messages[int(Msg::NumericArrayExpressionExpected)] = tr("Numeric array expression expected");
    messages[int(Msg::ArrayWithTwoPointsExpected)]
        = tr("An array with at least two points was expected");
    // End of the messages; keep in the order of the constants of Msg.
}
