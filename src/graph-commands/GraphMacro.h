#pragma once

// The interpreter of the graph program: the base interpreter with the graph vocabulary,
// the data-array and axis expressions, the graph messages, the lookups through which every
// graph command finds its window, document, view, trace and group, and the update of the
// graph windows after a run.

#include "digitizer/Digitizer.h"
#include "graph-commands/DigitizerKindStep.h"
#include "interpreter/Macro.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <initializer_list>
#include <memory>

class GraphDocumentAnalyzer;
class GraphView;
class GroupView;
class Group;
class Trace;
class GraphMacroToolbar;
class GraphMacroToolbarWindow;

// The graph messages, in table order.
enum class GraphMsg : int {
    DataNotFound,
    TraceNotFound,
    EpisodeNotFound,
    GroupNotFound,
    NotAGraphWindow,
    DigitizedDataFile,
    SemicolonOrParenExpected,
    NotADigitizedGraphWindow,
    GraphTypeList,
    IntervalBarNotFound,
    FeedbackNotInitialized,
    GraphWindowNotInitialized,
    EmptyDataArray,
    InvalidDestinationTrace,
    DataNotInMemory,
    Count
};

// The name ids of the graph vocabulary that the interpreter itself handles.
namespace GraphId {
enum : quint16 {
    SaveACopy = 237,
    ExportDisplayed = 238,
    ExportSVG = 239,
    ExportPNG = 240,
    ExportPICT = 241,
    XData = 301,
    YData = 302,
    EData = 303,
    ErrorBarData = 305,
    XRange = 306,
    YRange = 307,
    ERange = 308,
    ErrorBarRange = 310,
    XAxis = 311,
    YAxis = 312,
    GroupAxis = 313,
    Column = 314,
    XColumn = 315,
    NumberOfEvents = 373,
    NumberOfTags = 378,
    ClearToolbar = 491,
    SetToolbarName = 492,
    ClickedButtonToolbarName = 493,
    UpdateActiveToolbar = 494,
    AddToToolbar = 495,
    AddStopButtonToToolbar = 496,
    RemoveFromToolbar = 497,
    SearchForDigitizers = 498,
    InitializeDigitizer = 499,
    DigitizerConfiguration = 500,
    InitializeAcquisitionGlobals = 501,
    InitializeProtocolGlobals = 502,
    ConvertStimulus = 503,
    SequenceLength = 504,
    DigitizerHasADCPreamplifier = 505,
    SetSampleRateAndChannels = 506,
    SetADCGain = 507,
    ConvertData = 508,
    ReadADCInput = 509,
    ReadTelegraphChannel = 510,
    ReadTTLInputs = 511,
    WriteDACOutput = 512,
    SetOutputLevels = 513,
    AcquireSingleTrace = 514,
    AcquireTriggeredTrace = 515,
    AcquireContinuous = 516,
    UpdateContinuous = 517,
    StopContinuous = 518,
    ConnectToMCCommanders = 519,
    CheckMCCommanderConnected = 520,
    GetMultiClampChannelID = 521,
    GetMCType = 522,
    GetMCTelegraphs = 523,
    MCTelegraphsChanged = 524,
};
}

// One record of the graph vocabulary.
struct GraphVocabularyEntry
{
    const char *name;
    quint16 code; // 75 command, 76 function, 101 data array, 102 axis value
    quint16 id;
};
// The whole graph vocabulary, in family order.
const std::vector<GraphVocabularyEntry> &graphVocabulary();

class GraphMacro : public Macro
{
    Q_OBJECT

public:
    GraphMacro();
    ~GraphMacro() override;

    // ---- overrides of the base interpreter ----
    void InitializeErrorMessages() override;
    void InitializeFunctionSymbolTable() override;
    void MacroError(const QString &message, bool atPrevious) override;
    void updateAllWindows() override;
    int TokenClass() override;
    Variable ExecuteFunction() override;
    Variable GetValue() override;
    void ExecuteCommand() override;
    void DoStatement() override;
    SuppressedErrors *suppressErrors(SuppressedErrors *record) override;
    // The base records the program; a program whose title has a plug-in prefix takes its role.
    void AddFunction(QString headerWord) override;

    // ---- added virtuals ----
    // The export family: the four-character format code and whether the displayed range only.
    virtual void DoExport(unsigned int formatCode, bool displayed);
    // Nothing for null or a widget that is no graph window.
    virtual void updateGraphWindow(QWidget *window);
    // Applies the view's pending-update flags.
    virtual void updateGraphView(GraphView *view);

    const QString &graphMessage(GraphMsg m) const { return graphMessages[std::size_t(m)]; }

