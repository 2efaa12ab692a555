/*
 * Edits how traces are drawn: line, symbol, histogram, error bars and colour. The constructor
 * builds the widgets and their connections, and initialize must follow, since it takes the view,
 * picks a current trace and creates the colour combo that loadSymbolDialog needs. From then on a
 * widget's signal reaches a handler, which usually writes the new value through edit into the
 * traces chosen by scopeTraces and redraws at once, without waiting for OK. Filling the widgets
 * fires many of the same signals, so the loading code blocks the dialog's signals and the handlers
 * return early while loading() holds.
 */
#include "dialogs/appearance/SymbolAndLineDialog.h"
#include "dialogs/appearance/DialogWidgets.h"

#include "data/Column.h"
#include "data/Group.h"
#include "data/GraphDocument.h"
#include "data/TextDrawing.h"
#include "data/Trace.h"
#include "dialogs/appearance/ColorComboBox.h"
#include "framework/NumberFields.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/LiveUpdate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Thickness choices by button id. The three tables share one index and must stay in step, and
// buildForm, loadSymbolDialog and setThickness also spell out their length of seven. Id 7, one
// past the end, is the Other button with its text field.
constexpr double kThicknesses[] = {0.25, 0.5, 1.0, 2.0, 4.0, 6.0, 8.0};
const char* const kThicknessNames[] = {"thickness_025", "thickness_05", "thickness_1", "thickness_2",
                                       "thickness_4",   "thickness_6",  "thickness_8"};
// Put into the field by setThickness, so each text must read back as the value at the same index
// above.
const char* const kThicknessTexts[] = {"0.25", "0.5", "1", "2", "4", "6", "8"};
const char* const kDashNames[] = {"solidLine", "dashLine", "dotLine", "dashDotLine", "dashDotDotLine"};
// Style by dash button id. Trace::lineDash holds the id plus one, so the dotted line at index 2 is
// stored as 3.
constexpr Qt::PenStyle kDashStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                        Qt::DashDotDotLine};
// The symbol buttons by id, and where each sits in the four-by-three grid.
const char* const kSymbolNames[] = {"symbol_filledCircle", "symbol_filledSquare", "symbol_filledDiamond",
                                    "symbol_filledTriangle", "symbol_openCircle", "symbol_openSquare",
                                    "symbol_openDiamond", "symbol_openTriangle", "symbol_smallPoint",
                                    "symbol_bigPoint", "symbol_plus", "symbol_cross"};
constexpr int kSymbolRow[] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
constexpr int kSymbolColumn[] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
const char* const kHistogramNames[] = {"histogramFilled", "histogramOpen", "histogramCityscape"};

