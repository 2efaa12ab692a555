/*
 * Edits the view's list of interval bars through rows of four fields. Bars, the four field lists
 * and rowNumbers are parallel: index i means the same bar in each, so adding and deleting must
 * change all of them together. Add and Delete act on the view's list at once, while typed values
 * and the two options reach the view only in accept. initialize must have been given a view before
 * the other slots run, since they use it without a check.
 */
#include "dialogs/appearance/IntervalBarDialog.h"

#include "graph-view/GraphRect.h"
#include "graph-view/GraphView.h"

#include "ui_IntervalBarDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

IntervalBarDialog::IntervalBarDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::IntervalBarDialog>())
{
    ui->setupUi(this);
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    languageChange();
    connect(ui->ok, &QPushButton::clicked, this, &IntervalBarDialog::accept);
    connect(ui->cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->addBar, &QPushButton::clicked, this, &IntervalBarDialog::addNewIntervalBar);
    connect(ui->deleteBar, &QPushButton::clicked, this, &IntervalBarDialog::deleteIntervalBar);
}

IntervalBarDialog::~IntervalBarDialog() = default;

void IntervalBarDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void IntervalBarDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Interval Bars"));
    ui->textLabel1->setText(tr("<br>Interval Bar Title"));
    ui->fromLabel->setText(tr("<p align=\"center\">From<br>(s)</p>"));
    ui->fromLabel->setToolTip(tr("Draw an interval bar from x-axis location..."));
    ui->toLabel->setText(tr("<p align=\"center\">To<br>(s)</p>"));
    ui->toLabel->setToolTip(tr("interval bar to x-axis location..."));
    ui->yOffsetLabel->setText(tr("<p align=\"center\">Vertical Position<br>(0-1)</p>"));
    ui->yOffsetLabel->setToolTip(tr("Specify position as a fraction of the visible y-axis range"));
    ui->addBar->setText(tr("Add"));
    ui->deleteBar->setText(tr("Delete"));
    ui->titlesBelowBars->setText(tr("Draw titles below bars"));
    ui->hideIntervalBars->setText(tr("Hide interval bars"));
    ui->cancel->setText(tr("Cancel"));
    ui->ok->setText(tr("OK"));
}

