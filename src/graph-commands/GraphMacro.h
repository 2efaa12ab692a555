#pragma once

// The interpreter of the graph program: the base interpreter with the graph vocabulary,
// the data-array and axis expressions, the graph messages, the lookups through which every
// graph command finds its window, document, view, trace and group, and the update of the
// graph windows after a run.

#include "digitizer/Digitizer.h"
#include "graph-commands/DigitizerKindStep.h"
#include "data/SIUnits.h"
#include "interpreter/Macro.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>

class Column;
class QFileInfo;
class Digitizer;
class GraphDocumentAnalyzer;
class GraphView;
class GraphViewHost;
class QPainter;
class QRect;
class GroupView;
class Group;
class Trace;
class XColumn;
class GraphMacroToolbar;
class GraphProgramServices;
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
    NewGraph = 316,
    OpenGraph = 317,
    IndexOpenGraph = 318,
    OpenAllGraph = 319,
    OpenTextAsGraph = 320,
    IndexOpenTextAsGraph = 321,
    OpenAllTextAsGraph = 322,
    OpenDigitized = 323,
    IndexOpenDigitized = 324,
    OpenAllDigitized = 325,
    SetGraphType = 326,
    SetGraphCreator = 327,
    GetExportFileName = 328,
    GetGraphFileName = 329,
    IsAGraphFile = 401,
    IsAGraphWindow = 402,
    AGraphWindowIsOpen = 403,
    IsADigitizedFile = 404,
    IsADigitizedWindow = 405,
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
    Pile = 330,
    Cascade = 331,
    Tile = 332,
    ShowGroup = 333,
    HideGroup = 334,
    GroupIsShown = 335,
    TraceIsShown = 336,
    DeleteTrace = 337,
    DeleteEpisode = 338,
    GetGroup = 339,
    SetGroup = 340,
    GetFrontOfGroup = 341,
    GetXTitle = 342,
    GetYTitle = 343,
    GetEpisodeTitle = 344,
    SetXTitle = 345,
    SetYTitle = 346,
    SetEpisodeTitle = 347,
    GetColumnTitle = 348,
    SetColumnTitle = 349,
    GetXUnits = 350,
    GetYUnits = 351,
    SetXUnits = 352,
    SetYUnits = 353,
    GetXRange = 354,
    GetYRange = 355,
    SetXRange = 356,
    SetYRange = 357,
    GetComment = 358,
    SetComment = 359,
    SetEpisodeCount = 360,
    GetGroupLocation = 361,
    SetGroupLocation = 362,
    GetGraphStyle = 363,
    SetGraphStyle = 364,
    GetGroupRaster = 365,
    SetGroupRaster = 366,
    GetNotes = 367,
    SetNotes = 368,
    AddNotes = 369,
    ShowNotes = 370,
    MoveNotes = 371,
    AddEvent = 372,
    NumberOfEvents = 373,
    GetEvent = 374,
    SetEvent = 375,
    ShowEventMarkers = 376,
    AddTag = 377,
    NumberOfTags = 378,
    GetTag = 379,
    SetTag = 380,
    ShowTags = 381,
    GetSymbol = 382,
    SetSymbol = 383,
    GetSymSpacing = 384,
    SetSymSpacing = 385,
    GetSymbolSpacing = 386,
    SetSymbolSpacing = 387,
    GetLine = 388,
    SetLine = 389,
    GetColor = 390,
    SetColor = 391,
    GetHistogram = 392,
    SetHistogram = 393,
    EraseEpisodes = 394,
    ReviewEpisodes = 395,
    GetEpisodes = 396,
    EpisodeIsDisplayed = 397,
    EpisodeIsMasked = 398,
    SetEpisodeDisplayed = 399,
    SetEpisodeMasked = 400,
    DisplayedXScale = 406,
    DisplayedYScale = 407,
    DisplayedGroupScale = 408,
    DisplayedXRange = 409,
    DisplayedYRange = 410,
    DisplayedGroupRange = 411,
    DisplayedXUnits = 412,
    DisplayedYUnits = 413,
    DisplayedGroupUnits = 414,
    DisplayedXTitle = 415,
    DisplayedYTitle = 416,
    DisplayedGroupTitle = 417,
    GetGroupTitle = 418,
    SetGroupTitle = 419,
    GetGroupUnits = 420,
    SetGroupUnits = 421,
    GetGroupRange = 422,
    SetGroupRange = 423,
    GetIntervalBar = 424,
    SetIntervalBar = 425,
    NIntervalBars = 426,
    ShowIntervalBars = 427,
    DefaultAxes = 428,
    UpdateGraph = 429,
    DontRecalculateYAxis = 430,
    DontRecalculateXAxis = 431,
    DontRedrawGraph = 432,
    RedrawTrace = 433,
    DrawTrace = 434,
    EraseGraph = 435,
    EraseGroup = 436,
    GetFrontWindow = 437,
    GetFrontTrace = 438,
    SetFrontTrace = 439,
    GetFrontGroup = 440,
    SetFrontGroup = 441,
    GetLocation = 442,
    GetRange = 443,
    GetPoint = 444,
    NPoints = 445,
    YNPoints = 446,
    DeltaX = 447,
    NTraces = 448,
    NGroups = 449,
    NthGroupNumber = 450,
    HasGroupNumber = 451,
    TraceNumberFromEpisode = 452,
    GetTraceFromGroupAndEpisode = 453,
    NColumns = 454,
    NEpisodes = 455,
    NEpisodesInGroup = 456,
    NXColumns = 457,
    GetXColumn = 458,
    SetXColumn = 459,
    GetYColumn = 460,
    SetYColumn = 461,
    GetErrColumn = 462,
    SetErrColumn = 463,
    GetTraceColumns = 464,
    SetTraceColumns = 465,
    SwapXDataWithArray = 466,
    SwapYDataWithArray = 467,
    SwapEDataWithArray = 468,
    SwapColumnWithArray = 469,
    SwapXColumnWithArray = 470,
    DrawRange = 471,
    ScrollAndDrawRange = 472,
    DrawInitialize = 473,
    DrawPixelMove = 474,
    DrawPixelLine = 475,
    DrawMove = 476,
    DrawLine = 477,
    DrawString = 478,
    DrawSetFont = 479,
    DrawSetSize = 480,
    DrawSetStyle = 481,
    DrawSetColor = 482,
    DrawSymbol = 483,
    DrawSetLine = 484,
    DrawSetDash = 485,
    DrawErase = 486,
    DrawToGroup = 487,
    DrawIsInitialized = 488,
    FlushPixmapToScreen = 489,
    SetProgramToRunOnRedraw = 490,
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

    // Save, SaveViaDialog, SaveAs, Close and ForceClose on graph windows (1 ... n); other
    // windows take the text-window steps.
    void DoSave(bool withDialog) override;
    void DoSaveViaDialog() override;
    void DoSaveAs() override;
    void DoClose(bool mayAsk) override;
    // The folder listing with the graph program's switches -a, -f, -t, -g and -d.
    void DoFiles() override;
    void listFiles(short mode) override;

    // Not owned; the application that made the interpreter.
    void setServices(GraphProgramServices *given) { services = given; }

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

    // A window that holds a graph view (the graph windows).
    static bool isGraphWindow(QWidget *window);
    // The graph view inside a graph window; null for any other widget.
    static GraphView *viewOf(QWidget *window);
    // The graph window that holds the view; null when none does.
    static QWidget *graphWindowOf(QWidget *view);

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

    // ---- titles, units, comment and notes (GraphTextCommands.cpp) ----
    // False for an id that is not one of these commands.
    bool executeTextCommand(quint16 id);
    void DoGetXTitle();
    void DoGetDisplayedXTitle();
    void DoGetYTitle();
    void DoGetDisplayedYTitle();
    void DoGetGroupTitle();
    void DoGetDisplayedGroupTitle();
    void DoGetEpisodeTitle();
    void DoGetColumnTitle();
    void DoGetXUnits();
    void DoGetDisplayedXUnits();
    void DoGetYUnits();
    void DoGetDisplayedYUnits();
    void DoGetGroupUnits();
    void DoGetDisplayedGroupUnits();
    void DoSetXTitle();
    void DoSetXUnits();
    void DoSetYTitle();
    void DoSetYUnits();
    void DoSetGroupTitle();
    void DoSetGroupUnits();
    void DoSetEpisodeTitle();
    void DoSetColumnTitle();
    void DoGetComment();
    void DoSetComment();
    void DoSetEpisodeCount();
    void DoGetNotes();
    void DoSetNotes();
    void DoAddNotes();
    void DoShowNotes();
    void DoMoveNotes();

    // ---- axis ranges, style, group layout and redraw control (GraphLayoutCommands.cpp) ----
    // False for an id that is not one of these commands.
    bool executeLayoutCommand(quint16 id);
    void DoSetXRange();
    void DoSetYRange();
    void DoSetGroupRange();
    void DoGetXRange();
    void DoGetYRange();
    void DoGetGroupRange();
    void DoDisplayedXRange();
    void DoDisplayedYRange();
    void DoDisplayedGroupRange();
    void DoDisplayedXScale();
    void DoDisplayedYScale();
    void DoDisplayedGroupScale();
    void DoDefaultAxes();
    void DoUpdateGraph();
    void DoDontRecalculateXAxis();
    void DoDontRecalculateYAxis();
    void DoDontRedrawGraph();
    void DoRedrawTrace();
    void DoEraseGraph();
    void DoEraseGroup();
    void DoPile();
    void DoCascade();
    void DoTile();
    void DoShow();
    void DoHide();
    Variable DoGroupIsShown();
    void DoGetGroupLocation();
    void DoSetGroupLocation();
    void DoGetGraphStyle();
    void DoSetGraphStyle();
    void DoGetGroupRaster();
    void DoSetGroupRaster();
    void DoSetProgramToRunOnRedraw();

    // ---- trace appearance (GraphAppearanceCommands.cpp) ----
    // False for an id that is not one of these commands.
    bool executeAppearanceCommand(quint16 id);
    void DoGetSymbol();
    void DoSetSymbol();
    void DoGetSymSpacing();
    void DoSetSymSpacing();
    void DoGetSymbolSpacing();
    void DoSetSymbolSpacing();
    void DoGetLine();
    void DoSetLine();
    void DoGetColor();
    void DoSetColor();
    void DoGetHistogram();
    void DoSetHistogram();

    // ---- events, tags and interval bars (GraphEventCommands.cpp) ----
    // False for an id that is not one of these commands.
    bool executeEventCommand(quint16 id);
    void DoAddEvent(bool withNote);
    void DoNumberOfEvents();
    void DoGetEvent(bool withNote);
    void DoSetEvent(bool withNote);
    void DoShowEventMarkers();
    void DoShowTags();
    void DoGetIntervalBar();
    void DoSetIntervalBar();
    Variable DoNIntervalBars();
    void DoShowIntervalBars();

    // ---- front window, trace and group, groups and episodes (GraphFrontCommands.cpp) ----
    // False for an id that is not one of these commands.
    bool executeFrontCommand(quint16 id);
    // File commands: the kind and creator a graph is saved with.
    bool executeFileCommand(quint16 id);
    bool readWindowAndCode(int &code);
    void DoSetGraphType();
    void DoSetGraphCreator();
    bool executeFileFunction(quint16 id, Variable &result);
    Variable DoIsAGraphFile(bool digitized);
    Variable DoIsAGraphWindow(bool digitized);
    Variable DoAGraphWindowIsOpen();
    Variable DoNewGraph();
    // 1 for a graph window, 0 for another window, -1 when there is none (reported).
    int windowKindOf(int window);
    // Opening files: the kind of file each command family wants.
    enum class OpenFlavour { Graph, Text, Digitized };
    Variable DoOpenGraph();
    // "name)" after the "(": a window title's answer, -1 for a missing file, else 0 with the
    // file's name (the extension added when only that file exists); 0 too after an abort.
    int readNameToOpen(const QString &extension, QString &file);
    Variable DoOpenTextAsGraph();
    Variable DoOpenDigitized();
    Variable DoIndexOpen(OpenFlavour flavour);
    void DoOpenAll(OpenFlavour flavour);
    // Whether the file passes the family's kind test.
    bool hasOpenKind(QFileInfo &file, OpenFlavour flavour);
    // Opens the file; the new window's number, or -2 when no window was added.
    int openForProgram(const QString &path, OpenFlavour flavour);
    // The open dialog: the window count when files were opened, else 0.
    int openChosenFiles();
    // A window of that title: its number when it is a graph window (brought to the front,
    // activated unless byFront), -2 for another window, 0 for no such title.
    int openWindowTitled(const QString &name, bool byFront);
    // Binds the graph window, applies the view's pending updates; its host, or null.
    GraphViewHost *hostToSave(int window);
    // The export file name (false) or the graph's file name (true) into a string variable.
    void DoGetFileName(bool graphFile);
    bool isKindOf(unsigned int kind, bool digitized) const;
    // The value of one of these functions; false for another id.
    bool executeFrontFunction(quint16 id, Variable &result);
    void DoGetFrontWindow();
    void DoGetFrontTrace();
    void DoGetFrontGroup();
    void DoSetFrontTrace();
    void DoSetFrontGroup();
    Variable DoNGroups();
    Variable DoNthGroupNumber();
    Variable DoHasGroupNumber();
    Variable DoNEpisodes();
    Variable DoNEpisodesInGroup();
    void DoEraseEpisodes();
    void DoReviewEpisodes();
    void DoGetEpisodes();
    Variable DoEpisodeIsDisplayed();
    Variable DoEpisodeIsMasked();
    void DoSetEpisodeDisplayed();
    void DoSetEpisodeMasked();

    // ---- queries of traces and columns (GraphStructureQueries.cpp) ----
    // False for an id that is not one of these commands or functions.
    bool executeStructureQuery(quint16 id);
    bool executeStructureFunction(quint16 id, Variable &result);
    void DoGetGroup();
    void DoGetFrontOfGroup();
    void DoGetTraceFromGroupAndEpisode();
    // The columns' numbers: X, Y and error (each 0 without one) for which is -1, or one of them.
    void DoGetTraceColumn(int which);
    Variable DoTraceIsShown();
    Variable DoYNPoints();
    Variable DoTraceNumberFromEpisode();
    // NPoints, DeltaX, NTraces, NColumns and NXColumns: the window alone.
    Variable DoDocumentCount(quint16 id);
    // The five Swap commands, by id.
    void DoSwapWithArray(quint16 id);
    void DoDeleteTrace();
    void DoDeleteEpisode();
    void DoSetXColumn();
    void DoSetYColumn();
    void DoSetErrColumn();
    void DoSetTraceColumns();
    void DoSetGroup();

    // ---- point, location and range requests; screen feedback (GraphRequestCommands.cpp,
    // GraphFeedbackCommands.cpp) ----
    // False for an id that is not one of these commands or functions.
    bool executeRequestCommand(quint16 id);
    bool executeFeedbackCommand(quint16 id);
    bool executeFeedbackFunction(quint16 id, Variable &result);
    void DoGetPoint();
    void DoGetLocation();
    void DoGetRange();
    void DoDrawInitialize();
    void DoDrawToGroup();
    Variable DoDrawIsInitialized();
    // DrawMove, DrawPixelMove, DrawLine and DrawPixelLine.
    void DoDrawPen(bool pixels, bool drawLine);
    void DoDrawString();
    void DoDrawSymbol();
    void DoDrawErase();
    void DoFlushPixmapToScreen();
    void DoDrawSetColor();
    void DoDrawRange(bool scroll);
    void DoDrawTrace();
    // The panel drawn into, looked up again; null, with the drawing group cleared, when its
    // window or group went away.
    GroupView *feedbackPanel();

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
    GraphProgramServices *services = nullptr;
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
    // The drawing group of the screen feedback: its window and group number.
    QPointer<QWidget> feedbackWindow;
    int feedbackGroup = 0;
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