// Filled at once because a new QPixmap has undefined contents, which would show around the
// drawing.
QPixmap blankPicture(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Draws a sample line from x 2 to 46 at mid height. The 12 pixel height leaves room for the
// thickest choice, since a width of 8 covers y 2 to 10.
QIcon linePicture(double thickness, Qt::PenStyle style)
{
    QPixmap pixmap = blankPicture(48, 12);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Flat caps keep the ends from growing by half the pen width, which at 8 pixels would reach
    // past the edge of the picture.
    QPen pen(Qt::black, thickness, style, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(2, 6), QPointF(46, 6));
    return QIcon(pixmap);
}

// Takes a symbol code, not a button id; buildForm converts with symbolCodeOfId. 10, 10 is the
// middle of the picture.
QIcon symbolPicture(int code)
{
    QPixmap pixmap = blankPicture(20, 20);
    QPainter painter(&pixmap);
    drawSymbol(&painter, code, 8, Qt::black, 1.0, 10, 10);
    return QIcon(pixmap);
}

// Takes a button id, 0 filled, 1 open or 2 cityscape, which is one less than the style a trace
// stores. Heights are measured up from the base line at y 23, so the second bar, 18 high, has its
// top at y 5.
QIcon histogramPicture(int style)
{
    QPixmap pixmap = blankPicture(40, 24);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    const int heights[] = {10, 18, 14, 6};
    if (style == 2) {  // cityscape: the outline of the bars only
        QPolygon outline;
        outline << QPoint(2, 23);
        // Each bar adds its two top corners, and neighbours share an x, so the polyline draws the
        // step between them. Bar 0 gives (2, 13) and (11, 13), bar 1 gives (11, 5) and (20, 5),
        // and the last ends at x 38, above the closing point.
        for (int i = 0; i < 4; ++i)
            outline << QPoint(2 + i * 9, 23 - heights[i]) << QPoint(11 + i * 9, 23 - heights[i]);
        outline << QPoint(38, 23);
        painter.drawPolyline(outline);
        return QIcon(pixmap);
    }
    painter.setBrush(style == 0 ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
    // Bars 6 wide at a pitch of 9 stay apart: they start at x 3, 12, 21 and 30.
    for (int i = 0; i < 4; ++i)
        painter.drawRect(3 + i * 9, 23 - heights[i], 6, heights[i]);
    return QIcon(pixmap);
}

// Draws a bar capped at both ends with symbol code 3, the filled circle, in the middle. It is tall
// because it sits beside both the positive and the negative row of the error bar page.
QPixmap errorBarPicture()
{
    QPixmap pixmap = blankPicture(16, 40);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawLine(8, 3, 8, 37);
    painter.drawLine(4, 3, 12, 3);
    painter.drawLine(4, 37, 12, 37);
    drawSymbol(&painter, 3, 6, Qt::black, 1.0, 8, 20);
    return pixmap;
}

// Serves radio and tool buttons alike. The icon size is taken from the picture, because the
// style's default size would shrink the 48 by 12 line samples; 16 by 16 applies only to an icon
// that reports no sizes.
template <typename Button>
Button* pictureButton(QWidget* parent, const char* name, const QIcon& icon)
{
    auto* button = new Button(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(icon);
    button->setIconSize(icon.availableSizes().value(0, QSize(16, 16)));
    return button;
}

// The field accepts free text; the handlers turn it into a number when it changes.
QLineEdit* numberField(QWidget* parent, const char* name, int maxWidth)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setMaximumWidth(maxWidth);
    return field;
}

} // namespace

// buildForm has to come before languageChange, which writes into the widgets it creates. No trace
// is known yet, so the settings stay blank until initialize.
SymbolAndLineDialog::SymbolAndLineDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    buildForm();
    languageChange();

    // clicked, idClicked and activated are not emitted when code sets a state or an index, while
    // stateChanged and textChanged are. Handlers on the latter two therefore also run during
    // loading and when another handler changes a widget, as setThickness does with the thickness
    // field.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(changeTrace, &QRadioButton::clicked, this, &SymbolAndLineDialog::changeTraceClicked);
    connect(changeGroup, &QRadioButton::clicked, this, &SymbolAndLineDialog::changeGroupClicked);
    connect(changeAll, &QRadioButton::clicked, this, &SymbolAndLineDialog::changeAllClicked);
    connect(traceOrGroupComboBox, qOverload<int>(&QComboBox::activated), this, &SymbolAndLineDialog::newSymbolTrace);
    connect(symbolLegend, &QCheckBox::clicked, this, &SymbolAndLineDialog::symbolLegendClicked);
    connect(displayLine, &QCheckBox::stateChanged, this, &SymbolAndLineDialog::activateLineAndStyleGroups);
    connect(thicknessButtons, &QButtonGroup::idClicked, this, &SymbolAndLineDialog::setThickness);
    connect(thicknessLineEdit, &QLineEdit::textChanged, this, &SymbolAndLineDialog::setLineThickness);
    connect(dashButtons, &QButtonGroup::idClicked, this, &SymbolAndLineDialog::setLineDash);
    connect(displaySymbols, &QCheckBox::stateChanged, this, &SymbolAndLineDialog::activateSymbolAndSkipGroups);
    connect(symbolButtons, &QButtonGroup::idClicked, this, &SymbolAndLineDialog::setSymbol);
    connect(symbolSize, &QLineEdit::textChanged, this, &SymbolAndLineDialog::setSymbolSize);
    connect(skipSymbols, &QCheckBox::stateChanged, this, &SymbolAndLineDialog::activateSkipSymbolsGroup);
    connect(skipByDistance, &QRadioButton::clicked, this, &SymbolAndLineDialog::skipByDistanceClicked);
    connect(skipByPoints, &QRadioButton::clicked, this, &SymbolAndLineDialog::skipByPointsClicked);
    connect(skipBy, &QLineEdit::textChanged, this, &SymbolAndLineDialog::setSkipDistance);
    connect(displayHistogram, &QCheckBox::stateChanged, this, &SymbolAndLineDialog::activateHistogramGroup);
    connect(histogramButtons, &QButtonGroup::idClicked, this, &SymbolAndLineDialog::setHistogram);
    connect(histogramWidth, &QLineEdit::textChanged, this, &SymbolAndLineDialog::setHistogramWidth);
    connect(displayErrorBars, &QCheckBox::stateChanged, this, &SymbolAndLineDialog::activateErrorBarGroup);
    connect(errorBarPositive, &QCheckBox::stateChanged, this, &SymbolAndLineDialog::setPositiveErrorBar);
    connect(errorBarNegative, &QCheckBox::stateChanged, this, &SymbolAndLineDialog::setNegativeErrorBar);
    connect(positiveColumnComboBox, qOverload<int>(&QComboBox::activated), this,
            &SymbolAndLineDialog::setPositiveErrorBarColumn);
    connect(negativeColumnComboBox, qOverload<int>(&QComboBox::activated), this,
            &SymbolAndLineDialog::setNegativeErrorBarColumn);
    connect(errorBarWidth, &QLineEdit::textChanged, this, &SymbolAndLineDialog::setErrorBarWidth);
    connect(editErrorBarColumns, &QPushButton::clicked, this, &SymbolAndLineDialog::editErrorBarColumnsClicked);
}

SymbolAndLineDialog::~SymbolAndLineDialog() = default;