    // ---- lookups ----
    // Binds currentDocument and currentView to the graph window of that number.
    void GetGraphDocument(int window);
    // "(w)": reads the window number and binds it.
    void GetWindowNumber();
    // The graph window of that number, or null (reported when there is no window at all).
    QWidget *GetGraphWindow(int window);
    bool isAGraphWindowNumber(int window);
    void GetFrontWindowAndTrace(int &window, int &trace);
    void GetFrontWindowAndGroup(int &window, int &group);
    // trace becomes the front window's front trace number; a bound window that went away
    // meanwhile leaves currentDocument and currentView null.
    void replaceByFrontTrace(int &trace);
    Trace *GetTrace(int &trace);
    GroupView *GetGroupView(int group);
    GroupView *GetGroupView(Trace *trace);
    Group *GetGroup(int group);

    // The graph view inside a graph window; null for any other widget.
    static GraphView *viewOf(QWidget *window);

    // ---- data arrays and axis values ----
    Variable GetDataArray();
    void DoDataArrayAssignment();
    Variable GetAxis();
    void DoAxisAssignment();
    // The right-hand side of a data-array assignment, owning its storage unless mayBorrow lets a
    // borrowed value through for the document to copy; false when refused.
    bool getDataArrayExpression(Variable &value, bool mayBorrow = false);
    void checkXColumnExists();
    void checkTraceExists(int &trace);
    void checkGroupAndEpisodeExist(int &group, int &episode);
    void checkReturnedTraceNumber(int trace);

    // ---- plug-in programs and program toolbars ----
    // Runs the shutdown programs, forgets the filter titles and deletes the digitizer.
    void UnloadGraphPlugIns();
    // The first tokenized program whose title, less a trailing "/", is title; null when none.
    Program *findProgramByTitle(const QString &title) const;
    // The tokenized program of that name id; null when none.
    Program *findProgramById(int nameId) const;
    // Forgets the program toolbars and deletes them and their window once their events are done.
    void deleteProgramToolbars();
    // Hands the application a new stop button, or none; withdraws a button only while it is
    // the one handed out.
    void handStopButton(QWidget *button);
    void withdrawStopButton(QWidget *button);
    void DoClearToolbar();
    void DoSetToolbarName();
    void DoUpdateActiveToolbar();
    void DoAddToToolbar();
    void DoAddStopButtonToToolbar();
    void DoRemoveFromToolbar();

    // ---- acquisition ----
    static constexpr int kDeviceTableSize = 20; // devices a search lists
    static constexpr int kAcquisitionBindings = 11;
    static constexpr int kProtocolBindings = 66;

    // Destroys the current digitizer and clears every reference to it.
    void deleteDigitizer();
    void deleteMultiClampManager();
    // The current digitizer; the simulated device, initialised, when there is none yet.
    Digitizer &currentDigitizer();
    // Registers the search step of its kind (88, 1320 or 6251), replacing the one before;
    // false, with the step dropped, for another kind.
    bool setDigitizerKindStep(std::unique_ptr<DigitizerKindStep> step);
    // The kind steps of the search: each appends what its kind finds to the device table.
    void searchForHEKADigitizers(int &count);
    void searchForDigidata1320Digitizers(int &count);
    void searchForNIDigitizers(int &count);

    // The acquisition commands.
    void DoSearchForDigitizers();
    void DoInitializeDigitizer();
    void DoDigitizerConfiguration();
    void DoInitializeAcquisitionGlobals();
    void DoInitializeProtocolGlobals();
    void DoConvertStimulus();
    Variable DoSequenceLength();
    Variable DoDigitizerHasADCPreamplifier();
    void DoSetSampleRateAndChannels();
    void DoSetADCGain();
    void DoConvertData();
    void DoReadADCInput();
    void DoReadTelegraphChannel();
    void DoReadTTLInputs();
    void DoWriteDACOutput();
    void DoSetOutputLevels();
    void DoAcquireSingleTrace();
    void DoAcquireTriggeredTrace();
    void DoAcquireContinuous();
    void DoUpdateContinuous();
    void DoStopContinuous();

    // The amplifier commands.
    Variable DoConnectToMCCommanders();
    void DoCheckMCCommanderConnected();
    Variable DoGetMultiClampChannelID();
    Variable DoGetMCType();
    void DoGetMCTelegraphs();
    void DoMCTelegraphsChanged();

