/*
 * Fills the designer form with the scaled picture and version, then wires each button to its
 * action followed by reject. The links open through CalcLinks, while the acknowledgments appear in
 * a message box over this dialog. A language change sets the form's texts again.
 */
#include "calculator/AboutVesCalcDialog.h"

#include "calculator/VesCalcApplication.h"
#include "calculator/VesCalcMenus.h"
#include "framework/PlatformUtilities.h"

#include "ui_AboutVesCalcDialog.h"

#include <QEvent>
#include <QMessageBox>
#include <QPixmap>

AboutVesCalcDialog::AboutVesCalcDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , ui(std::make_unique<Ui::AboutVesCalcDialog>())
{
    ui->setupUi(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    const QPixmap picture(VesCalcApplication::resourcesFolder() + QStringLiteral("/vescalc-splash.png"));
    // A missing picture file leaves the form's label as it is.
    if (!picture.isNull())
        ui->picture->setPixmap(picture.scaled(ui->picture->minimumSize(), Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation));
    ui->version->setText(tr("Version ") + vespolarVersion());
    ui->version->setFont(VesCalcApplication::dialogFont(0));

    connect(ui->tech_support, &QPushButton::clicked, this, [this] {
        launch_techSupport();
        reject();
    });
    connect(ui->vescalc_webpage, &QPushButton::clicked, this, [this] {
        launch_VesCalcWebPage();
        reject();
    });
    connect(ui->acknowledgments, &QPushButton::clicked, this, [this] {
        show_acknowledgments();
        reject();
    });
    // Comes last, since the size hint depends on the picture and texts set above.
    setFixedSize(sizeHint());
}

// Defined here because unique_ptr needs the complete form class to delete it, and the header only
// declares that class.
AboutVesCalcDialog::~AboutVesCalcDialog() = default;

void AboutVesCalcDialog::show_acknowledgments()
{
    const QString text =
        tr("<p>\"VesCalculator\" is a spin-off from a commercial scientific data acquisition and analysis "
           "application, Vespolar.</p><p>A free demo of Vespolar is available at %1.</p>"
           "<p>VesCalculator was written using the Qt framework (%2).</p>")
            .arg(QString::fromLatin1(CalcLinks::kMakerUrl), QString::fromLatin1(CalcLinks::kQtUrl));
    VesCalcApplication* app = calcApp();
    // Stays set while the box runs its own event loop and through the update events after it, and
    // is cleared only then.
    if (app)
        app->dialogShowing = true;
    QMessageBox::about(this, tr("VesCalculator"), text);
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
}

void AboutVesCalcDialog::launch_techSupport()
{
    CalcLinks::openOrWarn(QString::fromLatin1(CalcLinks::kSupportMailUrl), this);
}

void AboutVesCalcDialog::launch_VesCalcWebPage()
{
    CalcLinks::openOrWarn(QString::fromLatin1(CalcLinks::kDocumentationUrl), this);
}

void AboutVesCalcDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void AboutVesCalcDialog::languageChange()
{
    // This puts the designer's texts back, the version label's included, so the version has to be
    // written again afterwards.
    ui->retranslateUi(this);
    ui->version->setText(tr("Version ") + vespolarVersion());
}
