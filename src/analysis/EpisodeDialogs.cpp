/*
 * Lets the user name a set of episodes, as all or as a typed list, and stores it in a flag array
 * of the view. A shared base does this for averaging, reviewing and masking; each derived
 * constructor picks its array by a pointer to member, sets up its form and then hands the widgets
 * to the base. The view must arrive through initialize before a list can reach the flags. Typed
 * text goes into the flags at once, while the text that "All" puts in waits for accept. The
 * averaging form also loads its boxes from the preferences and writes them back.
 */
#include "analysis/EpisodeDialogs.h"

#include "data/EpisodeList.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"

#include "ui_AverageDialog.h"
#include "ui_MaskSelectedDialog.h"
#include "ui_ReviewEpisodesDialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

// The eight boxes of the averaging form with their preferences.
struct AverageOption {
    QCheckBox* Ui::AverageDialog::*box;
    bool GraphPreferences::*preference;
};

constexpr AverageOption kAverageOptions[] = {
    {&Ui::AverageDialog::average, &GraphPreferences::calculateAverage},
    {&Ui::AverageDialog::errorBars, &GraphPreferences::includeErrorBars},
    {&Ui::AverageDialog::confidenceLimits, &GraphPreferences::includeConfidenceLimits},
    {&Ui::AverageDialog::SEM, &GraphPreferences::calculateEnsembleSEM},
    {&Ui::AverageDialog::SD, &GraphPreferences::calculateEnsembleSD},
    {&Ui::AverageDialog::variance, &GraphPreferences::calculateEnsembleVar},
    {&Ui::AverageDialog::residualVariance, &GraphPreferences::calculateResidualVar},
    {&Ui::AverageDialog::trialToTrialVariance, &GraphPreferences::calculateTrialToTrialVar},
};

} // namespace

// ---- Shared ----

EpisodeSelectionDialog::EpisodeSelectionDialog(QWidget* parent, Qt::WindowFlags windowFlags, Flags flagMember)
    : AnalysisFormDialog(parent, windowFlags)
    , flags(flagMember)
{
}

EpisodeSelectionDialog::~EpisodeSelectionDialog() = default;

// Called from the derived constructors after setupUi, because the widgets do not exist while the
// base constructor runs. The view is still null at this point, so the slots connected here cannot
// write flags before initialize.
void EpisodeSelectionDialog::bindEpisodeWidgets(const char* name, bool modal, QRadioButton* all,
                                                QRadioButton* selected, QLineEdit* field, QAbstractButton* ok,
                                                QAbstractButton* cancel)
{
    finishForm(name, modal, ok, cancel);
    allButton = all;
    selectedButton = selected;
    list = field;
    allButton->setChecked(true);
    selectedButton->setChecked(false);
    // The setting is read once, here. A form that keeps Ctrl+A for the field must clear it before
    // binding.
    if (yieldSelectAll)
        list->installEventFilter(this);
    connect(allButton, &QRadioButton::clicked, this, &EpisodeSelectionDialog::allClicked);
    connect(selectedButton, &QRadioButton::clicked, this, &EpisodeSelectionDialog::selectedClicked);
    connect(list, &QLineEdit::textChanged, this, &EpisodeSelectionDialog::selectedEpisodesChanged);
}

// Applies the member pointer to the current view on each call, so one base serves three arrays.
// The result is null until a view is set, and callers test for that.
QList<bool>* EpisodeSelectionDialog::flagArray() const
{
    return graphView ? &(graphView->*flags) : nullptr;
}

// Opens on the flags the view already has. If the text changes, it comes back through
// selectedEpisodesChanged, which also checks "Selected".
void EpisodeSelectionDialog::initialize(GraphView* view)
{
    graphView = view;
    selectedClicked();
}

