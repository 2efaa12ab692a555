/*
 * Runs the preferences form: it builds the controls, connects the buttons and refills the two
 * number lists when the language changes. Each colour button leads to a small slot that hands
 * chooseColor a reference to one field of the preference record, together with whether existing
 * graphs need a redraw for it. The other controls are only shown here; the application's
 * preferences method fills them before the dialog runs and reads them after OK. That method also
 * turns list positions into values, so the order of the items built here has to agree with it.
 */
#include "application/VespolarPreferencesDialog.h"

#include "framework/EditorDialogs.h"
#include "graph-window/VespolarPreferences.h"

#include <algorithm>

VespolarPreferencesDialog::VespolarPreferencesDialog(QWidget* parent, const QString& name, bool modal,
                                                     Qt::WindowFlags flags)
    : FormDialog(parent, flags)
{
    // Must come first: it creates the buttons that the connections below use.
    setupUi(this);
    finishForm(name, modal);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(traceColor, &QAbstractButton::clicked, this, &VespolarPreferencesDialog::setGraphTraceColor);
    connect(axisLineColor, &QAbstractButton::clicked, this, &VespolarPreferencesDialog::setAxisLineColor);
    connect(exponentialFitColor, &QAbstractButton::clicked, this,
            &VespolarPreferencesDialog::setExponentialFitColor);
    connect(paperColor, &QAbstractButton::clicked, this, &VespolarPreferencesDialog::setGraphPaperColor);
    connect(axisLabelColor, &QAbstractButton::clicked, this, &VespolarPreferencesDialog::setAxisLabelColor);
    connect(linearFitColor, &QAbstractButton::clicked, this, &VespolarPreferencesDialog::setLinearFitColor);
    connect(titleColor, &QAbstractButton::clicked, this, &VespolarPreferencesDialog::setGraphTitleColor);
    connect(notesColor, &QAbstractButton::clicked, this, &VespolarPreferencesDialog::setGraphNotesColor);
    connect(generalFitColor, &QAbstractButton::clicked, this, &VespolarPreferencesDialog::setGeneralFitColor);
}

void VespolarPreferencesDialog::chooseColor(QColor& field, bool drawnByEveryGraph)
{
    // Cancelling the colour panel gives an invalid colour, and then the field and the flag both
    // stay as they were.
    const QColor chosen = EditorDialogs::getColor(field, this);
    if (!chosen.isValid())
        return;
    field = chosen;
    // The flag is only raised here, never lowered, so a later choice that needs no redraw cannot
    // cancel an earlier one that does.
    if (drawnByEveryGraph)
        vespolarPreferences().graphColorsChanged = true;
}

void VespolarPreferencesDialog::setGraphTraceColor()
{
    // With false the flag stays untouched, so choosing this colour does not by itself make
    // preferences redraw the open graphs.
    chooseColor(vespolarPreferences().defaultTraceColor, false);
}

void VespolarPreferencesDialog::setAxisLineColor()
{
    chooseColor(vespolarPreferences().axisLineColor, true);
}

void VespolarPreferencesDialog::setExponentialFitColor()
{
    chooseColor(vespolarPreferences().exponentialFitColor, false);
}

void VespolarPreferencesDialog::setGraphPaperColor()
{
    // With true, preferences redraws all graphs after OK, even if this is the only thing changed.
    chooseColor(vespolarPreferences().graphPaperColor, true);
}

void VespolarPreferencesDialog::setAxisLabelColor()
{
    chooseColor(vespolarPreferences().axisLabelColor, false);
}

void VespolarPreferencesDialog::setLinearFitColor()
{
    chooseColor(vespolarPreferences().linearFitColor, false);
}

void VespolarPreferencesDialog::setGraphTitleColor()
{
    chooseColor(vespolarPreferences().titleColor, true);
}

void VespolarPreferencesDialog::setGraphNotesColor()
{
    chooseColor(vespolarPreferences().notesColor, true);
}

void VespolarPreferencesDialog::setGeneralFitColor()
{
    chooseColor(vespolarPreferences().generalFitColor, false);
}

void VespolarPreferencesDialog::languageChange()
{
    retranslateUi(this);
    // The items are texts of their own; a language change keeps the choices.
    const int toolbars = numberOfToolbars->currentIndex();
    numberOfToolbars->clear();
    for (int count = 0; count <= 4; ++count)
        numberOfToolbars->addItem(QString::number(count));
    // Item and count are the same number here, 0 to 4. If the list was empty before, the saved
    // index is -1 and the first item is chosen.
    numberOfToolbars->setCurrentIndex(std::max(toolbars, 0));
    const int figures = significantFigures->currentIndex();
    significantFigures->clear();
    // Fifteen items, from 2 to 16, so item 0 stands for 2 figures. The offset of 2 in preferences
    // depends on this start.
    for (int count = 2; count <= 16; ++count)
        significantFigures->addItem(QString::number(count));
    significantFigures->setCurrentIndex(std::max(figures, 0));
}

