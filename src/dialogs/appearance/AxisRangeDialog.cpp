/*
 * Edits one axis of a graph in place: a non-null groupView selects that panel's Y axis, null
 * selects the X axis. initialize must run before any editing, since it sets the view, fills the
 * axis list and loads the fields. From then on field edits arrive through textChanged, are written
 * straight into the view or its data, and finish in updateGraph. The dialog's own blocked-signals
 * state doubles as a "loading" flag that the edit handlers test first. displayFactor links stored
 * range limits to the numbers in the fields and must be kept in step with the axis units.
 */
#include "dialogs/appearance/AxisRangeDialog.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/XColumn.h"
#include "framework/NumberFields.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/LiveUpdate.h"

#include "ui_AxisRangeDialog.h"

#include <QEvent>
#include <QLineEdit>
#include <QSet>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

constexpr int kDigits = 6;

QString shown(double x)
{
    return NumberFields::format(x, kDigits);
}

// Lets pending updates run after a layout change; without an application object it does nothing.
void processEvents()
{
    if (WindowManagerApplication* app = wmApp())
        app->processUpdateEvents(1000);
}

} // namespace

AxisRangeDialog::AxisRangeDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::AxisRangeDialog>())
{
    ui->setupUi(this);
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    // The texts are set before the connections are made, so nothing done up to here can reach an
    // edit handler while graphView is still null.
    languageChange();

    connect(ui->ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->axisComboBox, &QComboBox::activated, this, &AxisRangeDialog::axisChange);
    connect(ui->axisTitle, &QLineEdit::textChanged, this, &AxisRangeDialog::titleChanged);
    connect(ui->axisUnits, &QLineEdit::textChanged, this, &AxisRangeDialog::unitsChanged);
    connect(ui->from, &QLineEdit::textChanged, this, &AxisRangeDialog::fromChanged);
    connect(ui->to, &QLineEdit::textChanged, this, &AxisRangeDialog::toChanged);
    connect(ui->defaultRange, &QPushButton::clicked, this, &AxisRangeDialog::defaultRangeClicked);
    connect(ui->majorTickInterval, &QLineEdit::textChanged, this, &AxisRangeDialog::majorChanged);
    connect(ui->minorTickInterval, &QLineEdit::textChanged, this, &AxisRangeDialog::minorChanged);
    // The radio buttons are connected through clicked, which setChecked does not emit, so
    // loadAxisDialog can set them without starting a tick calculation.
    connect(ui->automaticTicks, &QRadioButton::clicked, this, &AxisRangeDialog::automaticIntervalsSelected);
    connect(ui->manualTicks, &QRadioButton::clicked, this, &AxisRangeDialog::manualIntervalsSelected);
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
AxisRangeDialog::~AxisRangeDialog() = default;

void AxisRangeDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void AxisRangeDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Change Axis Title and Range"));
    ui->textLabel2->setText(tr("Axis"));
    ui->axisComboBox->setToolTip(tr("Select the axis to edit (either the X axis or a group's Y axis)"));
    ui->textLabel2_2->setText(tr("Title"));
    ui->axisTitle->setToolTip(tr("Axis title"));
    ui->axisUnits->setToolTip(tr("Axis units"));
    ui->axisRangeGroup->setTitle(tr("Axis Range"));
    ui->fromLabel->setText(tr("From"));
    ui->toLabel->setText(tr("To"));
    ui->defaultRange->setText(tr("Default"));
    ui->tickIntervalsGroup->setTitle(tr("Tick Intervals"));
    ui->majorTickLabel->setText(tr("Major"));
    ui->minorTickLabel->setText(tr("Minor"));
    ui->automaticTicks->setText(tr("Automatic"));
    ui->automaticTicks->setToolTip(tr("Automatically calculate the axis tick intervals"));
    ui->manualTicks->setText(tr("Manual"));
    ui->manualTicks->setToolTip(
        tr("Manually specify the axis tick intervals (will be ignored if the settings generate too many ticks)"));
    ui->cancel->setText(tr("Cancel"));
    ui->ok->setText(tr("OK"));
    // A default unit is shown only until a view is assigned; after that loadAxisDialog and
    // unitsChanged write these four labels.
    if (!graphView) {
        for (QLabel* label : {ui->fromUnits, ui->toUnits, ui->majorTickUnits, ui->minorTickUnits})
            label->setText(tr("s"));
    }
}

void AxisRangeDialog::initialize(GraphView* view, bool xAxis)
{
    graphView = view;
    // When the view has no front panel this is null too, so the dialog falls back to the X axis
    // even with xAxis false.
    groupView = xAxis ? nullptr : view->frontGroupView;
    loadGroupNames();
    loadAxisDialog();
}