// Creates the widgets, leaving their texts to languageChange. The button ids given here are the
// values that the handlers and loadSymbolDialog work with, and the order of the tabs has to match
// the indexes in languageChange.
void SymbolAndLineDialog::buildForm()
{
    setMinimumSize(447, 515);
    auto* top = new QVBoxLayout(this);

    // Scope and colour.
    auto* header = new QHBoxLayout;
    changeBox = named<QGroupBox>(this, "changeGroupBox");
    auto* changeLayout = new QGridLayout(changeBox);
    changeTrace = named<QRadioButton>(changeBox, "changeTrace");
    changeGroup = named<QRadioButton>(changeBox, "changeGroup");
    changeAll = named<QRadioButton>(changeBox, "changeAll");
    // Start with the single trace scope, which matches the trace list that initialize loads.
    changeTrace->setChecked(true);
    changeLayout->addWidget(changeTrace, 0, 0);
    changeLayout->addWidget(changeGroup, 0, 1);
    changeLayout->addWidget(changeAll, 0, 2);
    traceOrGroupComboBox = named<QComboBox>(changeBox, "traceOrGroupComboBox");
    changeLayout->addWidget(traceOrGroupComboBox, 1, 0, 1, 3);
    header->addWidget(changeBox, 1);
    auto* colorColumn = new QVBoxLayout;
    // Kept as a member because initialize adds the colour combo to this row later.
    colorRow = new QHBoxLayout;
    colorLabel = named<QLabel>(this, "colorLabel");
    colorRow->addWidget(colorLabel);
    colorColumn->addLayout(colorRow);
    symbolLegend = named<QCheckBox>(this, "symbolLegend");
    colorColumn->addWidget(symbolLegend);
    colorColumn->addStretch();
    header->addLayout(colorColumn);
    top->addLayout(header);

    tabWidget = named<QTabWidget>(this, "tabWidget");
    top->addWidget(tabWidget);

    // Line.
    auto* linePage = named<QWidget>(tabWidget, "linePage");
    auto* lineLayout = new QVBoxLayout(linePage);
    displayLine = named<QCheckBox>(linePage, "displayLine");
    lineLayout->addWidget(displayLine);
    auto* lineGroups = new QHBoxLayout;
    lineThicknessGroup = named<QGroupBox>(linePage, "lineThicknessGroup");
    auto* thicknessLayout = new QVBoxLayout(lineThicknessGroup);
    thicknessButtons = new QButtonGroup(this);
    for (int id = 0; id < 7; ++id) {
        auto* button = pictureButton<QRadioButton>(lineThicknessGroup, kThicknessNames[id],
                                                   linePicture(kThicknesses[id], Qt::SolidLine));
        thicknessButtons->addButton(button, id);
        thicknessLayout->addWidget(button);
    }
    auto* otherRow = new QHBoxLayout;
    auto* other = named<QRadioButton>(lineThicknessGroup, "thickness_other");
    // setThickness and loadSymbolDialog test for this id to enable the text field beside it.
    thicknessButtons->addButton(other, 7);
    otherRow->addWidget(other);
    thicknessLineEdit = numberField(lineThicknessGroup, "thicknessLineEdit", 45);
    thicknessLineEdit->setEnabled(false);
    otherRow->addWidget(thicknessLineEdit);
    pixelsLabel = named<QLabel>(lineThicknessGroup, "pixelsLabel");
    otherRow->addWidget(pixelsLabel);
    thicknessLayout->addLayout(otherRow);
    lineGroups->addWidget(lineThicknessGroup);
    lineStyleGroup = named<QGroupBox>(linePage, "lineStyleGroup");
    auto* styleLayout = new QVBoxLayout(lineStyleGroup);
    dashButtons = new QButtonGroup(this);
    for (int id = 0; id < 5; ++id) {
        auto* button = pictureButton<QRadioButton>(lineStyleGroup, kDashNames[id], linePicture(1.0, kDashStyles[id]));
        dashButtons->addButton(button, id);
        styleLayout->addWidget(button);
    }
    styleLayout->addStretch();
    lineGroups->addWidget(lineStyleGroup);
    lineLayout->addLayout(lineGroups);
    tabWidget->addTab(linePage, QString());

    // Symbol.
    auto* symbolPage = named<QWidget>(tabWidget, "symbolPage");
    auto* symbolLayout = new QVBoxLayout(symbolPage);
    displaySymbols = named<QCheckBox>(symbolPage, "displaySymbols");
    symbolLayout->addWidget(displaySymbols);
    auto* symbolGroups = new QHBoxLayout;
    symbolGroup = named<QGroupBox>(symbolPage, "symbolGroup");
    auto* symbolGrid = new QGridLayout(symbolGroup);
    sizeLabel = named<QLabel>(symbolGroup, "sizeLabel");
    symbolSize = numberField(symbolGroup, "symbolSize", 38);
    symbolGrid->addWidget(sizeLabel, 0, 0);
    symbolGrid->addWidget(symbolSize, 0, 1);
    symbolButtons = new QButtonGroup(this);
    // The group does not manage the ticks; setSymbol and loadSymbolDialog do. This also allows no
    // symbol to be ticked when the trace's code belongs to no button.
    symbolButtons->setExclusive(false);
    for (int id = 0; id < 12; ++id) {
        auto* button = pictureButton<QToolButton>(symbolGroup, kSymbolNames[id], symbolPicture(symbolCodeOfId(id)));
        button->setCheckable(true);
        symbolButtons->addButton(button, id);
        // Row 0 holds the size field, so the symbols start one row lower: id 5, the open square,
        // goes to row 2, column 1.
        symbolGrid->addWidget(button, 1 + kSymbolRow[id], kSymbolColumn[id]);
    }
    symbolGroups->addWidget(symbolGroup);
    skipGroup = named<QGroupBox>(symbolPage, "skipGroup");
    auto* skipLayout = new QVBoxLayout(skipGroup);
    skipSymbols = named<QCheckBox>(skipGroup, "skipSymbols");
    skipLayout->addWidget(skipSymbols);
    skipByGroup = named<QGroupBox>(skipGroup, "skipByGroup");
    auto* skipByLayout = new QVBoxLayout(skipByGroup);
    skipByDistance = named<QRadioButton>(skipByGroup, "skipByDistance");
    skipByPoints = named<QRadioButton>(skipByGroup, "skipByPoints");
    skipByLabel = named<QLabel>(skipByGroup, "skipByLabel");
    skipBy = numberField(skipByGroup, "skipBy", 40);
    skipByLayout->addWidget(skipByDistance);
    skipByLayout->addWidget(skipByPoints);
    skipByLayout->addWidget(skipByLabel);
    skipByLayout->addWidget(skipBy);
    skipLayout->addWidget(skipByGroup);
    skipLayout->addStretch();
    symbolGroups->addWidget(skipGroup);
    symbolLayout->addLayout(symbolGroups);
    tabWidget->addTab(symbolPage, QString());

    // Histogram.
    auto* histogramPage = named<QWidget>(tabWidget, "histogramPage");
    auto* histogramLayout = new QVBoxLayout(histogramPage);
    displayHistogram = named<QCheckBox>(histogramPage, "displayHistogram");
    histogramLayout->addWidget(displayHistogram);
    histogramGroup = named<QGroupBox>(histogramPage, "histogramGroup");
    auto* histogramGrid = new QGridLayout(histogramGroup);
    histogramButtons = new QButtonGroup(this);
    for (int id = 0; id < 3; ++id) {
        auto* button = pictureButton<QRadioButton>(histogramGroup, kHistogramNames[id], histogramPicture(id));
        histogramButtons->addButton(button, id);
        histogramGrid->addWidget(button, 0, id);
    }
    auto* widthRow = new QHBoxLayout;
    barWidthLabel = named<QLabel>(histogramGroup, "barWidthLabel");
    histogramWidth = numberField(histogramGroup, "histogramWidth", 40);
    percentLabel = named<QLabel>(histogramGroup, "percentLabel");
    widthRow->addWidget(barWidthLabel);
    widthRow->addWidget(histogramWidth);
    widthRow->addWidget(percentLabel);
    widthRow->addStretch();
    histogramGrid->addLayout(widthRow, 1, 0, 1, 3);
    histogramLayout->addWidget(histogramGroup);
    histogramLayout->addStretch();
    tabWidget->addTab(histogramPage, QString());

    // Error bars.
    auto* errorPage = named<QWidget>(tabWidget, "errorBarPage");
    auto* errorLayout = new QVBoxLayout(errorPage);
    displayErrorBars = named<QCheckBox>(errorPage, "displayErrorBars");
    errorLayout->addWidget(displayErrorBars);
    errorBarGroup = named<QGroupBox>(errorPage, "errorBarGroup");
    auto* errorGrid = new QGridLayout(errorBarGroup);
    errorColumnLabel = named<QLabel>(errorBarGroup, "errorColumnLabel");
    errorGrid->addWidget(errorColumnLabel, 0, 2);
    auto* picture = named<QLabel>(errorBarGroup, "errorBarPicture");
    picture->setPixmap(errorBarPicture());
    errorGrid->addWidget(picture, 1, 0, 2, 1);
    errorBarPositive = named<QCheckBox>(errorBarGroup, "errorBarPositive");
    positiveColumnComboBox = named<QComboBox>(errorBarGroup, "positiveColumnComboBox");
    errorBarNegative = named<QCheckBox>(errorBarGroup, "errorBarNegative");
    negativeColumnComboBox = named<QComboBox>(errorBarGroup, "negativeColumnComboBox");
    errorGrid->addWidget(errorBarPositive, 1, 1);
    errorGrid->addWidget(positiveColumnComboBox, 1, 2);
    errorGrid->addWidget(errorBarNegative, 2, 1);
    errorGrid->addWidget(negativeColumnComboBox, 2, 2);
    auto* capRow = new QHBoxLayout;
    capLabel = named<QLabel>(errorBarGroup, "capLabel");
    errorBarWidth = numberField(errorBarGroup, "errorBarWidth", 40);
    capPixelsLabel = named<QLabel>(errorBarGroup, "capPixelsLabel");
    capRow->addWidget(capLabel);
    capRow->addWidget(errorBarWidth);
    capRow->addWidget(capPixelsLabel);
    capRow->addStretch();
    errorGrid->addLayout(capRow, 3, 0, 1, 3);
    errorLayout->addWidget(errorBarGroup);
    editErrorBarColumns = named<QPushButton>(errorPage, "editErrorBarColumns");
    // Push buttons in a dialog are auto-default, so with the focus this one would take the Enter
    // key from OK.
    editErrorBarColumns->setAutoDefault(false);
    errorLayout->addWidget(editErrorBarColumns, 0, Qt::AlignLeft);
    errorLayout->addStretch();
    tabWidget->addTab(errorPage, QString());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel = named<QPushButton>(this, "cancel");
    ok = named<QPushButton>(this, "OK");
    cancel->setAutoDefault(false);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    top->addLayout(buttons);
}

void SymbolAndLineDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

// Sets the fixed texts, both at construction and after a language change. The entries of the combo
// boxes come from the loading methods instead.
void SymbolAndLineDialog::languageChange()
{
    setWindowTitle(tr("Symbol and Line Settings"));
    changeBox->setTitle(tr("Change"));
    changeTrace->setText(tr("Trace"));
    changeGroup->setText(tr("Group"));
    changeAll->setText(tr("All"));
    colorLabel->setText(tr("Color"));
    symbolLegend->setText(tr("Legend (symbol and line)"));
    symbolLegend->setToolTip(tr("The legend displays each trace title with its corresponding symbol, color and line"));
    tabWidget->setTabText(0, tr("Line"));
    tabWidget->setTabText(1, tr("Symbol"));
    tabWidget->setTabText(2, tr("Histogram"));
    tabWidget->setTabText(3, tr("Error Bars"));

    displayLine->setText(tr("Line plot"));
    displayLine->setToolTip(tr("Draw a line through all data points"));
    lineThicknessGroup->setTitle(tr("Thickness"));
    thicknessButtons->button(7)->setText(tr("Other"));
    pixelsLabel->setText(tr("pixels"));
    lineStyleGroup->setTitle(tr("Style"));

    displaySymbols->setText(tr("Symbol plot"));
    displaySymbols->setToolTip(tr("Draw a symbol at each data point"));
    symbolGroup->setTitle(tr("Symbol"));
    sizeLabel->setText(tr("Size"));
    // QT_TR_NOOP only marks the literals for translation; tr looks them up in the loop below.
    // Their order is that of the symbol ids.
    const char* const tips[] = {
        QT_TR_NOOP("Filled circle symbols"),   QT_TR_NOOP("Filled square symbols"),
        QT_TR_NOOP("Filled diamond symbols"),  QT_TR_NOOP("Filled triangle symbols"),
        QT_TR_NOOP("Open circle symbols"),     QT_TR_NOOP("Open square symbols"),
        QT_TR_NOOP("Open diamond symbols"),    QT_TR_NOOP("Open triangle symbols"),
        QT_TR_NOOP("Small point symbols (fixed size)"), QT_TR_NOOP("Big point symbols (fixed size)"),
        QT_TR_NOOP("Plus symbols"),            QT_TR_NOOP("Cross symbols")};
    for (int id = 0; id < 12; ++id)
        symbolButtons->button(id)->setToolTip(tr(tips[id]));
    skipGroup->setTitle(tr("Skip"));
    skipSymbols->setText(tr("Don't draw every data point"));
    skipByGroup->setTitle(tr("Skip by"));
    skipByDistance->setText(tr("distance"));
    skipByPoints->setText(tr("points"));
    // Tests the points button rather than the distance one, so before a trace is loaded, when
    // neither is ticked, the label speaks of pixels.
    setSkipLabel(!skipByPoints->isChecked());

    displayHistogram->setText(tr("Histogram plot   (deactivates Line and Symbol)"));
    displayHistogram->setToolTip(tr("Draw a vertical bar at each data point\n(deactivates line and symbol plots)"));
    histogramGroup->setTitle(tr("Style"));
    histogramButtons->button(0)->setToolTip(tr("Filled bars"));
    histogramButtons->button(1)->setToolTip(tr("Open bars"));
    histogramButtons->button(2)->setToolTip(tr("Cityscape"));
    barWidthLabel->setText(tr("Bar width ="));
    percentLabel->setText(tr("% of bin width"));

    displayErrorBars->setText(tr("Add error bars"));
    displayErrorBars->setToolTip(
        tr("Draw an error bar at each data point. An error bar typically indicates the standard error of the mean."));
    errorBarGroup->setTitle(tr("Display"));
    errorColumnLabel->setText(tr("Error Bar Column"));
    errorBarPositive->setText(tr("Positive error bar"));
    errorBarNegative->setText(tr("Negative error bar"));
    capLabel->setText(tr("Width of cap on error bars"));
    capPixelsLabel->setText(tr("pixels"));
    editErrorBarColumns->setText(tr("Edit All Error Bar Columns"));

    cancel->setText(tr("Cancel"));
    ok->setText(tr("OK"));
}