void IntervalBarDialog::initializeScroller()
{
    auto* frameLayout = new QVBoxLayout(ui->intervalBarFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea(ui->intervalBarFrame);
    scroller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    frameLayout->addWidget(scroller);

    // Has no parent yet; setWidget at the end gives it to the scroll area.
    scrollingFrame = new QFrame;
    scrollingFrame->setObjectName(QStringLiteral("scrollingFrame"));
    scrollingFrame->setMinimumWidth(800);
    auto* rows = new QHBoxLayout(scrollingFrame);
    const char* names[4] = {"fTitleLayout", "fFromLayout", "fToLayout", "fVerticalLocationLayout"};
    // The title column gets ten shares of the spare width to one for each number column.
    const int stretch[4] = {10, 1, 1, 1};
    for (int c = 0; c < 4; ++c) {
        columns[c] = new QVBoxLayout;
        columns[c]->setObjectName(QLatin1String(names[c]));
        columns[c]->setAlignment(Qt::AlignTop);
        rows->addLayout(columns[c], stretch[c]);
    }
    rows->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    scroller->setWidget(scrollingFrame);
}

void IntervalBarDialog::initialize(GraphView* view)
{
    graphView = view;
    // Replaces the literal \"(s)\" that languageChange put in both labels with the view's x units,
    // so the labels must still contain that text at this point.
    const QString units = view->xDisplayUnits.convertToString(true);
    for (QLabel* label : {ui->fromLabel, ui->toLabel})
        label->setText(label->text().replace(QStringLiteral("(s)"), units));
    ui->titlesBelowBars->setChecked(view->titleBelowIntervalBar);
    // The box says hide while the view's flag says displayed, so the value is inverted here and
    // again in accept.
    ui->hideIntervalBars->setChecked(!view->intervalBarsDisplayed);
    loadIntervalBars();
}

void IntervalBarDialog::loadIntervalBars()
{
    // Taken by reference, so that the pointer passed on is to the bar in the view's list and not
    // to a loop copy. addIntervalBar does not keep it.
    for (IntervalBar& bar : graphView->intervalBars)
        addIntervalBar(&bar);
    // Selects the last title. With no bars the row is -1, which focusRow ignores.
    focusRow(int(titleEdits.size()) - 1);
}

void IntervalBarDialog::focusRow(int row)
{
    if (row < 0 || row >= titleEdits.size())
        return;
    titleEdits.at(row)->setFocus();
    // With the whole title selected, typing replaces it.
    titleEdits.at(row)->selectAll();
}

void IntervalBarDialog::addIntervalBar(IntervalBar* bar)
{
    if (!scrollingFrame)
        initializeScroller();
    // The start and end are written with the view's x display scale. The vertical position is a
    // fraction of the y range and gets no factor.
    const double factor = graphView->xDisplayScale;
    RowNumbers numbers;
    // Makes one field at the bottom of a column. A fixedWidth above 0 decides the width and
    // minWidth is then unused; the title passes 0 and takes the other branch.
    auto makeField = [&](int column, const QString& text, int minWidth, int fixedWidth) {
        auto* edit = new QLineEdit(text, scrollingFrame);
        if (fixedWidth > 0)
            edit->setFixedWidth(fixedWidth);
        else {
            // Grows no wider than needed, so that the number columns stay in view.
            edit->setMinimumWidth(minWidth);
            edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
        columns[column]->addWidget(edit);
        // A row can be added while the dialog is already open, so the field is shown explicitly.
        edit->show();
        return edit;
    };
    titleEdits.append(makeField(0, bar->label, 250, 0));
    fromEdits.append(makeField(1, numbers.from.write(bar->start, precision, factor), 0, 60));
    toEdits.append(makeField(2, numbers.to.write(bar->end, precision, factor), 0, 60));
    positionEdits.append(makeField(3, numbers.position.write(bar->verticalPosition, precision), 0, 90));
    // Appended after the three writes, because the list stores a copy and accept reads the fields
    // back through that copy.
    rowNumbers.append(numbers);
}

void IntervalBarDialog::addNewIntervalBar()
{
    IntervalBar bar;
    bar.label = QStringLiteral("Untitled");
    bar.start = 0.0;
    bar.end = 0.0;
    bar.verticalPosition = 0.1;
    // The bar joins the list first, and the row is made from the stored element. The pointer from
    // last() is good only until the list changes again, which is enough for this call.
    graphView->intervalBars.append(bar);
    addIntervalBar(&graphView->intervalBars.last());
    focusRow(int(titleEdits.size()) - 1);
}

void IntervalBarDialog::deleteIntervalBar()
{
    // Picks the row whose field has the focus, or the last one if none has. With three bars and
    // the cursor in the second row's To field, row becomes 1; with no field focused it stays 2.
    const int n = int(graphView->intervalBars.size());
    int row = n - 1;
    for (int i = 0; i < titleEdits.size(); ++i) {
        for (QLineEdit* edit : {titleEdits.at(i), fromEdits.at(i), toEdits.at(i), positionEdits.at(i)}) {
            if (edit->hasFocus())
                row = i;
        }
    }
    // With no bars row is -1, and nothing is deleted.
    if (row < 0 || row >= n || row >= titleEdits.size())
        return;
    // The same index is removed from the bars, the four field lists and rowNumbers, so the rows
    // below move up together. Deleting a field also takes it out of its column layout.
    graphView->intervalBars.removeAt(row);
    for (QList<QLineEdit*>* list : {&titleEdits, &fromEdits, &toEdits, &positionEdits})
        delete list->takeAt(row);
    rowNumbers.removeAt(row);
}

void IntervalBarDialog::accept()
{
    graphView->titleBelowIntervalBar = ui->titlesBelowBars->isChecked();
    graphView->intervalBarsDisplayed = !ui->hideIntervalBars->isChecked();
    QList<IntervalBar>& bars = graphView->intervalBars;
    // Bounded by both lists, so a bar without a row is left as it is.
    for (int i = 0; i < bars.size() && i < titleEdits.size(); ++i) {
        IntervalBar& bar = bars[i];
        const RowNumbers& numbers = rowNumbers.at(i);
        bar.label = titleEdits.at(i)->text();
        // Each text is read by the object that wrote it, along with whether the user edited the
        // field. Qt leaves isModified false for text set by the program, so an untouched field can
        // be told from a retyped one.
        bar.start = numbers.from.read(fromEdits.at(i)->text(), fromEdits.at(i)->isModified());
        bar.end = numbers.to.read(toEdits.at(i)->text(), toEdits.at(i)->isModified());
        bar.verticalPosition = numbers.position.read(positionEdits.at(i)->text(), positionEdits.at(i)->isModified());
    }
    QDialog::accept();
}
