#pragma once
// The interpreter object: settings, vocabulary, name table, loaded programs,
// variable stacks, the state of the text being run, and the virtual hooks
// through which the graph command layer extends it.

#include "interpreter/MacroTypes.h"
#include "interpreter/Vocabulary.h"
#include "numerics/Simplex.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <array>
#include <memory>
#include <vector>

class MacroFiles;
class MacroOutput;
class QFile;
class QProgressDialog;
class QDir;
class QWidget;
class BusyState;
struct ExpressionCache;
class CompiledStatements;

// The one interpreter of the program. Only the GUI thread uses it.
//
// Output leaves through writeString(), which hands the caller's string to the
// text buffer; the buffer may change it in place, so every connection to
// writeString must be a direct connection. Queued connections are not allowed.
class Macro : public QObject, public SimplexFunction
{
    Q_OBJECT

public:
    Macro();
    ~Macro() override;
    Macro(const Macro &) = delete;
    Macro &operator=(const Macro &) = delete;

    // Indexes of the six symbol tables; a keyword table's index is its flavour.
    static constexpr int kBuiltInTable = 4;
    static constexpr int kUserTable = 5;
    static constexpr int kStackGrowth = 1024; // records added whenever a stack is full
    static constexpr int kMinimizerSlots = 512; // minimiser parameter locations

    // ---- virtual operations, in this order ----

    // Sets the 80 messages.
    virtual void InitializeErrorMessages();
    // Fills the built-in table and sorts it.
    virtual void InitializeFunctionSymbolTable();
    // Reports an error at the token just read (or the one before) and aborts the run.
    virtual void MacroError(const QString &message, bool atPrevious);
    // Registers the procedure whose header word the pre-scan found at the scan position.
    virtual void AddFunction(QString headerWord);
    // Brings every window up to date after the outermost run.
    virtual void updateAllWindows();
    // The payload class of the current code.
    virtual int TokenClass();
    // Evaluates the function of the current built-in id.
    virtual Variable ExecuteFunction();
    // Operand level of the evaluator. Names, numbers, true and false and
    // parentheses in an expression of scalar operators may be evaluated
    // without this call; an override handles the codes it adds.
    virtual Variable GetValue();
    // The minimiser's callback: the user function at the given parameters.
    double functionToMinimize(double *parameters, int *error) override;
    // Runs the command of the current built-in id.
    virtual void ExecuteCommand();
    // Runs the one statement that starts at the current token.
    virtual void DoStatement();
    // Window by number: 0 the front window, 1 .. N in creation order; null when none.
    virtual QWidget *GetWindow(int number);
    virtual void DoClose(bool askToSave);
    virtual void DoSave(bool viaDialog);
    virtual void DoSaveViaDialog();
    virtual void DoSaveAs();
    // The text-window steps of Close and SaveAs once the arguments are read.
    void closeTextWindow(int number, bool askToSave);
    void saveTextWindowAs(int number, const QString &name);
    virtual Variable DoFileExists();
    virtual Variable DoFolderExists();
    virtual void DoFiles();
    virtual void DoFilesToStringArray();
    virtual void listFiles(short option);
    virtual void DoSetPreferencesFolder();
    virtual void DoSetWindowSize();
    virtual void loadSettings();
    virtual void saveSettings();
    // Loads the array data block whose header word "array" the pre-scan found
    // at the scan position.
    virtual void AddArray(bool valuesFollow);

    // ---- vocabulary ----

    // The text of a message of the table.
    const QString &message(Msg m) const { return messages[std::size_t(m)]; }
    // Fills the four keyword tables, Pascal first; does not sort them.
    void InitializeLangSymbolTables();

    SymbolTable &keywordTable(int flavour) { return symbolTables[std::size_t(flavour)]; }
    SymbolTable &builtInTable() { return symbolTables[kBuiltInTable]; }
    SymbolTable &userTable() { return symbolTables[kUserTable]; }

    // ---- name table ----