// Maps a symbol button id to the code kept in a trace. The filled and open shapes, ids 0 to 7,
// become 3 to 10, so the open square with id 5 gives 8; the two points give 1 and 2, plus and
// cross 11 and 12. An id outside 0 to 11 gives 0, a code that no button has.
int SymbolAndLineDialog::symbolCodeOfId(int id)
{
    if (id >= 0 && id <= 7)
        return id + 3;
    switch (id) {
    case 8: return 1;
    case 9: return 2;
    case 10: return 11;
    case 11: return 12;
    default: return 0;
    }
}

// Ticks the button with the given id and clears the rest. An id that no button has, such as -1,
// clears them all.
void SymbolAndLineDialog::checkOnly(QButtonGroup* group, int id)
{
    const bool exclusive = group->exclusive();
    // An exclusive group refuses to untick its checked button, so the rule is lifted for the loop
    // and put back afterwards.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(group->id(button) == id);
    group->setExclusive(exclusive);
}

// Keeps the label in step with the skip unit. Ticking the radio buttons from code emits no clicked
// signal, so loadSymbolDialog has to call this itself.
void SymbolAndLineDialog::setSkipLabel(bool pixels)
{
    skipByLabel->setText(pixels ? tr("Number of pixels\nbetween each symbol") : tr("Number of points\nbetween each symbol"));
}

// Binds the dialog to a view and starts with the first trace of its front group. Call it once per
// dialog, since each call adds another colour combo. With a null view, or a front group without
// traces, currentTrace stays null and the settings are not filled in.
void SymbolAndLineDialog::initialize(GraphView* view)
{
    graphView = view;
    document = view ? view->document : nullptr;
    // Blocks the dialog's own signals only. The child widgets still emit theirs, and the handlers
    // turn them away through loading(). loadSymbolDialog lifts the block at the end, with or
    // without a trace.
    blockSignals(true);
    currentGroupView = view ? view->frontGroupView : nullptr;
    currentTrace = nullptr;
    if (currentGroupView && currentGroupView->group && !currentGroupView->group->traces.isEmpty())
        currentTrace = currentGroupView->group->traces.first();

    colorCombo = new ColorComboBox(this);
    colorCombo->setObjectName(QStringLiteral("colorCombo"));
    colorRow->addWidget(colorCombo);
    colorCombo->setStandardColors();
    colorCombo->setColorDialogEnabled(true);
    // Entry 0 stands for the trace's own colour. loadSymbolDialog removes and inserts it anew for
    // each trace, so it must exist before that call.
    colorCombo->insertColor(currentTrace ? currentTrace->color : QColor(Qt::black), tr("Current setting"), 0);
    colorCombo->setCurrentIndex(0);
    colorCombo->setMinimumSize(160, 18);
    connect(colorCombo, &ColorComboBox::activated, this, &SymbolAndLineDialog::setTraceColor);

    loadTraceNames();
    loadErrorBarColumnNames();
    loadSymbolDialog();
}

// Entry i is trace i of the document, and newSymbolTrace relies on that match. Setting the index
// does not emit activated, so refilling the list does not switch traces. If currentTrace is not in
// the document, nothing is selected.
void SymbolAndLineDialog::loadTraceNames()
{
    traceOrGroupComboBox->setEnabled(true);
    traceOrGroupComboBox->clear();
    if (!document)
        return;
    int selected = -1;
    for (int i = 0; i < document->traces.size(); ++i) {
        const Trace* trace = document->traces.at(i);
        const QString title = trace->yColumn ? trace->yColumn->getTitle() : QString();
        // Labels count from 1. The title goes in last, so a %1 inside it is not taken for a
        // placeholder.
        traceOrGroupComboBox->addItem(QStringLiteral("#%1 : %2").arg(i + 1).arg(title));
        if (trace == currentTrace)
            selected = i;
    }
    traceOrGroupComboBox->setCurrentIndex(selected);
}

// Entry i is group view i, so a view without a group still gets an empty entry to keep the indexes
// aligned. The number shown is the group's own groupNumber, not its place in the list.
void SymbolAndLineDialog::loadGroupNames()
{
    traceOrGroupComboBox->setEnabled(true);
    traceOrGroupComboBox->clear();
    if (!graphView)
        return;
    int selected = -1;
    for (int i = 0; i < graphView->groupViews.size(); ++i) {
        const GroupView* groupView = graphView->groupViews.at(i);
        const Group* group = groupView ? groupView->group : nullptr;
        traceOrGroupComboBox->addItem(group ? QStringLiteral("#%1 : %2").arg(group->groupNumber).arg(group->title)
                                            : QString());
        if (groupView == currentGroupView)
            selected = i;
    }
    traceOrGroupComboBox->setCurrentIndex(selected);
}

// With the All scope there is nothing to pick. loadTraceNames and loadGroupNames enable the box
// again when a narrower scope is chosen.
void SymbolAndLineDialog::inactivateComboBox()
{
    traceOrGroupComboBox->setEnabled(false);
    traceOrGroupComboBox->clear();
}

// Entry 0 of either list is a fixed text that stands for a null column pointer, and column i is
// entry i + 1: the column at index 2 reads "#3" and is picked as entry 3.
void SymbolAndLineDialog::loadErrorBarColumnNames()
{
    const struct {
        QComboBox* box;
        QString first;
        // The Trace member that the list edits, so one loop can find the current trace's column
        // for both lists.
        Column* Trace::*link;
    } lists[] = {{positiveColumnComboBox, tr("None"), &Trace::positiveErrorColumn},
                 {negativeColumnComboBox, tr("Same as Positive"), &Trace::negativeErrorColumn}};
    for (const auto& list : lists) {
        list.box->setEnabled(true);
        list.box->clear();
        list.box->addItem(list.first);
        int selected = 0;
        if (document) {
            for (int i = 0; i < document->columns.size(); ++i) {
                Column* column = document->columns.at(i);
                list.box->addItem(QStringLiteral("#%1 : %2").arg(i + 1).arg(column->getTitle()));
                if (currentTrace && currentTrace->*list.link == column)
                    selected = i + 1;
            }
        }
        list.box->setCurrentIndex(selected);
    }
}

