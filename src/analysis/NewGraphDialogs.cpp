/*
 * Builds three option dialogs in code and moves settings in and out of them. Small helpers create
 * the common controls and give them object names, by which findChild can reach them later. The
 * averaging dialog exchanges data with a GraphView and the graph preferences: initialize() loads
 * them and accept() stores them. The power spectrum dialog holds its state in its own controls,
 * and their signals keep the segment length consistent. The correlation dialog lays out two empty
 * frames in its constructor; initialize() must follow to fill them with a box for each trace.
 */
#include "analysis/NewGraphDialogs.h"

#include "data/EpisodeList.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "data/Column.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

void setUp(QDialog* dialog, const char* name, bool modal, const QString& title)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setModal(modal);
    dialog->setWindowTitle(title);
}

// Cancel and OK at the foot of the layout.
void addButtons(QDialog* dialog, QBoxLayout* layout)
{
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QDialog::tr("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* ok = new QPushButton(QDialog::tr("OK"), dialog);
    ok->setObjectName(QStringLiteral("ok"));
    // The default button also answers the Enter key.
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    // QDialog::accept is virtual, so the click reaches an override such as AverageDialog::accept,
    // which stores the settings before it closes the dialog.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

// The parent owns the box and the layout only places it, so callers may drop the returned pointer
// and find the box by name, as the averaging dialog does.
QCheckBox* checkBox(QWidget* parent, QLayout* layout, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    layout->addWidget(box);
    return box;
}

// Radio buttons under the same parent exclude one another, so checking one clears its partner
// without further code.
QRadioButton* radio(QWidget* parent, QLayout* layout, const char* name, const QString& text)
{
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
}

// The eight boxes of the averaging dialog with their preferences.
struct AverageOption {
    const char* box;
    const char* text;
    // A pointer to member lets one row serve both directions: initialize() reads the preference
    // through it and accept() writes it.
    bool GraphPreferences::*preference;
};

// The order here is the order on screen. A further statistic takes one row, since the constructor,
// initialize() and accept() all loop over this table.
constexpr AverageOption kAverageOptions[] = {
    {"average", "Average", &GraphPreferences::calculateAverage},
    {"errorBars", "Error bars (\u00b1 S.E.M.)", &GraphPreferences::includeErrorBars},
    {"confidenceLimits", "95% confidence limits", &GraphPreferences::includeConfidenceLimits},
    {"SEM", "Standard error of the mean", &GraphPreferences::calculateEnsembleSEM},
    {"SD", "Standard deviation", &GraphPreferences::calculateEnsembleSD},
    {"variance", "Variance", &GraphPreferences::calculateEnsembleVar},
    {"residualVariance", "Residual variance", &GraphPreferences::calculateResidualVar},
    {"trialToTrialVariance", "Trial-to-trial variance", &GraphPreferences::calculateTrialToTrialVar},
};

} // namespace

AverageDialog::AverageDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setUp(this, name, modal, tr("Average Episodes"));
    auto* layout = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;
    allEpisodes = radio(this, choices, "allEpisodes", tr("All Episodes"));
    selectedEpisodes = radio(this, choices, "selectedEpisodes", tr("Selected"));
    layout->addLayout(choices);
    episodeList = new QLineEdit(this);
    episodeList->setObjectName(QStringLiteral("episodeList"));
    layout->addWidget(episodeList);
    for (const AverageOption& option : kAverageOptions)
        checkBox(this, layout, option.box, tr(option.text));
    addButtons(this, layout);
    // clicked, unlike toggled, is not emitted by setChecked(), so the two slots can check their
    // own buttons without calling each other.
    connect(allEpisodes, &QRadioButton::clicked, this, &AverageDialog::allClicked);
    connect(selectedEpisodes, &QRadioButton::clicked, this, &AverageDialog::selectedClicked);
    // textEdited reports typing only; setText() in the slots above does not raise it.
    connect(episodeList, &QLineEdit::textEdited, this, &AverageDialog::episodeListEdited);
}

// The view must be stored first, because allClicked() takes the episode count from it. The dialog
// therefore opens on All Episodes, whatever the view has selected.
void AverageDialog::initialize(GraphView* shown)
{
    view = shown;
    allClicked();
    const GraphPreferences& prefs = graphPreferences();
    for (const AverageOption& option : kAverageOptions)
        if (auto* box = findChild<QCheckBox*>(QString::fromLatin1(option.box)))
            box->setChecked(prefs.*option.preference);
}