    // Sum of the bytes, each a signed 8-bit value shifted left by 0, 8, 16, 24, 0, ... bits.
    static int calculateCheckSum(const QByteArray &text);
    // The id of a name, interning it (case-insensitively) when new; -1 when the table cannot grow.
    void GetSymbolID(const QByteArray &name, int *id);
    // Interns name and appends {id, code, builtInId, no program} to table, unsorted.
    void AddNewSymbol(const QByteArray &name, quint16 code, quint16 builtInId, SymbolTable &table);
    // The name as first spelled; empty for an unknown id.
    QByteArray symbolName(int nameId) const;

    // ---- symbol lookup ----

    // Resolves the current name id: locals, globals, keywords of the flavour,
    // user procedures, built-ins. A current code of 0 means not found.
    void LookupSymbol();
    void LookupLocalVariable();
    void LookupGlobalVariable();
    // Bisection over a table sorted by name id.
    void LookupIdentifier(SymbolTable &table);
    static void SortSymbolTable(SymbolTable &table);

    // ---- variable stacks ----
    // A location outside the records in use reads as a real 0, is written
    // nowhere, and leaves a debug message naming it.

    // The record at location, or null. The pointer is valid only until the
    // stack next grows: do not keep it across anything that can add a variable.
    void GetStackRecord(const StackLocation &location, StackRecord **record);
    void GetStackValue(const StackLocation &location, double &value);
    void SetStackValue(const StackLocation &location, double value);
    void SetStackIntValue(const StackLocation &location, int value);
    void SetStackBoolValue(const StackLocation &location, bool value);
    // out becomes a bitwise copy that shares the record's storage; do not release it.
    void GetStackVariable(const StackLocation &location, Variable &out);
    // Releases the record's own storage, then the record takes over v's storage.
    void SetStackVariable(const StackLocation &location, Variable &v);
    // Reserve the next record (a real 0.0 named by id 0) and return its index;
    // -1, with nothing reserved, when the stack cannot grow.
    int IncrementGlobalStackSize();
    int IncrementLocalStackSize();
    int globalStackCapacity() const { return int(globalStack.size()); }
    int localStackCapacity() const { return int(localStack.size()); }

    // ---- raw text ----

    // Whole-word, case-insensitive test of the text at the scan position; the position stays.
    bool match(const QByteArray &word) const;
    // ASCII lower case of *c; other bytes unchanged.
    static char lowerCase(const char *c);

    // ---- scan cursor ----
    // The scan pointers run over a text (pre-scan, tokenizing) or over a token
    // array (running). The buffer must stay unchanged while it is scanned.

    // Points the scan at the first byte of a text, in text mode.
    void pointScanAtText(const QByteArray &text);
    // Points the scan at the first record of a token array, in running mode.
    void pointScanAtTokens(const QByteArray &tokens);
    // Bytes under the scan.
    qint64 scanLength() const;
    // The scan position from the start; a position outside the buffer reads
    // as length + 1, past the end.
    qint64 scanOffset() const;
    // Moves the scan position, kept within 0 .. length + 1.
    void setScanOffset(qint64 offset);

    // ---- pre-scan and program discovery ----

    // Applies a "LocalLanguage" directive and refuses broken strings and
    // comments, with a message naming the line; true when the text may be tokenized.
    bool PreScan();
    // Hands every procedure header and array block at a line start to
    // AddFunction and AddArray.
    void LoadProgramsAndArrays();
    // At an opening quote of the flavour, moves the scan past the string.
    void SkipString();
    // From just after a header word, moves the scan just past the word or
    // brace that closes the procedure's block; false when none does.
    bool FindEndOfBlock();
    // Moves the scan to the last character of the block of numbers that
    // starts there; it stays where it is when no line holds a number.
    void FindEndOfArray();

    // ---- tokenizer ----