void AxisRangeDialog::loadGroupNames()
{
    // Blocking the dialog does not silence its child widgets: their signals still arrive here, and
    // the handlers return early because they test signalsBlocked(). A new handler needs the same
    // test, or loading the fields would count as editing.
    blockSignals(true);
    QComboBox* list = ui->axisComboBox;
    list->clear();
    list->addItem(QStringLiteral("X-Axis : ") + graphView->xAxisTitle);
    if (!groupView)
        list->setCurrentIndex(0);
    // Row 0 is the X axis, and the rows after it are the panels that have a group, in view order.
    // axisChange turns a row back into a panel by skipping the same entries, so the two loops must
    // use the same condition.
    for (GroupView* panel : std::as_const(graphView->groupViews)) {
        if (!panel || !panel->group)
            continue;
        list->addItem(QStringLiteral("Group #") + QString::number(panel->group->groupNumber)
                      + QStringLiteral(" : ") + panel->group->title);
        if (panel == groupView)
            list->setCurrentIndex(list->count() - 1);
    }
    adjustSize();
    processEvents();
    blockSignals(false);
}

// Returns a reference into the view, so numberTyped can write through it. It needs a non-null
// graphView whenever groupView is null.
double& AxisRangeDialog::rangeStart()
{
    return groupView ? groupView->yDisplayMin : graphView->xDisplayMin;
}

double& AxisRangeDialog::rangeEnd()
{
    return groupView ? groupView->yDisplayMax : graphView->xDisplayMax;
}

void AxisRangeDialog::setTickWidgetsEnabled(bool enabled)
{
    // The casts give the list a single element type, which a braced list of different widget
    // classes would not have.
    for (QWidget* widget : {static_cast<QWidget*>(ui->majorTickLabel), static_cast<QWidget*>(ui->majorTickInterval),
                            static_cast<QWidget*>(ui->majorTickUnits), static_cast<QWidget*>(ui->minorTickLabel),
                            static_cast<QWidget*>(ui->minorTickInterval), static_cast<QWidget*>(ui->minorTickUnits)})
        widget->setEnabled(enabled);
}

// Fills the fields from the edited axis under the loading flag. A non-null groupView must have a
// group, because its units and title are read without a check.
void AxisRangeDialog::loadAxisDialog()
{
    blockSignals(true);
    SIUnits units = groupView ? groupView->group->units : graphView->xAxisUnits;
    // These are copies, so converting them to displayed units leaves the view's range alone. The
    // same call sets displayFactor, which numberTyped and unitsChanged rely on later.
    double start = rangeStart();
    double end = rangeEnd();
    units.convertToDisplayed(start, end, displayFactor);
    const QString unitsText = units.convertToString(false);

    const bool autoTicks = groupView ? groupView->yAutoTicks : graphView->xAutoTicks;
    // Tick intervals are shown without conversion, unlike the range: they are held in displayed
    // units, which is why numberTyped stores them as typed.
    const double major = groupView ? groupView->yMajorTickInterval : graphView->xMajorTickInterval;
    const double minor = groupView ? groupView->yMinorTickInterval : graphView->xMinorTickInterval;
    ui->axisTitle->setText(groupView ? groupView->group->title : graphView->xAxisTitle);
    ui->axisUnits->setText(unitsText);
    ui->from->setText(shown(start));
    ui->to->setText(shown(end));
    ui->automaticTicks->setChecked(autoTicks);
    ui->manualTicks->setChecked(!autoTicks);
    ui->majorTickInterval->setText(shown(major));
    ui->minorTickInterval->setText(shown(minor));
    for (QLabel* label : {ui->fromUnits, ui->toUnits, ui->majorTickUnits, ui->minorTickUnits})
        label->setText(unitsText);
    setTickWidgetsEnabled(!autoTicks);

    const bool scaleBars = graphView->xScaleBarsDisplayed || graphView->yScaleBarsDisplayed;
    // With axes on, both intervals can be edited. With scale bars alone, the major row is hidden
    // and the minor interval serves as the bar length. With neither, no branch runs and the group
    // box is disabled below.
    if (graphView->axesDisplayed) {
        for (QWidget* widget : {static_cast<QWidget*>(ui->majorTickLabel), static_cast<QWidget*>(ui->majorTickInterval),
                                static_cast<QWidget*>(ui->majorTickUnits)})
            widget->show();
        ui->tickIntervalsGroup->setTitle(tr("Tick Intervals"));
        ui->minorTickLabel->setText(scaleBars ? tr("Minor & Scale Bar") : tr("Minor"));
    } else if (scaleBars) {
        for (QWidget* widget : {static_cast<QWidget*>(ui->majorTickLabel), static_cast<QWidget*>(ui->majorTickInterval),
                                static_cast<QWidget*>(ui->majorTickUnits)})
            widget->hide();
        ui->tickIntervalsGroup->setTitle(tr("Scale Bar"));
        ui->minorTickLabel->setText(tr("Bar Length"));
    }
    ui->tickIntervalsGroup->setEnabled(graphView->axesDisplayed || graphView->xScaleBarsDisplayed);

    // Must follow the setText calls, because the field widths are measured from the current text.
    fitNumberFields();
    adjustSize();
    processEvents();
    // Released only after the pending events have run, so edit signals delivered during them are
    // still ignored.
    blockSignals(false);
}