void AverageDialog::allClicked()
{
    const int count = view ? view->episodeCount : 0;
    filling = true;
    // Five episodes give "1-5"; one episode, none, or no view gives "1".
    episodeList->setText(count > 1 ? QStringLiteral("1-%1").arg(count) : QStringLiteral("1"));
    filling = false;
    allEpisodes->setChecked(true);
}

// Replaces the text with the view's stored selection, which includes whatever episodeListEdited()
// has written there since the dialog opened.
void AverageDialog::selectedClicked()
{
    if (!view)
        return;
    QString text;
    convertEpisodeListToString(&view->episodesSelected, text);
    filling = true;
    episodeList->setText(text);
    filling = false;
    selectedEpisodes->setChecked(true);
}

// Typing goes into the view's selection at once, not at OK, and moves the choice to Selected. A
// click on All Episodes and then on Selected thus brings the typed list back.
void AverageDialog::episodeListEdited()
{
    if (filling || !view)
        return;
    convertStringToEpisodeList(episodeList->text(), &view->episodesSelected);
    selectedEpisodes->setChecked(true);
}

// The text is converted whichever radio button is checked: with All Episodes and five episodes,
// "1-5" becomes the view's selection. The base class call comes last, so settings are in place
// when the dialog reports acceptance.
void AverageDialog::accept()
{
    if (view)
        convertStringToEpisodeList(episodeList->text(), &view->episodesSelected);
    GraphPreferences& prefs = graphPreferences();
    for (const AverageOption& option : kAverageOptions)
        if (auto* box = findChild<QCheckBox*>(QString::fromLatin1(option.box)))
            prefs.*option.preference = box->isChecked();
    QDialog::accept();
}

PowerSpectrumDialog::PowerSpectrumDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setUp(this, name, modal, tr("Power Spectrum"));
    auto* layout = new QVBoxLayout(this);
    processInSegments = checkBox(this, layout, "processInSegments", tr("Process trace in segments"));
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("sectionLengthGroup"));
    auto* inner = new QVBoxLayout(group);
    // The controls from here on are children of the group box, so enabling or disabling the group
    // switches them together.
    powerOfTwo = checkBox(group, inner, "powerOfTwo", tr("Number of points in each segment is a power of 2"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Points in each segment"), group));
    pointsInEachSegment = new QLineEdit(group);
    pointsInEachSegment->setObjectName(QStringLiteral("pointsInEachSegment"));
    row->addWidget(pointsInEachSegment);
    auto* times = new QPushButton(tr("x2"), group);
    times->setObjectName(QStringLiteral("multiplyByTwo"));
    auto* half = new QPushButton(tr("\u00f72"), group);
    half->setObjectName(QStringLiteral("divideByTwo"));
    row->addWidget(times);
    row->addWidget(half);
    inner->addLayout(row);
    layout->addWidget(group);
    addButtons(this, layout);
    connect(processInSegments, &QCheckBox::toggled, this, &PowerSpectrumDialog::processInSegmentsChanged);
    connect(powerOfTwo, &QCheckBox::toggled, this, &PowerSpectrumDialog::powerOfTwoChanged);
    connect(pointsInEachSegment, &QLineEdit::textChanged, this, &PowerSpectrumDialog::pointsPerSegmentChanged);
    // Doubles or halves the field in whole numbers: 5 goes to 10 or to 2. Doubling stops at
    // 0x40000000, so 600000000 gives 1073741824. Empty or unreadable text counts as 0. The new
    // text raises textChanged, which passes it through pointsPerSegmentChanged().
    auto scale = [this](bool up) {
        const qint64 n = pointsInEachSegment->text().toLongLong();
        const qint64 next = up ? std::min<qint64>(n * 2, 0x40000000) : n / 2;
        pointsInEachSegment->setText(QString::number(next));
    };
    // scale is local to the constructor, so each connection keeps its own copy.
    connect(times, &QPushButton::clicked, this, [scale] { scale(true); });
    connect(half, &QPushButton::clicked, this, [scale] { scale(false); });
    // toggled fires only on a change, so the state that matches the unchecked box has to be set
    // here by hand.
    group->setEnabled(false);
}

void PowerSpectrumDialog::processInSegmentsChanged(bool on)
{
    if (auto* group = findChild<QGroupBox*>(QStringLiteral("sectionLengthGroup")))
        group->setEnabled(on);
}

void PowerSpectrumDialog::powerOfTwoChanged(bool on)
{
    // While the box is on, the length changes only through the two buttons. Qt remembers this
    // explicit disabling, so enabling the group again does not reopen the field.
    pointsInEachSegment->setEnabled(!on);
    // The number already in the field was not rounded while the box was off, so it is rounded now.
    if (on)
        pointsPerSegmentChanged(pointsInEachSegment->text());
}

// Rounds the length down to a power of two while powerOfTwo is checked; otherwise the text stays
// as entered.
void PowerSpectrumDialog::pointsPerSegmentChanged(const QString& text)
{
    if (!powerOfTwo->isChecked())
        return;
    const qint64 n = text.toLongLong();
    qint64 power = 1;
    // For 1000 the loop climbs to 512 and stops, as 1024 is too large. The second test holds the
    // result to at most 0x40000000, even for larger input.
    while (power * 2 <= n && power < 0x40000000)
        power *= 2;
    // Zero, negative and unreadable text all become 1, so halving 1 leaves 1.
    const QString rounded = QString::number(n >= 1 ? power : 1);
    // setText() calls this slot again. The second pass finds the text already rounded and ends the
    // recursion: "1000" becomes "512", which stays.
    if (rounded != text)
        pointsInEachSegment->setText(rounded);
}

CrossCorrelateDialog::CrossCorrelateDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setUp(this, name, modal, tr("Cross Correlate Pairs of Traces"));
    initializeScroller();
}