    // Packs the whole text into a token array; the scan is left on the text.
    // Record: 32-bit source offset, 16-bit code, payload by TokenClass
    // (classes 0, 34, 67: 32-bit name id; 35: double; 36: 32-bit length L and
    // L Latin-1 bytes; 75: 32-bit built-in record index), native byte order, unaligned.
    void Tokenize(const QByteArray &text, QByteArray &tokens);
    // Reads the next token of the raw text into the current code and value.
    void GetTextToken();
    // Skips blanks and comments; false at a broken comment or when a comment
    // runs to the end of the text.
    bool SkipComment();
    // Run-time reads over a token array: names resolved and literals loaded,
    // end-of-statement records skipped.
    void GetToken();
    // Reads the next record's code only; returns its class.
    int GetRawToken();
    // Undoes the last read (one step).
    void PutTokenBack();
    // The code of the next token, which stays unread.
    quint16 GetNextToken();
    // False, after reporting, when the current name is a keyword of another flavour.
    bool CheckNewSymbol();

    // ---- error reporting ----

    // Lines ("\n" and "\r") before the scan position; the first character
    // of the text always counts.
    int LineNumber() const;
    // Lines naming the numbers a command asked for; the caller reports the error.
    void WindowNumberError(int window);
    void TraceNumberError(int trace);
    void GroupNumberError(int group);
    void TraceNumberError(int window, int trace);
    void GroupNumberError(int window, int group);
    void EpisodeNumberError(int window, int group, int episode);
    // The interface through which error reports bring the output window forward.
    MacroOutput &output() const;
    // Null restores the default, which does nothing; the object is not owned.
    void setOutput(MacroOutput *output);
    // What the file built-ins ask of the application.
    MacroFiles &files() const;
    // Null restores the default, which knows no windows; the object is not owned.
    void setFiles(MacroFiles *files);

    // ---- expressions ----

    // The whole expression; the token after it stays unread.
    Variable GetExpression();
    Variable GetLogicalExpression();
    Variable GetComparison();
    Variable GetSimpleExpression();
    Variable GetTerm();
    Variable GetPower();
    Variable GetFactor();
    // A variable of that kind with an optional index; the current token is its name.
    Variable GetArrayValue();
    Variable GetStringValue();
    Variable GetStringArrayValue();
    Variable GetArrayListValue();
    // A new string holding the current string literal.
    Variable GetStringLiteral();
    // An expression written as a statement: its value goes to the output.
    void EvaluateExpression();
    // Appends "[ size ]" per dimension.
    void AddArraySize(const Variable &array, QString &text);
    // The value as an expression statement writes it.
    QString valueText(const Variable &value);

    // ---- argument readers ----

    void GetLeftParen();
    void GetRightParen();
    void GetLeftArrayParen();
    void GetRightArrayParen();
    void GetComma();
    bool GetOptionalComma();
    // C: an optional "()"; other flavours read nothing.
    void NoParameters();
    void GetInt(int &value);
    void GetNumber(double &value);
    void GetBool(bool &value);
    void GetStringExpression(QString &text);
    // The caller owns what lands in array, also when it is refused.
    void GetArrayExpression(Variable &array);
    void GetDeclaredVariable(StackLocation &location);
    void GetGlobalStackIndex(int &index);
    void GetArray(Variable &array);
    void GetNumericArray(Variable &array);
    void GetBoolArray(Variable &array);
    // The stored variable itself; valid until the stacks next grow.
    void GetArrayPointer(Variable *&array);
    // One string operand (no operators).
    void GetString(QString &text);
    void GetMinMaxIndex(Variable &array, int *first, int *last);
    void GetSingleDimensionArrayIndex(int &index, Variable &array);
    void GetArrayIndex(int dimension, int &index, Variable &array);
    // False, after the index lines and the report, when the 0-based index is outside the array.
    bool checkSingleDimensionIndex(qint64 index, Variable &array);
    bool checkIndex(int dimension, qint64 index, Variable &array);
    // The arguments of the print-style built-ins as one text.
    void GetWriteParameters(QString &text);
    // The name a built-in may take without parentheses: a string literal,
    // "()" (empty), "(" string ")"; anything else is put back (empty).
    void GetOptionalFileName(QString &name);
    // The folder chooser: the chosen folder becomes current and is returned;
    // cancelling ends the run silently and gives "".
    QString OpenExistingFolder();
    // A window has the title name, or the file name + extension exists.
    bool fileAlreadyExists(const QString &name, const QString &extension);