// Needs a current trace, which both callers check first. It only selects in the column lists, so
// they must be filled before it runs.
void SymbolAndLineDialog::loadErrorBarPage()
{
    const Trace* trace = currentTrace;
    displayErrorBars->setChecked(trace->showErrorBars);
    errorBarGroup->setEnabled(trace->showErrorBars);
    errorBarPositive->setChecked(trace->showPositiveErrorBar);
    errorBarNegative->setChecked(trace->showNegativeErrorBar);
    errorBarWidth->setText(QString::number(trace->errorBarCapWidth));
    // indexOf gives -1 for a column that is not in the document, and adding one turns that into
    // entry 0, the same entry as for a null pointer.
    const int positive = document ? int(document->columns.indexOf(trace->positiveErrorColumn)) : -1;
    const int negative = document ? int(document->columns.indexOf(trace->negativeErrorColumn)) : -1;
    positiveColumnComboBox->setCurrentIndex(trace->positiveErrorColumn ? positive + 1 : 0);
    negativeColumnComboBox->setCurrentIndex(trace->negativeErrorColumn ? negative + 1 : 0);
}

// Shows the current trace's settings without writing them back. The groups are enabled directly
// here, because the handlers that would do it return early during loading.
void SymbolAndLineDialog::loadSymbolDialog()
{
    if (!currentTrace) {
        // initialize has already blocked the signals, so they must be released even without a
        // trace; otherwise the handlers would stay shut.
        blockSignals(false);
        return;
    }
    blockSignals(true);
    const Trace* trace = currentTrace;

    displayLine->setChecked(trace->showLine);
    lineThicknessGroup->setEnabled(trace->showLine);
    lineStyleGroup->setEnabled(trace->showLine);
    // Rounded to three significant digits for display only; the trace keeps its full value, as
    // setLineThickness does not write during loading.
    thicknessLineEdit->setText(QString::number(trace->lineThickness, 'g', 3));
    // Other is assumed unless the value equals a table entry. The exact comparison works because
    // the seven values have exact binary forms: 2.0 picks id 3, while 3.0 stays at 7 and opens the
    // field.
    int thicknessId = 7;
    for (int id = 0; id < 7; ++id) {
        if (trace->lineThickness == kThicknesses[id])
            thicknessId = id;
    }
    checkOnly(thicknessButtons, thicknessId);
    thicknessLineEdit->setEnabled(thicknessId == 7);
    // Stored values 2 to 5 become ids 1 to 4; 1 and anything out of range show as the solid line.
    checkOnly(dashButtons, trace->lineDash >= 2 && trace->lineDash <= 5 ? trace->lineDash - 1 : 0);

    displaySymbols->setChecked(trace->showSymbols);
    symbolLegend->setChecked(graphView && graphView->legendDisplayed);
    symbolGroup->setEnabled(trace->showSymbols);
    skipGroup->setEnabled(trace->showSymbols);
    symbolSize->setText(QString::number(trace->symbolSize));
    // Goes through the codes rather than checkOnly, since the trace stores a code and not an id.
    for (QAbstractButton* button : symbolButtons->buttons())
        button->setChecked(symbolCodeOfId(symbolButtons->id(button)) == trace->symbolCode);

    skipSymbols->setChecked(trace->skipSymbols);
    skipByGroup->setEnabled(trace->skipSymbols);
    // These two exclude each other, so unticking the checked one has no effect by itself; the one
    // set to true then unticks the other.
    skipByDistance->setChecked(trace->skipByPixels);
    skipByPoints->setChecked(!trace->skipByPixels);
    setSkipLabel(trace->skipByPixels);
    skipBy->setText(QString::number(trace->skipDistance));

    displayHistogram->setChecked(trace->showHistogram);
    histogramGroup->setEnabled(trace->showHistogram);
    // Styles 1 to 3 become ids 0 to 2; any other value passes -1 and leaves no button ticked.
    checkOnly(histogramButtons, trace->histogramStyle >= 1 && trace->histogramStyle <= 3 ? trace->histogramStyle - 1 : -1);
    // The trace stores the gap and the field shows the bar, together 100 percent of the bin: a gap
    // of 20 shows as 80.
    histogramWidth->setText(QString::number(100 - trace->histogramGap));

    loadErrorBarPage();

    colorCombo->removeColor(0);
    colorCombo->insertColor(trace->color, tr("Current setting"), 0);
    colorCombo->setCurrentIndex(0);
    // blockSignals does not nest, so this also ends the block begun in initialize.
    blockSignals(false);
}

// Returns the traces a change applies to, read from the scope buttons at each call. A missing
// trace, group or document gives an empty list, so callers can loop without checks. The list is a
// copy, but its pointers lead to the document's own traces.
QList<Trace*> SymbolAndLineDialog::scopeTraces() const
{
    if (changeTrace->isChecked())
        return currentTrace ? QList<Trace*>{currentTrace} : QList<Trace*>{};
    if (changeGroup->isChecked())
        return currentGroupView && currentGroupView->group ? currentGroupView->group->traces : QList<Trace*>{};
    return document ? document->traces : QList<Trace*>{};
}

// Applies one change to the whole scope and then redraws once. write runs before this returns, so
// the handlers can let their lambdas capture locals by reference.
void SymbolAndLineDialog::edit(const std::function<void(Trace*)>& write)
{
    for (Trace* trace : scopeTraces())
        write(trace);
    updateGraph();
}

void SymbolAndLineDialog::updateGraph()
{
    liveUpdate(this, graphView, LiveRedraw::Full);
}

