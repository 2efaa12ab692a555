/*
 * Edits the axis, grid, tick, font and scale-bar settings of a graph view while the dialog is
 * open. After construction, initialize must be called once with the view: it copies the view's
 * fields into the widgets. From then on a handler writes its widget's value straight into the view
 * and asks for a redraw, so settings take effect at once and not on OK. The dialog's own
 * signalsBlocked state serves as the "loading" mark that keeps handlers from writing back during
 * initialize.
 */
#include "dialogs/appearance/AxisAndScaleBarDialog.h"

#include "framework/EditorDialogs.h"
#include "framework/NumberFields.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphView.h"
#include "graph-view/LiveUpdate.h"

#include "ui_AxisAndScaleBarDialog.h"

#include <QEvent>
#include <QIcon>

namespace {

// Scale-bar picture pages, by id.
enum ScaleBarPage { LockedPage = 0, YBarPage = 1, XBarPage = 2, XYBarPage = 3, EmptyPage = 4 };

// The values are the item positions in axisStyleCombo, used both to select an item and to
// interpret the index in axisStyleChanged. Reordering the items in the form requires the same
// change here.
enum AxisStyle { NormalStyle = 0, CrossAtOriginStyle = 1, RasterStyle = 2 };

// Digits used to format both thickness values. The axis line thickness is looked up in its combo
// box by this text, so the listed items must be written in the same format.
constexpr int kThicknessDigits = 3;

} // namespace

// A free function at global scope because Q_INIT_RESOURCE cannot be used inside a namespace. The
// call makes sure the pictures are registered even when this code is linked from a static library.
static void initAxisDialogResources()
{
    Q_INIT_RESOURCE(AxisAndScaleBarDialog);
}