    // ---- internal numeric functions ----

    Variable DoSimpleFunction();
    double InternalFunction(quint16 id, double x);
    Variable DoArraySize();
    void DoBeep();

    // ---- statements ----

    // Runs statements up to a block terminator, which stays the current token.
    void EvaluateCompoundStatement();
    void DoCompoundStatement();
    // Skip one statement (kind: 24 loop body, 27 then-branch, 8 else-branch, 30 while body).
    void SkipStatement(quint16 kind);
    // Skip to the end of the block just opened.
    void SkipCompoundStatement(quint16 kind);
    void DoIf();
    void DoFor();
    void DoWhile();
    void DoRepeat();
    void DoSwitch();
    void DoCall();

    // ---- declarations and assignments ----

    void DoDeclarations(bool global);
    void DoDeclaration(bool global);
    void AddToGlobalStack(VariableType type, int size);
    void AddToLocalStack(VariableType type, int size);
    void RemoveFromStack(int index, bool global);
    void UnloadStack();
    void DoAssignment();
    void DoStringAssignment();
    void GetNumericVariable(StackLocation &location);
    void GetStringVariable();
    void DoUnload();

    // ---- array assignments ----

    void DoArrayAssignment();
    void DoStringArrayAssignment();
    void DoArrayListAssignment();
    void DoArrayElementAssignment(Variable &array, int index);
    void DoSubArrayAssignment(Variable &array, unsigned given, unsigned *indices);
    bool deepCopyOrConvert(Variable &value, VariableType type);
    // Reports message at the previous token and releases the value's storage.
    void assignmentError(const QString &message, Variable &value);

    // ---- busy state and the native stack guard ----

    BusyState &busy() const;
    // Null restores the headless default; the object is not owned.
    void setBusyState(BusyState *state);
    // Where a run's native stack use is measured from; call at the start of a run.
    void markNativeStackBase();
    void setNativeStackBase(quintptr base);
    // True, after reporting "Stack overflow", when nesting has used the native stack's budget.
    bool nativeStackExhausted();

    // ---- program runs ----

    // Runs a whole program text: its procedures and array blocks are loaded,
    // then its declarations and statements run. Inside a run in progress the
    // state of that run is saved and given back.
    void Evaluate(const QString &text);
    // Runs a loaded program as a statement, its output in the log window.
    void runProgram(Program *program);
    // The procedure or function of the current token, as a statement or for its value.
    void DoVoidFunction();
    Variable DoUserFunction();
    // Pushes one local entry per argument after the name; the count.
    int PushFunctionParameters();
    void GetNextParameter();
    // Names the pushed entries from base on after the callee's parameters;
    // false, after reporting, when the lists do not fit.
    bool GetPassedParameters(int count, int base);
    // A statement that assigns the running function's result; false when it is none.
    bool DoFunctionAssignment();
    void DoReturn();
    // Calls the compiled plug-in function of the current token.
    void DoPluginFunction();
    // "Execute" and "Evaluate": the write-style arguments run as statements.
    void DoExecute();
    // True while the program's body runs (it is on the call stack).
    bool isRunning(const Program *program) const;

    // ---- program loading and plug-ins ----