// Makes another trace look like the current one when the scope widens. Colour, dash pattern and
// error bar columns are not copied, so they stay individual until the user changes them for the
// scope.
void SymbolAndLineDialog::copyCurrentTraceSettingsToTrace(Trace* trace)
{
    if (loading() || !trace || !currentTrace || trace == currentTrace)
        return;
    const Trace* from = currentTrace;
    trace->showLine = from->showLine;
    trace->lineThickness = from->lineThickness;
    trace->showSymbols = from->showSymbols;
    trace->symbolSize = from->symbolSize;
    trace->symbolCode = from->symbolCode;
    trace->skipSymbols = from->skipSymbols;
    trace->skipByPixels = from->skipByPixels;
    trace->skipDistance = from->skipDistance;
    trace->showHistogram = from->showHistogram;
    trace->histogramStyle = from->histogramStyle;
    trace->histogramGap = from->histogramGap;
    trace->showErrorBars = from->showErrorBars;
    trace->showPositiveErrorBar = from->showPositiveErrorBar;
    trace->showNegativeErrorBar = from->showNegativeErrorBar;
    trace->errorBarCapWidth = from->errorBarCapWidth;
}

// Narrowing the scope copies nothing; it lists the traces again with the current one selected.
void SymbolAndLineDialog::changeTraceClicked()
{
    if (loading())
        return;
    loadTraceNames();
    updateGraph();
}

// Widening to the group brings its traces into line with the current one at once, before a setting
// is touched. The group is that of currentGroupView, at first the front group of the view.
void SymbolAndLineDialog::changeGroupClicked()
{
    if (loading())
        return;
    loadGroupNames();
    if (currentGroupView && currentGroupView->group) {
        // as_const keeps the range loop from detaching the implicitly shared list.
        for (Trace* trace : std::as_const(currentGroupView->group->traces))
            copyCurrentTraceSettingsToTrace(trace);
    }
    updateGraph();
}

// Does for the whole document what changeGroupClicked does for a group, but leaves nothing to pick
// in the list.
void SymbolAndLineDialog::changeAllClicked()
{
    if (loading())
        return;
    inactivateComboBox();
    if (document) {
        for (Trace* trace : std::as_const(document->traces))
            copyCurrentTraceSettingsToTrace(trace);
    }
    updateGraph();
}

// Takes an index into the list loaded for the present scope. Picking a trace leaves
// currentGroupView as it was. Picking a group makes its first trace current, so the widgets show
// that one while edits go to the whole group. An index out of range, or an empty group, leaves no
// current trace.
void SymbolAndLineDialog::newSymbolTrace(int index)
{
    if (loading())
        return;
    if (changeTrace->isChecked()) {
        currentTrace = document && index >= 0 && index < document->traces.size() ? document->traces.at(index) : nullptr;
    } else if (changeGroup->isChecked()) {
        currentGroupView = graphView && index >= 0 && index < graphView->groupViews.size()
                               ? graphView->groupViews.at(index)
                               : nullptr;
        const Group* group = currentGroupView ? currentGroupView->group : nullptr;
        currentTrace = group && !group->traces.isEmpty() ? group->traces.first() : nullptr;
    } else {
        return;
    }
    loadSymbolDialog();
}

// With a wider scope this gives all its traces the same colour, although widening the scope alone
// leaves colours as they are.
void SymbolAndLineDialog::setTraceColor(const QColor& color)
{
    if (loading() || !currentTrace)
        return;
    edit([&](Trace* trace) { trace->color = color; });
}

// The legend flag belongs to the view and not to a trace, so it is set without edit and whatever
// the scope.
void SymbolAndLineDialog::symbolLegendClicked()
{
    if (loading())
        return;
    if (graphView)
        graphView->legendDisplayed = symbolLegend->isChecked();
    updateGraph();
}

// Also runs when activateHistogramGroup changes the check box. A state of 0 means unchecked.
void SymbolAndLineDialog::activateLineAndStyleGroups(int state)
{
    if (loading())
        return;
    lineThicknessGroup->setEnabled(state != 0);
    lineStyleGroup->setEnabled(state != 0);
    edit([&](Trace* trace) { trace->showLine = state != 0; });
}

// Writes nothing to the traces itself: a changed text in the field emits textChanged, which runs
// setLineThickness. Button 1 puts in "0.5", which is then stored for the scope. Other only opens
// the field and keeps the value until something is typed.
void SymbolAndLineDialog::setThickness(int id)
{
    if (loading())
        return;
    thicknessLineEdit->setEnabled(id == 7);
    if (id >= 0 && id < 7)
        thicknessLineEdit->setText(QLatin1String(kThicknessTexts[id]));
}

// Runs at each change of the text, so typing 12 applies 1 first and then 12.
void SymbolAndLineDialog::setLineThickness(const QString& text)
{
    if (loading() || !currentTrace)
        return;
    const double thickness = NumberFields::readNumber(text);
    edit([&](Trace* trace) { trace->lineThickness = thickness; });
}

// Reverses the mapping in loadSymbolDialog: the dash-dot line, id 3, is stored as 4.
void SymbolAndLineDialog::setLineDash(int id)
{
    if (loading() || !currentTrace)
        return;
    edit([&](Trace* trace) { trace->lineDash = id + 1; });
}

void SymbolAndLineDialog::activateSymbolAndSkipGroups(int state)
{
    if (loading())
        return;
    symbolGroup->setEnabled(state != 0);
    skipGroup->setEnabled(state != 0);
    edit([&](Trace* trace) { trace->showSymbols = state != 0; });
}

// Moves the tick by hand because the group is not exclusive. The old button is found through
// currentTrace->symbolCode, so this has to happen before edit overwrites it.
void SymbolAndLineDialog::setSymbol(int id)
{
    if (loading() || !currentTrace)
        return;
    for (QAbstractButton* button : symbolButtons->buttons()) {
        if (symbolCodeOfId(symbolButtons->id(button)) == currentTrace->symbolCode)
            button->setChecked(false);
    }
    // The click has already toggled the button, so clicking the current symbol again would leave
    // it unticked without this.
    if (QAbstractButton* button = symbolButtons->button(id))
        button->setChecked(true);
    const int code = symbolCodeOfId(id);
    // Choosing a symbol also turns symbols on, since other traces in the scope may have them off.
    edit([&](Trace* trace) {
        trace->symbolCode = code;
        trace->showSymbols = true;
    });
}

void SymbolAndLineDialog::setSymbolSize(const QString& text)
{
    if (loading() || !currentTrace)
        return;
    const int size = NumberFields::readInteger(text);
    edit([&](Trace* trace) {
        trace->symbolSize = size;
        trace->showSymbols = true;
    });
}

