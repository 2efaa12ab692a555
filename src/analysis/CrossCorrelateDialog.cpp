/*
 * Lets the user tick traces in two parallel lists, one for each side of the correlation.
 * initializeScroller() builds the empty scrolling lists and must run before initialize(), which
 * takes the view's document and fills them with one check box per trace. The boxes are kept in two
 * QLists in the order of the document's traces, and the All and None buttons act on one of these
 * each. No correlation is calculated here.
 */
#include "analysis/CrossCorrelateDialog.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "graph-view/GraphView.h"

#include "ui_CrossCorrelateDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The width of the number column.
constexpr int kNumberWidth = 50;
// Beside a row's number and title: the margins of the list and of its two columns, the
// spacing between them and the spacer after the titles.
constexpr int kRowExtras = 24;

// Shared by the four All and None slots; an empty list is left as it is.
void checkAll(const QList<QCheckBox*>& boxes, bool on)
{
    for (QCheckBox* box : boxes)
        box->setChecked(on);
}

// A heading label: bold, at three quarters of the standard size.
QLabel* heading(const QString& text, int width, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = QApplication::font();
    font.setBold(true);
    // A standard size of 12 points gives a heading of 9.
    font.setPointSizeF(font.pointSizeF() * 0.75);
    label->setFont(font);
    label->setFixedWidth(width);
    return label;
}

} // namespace

CrossCorrelateDialog::CrossCorrelateDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AnalysisFormDialog(parent, flags)
    , ui(std::make_unique<Ui::CrossCorrelateDialog>())
{
    ui->setupUi(this);
    finishForm(name, modal, ui->OK, ui->cancel);
    connect(ui->allButton_1, &QPushButton::clicked, this, &CrossCorrelateDialog::allClicked_1);
    connect(ui->allButton_2, &QPushButton::clicked, this, &CrossCorrelateDialog::allClicked_2);
    connect(ui->noneButton_1, &QPushButton::clicked, this, &CrossCorrelateDialog::noneClicked_1);
    connect(ui->noneButton_2, &QPushButton::clicked, this, &CrossCorrelateDialog::noneClicked_2);
}

CrossCorrelateDialog::~CrossCorrelateDialog() = default;

// Builds the same nest of layouts in both frames: a scroll area around a contents frame, with a
// column for numbers beside a column for check boxes. The rows come later, from loadTraceLists().
void CrossCorrelateDialog::initializeScroller()
{
    QFrame* frames[2] = {ui->traceFrame_1, ui->traceFrame_2};
    for (int k = 0; k < 2; ++k) {
        // A frame that already has its layout is left alone, so a second call does not build the
        // list twice.
        if (frames[k]->layout())
            continue;
        const QString n = QString::number(k + 1);
        auto* frameLayout = new QVBoxLayout(frames[k]);
        frameLayout->setObjectName(QStringLiteral("traceFrameLayout_") + n);
        frameLayout->setContentsMargins(1, 1, 1, 1);
        frameLayout->setSpacing(1);
        auto* scroller = new QScrollArea(frames[k]);
        scroller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        scroller->setWidgetResizable(true);
        // Made without a parent, since setWidget() below hands it over to the scroll area.
        auto* contents = new QFrame;
        contents->setObjectName(QStringLiteral("scrollingTraceFrame_") + n);
        contents->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        // As high as its rows need, so that none is squeezed, and at least 800 wide.
        auto* outer = new QVBoxLayout(contents);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSizeConstraint(QLayout::SetMinimumSize);
        outer->addStrut(800);
        auto* scrolling = new QHBoxLayout;
        outer->addLayout(scrolling);
        scrolling->setObjectName(QStringLiteral("scrollingTraceFrameLayout_") + n);
        scrolling->setContentsMargins(2, 2, 2, 2);
        scrolling->setSpacing(2);
        auto* row = new QHBoxLayout;
        row->setObjectName(k == 0 ? QStringLiteral("traceLayout_1") : QStringLiteral("traceLayout"));
        auto* numbers = new QVBoxLayout;
        numbers->setObjectName(QStringLiteral("fTraceNumberLayout_") + n);
        numbers->setContentsMargins(1, 1, 1, 1);
        numbers->setSpacing(2);
        auto* boxes = new QVBoxLayout;
        boxes->setObjectName(QStringLiteral("fTraceCheckBoxLayout_") + n);
        boxes->setContentsMargins(1, 1, 1, 1);
        boxes->setSpacing(2);
        row->addLayout(numbers, 1);
        row->addLayout(boxes, k == 0 ? 2 : 1);
        row->addSpacerItem(new QSpacerItem(10, 2));
        scrolling->addLayout(row);
        scroller->setWidget(contents);
        frameLayout->addWidget(scroller);
        // Keeps the three places that loadTraceLists() adds to; a null contents there means that
        // this step has not run.
        lists[k] = {contents, numbers, boxes};
    }
}

