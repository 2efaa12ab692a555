/*
 * Switches three event flags on the view and redraws the graph on each toggle, so OK has nothing
 * left to apply. The boxes form a chain, in which notes need markers and cascading needs notes,
 * and a box is greyed out when one it depends on is turned off. initialize supplies the view;
 * until then the slots only update the enabled state of the boxes.
 */
#include "dialogs/appearance/EventMarkersDialog.h"

#include "graph-view/GraphView.h"

#include "ui_EventMarkersDialog.h"

#include <QEvent>

EventMarkersDialog::EventMarkersDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::EventMarkersDialog>())
{
    ui->setupUi(this);
    setObjectName(QString::fromLatin1(name ? name : "EventMarkersDialog"));
    setModal(modal);
    // Works on a copy of the label's palette and changes only the text colour, to dark blue, so
    // its other colours stay as they were.
    QPalette explanation = ui->textLabel1_2->palette();
    explanation.setColor(QPalette::WindowText, QColor(0, 0, 128));
    ui->textLabel1_2->setPalette(explanation);
    // Runs before the connections below, so setting up the texts cannot reach the slots.
    languageChange();
    connect(ui->cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->showEventMarkers, &QCheckBox::toggled, this, &EventMarkersDialog::showEventMarkersClicked);
    connect(ui->showEventNotes, &QCheckBox::toggled, this, &EventMarkersDialog::showEventNotesClicked);
    connect(ui->cascadeEventNotes, &QCheckBox::toggled, this, &EventMarkersDialog::cascadeNotesClicked);
}

EventMarkersDialog::~EventMarkersDialog() = default;

// Qt sends LanguageChange when the application's translator changes. The texts are set again
// first, then the event goes on to QDialog, which still has to see it and all other change events.
void EventMarkersDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void EventMarkersDialog::languageChange()
{
    // The form's own texts are loaded first, so that the ones set below replace them.
    ui->retranslateUi(this);
    setWindowTitle(tr("Event Markers"));
    ui->textLabel1_2->setText(tr("Event markers (tags) indicate the time at which\n"
                                 "something occurred during data acquisition.\n\n"
                                 "The user typically entered a short note describing\n"
                                 "each event as it occurred. These notes can't be edited."));
    ui->showEventMarkers->setText(tr("Show Event Markers"));
    ui->showEventMarkers->setToolTip(tr("A vertical gray line is drawn on the graph marking each event"));
    ui->showEventNotes->setText(tr("Show Event Notes"));
    ui->showEventNotes->setToolTip(tr("Each event's note is written at the top of the graph"));
    ui->cascadeEventNotes->setText(tr("Cascade Notes Down the Graph"));
    ui->cascadeEventNotes->setToolTip(
        tr("This prevents notes from overwriting each other, but may interfere with the graph"));
    ui->cancel->setText(tr("Cancel"));
    ui->ok->setText(tr("OK"));
}

void EventMarkersDialog::initialize(GraphView* view)
{
    graphView = view;
    if (!view)
        return;
    // Markers off disables both dependent boxes. With markers on but notes off, only the cascade
    // box is disabled, by the second test.
    if (!view->eventsDisplayed) {
        ui->showEventNotes->setEnabled(false);
        ui->cascadeEventNotes->setEnabled(false);
    }
    if (!view->eventNotesDisplayed)
        ui->cascadeEventNotes->setEnabled(false);
}

void EventMarkersDialog::showEventMarkersClicked(bool on)
{
    // The boxes are updated before the view is checked, so they follow the marker box even when
    // there is no graph to redraw.
    ui->showEventNotes->setEnabled(on);
    ui->cascadeEventNotes->setEnabled(on);
    if (!graphView)
        return;
    graphView->eventsDisplayed = on;
    graphView->fullRedraw();
}

void EventMarkersDialog::showEventNotesClicked(bool on)
{
    ui->cascadeEventNotes->setEnabled(on);
    if (!graphView)
        return;
    // The flag is set before the redraw, which would otherwise still show the old state.
    graphView->eventNotesDisplayed = on;
    graphView->fullRedraw();
}

void EventMarkersDialog::cascadeNotesClicked(bool on)
{
    if (!graphView)
        return;
    graphView->eventNotesCascade = on;
    graphView->fullRedraw();
}