// Builds the widgets and connections only; there is no view to show yet. Resources come first
// because the pictures are loaded from them, and setupUi must precede everything that touches a
// widget.
AxisAndScaleBarDialog::AxisAndScaleBarDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::AxisAndScaleBarDialog>())
{
    initAxisDialogResources();
    ui->setupUi(this);
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    loadPictures();
    languageChange();

    connect(ui->ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Check boxes are connected through clicked, which setChecked does not emit. Code in this
    // class can therefore set a box without starting its handler, and must update the view's flag
    // itself where that is wanted.
    connect(ui->showAxes, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::axesClicked);
    connect(ui->axisLineThicknessCombo, &QComboBox::textActivated, this,
            &AxisAndScaleBarDialog::setAxisLineThickness);
    connect(ui->rotate90, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::setVerticalYTitles);
    connect(ui->hideGroupTitles, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::setGroupTitlesDisplayed);
    connect(ui->axisStyleCombo, &QComboBox::activated, this, &AxisAndScaleBarDialog::axisStyleChanged);
    connect(ui->logXAxis, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::logXAxisClicked);
    connect(ui->logYAxis, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::logYAxisClicked);
    connect(ui->XScaleBars, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::scaleBarChanged);
    connect(ui->YScaleBars, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::scaleBarChanged);
    connect(ui->XLockedToY, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::setXBarLockedToY);
    // Second slot on the same click, and the order matters: Qt calls slots in the order of
    // connection, so setXBarLockedToY has stored the new lock before scaleBarChanged reads it to
    // choose the picture.
    connect(ui->XLockedToY, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::scaleBarChanged);
    // Unlike clicked, textChanged is also emitted by setText, so loading the line edits does reach
    // their handlers; the signalsBlocked test there stops them.
    connect(ui->scaleBarThickness, &QLineEdit::textChanged, this, &AxisAndScaleBarDialog::setScaleBarThickness);
    connect(ui->scaleBarLengths, &QPushButton::clicked, this, &AxisAndScaleBarDialog::scaleBarLengthsClicked);
    connect(ui->horizontalMajorGrid, &QCheckBox::clicked, this,
            &AxisAndScaleBarDialog::setHorizontalMajorGridDisplayed);
    connect(ui->horizontalMinorGrid, &QCheckBox::clicked, this,
            &AxisAndScaleBarDialog::setHorizontalMinorGridDisplayed);
    connect(ui->verticalMajorGrid, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::setVerticalMajorGridDisplayed);
    connect(ui->verticalMinorGrid, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::setVerticalMinorGridDisplayed);
    connect(ui->XInsideTicks, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::setXInsideTicks);
    connect(ui->XOutsideTicks, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::setXOutsideTicks);
    connect(ui->YInsideTicks, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::setYInsideTicks);
    connect(ui->YOutsideTicks, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::setYOutsideTicks);
    connect(ui->XMajorTickLength, &QLineEdit::textChanged, this, &AxisAndScaleBarDialog::setXMajorTickLength);
    connect(ui->XMinorTickLength, &QLineEdit::textChanged, this, &AxisAndScaleBarDialog::setXMinorTickLength);
    connect(ui->YMajorTickLength, &QLineEdit::textChanged, this, &AxisAndScaleBarDialog::setYMajorTickLength);
    connect(ui->YMinorTickLength, &QLineEdit::textChanged, this, &AxisAndScaleBarDialog::setYMinorTickLength);
    connect(ui->axisTitleFont, &QPushButton::clicked, this, &AxisAndScaleBarDialog::setAxisTitleFont);
    connect(ui->axisLabelFont, &QPushButton::clicked, this, &AxisAndScaleBarDialog::setAxisLabelFont);
    connect(ui->graphTitleFont, &QPushButton::clicked, this, &AxisAndScaleBarDialog::setGraphTitleFont);
    connect(ui->notesFont, &QPushButton::clicked, this, &AxisAndScaleBarDialog::setNotesFont);
    connect(ui->scaleBarFont, &QPushButton::clicked, this, &AxisAndScaleBarDialog::setScaleBarFont);
    connect(ui->autoYAxisFontSize, &QCheckBox::clicked, this, &AxisAndScaleBarDialog::autoFontSizeClicked);
}

// Defined here, where the generated form class is complete, as unique_ptr needs that to delete it.
AxisAndScaleBarDialog::~AxisAndScaleBarDialog() = default;

void AxisAndScaleBarDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

// Runs once from the constructor and again on each language change. retranslateUi resets the
// form's texts, so the real font descriptions have to be written after it.
void AxisAndScaleBarDialog::languageChange()
{
    ui->retranslateUi(this);
    // The form's texts include placeholder font descriptions.
    if (graphView)
        showFontDescriptions();
}

// Needs a view; callers check or set graphView first.
void AxisAndScaleBarDialog::showFontDescriptions()
{
    GraphView& v = *graphView;
    ui->titleFontLabel->setText(fontDescription(v.axisTitleFont));
    ui->labelFontLabel->setText(fontDescription(v.axisLabelFont));
    ui->graphFontLabel->setText(fontDescription(v.graphTitleFont));
    ui->notesFontLabel->setText(fontDescription(v.notesFont));
    ui->scaleBarFontLabel->setText(fontDescription(v.scaleBarFont));
}

void AxisAndScaleBarDialog::loadPictures()
{
    const QSize size(119, 62);
    // Pairs each label with its picture and the icon mode it is drawn in. Disabled gives the
    // greyed rendering, used for all but the locked bars.
    const struct {
        QLabel* label;
        const char* file;
        QIcon::Mode mode;
    } bars[] = {
        {ui->LockedBarPixmap, ":/axis-dialog/locked-bars.png", QIcon::Normal},
        {ui->YBarPixmap, ":/axis-dialog/y-bar.png", QIcon::Disabled},
        {ui->XBarPixmap, ":/axis-dialog/x-bar.png", QIcon::Disabled},
        {ui->XYBarPixmap, ":/axis-dialog/xy-bars.png", QIcon::Disabled},
    };
    for (const auto& bar : bars)
        bar.label->setPixmap(QIcon(QString::fromLatin1(bar.file)).pixmap(size, bar.mode));
    ui->fontSamplePixmap->setPixmap(QPixmap(QStringLiteral(":/axis-dialog/font-sample.png")));
}

// Gives text such as "Serif, 12 pt".
QString AxisAndScaleBarDialog::fontDescription(QFont& font)
{
    return font.family() + QStringLiteral(", ") + QString::number(font.pointSize()) + QStringLiteral(" pt");
}

// Handlers that change a view field end here, so the kind of redraw is chosen in one place.
void AxisAndScaleBarDialog::updateGraph()
{
    liveUpdate(this, graphView, LiveRedraw::Resize);
}

// The view must not be null, as it is dereferenced at once, and it must outlive the dialog's use
// because the pointer is kept.
void AxisAndScaleBarDialog::initialize(GraphView* view)
{
    graphView = view;
    // This blocks only signals sent by the dialog itself. The child widgets still emit theirs, and
    // the handlers return early because they test signalsBlocked.
    blockSignals(true);
    GraphView& v = *view;
    ui->showAxes->setChecked(v.axesDisplayed);
    ui->XScaleBars->setChecked(v.xScaleBarsDisplayed);
    ui->YScaleBars->setChecked(v.yScaleBarsDisplayed);
    ui->scaleBarThickness->setText(NumberFields::format(v.scaleBarThickness, kThicknessDigits));
    // The lock is shown only when both bars are on. With one bar off the box is cleared and
    // disabled, even if the view's xBarLockedToY is set.
    const bool bothBars = v.xScaleBarsDisplayed && v.yScaleBarsDisplayed;
    ui->XLockedToY->setChecked(bothBars && v.xBarLockedToY);
    ui->XLockedToY->setEnabled(bothBars);
    // Selects the picture page. As loading is marked, it reads the view's flags and does not write
    // them.
    scaleBarChanged();

    // Neither of these styles allows log axes, so both boxes are disabled. If both flags are set,
    // the fixed width wins because its index is set last.
    if (v.fixedXWidth || v.axesCrossAtZero) {
        ui->logXAxis->setEnabled(false);
        ui->logYAxis->setEnabled(false);
        if (v.axesCrossAtZero)
            ui->axisStyleCombo->setCurrentIndex(CrossAtOriginStyle);
        if (v.fixedXWidth)
            ui->axisStyleCombo->setCurrentIndex(RasterStyle);
    } else {
        ui->axisStyleCombo->setCurrentIndex(NormalStyle);
        ui->logXAxis->setChecked(v.xLogAxis);
        ui->logYAxis->setChecked(v.yLogAxis);
    }

    ui->horizontalMajorGrid->setChecked(v.horizontalMajorGridDisplayed);
    ui->horizontalMinorGrid->setChecked(v.horizontalMinorGridDisplayed);
    ui->verticalMajorGrid->setChecked(v.verticalMajorGridDisplayed);
    ui->verticalMinorGrid->setChecked(v.verticalMinorGridDisplayed);
    // The box says "hide" while the view's flag says "displayed", so the value is inverted here
    // and again in setGroupTitlesDisplayed.
    ui->hideGroupTitles->setChecked(!v.groupAxisTitlesDisplayed);
    ui->rotate90->setChecked(v.verticalYTitles);

    // An unlisted thickness shows the first item; the view keeps its own until one is picked.
    const int item = ui->axisLineThicknessCombo->findText(NumberFields::format(v.axisLineThickness, kThicknessDigits),
                                                          Qt::MatchExactly);
    ui->axisLineThicknessCombo->setCurrentIndex(item >= 0 ? item : 0);

    showFontDescriptions();

    ui->autoYAxisFontSize->setChecked(v.autoAdjustAxisTitleFont);
    ui->XInsideTicks->setChecked(v.xTicksInside);
    ui->XOutsideTicks->setChecked(v.xTicksOutside);
    ui->YInsideTicks->setChecked(v.yTicksInside);
    ui->YOutsideTicks->setChecked(v.yTicksOutside);
    // Each setText may emit textChanged, which setTickLength ignores while loading is marked.
    ui->XMajorTickLength->setText(QString::number(v.majorXTickLength));
    ui->XMinorTickLength->setText(QString::number(v.minorXTickLength));
    ui->YMajorTickLength->setText(QString::number(v.majorYTickLength));
    ui->YMinorTickLength->setText(QString::number(v.minorYTickLength));

    if (!v.axesDisplayed)
        ui->axisStyleGroup->setEnabled(false);

    // The one setting loading changes: a minor grid keeps its major grid on.
    if (v.horizontalMinorGridDisplayed) {
        v.horizontalMajorGridDisplayed = true;
        ui->horizontalMajorGrid->setChecked(true);
        // Disabled so that the major grid cannot be switched off under a minor one; coupleGrid
        // does the same after a click.
        ui->horizontalMajorGrid->setEnabled(false);
    }
    if (v.verticalMinorGridDisplayed) {
        v.verticalMajorGridDisplayed = true;
        ui->verticalMajorGrid->setChecked(true);
        ui->verticalMajorGrid->setEnabled(false);
    }
    // From here on the handlers write to the view, so this has to stay after the last widget has
    // been filled.
    blockSignals(false);
}

// The flag is a reference into the view. Callers must test graphView before forming it, which is
// why they repeat the test made here.
void AxisAndScaleBarDialog::setFlag(bool& flag, bool value)
{
    if (signalsBlocked() || !graphView)
        return;
    flag = value;
    updateGraph();
}

// Runs on each edit of the text, not when editing ends: typing 12 first applies 1 and then 12,
// with a redraw for each.
void AxisAndScaleBarDialog::setTickLength(int& length, const QString& text)
{
    if (signalsBlocked() || !graphView)
        return;
    length = NumberFields::readInteger(text);
    updateGraph();
}

void AxisAndScaleBarDialog::setHorizontalMajorGridDisplayed()
{
    if (graphView)
        setFlag(graphView->horizontalMajorGridDisplayed, ui->horizontalMajorGrid->isChecked());
}

void AxisAndScaleBarDialog::setVerticalMajorGridDisplayed()
{
    if (graphView)
        setFlag(graphView->verticalMajorGridDisplayed, ui->verticalMajorGrid->isChecked());
}

// Turning the minor grid on forces the major one on and locks its box. Turning it off only unlocks
// the box: the major grid stays on until the user clears it. The flag is set directly because
// setChecked does not start the major box's handler.
void AxisAndScaleBarDialog::coupleGrid(bool minor, bool& majorFlag, QCheckBox* majorBox)
{
    if (minor) {
        majorBox->setChecked(true);
        majorBox->setEnabled(false);
        majorFlag = true;
    } else {
        majorBox->setEnabled(true);
    }
}

// Does not go through setFlag, since that would redraw before the major grid's flag has been
// brought into line. Both flags are set first and the graph is redrawn once.
void AxisAndScaleBarDialog::setHorizontalMinorGridDisplayed()
{
    if (signalsBlocked() || !graphView)
        return;
    const bool minor = ui->horizontalMinorGrid->isChecked();
    graphView->horizontalMinorGridDisplayed = minor;
    coupleGrid(minor, graphView->horizontalMajorGridDisplayed, ui->horizontalMajorGrid);
    updateGraph();
}

void AxisAndScaleBarDialog::setVerticalMinorGridDisplayed()
{
    if (signalsBlocked() || !graphView)
        return;
    const bool minor = ui->verticalMinorGrid->isChecked();
    graphView->verticalMinorGridDisplayed = minor;
    coupleGrid(minor, graphView->verticalMajorGridDisplayed, ui->verticalMajorGrid);
    updateGraph();
}

void AxisAndScaleBarDialog::setGroupTitlesDisplayed()
{
    if (graphView)
        setFlag(graphView->groupAxisTitlesDisplayed, !ui->hideGroupTitles->isChecked());
}

void AxisAndScaleBarDialog::setVerticalYTitles()
{
    if (graphView)
        setFlag(graphView->verticalYTitles, ui->rotate90->isChecked());
}

// Gets the text of the item the user picked; selecting an item from code does not emit
// textActivated.
void AxisAndScaleBarDialog::setAxisLineThickness(const QString& text)
{
    if (signalsBlocked() || !graphView)
        return;
    graphView->axisLineThickness = NumberFields::readNumber(text);
    updateGraph();
}

// Stores the lock only. The picture follows from scaleBarChanged, which the same click calls next.
void AxisAndScaleBarDialog::setXBarLockedToY()
{
    if (graphView)
        setFlag(graphView->xBarLockedToY, ui->XLockedToY->isChecked());
}

// Applied at each change of the text, like the tick lengths.
void AxisAndScaleBarDialog::setScaleBarThickness(const QString& text)
{
    if (signalsBlocked() || !graphView)
        return;
    graphView->scaleBarThickness = NumberFields::readNumber(text);
    updateGraph();
}

void AxisAndScaleBarDialog::setXMajorTickLength(const QString& text)
{
    if (graphView)
        setTickLength(graphView->majorXTickLength, text);
}

void AxisAndScaleBarDialog::setXMinorTickLength(const QString& text)
{
    if (graphView)
        setTickLength(graphView->minorXTickLength, text);
}

void AxisAndScaleBarDialog::setYMajorTickLength(const QString& text)
{
    if (graphView)
        setTickLength(graphView->majorYTickLength, text);
}

void AxisAndScaleBarDialog::setYMinorTickLength(const QString& text)
{
    if (graphView)
        setTickLength(graphView->minorYTickLength, text);
}

// Inside and outside ticks are separate flags for each axis, so one, both or neither can be on.
void AxisAndScaleBarDialog::setXInsideTicks()
{
    if (graphView)
        setFlag(graphView->xTicksInside, ui->XInsideTicks->isChecked());
}

void AxisAndScaleBarDialog::setXOutsideTicks()
{
    if (graphView)
        setFlag(graphView->xTicksOutside, ui->XOutsideTicks->isChecked());
}

void AxisAndScaleBarDialog::setYInsideTicks()
{
    if (graphView)
        setFlag(graphView->yTicksInside, ui->YInsideTicks->isChecked());
}

void AxisAndScaleBarDialog::setYOutsideTicks()
{
    if (graphView)
        setFlag(graphView->yTicksOutside, ui->YOutsideTicks->isChecked());
}

// The style group is usable only while axes are shown. Hiding the axes leaves the chosen style in
// the view, so it is still there when they return.
void AxisAndScaleBarDialog::axesClicked()
{
    if (signalsBlocked() || !graphView)
        return;
    const bool shown = ui->showAxes->isChecked();
    graphView->axesDisplayed = shown;
    ui->axisStyleGroup->setEnabled(shown);
    updateGraph();
}

// Chooses the page from the two bar flags and the lock: both bars give 0 when locked and 3 when
// not, X alone gives 2, Y alone 1, and no bar 4.
void AxisAndScaleBarDialog::scaleBarChanged()
{
    if (!graphView)
        return;
    // Also run while loading, to show the page; the view's flags then already match.
    GraphView& v = *graphView;
    if (!signalsBlocked()) {
        v.xScaleBarsDisplayed = ui->XScaleBars->isChecked();
        v.yScaleBarsDisplayed = ui->YScaleBars->isChecked();
    }
    int page = EmptyPage;
    if (v.xScaleBarsDisplayed && v.yScaleBarsDisplayed) {
        // Taken from the view and not from the box, because the box was cleared while one bar was
        // off. A lock set earlier thus reappears when the second bar is switched back on.
        ui->XLockedToY->setChecked(v.xBarLockedToY);
        ui->XLockedToY->setEnabled(true);
        page = v.xBarLockedToY ? LockedPage : XYBarPage;
    } else {
        // The view keeps its lock for when both bars return.
        ui->XLockedToY->setChecked(false);
        ui->XLockedToY->setEnabled(false);
        if (v.xScaleBarsDisplayed)
            page = XBarPage;
        else if (v.yScaleBarsDisplayed)
            page = YBarPage;
    }
    ui->scaleBarStack->setCurrentIndex(page);
    updateGraph();
}

// A click can come only while the box is enabled, that is, in the normal axis style.
void AxisAndScaleBarDialog::logXAxisClicked()
{
    if (graphView)
        setFlag(graphView->xLogAxis, ui->logXAxis->isChecked());
}

void AxisAndScaleBarDialog::logYAxisClicked()
{
    if (graphView)
        setFlag(graphView->yLogAxis, ui->logYAxis->isChecked());
}

// Translates the one choice in the combo box into the view's two flags, and keeps the log boxes in
// step with it.
void AxisAndScaleBarDialog::axisStyleChanged(int index)
{
    if (signalsBlocked() || !graphView)
        return;
    GraphView& v = *graphView;
    switch (index) {
    case NormalStyle:
        v.axesCrossAtZero = false;
        v.fixedXWidth = false;
        // The other styles clear the boxes but leave the view's log flags alone, so the earlier
        // log choice can be brought back here.
        ui->logXAxis->setChecked(v.xLogAxis);
        ui->logYAxis->setChecked(v.yLogAxis);
        ui->logXAxis->setEnabled(true);
        ui->logYAxis->setEnabled(true);
        break;
    case CrossAtOriginStyle:
    case RasterStyle:
        if (index == RasterStyle) {
            if (WindowManagerApplication* app = wmApp())
                app->warning(this, tr("Warning"), tr("Raster plot not implemented yet"));
        }
        // Both flags are assigned from the index, so exactly one is true: index 1 gives true and
        // false, index 2 false and true.
        v.axesCrossAtZero = index == CrossAtOriginStyle;
        v.fixedXWidth = index == RasterStyle;
        // Only the boxes change. Clearing the view's log flags as well would lose what the normal
        // style restores.
        for (QCheckBox* box : {ui->logXAxis, ui->logYAxis}) {
            box->setChecked(false);
            box->setEnabled(false);
        }
        break;
    default:
        break;
    }
    updateGraph();
}

// The font is a reference into the view, so assigning the result changes the view directly. The
// label is then rewritten from the same font, which keeps the two in agreement after a cancel too.
void AxisAndScaleBarDialog::chooseFont(QFont& font, QLabel* description)
{
    if (signalsBlocked() || !graphView)
        return;
    // A cancelled font dialog gives back the initial font.
    bool accepted = false;
    font = EditorDialogs::getFont(font, this, &accepted);
    description->setText(fontDescription(font));
    // Brings this dialog back to the front once the font dialog has closed.
    activateWindow();
    updateGraph();
}

void AxisAndScaleBarDialog::setAxisTitleFont()
{
    if (graphView)
        chooseFont(graphView->axisTitleFont, ui->titleFontLabel);
}

void AxisAndScaleBarDialog::setAxisLabelFont()
{
    if (graphView)
        chooseFont(graphView->axisLabelFont, ui->labelFontLabel);
}

void AxisAndScaleBarDialog::setGraphTitleFont()
{
    if (graphView)
        chooseFont(graphView->graphTitleFont, ui->graphFontLabel);
}

void AxisAndScaleBarDialog::setNotesFont()
{
    if (graphView)
        chooseFont(graphView->notesFont, ui->notesFontLabel);
}

void AxisAndScaleBarDialog::setScaleBarFont()
{
    if (graphView)
        chooseFont(graphView->scaleBarFont, ui->scaleBarFontLabel);
}

// Stores the flag only; the font and its description stay as they are here.
void AxisAndScaleBarDialog::autoFontSizeClicked()
{
    if (graphView)
        setFlag(graphView->autoAdjustAxisTitleFont, ui->autoYAxisFontSize->isChecked());
}

// Hands over to the view's own range editing. No field is changed here, so no redraw is requested.
void AxisAndScaleBarDialog::scaleBarLengthsClicked()
{
    if (graphView)
        graphView->changeAxisRange();
}