    // Stores the rows of an array data block into the given global columns
    // (global stack indexes, -1 where a header item has no column).
    void ExtractArrayDataFromText(const QByteArray &data, const std::vector<qint32> &columns);
    // Loads the "Plug-In Programs" folder; nothing while a run is in progress.
    void LoadPlugIns();
    void CountPrograms(const QDir &dir, int *count);
    void LoadPrograms(const QDir &dir, int *count);
    void CreateSubMenuMarker(bool start, Program *&delimiter, QString name);
    void AddPluginFunctions(const QDir &dir, const QString &fileName);
    // Forgets every variable and loaded program; nothing while a run is in progress.
    void UnloadPlugIns();
    // Removes a loaded procedure, function or plug-in function; false, after
    // reporting, when it is running.
    bool RemoveAndDeleteProgram(int nameId);
    void DoListBuiltIns();
    void DoListPrograms();
    void DoListGlobals();

    // ---- delayed execution and window lookup ----

    void DoExecuteAfterDelay();
    void DoExecuteAtTime();
    // The text window of that number; null after reporting when it is none.
    QWidget *GetTextWindow(int number);

    // ---- built-in library: commands ----
    // Handlers read their own arguments.

    void DoPrint();
    void DoPrintf();
    void DoWriteArray();
    void DoFlushOutput();
    void DoPoseDialog();
    void DoPoseModelessDialog();
    void DoAlert();
    void DoChoiceDialog();
    void DoVariableDialog();
    void DoRadioDialog();
    void DoVariableRadioDialog(bool withCancel);
    // Rewrites an introduction or prompt before a dialog shows it: leading
    // line breaks go, lines over 60 characters wrap at blanks, and a line's
    // leading blanks are matched by as many at its end.
    static void FilterIntroductionString(QString &text);
    void DoPause();
    void DoPauseUntil();
    void DoStop();
    void DoNewString();
    void DoReplace();
    void DoDelete();
    void DoInsert();
    void DoLowerCase();
    void DoGetSignificantFigures();
    void DoSetSignificantFigures();
    void DoIgnoreEscapeKey();
    void DoCanSpinCursor();
    void DoMinimize();
    // The minimiser's parameter vector from the variables being varied, and back.
    void CopyFunctionParametersToSimplexParameters(double *values);
    void CopySimplexParametersToFunctionParameters(double *values);
    void DoGetBit();
    void DoSetBit();
    void DoGetByte();
    void DoSetByte();
    void DoGetWord();
    void DoSetWord();
    // The array kind comes from the id, 78 to 85.
    void DoNewArray(quint16 id);
    void DoArrayStats();
    void DoMergeArrays();
    void DoSetArraySize();
    void DoConcatArrays();
    void DoSetArray();
    void DoSetBoolArray();
    void DoFillArray();
    void DoDecimateArray();
    void DoBinArray();
    void DoDeltaArray();
    void DoGaussianNoiseArray();
    void DoLnArray();
    void DoMaxArrayPoint();
    void DoMinArrayPoint();
    void DoAbsMaxArrayPoint();
    void DoRandomArray();
    void DoReverseArray();
    void DoScaleOffsetArray();
    void DoSmoothedFirstDerivative();
    void DoSortArray();
    void DoSqrtArray();
    void DoCovarianceArray();
    void DoBoxCarFilter();
    void DoCalculateCurrent();
    void DoCalculateExactCurrent();
    void DoGaussianFilter();
    void DoGeneralFilter();
    void DoHighPassFilter();
    void DoPoissonList();
    void DoSortTwoArrays();
    void DoReverseString();
    void DoConvolve();
    void DoResampleArray();
    void DoMedianFilter();
    void DoZeroNANs();
    void DoBinList();
    void DoBinomial();
    void DoBuildGamma();
    void DoBuildLookup();
    void DoCalculateChi2();
    void DoDrawSamples();
    void DoGamma();
    void DoIncompleteBeta();
    void DoIncompleteGamma();
    void DoRandomBinomialArray();
    void DoTrimDistribution();
    void DoEventDetection();
    void DoFixedEventDetection();
    void DoFindTemplateEvents();
    void DoFindEvents();
    void DoCorrelatedEventDetection();
    void DoRunKineticModel();
    void DoReadLn();
    // "Read" (true) and "readf" (false).
    void DoReadText(bool read);
    void DoGetReadFrom();
    void DoReadFrom();
    void DoGetWriteTo();
    void DoWriteTo();
    void DoSelectOffset();
    void DoSetSelection();
    void DoGetSelection();
    void DoShowSelection();
    void DoClearText();
    // "CutText", "CopyText" and "PasteText", told apart by the current id.
    void DoCutCopyPasteText();
    void DoOpenAllText();
    void DoDeleteFile();
    void DoLock();
    void DoUnlock();
    void DoChangeFolder();
    void DoGetScreenSize();
    void DoGetUsableScreenSize();
    void DoGetWindowLocation();
    void DoGetWindowSize();
    void DoSetWindowLocation();
    void DoGetFrontTextWindow();
    void DoSetFrontTextWindow();
    void DoGetFolder();
    void DoSetFolder();
    void DoCreateFolder();
    void DoFitLine();
    void DoFitExponential();
    void DoFitExponentialPlus();
    void DoFitDoubleExp();
    void DoFitMultiExponential();
    void DoPowerSpectrum();
    void DoComplexFFT();
    void DoSetHomeFolder();
    void DoSetApplicationFolder();
    void DoSetUpdatesEnabled();
    void DoReadBinary();
    void DoWriteBinary();
    void DoReadBinaryValue();
    void DoWriteBinaryValue();
    void DoReadBinaryVariable();
    void DoWriteBinaryVariable();
    void DoCloseBinary();
    void DoCreateBinary();
    void DoReadFromPreferences();
    void DoWriteToPreferences();