// Puts the whole range in the field as text: 12 episodes give "1-12". The flags stay as they are
// until accept calls applyList.
void EpisodeSelectionDialog::allClicked()
{
    {
        // Without the blocker, textChanged would run selectedEpisodesChanged, which writes the
        // flags and moves the choice to "Selected". It ends with this scope, so later typing is
        // heard again.
        const QSignalBlocker blocker(list);
        list->setText(QStringLiteral("1-%1").arg(graphView ? graphView->episodeCount : 0));
    }
    // The mask form stops here and leaves the buttons as the click set them.
    if (!allSelectsText)
        return;
    list->selectAll();
    selectedButton->setChecked(false);
    allButton->setChecked(true);
}

// Turns the flags back into text, so clicking "Selected" after "All" brings back the last stored
// list.
void EpisodeSelectionDialog::selectedClicked()
{
    QString text;
    if (QList<bool>* array = flagArray())
        convertEpisodeListToString(array, text);
    // Emits textChanged only if the text differs from what the field shows; the same list is then
    // parsed back into the same array.
    list->setText(text);
    list->setFocus();
}

void EpisodeSelectionDialog::selectedEpisodesChanged(const QString& text)
{
    if (QList<bool>* array = flagArray())
        convertStringToEpisodeList(text, array);
    // setChecked does not emit clicked, so selectedClicked does not run and replace the text while
    // the user is typing.
    selectedButton->setChecked(true);
}

// Reads the field itself instead of relying on the last textChanged, since the range written by
// allClicked sent no signal.
void EpisodeSelectionDialog::applyList()
{
    if (QList<bool>* array = flagArray())
        convertStringToEpisodeList(list->text(), array);
}

bool EpisodeSelectionDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The field would take Ctrl+A for its own select-all; declining the override lets the
    // dialog's accelerator have it.
    if (watched == list && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Compares the whole combination, so Ctrl+Shift+A, for one, stays with the field.
        if (key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_A)) {
            event->ignore();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Ensemble average ----

AverageDialog::AverageDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags windowFlags)
    : EpisodeSelectionDialog(parent, windowFlags, &GraphView::episodesSelected)
    , ui(std::make_unique<Ui::AverageDialog>())
{
    ui->setupUi(this);
    bindEpisodeWidgets(name, modal, ui->all, ui->selected, ui->selectedEpisodes, ui->OK, ui->cancel);
}

// Defined here, where the form's class is complete; the header only declares it, and unique_ptr
// needs the full type to delete it. The other two forms do the same.
AverageDialog::~AverageDialog() = default;

// Replaces the base version, so the form opens on all episodes whatever the flags hold. The view
// must be set before allClicked, which reads its episode count.
void AverageDialog::initialize(GraphView* view)
{
    graphView = view;
    document = view ? view->document : nullptr;
    allClicked();
    const GraphPreferences& prefs = graphPreferences();
    for (const AverageOption& option : kAverageOptions)
        (ui.get()->*option.box)->setChecked(prefs.*option.preference);
}

// Boxes reach the preferences only here, so a cancelled form leaves those as they were.
void AverageDialog::accept()
{
    applyList();
    GraphPreferences& prefs = graphPreferences();
    for (const AverageOption& option : kAverageOptions)
        prefs.*option.preference = (ui.get()->*option.box)->isChecked();
    QDialog::accept();
}

