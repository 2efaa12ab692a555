/*
 * Builds two live readout dialogs and one options form. The readouts share a base class whose
 * label pointers stay null until a derived constructor has set up its form and called bindReadout;
 * only then may languageChange run. After construction placeBeside positions the dialog and fills
 * in the view's units, and updateMousePosition, connected to a view signal by GraphView, rewrites
 * the values as the mouse moves. The options form only sets its texts and buttons;
 * GraphView::getMouseMeasureOptions reads the choices from its widgets by name.
 */
#include "analysis/MouseDialogs.h"

#include "analysis/RangeDialog.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include "ui_MouseDialog.h"
#include "ui_MouseMeasureDialog.h"
#include "ui_PointDialog.h"

#include <QEvent>

namespace {

// Wires the readout members to a form's widgets; ok accepts.
template <class Form>
void bindReadout(LiveReadoutDialog* dialog, Form& ui)
{
    // The template lets two unrelated generated forms fill the same base members; it compiles only
    // for a form with these widget names.
    dialog->messageLabel = ui.messageLabel;
    dialog->XPosition = ui.XPosition;
    dialog->XUnitsLabel = ui.XUnitsLabel;
    dialog->YPosition = ui.YPosition;
    dialog->YUnitsLabel = ui.YUnitsLabel;
    dialog->ok = ui.ok;
    QObject::connect(ui.ok, &QPushButton::clicked, dialog, &QDialog::accept);
}

} // namespace

LiveReadoutDialog::LiveReadoutDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
}

void LiveReadoutDialog::changeEvent(QEvent* event)
{
    // languageChange is virtual, so a switch of language refreshes the derived form's texts as
    // well.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void LiveReadoutDialog::languageChange()
{
    messageLabel->setText(tr("Measure Mouse Click Position"));
    messageLabel->setToolTip(tr("To set range, type, or move min and max cursor, or drag out a range in x-axis"));
    // Placeholders: a language change puts the readout back to 0 until the next mouse move writes
    // values again.
    XPosition->setText(tr("0"));
    XUnitsLabel->setText(tr("ms"));
    YPosition->setText(tr("0"));
    YUnitsLabel->setText(tr("pA"));
}

void LiveReadoutDialog::updateMousePosition(double x, double y, QString& units)
{
    // Three significant digits: 1234.5 shows as 1.23e+03 and 0.012345 as 0.0123.
    XPosition->setText(QString::number(x, 'g', 3));
    YPosition->setText(QString::number(y, 'g', 3));
    YUnitsLabel->setText(units);
}

void LiveReadoutDialog::placeBeside(GraphView* view, LivePlacement beside)
{
    const GraphPreferences& prefs = graphPreferences();
    placeLiveDialog(this, view, QPoint(prefs.rangeDialogLocationX, prefs.rangeDialogLocationY), beside);
    // Needed after construction, which leaves the placeholders ms and pA in place.
    XUnitsLabel->setText(view->xDisplayUnits.convertToString(false));
    YUnitsLabel->setText(view->frontGroupView->yDisplayUnits.convertToString(false));
}

PointDialog::PointDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : LiveReadoutDialog(parent, name, modal, flags), ui(std::make_unique<Ui::PointDialog>())
{
    ui->setupUi(this);
    setObjectName(QString::fromLatin1(name));
    // Must come before languageChange, which writes through the pointers it sets.
    bindReadout(this, *ui);
    cancel = ui->cancel;
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Called from the constructor of PointDialog itself, so the virtual call already reaches the
    // version below.
    languageChange();
}

PointDialog::~PointDialog() = default;

void PointDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("PointDialog"));
    // After retranslateUi, so the shared texts win over those of the form.
    LiveReadoutDialog::languageChange();
    ui->cancel->setText(tr("Cancel"));
    ui->ok->setText(tr("OK"));
}

MouseDialog::MouseDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : LiveReadoutDialog(parent, name, modal, flags), ui(std::make_unique<Ui::MouseDialog>())
{
    ui->setupUi(this);
    setObjectName(QString::fromLatin1(name));
    bindReadout(this, *ui);
    languageChange();
}

MouseDialog::~MouseDialog() = default;

void MouseDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("MouseDialog"));
    LiveReadoutDialog::languageChange();
    ui->ok->setText(tr("Done"));
}

MouseMeasureDialog::MouseMeasureDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AnalysisFormDialog(parent, flags), ui(std::make_unique<Ui::MouseMeasureDialog>())
{
    ui->setupUi(this);
    finishForm(name, modal, ui->ok, ui->cancel);
}

MouseMeasureDialog::~MouseMeasureDialog() = default;

void MouseMeasureDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Mouse Measurement"));
    ui->buttonGroup1->setTitle(tr("Measure"));
    // The object names of these buttons are looked up by getMouseMeasureOptions; a renamed one is
    // not found and its choice is silently passed over.
    ui->position->setText(tr("Location of mouse click"));
    ui->position->setToolTip(tr("Measure x and y location of mouse click"));
    ui->distance->setText(tr("Distance between two clicks"));
    ui->distance->setToolTip(tr("Measure delta-x and delta-y distances between two mouse clicks"));
    ui->amplitudeDifference->setText(tr("Amplitude difference between clicks"));
    ui->amplitudeDifference->setToolTip(
        tr("Measure the amplitude difference between two mouse clicks for every displayed trace in a group"));
    ui->amplitude->setText(tr("Amplitude at mouse click"));
    ui->amplitude->setToolTip(tr("Measure the amplitude at the mouse click for every displayed trace in a group"));
    ui->X_only->setText(tr("X Only"));
    ui->Y_only->setText(tr("Y Only"));
    ui->both->setText(tr("X and Y"));
    ui->bypass->setText(tr("'Mouse Measure' toolbar button\nbypasses this dialog"));
    ui->bypass->setToolTip(tr("To simplify routine analysis, clicking the 'Mouse Measure' button in the analysis "
                              "toolbar will bypass this dialog"));
    ui->cancel->setText(tr("Cancel"));
    ui->ok->setText(tr("OK"));
}