    // ---- built-in library: functions ----

    Variable DoRandomBinomial();
    Variable DoLength();
    Variable DoFind();
    Variable DoCopy();
    Variable DoConcat();
    Variable DoStringToNum();
    Variable DoNumToString();
    Variable DoPToCString();
    Variable DoCToPString();
    Variable DoTranslate();
    Variable DoMultiLineStringToStringArray();
    Variable DoGetDate();
    Variable DoGetTime();
    Variable DoLoadingPlugIns();
    Variable DoSumArray();
    Variable DoArrayFunction();
    Variable CalcCorrelationCoefficient();
    Variable DoCopyArray();
    Variable DoCombineArrays();
    Variable DoGetKeyClicked();
    Variable DoGetKeyDown();
    Variable DoGetMouseClicked();
    Variable DoGetMouseDown();
    Variable DoVariableType();
    Variable DoExpressionType();
    Variable DoScaledShortScale();
    Variable DoScaledShortOffset();
    Variable DoEndOfFile();
    Variable DoTextLength();
    Variable DoNewText();
    Variable DoOpenText();
    Variable DoIndexOpenText();
    Variable DoNewFileName();
    Variable DoIsATextFile();
    Variable DoIsATextWindow();
    Variable DoLaunchFile();
    Variable DoNWindows();
    Variable DoWindowTitle();
    Variable DoIndexChangeFolder();
    Variable DoCurrentTime();
    Variable DoWindowsOS();
    Variable DoBigEndian();
    // "OpenBinary" (read-only, true) and "OpenBinaryWrite" (false).
    Variable DoOpenBinary(bool readOnly);
    Variable DoIndexOpenBinary();
    Variable DoBinaryTitle();
    Variable DoBinaryLength();
    // Seconds since the computer started, microsecond resolution.
    double currentTimeInSeconds() const;

    // ---- state, in this order ----