void AxisRangeDialog::updateGraph()
{
    liveUpdate(this, graphView, LiveRedraw::Resize);
}

void AxisRangeDialog::axisChange(int index)
{
    if (signalsBlocked())
        return;
    groupView = nullptr;
    if (index >= 1) {
        // Counts only panels with a group, as the list does. With panels A, one without a group,
        // and B, the rows are X, A, B, so index 2 skips the middle panel and finds B.
        int n = 0;
        for (GroupView* panel : std::as_const(graphView->groupViews)) {
            if (!panel || !panel->group)
                continue;
            if (++n == index) {
                groupView = panel;
                break;
            }
        }
    }
    loadAxisDialog();
    updateGraph();
}

void AxisRangeDialog::titleChanged(const QString& text)
{
    if (signalsBlocked())
        return;
    if (groupView) {
        Group* group = groupView->group;
        group->title = text;
        // The list entry repeats the title, so it is rewritten in the format loadGroupNames uses.
        ui->axisComboBox->setItemText(ui->axisComboBox->currentIndex(),
                                      QStringLiteral("Group #") + QString::number(group->groupNumber)
                                          + QStringLiteral(" : ") + text);
        // A group with a single trace shares its title with that trace's column; with several
        // traces the columns keep their own titles.
        if (group->traces.size() == 1 && group->traces.first()->yColumn)
            group->traces.first()->yColumn->setTitle(text);
    } else {
        graphView->xAxisTitle = text;
        ui->axisComboBox->setItemText(ui->axisComboBox->currentIndex(), QStringLiteral("X-Axis : ") + text);
        if (graphView->document) {
            for (XColumn* column : std::as_const(graphView->document->xColumns))
                column->setTitle(text);
        }
    }
    updateGraph();
}

// Changing the units keeps the displayed numbers and rescales the stored values to match. Range
// fields are therefore not rewritten here, only the unit labels.
void AxisRangeDialog::unitsChanged(const QString& text)
{
    if (signalsBlocked())
        return;
    for (QLabel* label : {ui->fromUnits, ui->toUnits, ui->majorTickUnits, ui->minorTickUnits})
        label->setText(text);
    SIUnits units;
    units.extractFromString(text);
    const double g = units.convertToAbsolute();
    // A displayed number is stored value times displayFactor. Multiplying the data by g *
    // displayFactor and then using 1 / g as the factor leaves that product unchanged. With an old
    // factor of 1000 and g = 1, m is 1000: a stored 0.005, shown as 5, becomes 5 and is still
    // shown as 5.
    const double m = g * displayFactor;
    // Must come after m, which needs the old factor. Since this runs at each keystroke, the steps
    // multiply up: g1 and then g2 scale the data by g1 * f * g2 / g1 = g2 * f, the same as one
    // direct change apart from rounding.
    displayFactor = 1.0 / g;

    // Each column once, however many traces share it.
    QList<Column*> columns;
    if (groupView) {
        groupView->group->units = units;
        groupView->multiplyYAxisBy(m);
        for (Trace* trace : std::as_const(groupView->group->traces)) {
            if (trace && trace->yColumn && !columns.contains(trace->yColumn))
                columns.append(trace->yColumn);
        }
    } else {
        graphView->xAxisUnits = units;
        graphView->multiplyXAxisBy(m);
        if (graphView->document) {
            for (XColumn* column : std::as_const(graphView->document->xColumns)) {
                if (column && !columns.contains(column))
                    columns.append(column);
            }
        }
    }
    for (Column* column : std::as_const(columns)) {
        // A factor of 1 changes only the unit, so the pass over the data is skipped; the units are
        // still set on a column without data.
        if (m != 1.0 && column->dataArray)
            column->multiplyBy(m);
        column->setUnits(units);
    }
    updateGraph();
}