// Runs once, from the constructor, since a widget accepts a single layout. The frames stay empty
// until initialize() has a document.
void CrossCorrelateDialog::initializeScroller()
{
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    for (int list = 1; list <= 2; ++list) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(list == 1 ? tr("Correlate This Trace") : tr("With This Trace"), this));
        auto* scroller = new QScrollArea(this);
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("traceFrame_%1").arg(list));
        // The frame needs its layout before setWidget(), or widgets added later would not show.
        // setWidget() also makes the scroll area the owner of the frame.
        new QVBoxLayout(frame);
        scroller->setWidget(frame);
        scroller->setWidgetResizable(true);
        column->addWidget(scroller);
        auto* buttons = new QHBoxLayout;
        auto* all = new QPushButton(tr("All"), this);
        all->setObjectName(QStringLiteral("allButton_%1").arg(list));
        auto* none = new QPushButton(tr("None"), this);
        none->setObjectName(QStringLiteral("noneButton_%1").arg(list));
        buttons->addWidget(all);
        buttons->addWidget(none);
        column->addLayout(buttons);
        lists->addLayout(column);
        // The boxes are looked up at each click, so those that initialize() adds later are
        // included. The search is limited to the frame, which leaves the other list alone.
        auto checkAll = [frame](bool on) {
            for (QCheckBox* box : frame->findChildren<QCheckBox*>())
                box->setChecked(on);
        };
        connect(all, &QPushButton::clicked, this, [checkAll] { checkAll(true); });
        connect(none, &QPushButton::clicked, this, [checkAll] { checkAll(false); });
    }
    layout->addLayout(lists);
    addButtons(this, layout);
}

// Appends rows without clearing earlier ones, so it is meant for one call per dialog. Without a
// view or document the lists remain empty.
void CrossCorrelateDialog::initialize(GraphView* view)
{
    GraphDocument* document = view ? view->document : nullptr;
    if (!document)
        return;
    for (int list = 1; list <= 2; ++list) {
        auto* frame = findChild<QFrame*>(QStringLiteral("traceFrame_%1").arg(list));
        if (!frame)
            continue;
        frame->layout()->addWidget(new QLabel(QStringLiteral("#    ") + tr("Title"), frame));
        for (qsizetype i = 0; i < document->traces.size(); ++i) {
            const Trace* trace = document->traces.at(i);
            QString title = trace->yColumn ? trace->yColumn->getTitle() : QString();
            if (title.isEmpty())
                title = tr("Unnamed Trace");
            // The label shows the trace's own number. The title is inserted last, so a percent
            // sign followed by a digit in it is not taken for a placeholder.
            auto* box = new QCheckBox(QStringLiteral("%1    %2").arg(trace->traceNumber).arg(title), frame);
            // The name uses the index from 0, so the first trace is trace_0 whatever number it
            // shows. Both lists use the same names; a lookup must start from the frame of the
            // wanted list.
            box->setObjectName(QStringLiteral("trace_%1").arg(i));
            frame->layout()->addWidget(box);
        }
    }
}
