#include "graph-window/AboutVespolarDialog.h"

#include "calculator/VesCalcMenus.h"
#include "framework/WindowManagerApplication.h"

#include "ui_AboutVespolarDialog.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

AboutVespolarDialog::AboutVespolarDialog(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , ui(std::make_unique<Ui::AboutVespolarDialog>())
{
    ui->setupUi(this);
    if (!name.isEmpty())
        setObjectName(name);
    setModal(modal);
    setFixedSize(650, 295);
    languageChange();

    connect(ui->acknowledgments, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->acknowledgments, &QPushButton::clicked, this, &AboutVespolarDialog::show_acknowledgments);
    connect(ui->tech_support, &QPushButton::clicked, this, &AboutVespolarDialog::launch_techSupport);
    connect(ui->tech_support, &QPushButton::clicked, this, &QDialog::reject);
}

AboutVespolarDialog::~AboutVespolarDialog() = default;

void AboutVespolarDialog::setBackgroundPicture(const QString& path)
{
    const QPixmap original(path);
    if (original.isNull())
        return;
    // The picture at the box's height, its last column drawn out over the rest of the width,
    // so that it never repeats.
    const QPixmap picture = original.scaledToHeight(height(), Qt::SmoothTransformation);
    QPixmap background(size());
    background.fill(Qt::black);
    QPainter painter(&background);
    painter.drawPixmap(0, 0, picture);
    if (picture.width() < width())
        painter.drawPixmap(QRect(picture.width(), 0, width() - picture.width(), height()), picture,
                           QRect(picture.width() - 1, 0, 1, picture.height()));
    painter.end();
    QPalette palette = this->palette();
    palette.setBrush(QPalette::Window, QBrush(background));
    setPalette(palette);
    setAutoFillBackground(true);
}

void AboutVespolarDialog::setVersionText(const QString& text, const QFont& font)
{
    ui->version->setText(text);
    ui->version->setFont(font);
}

void AboutVespolarDialog::show_acknowledgments()
{
    const QString text =
        tr("<p>Vespolar owes much to the many people who supported it, advised on it and tested it in their "
           "laboratories. Thank you all.</p>");
    WindowManagerApplication* app = wmApp();
    if (app)
        app->dialogShowing = true;
    // No parent: the about box is already on its way out.
    QMessageBox::about(nullptr, tr("Vespolar"), text);
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
}

void AboutVespolarDialog::launch_techSupport()
{
    CalcLinks::open(QString::fromLatin1(CalcLinks::kSupportMailUrl), this);
}

void AboutVespolarDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void AboutVespolarDialog::languageChange()
{
    const QString version = ui->version->text();
    ui->retranslateUi(this);
    // The caller's version text outlives a change of language.
    if (!version.isEmpty())
        ui->version->setText(version);
    // The buttons keep their places; where the box's font is wider here than the one they
    // were measured for, a text gets a smaller size rather than being cut off.
    for (QPushButton* button : {ui->acknowledgments, ui->tech_support}) {
        QFont font = this->font();
        const int room = button->width() - 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin);
        while (font.pointSize() > 8 && QFontMetrics(font).horizontalAdvance(button->text()) > room)
            font.setPointSize(font.pointSize() - 1);
        button->setFont(font);
    }
}