void SymbolAndLineDialog::activateSkipSymbolsGroup(int state)
{
    if (loading())
        return;
    skipByGroup->setEnabled(state != 0);
    edit([&](Trace* trace) { trace->skipSymbols = state != 0; });
}

// Only the unit changes; the number in skipDistance stays as it is.
void SymbolAndLineDialog::skipByDistanceClicked()
{
    if (loading())
        return;
    setSkipLabel(true);
    edit([](Trace* trace) { trace->skipByPixels = true; });
}

void SymbolAndLineDialog::skipByPointsClicked()
{
    if (loading())
        return;
    setSkipLabel(false);
    edit([](Trace* trace) { trace->skipByPixels = false; });
}

// Stores the bare number. Its unit is kept apart in skipByPixels, so either can change without the
// other.
void SymbolAndLineDialog::setSkipDistance(const QString& text)
{
    if (loading() || !currentTrace)
        return;
    const int distance = NumberFields::readInteger(text);
    edit([&](Trace* trace) { trace->skipDistance = distance; });
}

// Histogram excludes line and symbols. Turning it on clears both for the scope; turning it off
// brings back the line alone, not symbols that were shown before.
void SymbolAndLineDialog::activateHistogramGroup(int state)
{
    if (loading())
        return;
    const bool on = state != 0;
    // Written without a redraw here, because both branches below end in edit, which does one.
    for (Trace* trace : scopeTraces())
        trace->showHistogram = on;
    histogramGroup->setEnabled(on);
    if (on) {
        // Unticking runs the handlers of these boxes, but only if the box was ticked.
        displayLine->setChecked(false);
        displaySymbols->setChecked(false);
        for (QWidget* group : {static_cast<QWidget*>(lineThicknessGroup), static_cast<QWidget*>(lineStyleGroup),
                               static_cast<QWidget*>(symbolGroup), static_cast<QWidget*>(skipGroup)})
            group->setEnabled(false);
        // Needed besides the check boxes: they emit nothing when already unticked, while other
        // traces in the scope may still show a line or symbols.
        edit([](Trace* trace) {
            trace->showLine = false;
            trace->showSymbols = false;
        });
    } else {
        // As above, the box emits only if its state changes, so the groups and the traces are set
        // explicitly too.
        displayLine->setChecked(true);
        lineThicknessGroup->setEnabled(true);
        lineStyleGroup->setEnabled(true);
        edit([](Trace* trace) { trace->showLine = true; });
    }
}

// Stores the id plus one, so cityscape, id 2, becomes style 3. An id outside 0 to 2 becomes 0,
// which loadSymbolDialog shows as no choice.
void SymbolAndLineDialog::setHistogram(int id)
{
    if (loading() || !currentTrace)
        return;
    const int style = id >= 0 && id <= 2 ? id + 1 : 0;
    edit([&](Trace* trace) { trace->histogramStyle = style; });
}

// Turns the bar width into the gap that the trace stores: typing 75 gives 25.
void SymbolAndLineDialog::setHistogramWidth(const QString& text)
{
    if (loading() || !currentTrace)
        return;
    const int gap = 100 - NumberFields::readInteger(text);
    edit([&](Trace* trace) { trace->histogramGap = gap; });
}

void SymbolAndLineDialog::setErrorBarWidth(const QString& text)
{
    if (loading() || !currentTrace)
        return;
    const int width = NumberFields::readInteger(text);
    edit([&](Trace* trace) { trace->errorBarCapWidth = width; });
}

// The positive and negative flags and the columns keep their values while error bars are off, so
// turning them on again restores the earlier choice.
void SymbolAndLineDialog::activateErrorBarGroup(int state)
{
    if (loading())
        return;
    errorBarGroup->setEnabled(state != 0);
    edit([&](Trace* trace) { trace->showErrorBars = state != 0; });
}

// Also runs when setPositiveErrorBarColumn changes the check box.
void SymbolAndLineDialog::setPositiveErrorBar(int state)
{
    if (loading() || !currentTrace)
        return;
    edit([&](Trace* trace) { trace->showPositiveErrorBar = state != 0; });
}

void SymbolAndLineDialog::setNegativeErrorBar(int state)
{
    if (loading() || !currentTrace)
        return;
    edit([&](Trace* trace) { trace->showNegativeErrorBar = state != 0; });
}

// Entry 0, None, stores a null pointer and unticks the box; entry n stores column n - 1 and ticks
// it.
void SymbolAndLineDialog::setPositiveErrorBarColumn(int entry)
{
    if (loading() || !currentTrace)
        return;
    Column* column = document && entry >= 1 && entry <= document->columns.size() ? document->columns.at(entry - 1) : nullptr;
    // Written before the box changes, because that change redraws through setPositiveErrorBar and
    // the redraw needs the new column.
    for (Trace* trace : scopeTraces())
        trace->positiveErrorColumn = column;
    errorBarPositive->setChecked(entry != 0);
    updateGraph();
}

// Entry 0 is Same as Positive here, stored as a null pointer. It still asks for a bar, so unlike
// in the positive list the box is ticked for it too.
void SymbolAndLineDialog::setNegativeErrorBarColumn(int entry)
{
    if (loading() || !currentTrace)
        return;
    Column* column = document && entry >= 1 && entry <= document->columns.size() ? document->columns.at(entry - 1) : nullptr;
    for (Trace* trace : scopeTraces())
        trace->negativeErrorColumn = column;
    errorBarNegative->setChecked(true);
    updateGraph();
}

// Leaves the assignment to the view, then refills the lists before loadErrorBarPage, which selects
// by position in them.
void SymbolAndLineDialog::editErrorBarColumnsClicked()
{
    if (loading() || !graphView)
        return;
    // The dialog may be destroyed while the view's call runs. The guarded pointer then reads null,
    // and it is tested first so that no member is touched after that.
    QPointer<SymbolAndLineDialog> self(this);
    graphView->assignErrorBarColumns();
    if (!self || !currentTrace)
        return;
    // The columns may have changed underneath: show them again without counting anything.
    blockSignals(true);
    loadErrorBarColumnNames();
    loadErrorBarPage();
    blockSignals(false);
}