private:
    // A graph id that no family handles: a fault of this program, reported with the id and
    // its name, which ends the run.
    void reportMissingHandler();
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
    // The bound window in front and its view up to date before a request; false when it
    // went away meanwhile.
    bool bringRequestWindowForward();
    // A cancelled request ends the run without a report.
    void endRunQuietly();
    // The drawing group cleared.
    void clearFeedback();
    // The panel of the feedback; null when the run is aborted or after the "not initialized"
    // report.
    GroupView *feedbackPanelOrReport();
    // Draws into the panel's pixmap with the pen, then flushes the item's rectangle (panel
    // coordinates) to the screen.
    void drawFeedback(GroupView *panel, const std::function<QRect(QPainter &)> &draw);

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
    // Result variables of the graph commands: the location of the string variable just read,
    // false when the run is aborted.
    bool readStringResult(StackLocation &location);
    void setStringResult(const StackLocation &location, const QString &text);
    // "(window, string variable)", then the window bound; false without a document.
    bool readWindowAndStringResult(StackLocation &location);
    // "(window, group" or "(window, trace" with the leading parenthesis; the caller reads on.
    void readWindowAnd(int &window, int &second);
    // ", episode," after the window and group.
    void readEpisodeNumber(int &episode);
    // "(window, text)" or "(window, number, text)", then the window bound.
    void readTextArguments(int &window, int *number, QString &text);
    // "(window, number, a, b)", then the window bound.
    void readNumberArguments(int &window, int &number, double &a, double &b);
    // "(window, number)", then the window bound; the panel of that group, or of that trace's
    // group, or null after the report.
    GroupView *readPanelArgument(bool byTrace);
    // "(window, group, variable, variable)", then the window bound and the group's panel.
    GroupView *readPanelResults(StackLocation &first, StackLocation &second);
    // "(window, group or trace, text)", then the window bound; the panel of that group or of
    // the trace's group (the trace into trace), or null after the report.
    GroupView *readPanelText(bool byTrace, QString &text, Trace **trace = nullptr);
    // False, after the report, when the bound document has no X column.
    bool hasXColumns(int window);
    void setGroupUnitsOf(bool byTrace);
    // Binds the window; its trace of that number (0 the front one), or null after the report.
    Trace *bindTrace(int window, int number);
    // "(window, trace, " and count numeric result variables with ")"; the bound trace or null.
    Trace *readTraceResults(StackLocation *results, int count);
    // "(window, number" or "(window [, number]" read; the window of that number (0 the front
    // one) without a report, null when there is none.
    QWidget *readFrontArguments(int &number, int absent);
    // Binds a graph window's document and view without a report; false when it has none.
    bool bindSilently(QWidget *window);
    // "(window, episode)" or "(window, episode, flag" read and bound; the episode's index into
    // the view's flag arrays, brought to the episode count, or -1 outside 1 ... the count.
    int readEpisodeIndex(bool withFlag, bool &flag);
    // Exchanges the column's data with the array variable, no element copied; false when refused.
    bool swapColumnData(Column *column, Variable *array);
    // The trace leaves the document, then each column a flag names unless a trace still uses it.
    void removeTrace(Trace *trace, bool deleteX, bool deleteY);
    // The trace of that number, or a new one plotting y against x for a number outside
    // 1 ... the count; null without a document.
    Trace *traceOrNew(int number, XColumn *x, Column *y);
    // The trace joins the group of that number, made with a panel when there is none; true
    // when the group is new.
    bool joinGroup(Trace *trace, int number);
    // "(window, trace, number)".
    void readTraceColumnArguments(int &window, int &trace, int &number);
    // The column at that position (1 ... the count), or null after the window and trace line
    // and "Data not found".
    Column *columnArgument(int window, int trace, int number);
    // "[, deleteX, deleteY])": the optional pair of flags and the closing parenthesis.
    void readDeleteFlags(bool &deleteX, bool &deleteY);
    // "(window, group, episode" read and bound; the episode's trace, or null after the line and
    // "Trace not found" (a missing group: "Group not found").
    Trace *readEpisodeTrace(int &window);
    // The trace's new look is drawn and the change counted.
    void traceChanged();
    // Binds the window; the episode's trace or the column of that number, or null after the report.
    Trace *findEpisode(int window, int group, int episode);
    Column *findColumn(int window, int number);
    // The panel is redrawn and the change counted.
    void groupChanged(GroupView *panel);
    // The unit change of the X axis and of one group panel: the view's scale and range follow
    // and the data are converted; title, when given, goes to the columns without one.
    void changeXUnits(SIUnits units, const QString *title);
    void changeGroupUnits(GroupView *panel, SIUnits units, const QString *title);
    // The factor of a group unit change; the group's units, the panel's scale and axis follow.
    double rescaleGroupUnits(GroupView *panel, SIUnits units);
    // The text of a query of titles and units, with the units displayed when asked.
    void queryTitleOrUnits(int kind, bool displayed);
    // The range or display scale of the X axis, a trace's group or a group.
    void queryRange(int axis, int kind);

    std::array<QString, std::size_t(GraphMsg::Count)> graphMessages;
    QString shortArrayExpected; // the messages of the acquisition commands
    QString intArrayExpected;
    QString acquisitionGlobalMissing;
    SuppressedErrors *suppressedRecord = nullptr;
    QPointer<QWidget> handedStopButton; // the stop button the application holds
};

// The graph interpreter; the same object as gMacro in the graph program.
extern GraphMacro *gGraphMacro;
