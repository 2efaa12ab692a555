#pragma once

// The interpreter of the graph program: the base interpreter with the graph vocabulary,
// the data-array and axis expressions, the graph messages, the lookups through which every
// graph command finds its window, document, view, trace and group, and the update of the
// graph windows after a run.

#include "interpreter/Macro.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>

class Digitizer;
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
    void deleteDigitizer();
    void deleteMultiClampManager();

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
    Digitizer *digitizer = nullptr; // owned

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

    std::array<QString, std::size_t(GraphMsg::Count)> graphMessages;
    SuppressedErrors *suppressedRecord = nullptr;
    QPointer<QWidget> handedStopButton; // the stop button the application holds
};

// The graph interpreter; the same object as gMacro in the graph program.
extern GraphMacro *gGraphMacro;