// A null view gives a null document, and the lists then show their headings without rows.
void CrossCorrelateDialog::initialize(GraphView* view)
{
    graphView = view;
    document = view ? view->document : nullptr;
    loadTraceLists();
}

// Fills both lists from the same traces, then widens the frames and the dialog to fit. Rows are
// appended and earlier ones are not cleared.
void CrossCorrelateDialog::loadTraceLists()
{
    QList<QCheckBox*>* boxLists[2] = {&traceCheckBoxes_1, &traceCheckBoxes_2};
    for (int k = 0; k < 2; ++k) {
        const TraceList& list = lists[k];
        if (!list.contents)
            continue;
        list.numbers->addWidget(heading(QStringLiteral("#    "), kNumberWidth, list.contents));
        list.boxes->addWidget(heading(tr("Title"), 160, list.contents));
        const qsizetype count = document ? document->traces.size() : 0;
        for (qsizetype i = 0; i < count; ++i) {
            const Trace* trace = document->traces.at(i);
            // A missing trace or Y column still gets a row, under the substitute title, so that
            // row i keeps standing for trace i.
            QString title = trace && trace->yColumn ? trace->yColumn->getTitle() : QString();
            if (title.isEmpty())
                title = tr("Unnamed Trace");
            const QString number = QString::number(i + 1);
            auto* box = new QCheckBox(title, list.contents);
            // Each number as high as its box, so that the two columns keep in line.
            auto* label = new QLabel(number, list.contents);
            label->setFixedSize(kNumberWidth, box->sizeHint().height());
            list.numbers->addWidget(label);
            // The object name is the number shown, counted from 1: the box named 3 stands for
            // trace index 2. Both lists use the same names, so a name alone does not tell which
            // list a box is in.
            box->setObjectName(number);
            list.boxes->addWidget(box);
            boxLists[k]->append(box);
        }
        // The stretch takes up spare height below the last row in both columns, which keeps
        // numbers and boxes level when the list is short.
        list.numbers->addStretch();
        list.boxes->addStretch();
        // The frame shows the numbers and the whole titles beside the scroll bar (the rows
        // are not shown yet, so their layout cannot measure them).
        int titles = 160;
        for (const QCheckBox* box : std::as_const(*boxLists[k]))
            titles = std::max(titles, box->sizeHint().width());
        QFrame* frame = k == 0 ? ui->traceFrame_1 : ui->traceFrame_2;
        if (auto* scroller = frame->findChild<QScrollArea*>()) {
            // With no title wider than 160 this is 50 + 160 + 24 = 234, plus both frame edges and
            // the scroll bar.
            const int width = kNumberWidth + titles + kRowExtras + 2 * scroller->frameWidth()
                + scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller);
            // The minimum is only ever raised, so a wider one set in the form stays.
            frame->setMinimumWidth(std::max(frame->minimumWidth(), width));
        }
    }
    // The form's own minimum is set, so the layout does not raise it.
    if (QLayout* form = layout()) {
        // Activated first so that the total minimum takes in the new frame widths. expandedTo()
        // takes the larger value in each direction, so the dialog's minimum does not shrink.
        form->activate();
        setMinimumSize(minimumSize().expandedTo(form->totalMinimumSize()));
    }
}

void CrossCorrelateDialog::allClicked_1()
{
    checkAll(traceCheckBoxes_1, true);
}

void CrossCorrelateDialog::allClicked_2()
{
    checkAll(traceCheckBoxes_2, true);
}

void CrossCorrelateDialog::noneClicked_1()
{
    checkAll(traceCheckBoxes_1, false);
}

void CrossCorrelateDialog::noneClicked_2()
{
    checkAll(traceCheckBoxes_2, false);
}

void CrossCorrelateDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Cross Correlate Pairs of Traces"));
    ui->firstTraceListLabel->setText(tr("Correlate This Trace"));
    ui->secondTraceListLabel->setText(tr("With This Trace"));
    ui->allButton_1->setText(tr("All"));
    ui->noneButton_1->setText(tr("None"));
    ui->allButton_2->setText(tr("All"));
    ui->noneButton_2->setText(tr("None"));
    ui->cancel->setText(tr("Cancel"));
    ui->OK->setText(tr("OK"));
}