    bool declarationsRequired = false; // setting: variables must be declared before use
    bool degrees = false; // setting: trigonometry in degrees
    qint16 defaultFlavour = Flavour::C; // setting: flavour of a text that names none
    QPoint dialogLocation { 100, 100 }; // setting: where program-posed dialogs appear
    // Pascal, Fortran, Basic and C keywords; built-ins; user procedures.
    std::array<SymbolTable, 6> symbolTables;
    LookupTable nameTable; // every name seen, id = position
    qint32 runNesting = 0; // runs in progress; 0 when idle
    std::vector<std::unique_ptr<Program>> programs; // every loaded program, owned
    Program *runningProgram = nullptr; // loaded program whose body runs now
    Program *foundProgram = nullptr; // program of the last symbol found in a table
    QString sourcePath; // file of the text being evaluated
    qint32 sourceOffset = 0; // offset of that text within its file
    // The plug-in file being loaded whose path has not yet been written
    // before an error report; empty otherwise.
    QString unreportedPlugInFile;
    std::vector<StackRecord> globalStack; // global variables, oldest first; size = room
    qint32 globalCount = 0; // records in use in the global stack
    std::vector<StackRecord> localStack; // locals of all active calls, oldest first; size = room
    qint32 localCount = 0; // records in use in the local stack
    qint32 frameBase = 0; // first local of the innermost active call
    qint32 flavour = Flavour::C; // flavour of the text being run
    QByteArray programText; // the text being run, Latin-1
    QByteArray tokenArray; // packed tokens of that text
    quint16 currentBuiltInId = 0; // built-in id of the last symbol found
    quint16 currentCode = Token::Stray; // code of the token just read
    quint16 previousCode = 0; // code before the last read
    const char *scanPosition = nullptr; // read cursor over the text or the token array
    const char *scanStart = nullptr; // first byte of what is read
    const char *previousPosition = nullptr; // cursor before the last read
    const char *scanEnd = nullptr; // last valid byte, inclusive
    bool scanOnText = true; // the scan pointers are on a text, not on a token array
    qint32 currentProcedureNameId = 0; // procedure being executed; 0 when none
    bool inProcedure = false; // a procedure body runs
    // Table position of the last symbol found; -1 after a miss.
    qint32 currentBuiltInRecordIndex = -1;
    QString currentStringLiteral; // last string literal, or the string variable found last
    qint32 currentNameId = 0; // name id of the last name read; the key of every lookup
    StackLocation currentLocation; // where the variable found last lives
    Variable currentValue { VariableType::Double }; // last number or variable read
    qint32 expressionLineBreaks = 0; // line breaks before the value of an expression statement
    qint32 pendingLineBreaks = 0; // line breaks owed before the next output
    bool plugInsLoaded = false; // the first loading of the plug-ins has ended
    quint32 randomSeed = 0; // state of the random-number built-ins
    qint32 readFromWindow = 1; // text window "Read" and "readln" read from
    std::array<StackLocation, kMinimizerSlots> minimizerParameters; // varied by "Minimize"
    qint32 minimizerParameterCount = 0; // entries in use
    const char *minimizerScanPosition = nullptr; // call being minimised: scan position
    const char *minimizerPreviousPosition = nullptr; // and previous position
    // Elements of each varied variable in the parameter vector, fixed when "Minimize" starts.
    std::array<qint32, kMinimizerSlots> minimizerParameterLengths {};
    QProgressDialog *plugInProgressDialog = nullptr; // shown while plug-ins load
    // Files of the binary-file built-ins by reference number, owned.
    QHash<qint32, QFile *> openBinaryFiles;
    qint32 lastFileReference = 0; // last reference number handed out
    // Programs whose bodies run now, outermost first; none of them may be removed.
    std::vector<const Program *> activeCalls;
    qint32 executeNesting = 0; // string runs (ExecuteString) in progress
    // Every procedure call gets the next number; the numbers of the calls
    // running now, outermost first, beside activeCalls' programs.
    quint64 lastCallSerial = 0;
    std::vector<quint64> activeCallSerials;
    // Modeless dialogs still open; closed as cancelled when the interpreter goes.
    std::vector<QPointer<QObject>> openModelessDialogs;
    // Closes every modeless dialog still open as cancelled, running nothing.
    void closeModelessDialogs();