    // ---- state, in this order ----
    GraphDocumentAnalyzer *currentDocument = nullptr; // document of the last window argument
    GraphView *currentView = nullptr; // view of that window
    QPointer<GraphMacroToolbarWindow> toolbarWindow; // made by the application
    QList<QPointer<GraphMacroToolbar>> programToolbars; // filled by the application; their window owns them
    QPointer<GraphMacroToolbar> currentToolbar; // the toolbar the toolbar commands build
    QPointer<GraphMacroToolbar> activeToolbar; // the toolbar whose button started the run
    int nextButtonPosition = 0;
    QString clickedToolbarName; // object name of the toolbar clicked last
    QStringList exportFilterTitles;
    QStringList importFilterTitles;
    GroupView *feedbackGroupView = nullptr; // panel of the screen-feedback drawing; not owned
    int penX = 0;
    int penY = 0;
    int penLineWidth = 1;
    int penDash = 1;
    QColor penColor; // invalid: no colour chosen
    QString penFontFamily = QStringLiteral("Arial");
    int penFontSize = 12;
    int penFontStyle = 1;
    bool errorsSuppressed = false; // errors are counted, not reported
    std::array<double, 4> rangeQueryValues { 0.0, 0.0, 0.05, 0.1 };
    std::shared_ptr<Digitizer> digitizer; // the current digitizer; none until one is needed
    // The device object of each kind, in search order: HEKA, Digidata, National Instruments.
    std::array<std::shared_ptr<Digitizer>, DigitizerKindStep::kSlots> kindDevices;
    std::array<DigitizerDescription, kDeviceTableSize> deviceTable {}; // records of the last search
    int deviceCount = 0; // records the last search filled
    // A binding: the global-stack index of a program variable and that variable's name.
    struct GlobalBinding
    {
        qint32 index = -1;
        qint32 nameId = -1;
    };
    std::array<GlobalBinding, kAcquisitionBindings> acquisitionGlobals {};
    std::array<GlobalBinding, kProtocolBindings> protocolGlobals {};
    // The search step of each kind, in search order; all three are registered at construction.
    std::array<std::unique_ptr<DigitizerKindStep>, DigitizerKindStep::kSlots> kindSteps;

signals:
    // The stop button that a press during a run counts on; null when there is none.
    void stopButtonChanged(QWidget *button);

protected:
    // The stand-ins of the families whose handlers are built elsewhere.
    void graphCommandStandIn() { notAvailableYet(); }
    Variable graphFunctionStandIn() { return notAvailableYetValue(); }

private:
    // A number line ("Requested ...") unless the run is aborted or errors are suppressed.
    bool mayReport() const;
    bool readAssignmentOperator();
    // The argument list of a data-array or axis name; false when aborted.
    struct ArrayArguments;
    bool readArrayArguments(quint16 id, bool assignment, ArrayArguments &args);
    bool retrieve(quint16 id, const ArrayArguments &args, Variable &result);
    void reportNotFound(quint16 id, const ArrayArguments &args);
    // False when memory ran out.
    bool assignToDocument(quint16 id, ArrayArguments &args, Variable &value);
    // Looks the bound window up again; false after it went away.
    bool rebind(QWidget *window);

    // ---- acquisition helpers ----
    // The current digitizer shared, so that it outlives the command that uses it.
    std::shared_ptr<Digitizer> sharedDigitizer();
    // Makes a new simulated device current and initialises it.
    void useSimulatedDigitizer(int deviceIndex);
    // Reads "(" count globals ")" into bindings; nothing changes after an error.
    void readGlobalBindings(GlobalBinding *bindings, int count);
    // The variable of acquisition binding position (1 to 11) when it still names the bound
    // global, has one of the kinds and at least length elements; null after reporting.
    Variable *acquisitionGlobal(int position, std::initializer_list<qint32> kinds, qint64 length = 0);
    // Element i of the array list of binding position, of one of the kinds; null after reporting.
    Variable *acquisitionGlobalElement(Variable &list, int position, unsigned i,
                                       std::initializer_list<qint32> kinds);
    // For each selected entry below count: element i of the array list of binding position, a
    // 16-bit array of at least length values, whose samples go to arrays[i] (and the element
    // to elements[i] when given). False after reporting.
    bool boundListSamples(int position, const bool *selected, int count, qint64 length, short **arrays,
                          Variable **elements = nullptr);
    // Reports, and false, unless the array holds at least n elements.
    bool checkLength(const Variable &array, qint64 n);
    // Reports, and false, unless the argument just read is a 16-bit array.
    bool checkShortArray(const Variable &array);
    bool checkPositive(int n);
    // Reads count numeric variables separated by commas.
    void GetNumericVariables(StackLocation *locations, int count);
    // Reads "(int)" and checks it names a known amplifier channel; -1 after reporting.
    int readKnownMultiClampChannel();

    std::array<QString, std::size_t(GraphMsg::Count)> graphMessages;
    QString shortArrayExpected; // the messages of the acquisition commands
    QString intArrayExpected;
    QString acquisitionGlobalMissing;
    SuppressedErrors *suppressedRecord = nullptr;
    QPointer<QWidget> handedStopButton; // the stop button the application holds
};

// The graph interpreter; the same object as gMacro in the graph program.
extern GraphMacro *gGraphMacro;