// retranslateUi comes first because it sets the form's own texts; the ones below then replace
// them.
void AverageDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Ensemble Average"));
    ui->buttonGroup3->setTitle(tr("Average"));
    ui->all->setText(tr("All Episodes"));
    ui->selected->setText(tr("Selected"));
    ui->buttonGroup1->setTitle(tr("Display"));
    ui->average->setText(tr("Average"));
    ui->average->setToolTip(tr("Ensemble average amplitude at each point in time, calculated for selected, "
                               "non-masked episodes."));
    ui->buttonGroup2->setTitle(tr("Include"));
    ui->errorBars->setText(tr("Error Bars (\u00b1SEM)"));
    ui->errorBars->setToolTip(tr("Add error bars at every point of the ensemble average."));
    ui->confidenceLimits->setText(tr("Confidence Limits (\u00b12 SEM)"));
    ui->confidenceLimits->setToolTip(tr("Add two grey traces to the graph indicating the confidence limits of the "
                                        "ensemble average."));
    ui->buttonGroup4->setTitle(tr("Also Display"));
    ui->SEM->setText(tr("SEM (Standard Error of Mean)"));
    ui->SEM->setToolTip(tr("Standard error of the mean at each point in time, calculated for selected, non-masked "
                           "episodes."));
    ui->SD->setText(tr("SD (Standard Deviation)"));
    ui->SD->setToolTip(tr("Standard deviation at each point in time, calculated for selected, non-masked episodes."));
    ui->variance->setText(tr("Variance"));
    ui->variance->setToolTip(tr("Ensemble variance at each point in time. Use for events with generally stable "
                                "amplitude."));
    ui->residualVariance->setText(tr("Residual Variance"));
    ui->residualVariance->setToolTip(tr("Ensemble variance after subtracting the optimally scaled average from each "
                                        "episode. Consider using when events fluctuate in amplitude."));
    ui->trialToTrialVariance->setText(tr("Trial-to-Trial Variance"));
    ui->trialToTrialVariance->setToolTip(tr("Ensemble variance of : (current episode - (previous episode + next "
                                            "episode) / 2). Consider using when events run down gradually."));
    ui->cancel->setText(tr("Cancel"));
    ui->OK->setText(tr("OK"));
}

// ---- Review ----

ReviewEpisodesDialog::ReviewEpisodesDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags windowFlags)
    : EpisodeSelectionDialog(parent, windowFlags, &GraphView::episodesDisplayed)
    , ui(std::make_unique<Ui::ReviewEpisodesDialog>())
{
    ui->setupUi(this);
    bindEpisodeWidgets(name, modal, ui->all, ui->selected, ui->selectedEpisodes, ui->OK, ui->cancel);
}

ReviewEpisodesDialog::~ReviewEpisodesDialog() = default;

void ReviewEpisodesDialog::accept()
{
    // The flags must be complete before the redraw, which is to show the new choice.
    applyList();
    if (graphView)
        graphView->fullRedraw();
    QDialog::accept();
}

void ReviewEpisodesDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Review Episodes"));
    ui->buttonGroup3->setTitle(tr("Review"));
    ui->all->setText(tr("All Episodes"));
    ui->selected->setText(tr("Selected"));
    ui->cancel->setText(tr("Cancel"));
    ui->OK->setText(tr("OK"));
}

// ---- Mask ----

MaskSelectedDialog::MaskSelectedDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags windowFlags)
    : EpisodeSelectionDialog(parent, windowFlags, &GraphView::episodesMasked)
    , ui(std::make_unique<Ui::MaskSelectedDialog>())
{
    // Both settings must change before bindEpisodeWidgets, which decides there whether to install
    // the event filter.
    allSelectsText = false;
    yieldSelectAll = false;
    ui->setupUi(this);
    bindEpisodeWidgets(name, modal, ui->all, ui->selected, ui->selectedEpisodes, ui->OK, ui->cancel);
}

MaskSelectedDialog::~MaskSelectedDialog() = default;

// Stores the masks, including a range put in by "All", before the dialog closes. No redraw is
// requested here, unlike in the review form.
void MaskSelectedDialog::accept()
{
    applyList();
    QDialog::accept();
}

void MaskSelectedDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Mask Selected Episodes"));
    ui->buttonGroup3->setTitle(tr("Do not display or analyze"));
    ui->all->setText(tr("All Episodes"));
    ui->selected->setText(tr("Selected"));
    ui->cancel->setText(tr("Cancel"));
    ui->OK->setText(tr("OK"));
}