    // ---- extension points of the graph interpreter ----
    // Errors reported while a record is installed are counted into it and do not
    // stop the run; the first one's text is kept.
    struct SuppressedErrors
    {
        int count = 0;
        QString first;
    };
    // Installs record (null ends suppression) and returns the one installed before.
    // The base interpreter never suppresses: it installs nothing and returns null.
    virtual SuppressedErrors *suppressErrors(SuppressedErrors *record);

public slots:
    // Runs a string as statements inside the current run.
    void ExecuteString(QString &programString);

signals:
    void writeString(short skipBefore, short skipAfter, QString &message);
    void flushTextWindowBuffer();

private:
    int incrementStack(std::vector<StackRecord> &stack, qint32 &count);
    StackRecord *recordAt(const StackLocation &location);

    // Front end internals.
    qint64 offsetOf(const char *position) const; // -1 outside the buffer
    bool readTextToken(); // the lexer; false when SkipComment failed
    void lexNumber(qint64 start);
    void reportLexicalError(qint64 start, Msg m);
    qint64 textTokenEnd(qint64 from) const; // where the lexer would end a token; reads quietly
    // A record's code into the current code, its payload class into tokenClass.
    bool readTokenRecord(qint64 &position, qint64 &payload, qint64 length, int &tokenClass);
    void loadTokenPayload(int tokenClass, qint64 payload);
    // TokenClass() of a code, which is the current code; asked once per code
    // and remembered, since a code's class never changes.
    int payloadClass(quint16 code);
    static constexpr int kClassCacheSize = 256;
    void writeScanMessage(const QString &text);
    // Writes the path of the plug-in file being loaded, once, ahead of its
    // first error; true when it wrote it now.
    bool reportPlugInFile();
    void applyLanguageDirective();
    bool checkStringsAndComments();
    void tryHeaderWords();
    MacroOutput *outputHook = nullptr; // null: the default, which does nothing
    MacroFiles *filesHook = nullptr; // null: the default, which knows no windows

    std::array<QString, kMessageCount> messages; // the error messages, in table order
    BusyState *busyStateHook = nullptr; // null: the headless default
    quintptr nativeStackBase = 0; // frame address at the start of the run; 0 until marked
    // The deepest frame address at which nativeStackHasRoom holds.
    quintptr nativeStackFloor = ~quintptr(0);
    std::array<qint16, kClassCacheSize> tokenClassCache; // by code; -1 until asked

    // Expressions of scalar operands, evaluated without reading their tokens
    // again; false, with nothing changed, when the expression must be read.
    bool evaluateRememberedExpression(Variable &result);
    // True when an expression of bounded nesting cannot exhaust the native stack here.
    bool nativeStackHasRoom() const;
    std::unique_ptr<ExpressionCache> expressionCache; // made on first use

    // Compiled statements: loops of scalar and array element assignments run
    // from a resolved form, rebuilt whenever a name may mean something else.
    friend class CompiledStatements;
    // True when the statement whose first token is current ran compiled.
    bool runCompiledStatement();
    std::unique_ptr<CompiledStatements> compiledStatements; // made on first use

public:
    // Bumped by every change of the symbol tables; compiled statements made
    // under another value are rebuilt.
    quint64 bindingGeneration = 0;
    // Bumped by every statement run, by every change of a variable made
    // outside a statement, by every new global and with the binding
    // generation; loops and bodies that run with their variables' kinds fixed
    // look at them again when it moved.
    quint64 statementEpoch = 0;
    // Runs the body of the procedure just entered, whose opening brace is
    // current, from its compiled form; false, with nothing done, when it must
    // be read from its tokens.
    bool runCompiledBody();
    // A statement read again after its compiled run stopped short gives the
    // calls that run made the results they had, in their order, instead of
    // making them twice: true, with the result, for such a call of program.
    bool replayCompiledCall(const Program *program, Variable &result);
};

// The interpreter; set by the application when it creates one.
extern Macro *gMacro;

// A reference variable (kind 13) keeps the location it stands for in its value:
// the global flag in the first byte, the index in the next four.
void makeReferenceVariable(Variable &v, const StackLocation &target);
StackLocation referencedLocation(const Variable &v);
