#pragma once

#include <QDialog>

#include <functional>

class ColorComboBox;
class GraphDocument;
class GraphView;
class GroupView;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class Trace;

// "Symbol and Line Settings": colour, line, symbols, histogram bars, error bars and the
// legend switch of the current trace, the current group or every trace. Each edit goes
// into the traces at once; the caller puts the traces back when the dialog is cancelled.
// The dialog's blocked signals are its loading flag: while raised no slot writes anything.
class SymbolAndLineDialog : public QDialog
{
    Q_OBJECT

public:
    SymbolAndLineDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                        Qt::WindowFlags flags = {});
    ~SymbolAndLineDialog() override;

    GraphView* graphView = nullptr;          // not owned
    GraphDocument* document = nullptr;       // not owned
    GroupView* currentGroupView = nullptr;   // null for a graph without groups
    Trace* currentTrace = nullptr;           // the trace the controls show; may be null
    ColorComboBox* colorCombo = nullptr;     // made by initialize

    virtual void initialize(GraphView* view);
    virtual void loadErrorBarColumnNames();
    virtual void loadSymbolDialog();
    virtual void copyCurrentTraceSettingsToTrace(Trace* trace);
    virtual void updateGraph();
    virtual void inactivateComboBox();
    virtual void loadTraceNames();
    virtual void loadGroupNames();

    // The code of a symbol button's id: 0 for an id outside 0 to 11.
    static int symbolCodeOfId(int id);

public slots:
    virtual void changeTraceClicked();
    virtual void changeGroupClicked();
    virtual void changeAllClicked();
    virtual void activateSkipSymbolsGroup(int state);
    virtual void symbolLegendClicked();
    virtual void skipByDistanceClicked();
    virtual void skipByPointsClicked();
    virtual void activateSymbolAndSkipGroups(int state);
    virtual void activateLineAndStyleGroups(int state);
    virtual void activateHistogramGroup(int state);
    virtual void activateErrorBarGroup(int state);
    virtual void setThickness(int id);
    virtual void newSymbolTrace(int index);
    virtual void setTraceColor(const QColor& color);
    virtual void setSymbolSize(const QString& text);
    virtual void setSymbol(int id);
    virtual void setHistogram(int id);
    virtual void setLineThickness(const QString& text);
    virtual void setLineDash(int id);
    virtual void setSkipDistance(const QString& text);
    virtual void setHistogramWidth(const QString& text);
    virtual void setErrorBarWidth(const QString& text);
    virtual void setPositiveErrorBar(int state);
    virtual void setNegativeErrorBar(int state);
    virtual void setPositiveErrorBarColumn(int entry);
    virtual void setNegativeErrorBarColumn(int entry);
    virtual void editErrorBarColumnsClicked();

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    void buildForm();
    bool loading() const { return signalsBlocked(); }
    // The traces an edit goes to, by the scope buttons.
    QList<Trace*> scopeTraces() const;
    // Writes into every trace of the scope, then updates the graph.
    void edit(const std::function<void(Trace*)>& write);
    void loadErrorBarPage();
    void setSkipLabel(bool pixels);
    static void checkOnly(QButtonGroup* group, int id);  // -1: none on

    QRadioButton* changeTrace = nullptr;
    QRadioButton* changeGroup = nullptr;
    QRadioButton* changeAll = nullptr;
    QGroupBox* changeBox = nullptr;
    QComboBox* traceOrGroupComboBox = nullptr;
    QLabel* colorLabel = nullptr;
    QHBoxLayout* colorRow = nullptr;
    QCheckBox* symbolLegend = nullptr;
    QTabWidget* tabWidget = nullptr;

    QCheckBox* displayLine = nullptr;
    QGroupBox* lineThicknessGroup = nullptr;
    QButtonGroup* thicknessButtons = nullptr;
    QLineEdit* thicknessLineEdit = nullptr;
    QLabel* pixelsLabel = nullptr;
    QGroupBox* lineStyleGroup = nullptr;
    QButtonGroup* dashButtons = nullptr;

    QCheckBox* displaySymbols = nullptr;
    QGroupBox* symbolGroup = nullptr;
    QLabel* sizeLabel = nullptr;
    QLineEdit* symbolSize = nullptr;
    QButtonGroup* symbolButtons = nullptr;
    QGroupBox* skipGroup = nullptr;
    QCheckBox* skipSymbols = nullptr;
    QGroupBox* skipByGroup = nullptr;
    QRadioButton* skipByDistance = nullptr;
    QRadioButton* skipByPoints = nullptr;
    QLabel* skipByLabel = nullptr;
    QLineEdit* skipBy = nullptr;

    QCheckBox* displayHistogram = nullptr;
    QGroupBox* histogramGroup = nullptr;
    QButtonGroup* histogramButtons = nullptr;
    QLabel* barWidthLabel = nullptr;
    QLineEdit* histogramWidth = nullptr;
    QLabel* percentLabel = nullptr;

    QCheckBox* displayErrorBars = nullptr;
    QGroupBox* errorBarGroup = nullptr;
    QLabel* errorColumnLabel = nullptr;
    QCheckBox* errorBarPositive = nullptr;
    QComboBox* positiveColumnComboBox = nullptr;
    QCheckBox* errorBarNegative = nullptr;
    QComboBox* negativeColumnComboBox = nullptr;
    QLabel* capLabel = nullptr;
    QLineEdit* errorBarWidth = nullptr;
    QLabel* capPixelsLabel = nullptr;
    QPushButton* editErrorBarColumns = nullptr;

    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
};