// The parameter rangeEnd hides the method of that name and is true for both limits of the range,
// the lower one included.
void AxisRangeDialog::numberTyped(const QString& text, double& target, bool rangeEnd)
{
    if (signalsBlocked())
        return;
    bool ok = false;
    const double x = NumberFields::readNumber(text, &ok);
    if (!ok)
        return;
    if (rangeEnd) {
        // Typed limits are in displayed units: with displayFactor 1000, typing 5 stores 0.005. The
        // view or panel is then told that its range changed, before the redraw.
        target = x / displayFactor;
        if (groupView)
            groupView->yAxisDisplayRangeChanged();
        else
            graphView->xAxisDisplayRangeChanged();
    } else {
        target = x;
    }
    updateGraph();
}

void AxisRangeDialog::fromChanged(const QString& text)
{
    // Checked here and not left to numberTyped, because rangeStart() dereferences the view while
    // the arguments are being evaluated.
    if (!graphView)
        return;
    numberTyped(text, rangeStart(), true);
}

void AxisRangeDialog::toChanged(const QString& text)
{
    if (!graphView)
        return;
    numberTyped(text, rangeEnd(), true);
}

void AxisRangeDialog::majorChanged(const QString& text)
{
    if (!graphView)
        return;
    numberTyped(text, groupView ? groupView->yMajorTickInterval : graphView->xMajorTickInterval, false);
}

void AxisRangeDialog::minorChanged(const QString& text)
{
    if (!graphView)
        return;
    numberTyped(text, groupView ? groupView->yMinorTickInterval : graphView->xMinorTickInterval, false);
}

void AxisRangeDialog::defaultRangeClicked()
{
    if (signalsBlocked())
        return;
    // The flag of the edited axis is raised just for the autoscale call, and both flags are false
    // afterwards whichever axis was chosen.
    if (groupView) {
        graphView->autoScaleX = false;
        graphView->autoScaleY = true;
        graphView->autoScaleGroupYAxis(groupView);
        graphView->autoScaleY = false;
    } else {
        graphView->autoScaleX = true;
        graphView->autoScaleY = false;
        graphView->autoScaleGraphXAxis();
        graphView->autoScaleX = false;
    }
    // Both limits are read before either field is set. The loading flag is off here, so a setText
    // that changes the text runs fromChanged or toChanged, which writes the parsed number back
    // into the view.
    const double start = rangeStart() * displayFactor;
    const double end = rangeEnd() * displayFactor;
    ui->from->setText(shown(start));
    ui->to->setText(shown(end));
    fitNumberFields();
    updateGraph();
}

void AxisRangeDialog::fitNumberFields()
{
    for (QLineEdit* field : {ui->from, ui->to, ui->majorTickInterval, ui->minorTickInterval}) {
        // Wide enough for its number, or for a number like -100.001, whichever is longer.
        const QFontMetrics metrics = field->fontMetrics();
        const int text = std::max(metrics.horizontalAdvance(field->text()),
                                  metrics.horizontalAdvance(QStringLiteral("-100.001")));
        QStyleOptionFrame option;
        option.initFrom(field);
        // The style adds its frame and margins to the text size, with two average characters to
        // spare.
        const int width = field->style()
                              ->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                 QSize(text + 2 * metrics.averageCharWidth(), metrics.height()), field)
                              .width();
        field->setMinimumWidth(width);
        // A needed width of 64 lets the field grow to 80, while a needed width of 95 fixes it at
        // 95.
        field->setMaximumWidth(std::max(80, width));
    }
}

void AxisRangeDialog::automaticIntervalsSelected()
{
    if (signalsBlocked())
        return;
    SIUnits units = groupView ? groupView->group->units : graphView->xAxisUnits;
    double start = rangeStart();
    double end = rangeEnd();
    // A local factor is passed, so displayFactor stays as loadAxisDialog or unitsChanged left it.
    double factor = 1.0;
    double major = 0.0;
    double minor = 0.0;
    units.autoTick(start, end, factor, major, minor);
    ui->majorTickInterval->setText(shown(major));
    ui->minorTickInterval->setText(shown(minor));
    // Stored after the setText calls on purpose: those run majorChanged and minorChanged, which
    // store the numbers parsed from the formatted text, and these assignments put the calculated
    // values back.
    if (groupView) {
        groupView->yMajorTickInterval = major;
        groupView->yMinorTickInterval = minor;
        groupView->yAutoTicks = true;
    } else {
        graphView->xMajorTickInterval = major;
        graphView->xMinorTickInterval = minor;
        graphView->xAutoTicks = true;
    }
    setTickWidgetsEnabled(false);
    updateGraph();
}

void AxisRangeDialog::manualIntervalsSelected()
{
    if (signalsBlocked())
        return;
    // The intervals themselves are untouched, so manual mode starts from the values already in the
    // fields.
    setTickWidgetsEnabled(true);
    (groupView ? groupView->yAutoTicks : graphView->xAutoTicks) = false;
}
