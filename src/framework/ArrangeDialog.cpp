/*
 * Sets up a dialog that offers the window layouts as buttons, each with a small picture of its
 * result. The pictures come from WindowGeometry::arrange() itself, so they follow the real layout
 * code. They are drawn once in the constructor, while the texts are set again at each language
 * change.
 */
#include "framework/ArrangeDialog.h"

#include "framework/WindowGeometry.h"

#include "ui_ArrangeDialog.h"

#include <QButtonGroup>
#include <QEvent>
#include <QPainter>
#include <QPixmap>

#include <utility>

namespace {

constexpr QSize kPictureSize(64, 48);

// A miniature screen with a few windows placed by the layout itself (worked
// out on a larger screen and scaled down, so that cascade steps show), drawn
// back to front. Piles and pairs are drawn slightly apart, so that the
// stacked windows show.
QPixmap layoutPicture(WindowGeometry::Layout layout)
{
    using WindowGeometry::Layout;
    const bool stacked = layout == Layout::Pile || layout == Layout::PairHorizontal
                         || layout == Layout::PairVertical;
    // The condition groups as (grid or stacked) ? 4 : 3. Four windows fill a grid, or give each of
    // a pair layout's two places two windows.
    const int count = layout == Layout::TileGrid || stacked ? 4 : 3;
    const QRect screen(0, 0, kPictureSize.width(), kPictureSize.height());
    const QRect area = screen.adjusted(3, 3, -3, -3);
    const QRect model(0, 0, 240, 180);
    const WindowGeometry::Arrangement arrangement = WindowGeometry::arrange(layout, model, count, false);
    // The picture's area is 58 x 42 pixels, so the scales are 58 / 240 and 42 / 180.
    const double sx = double(area.width()) / model.width();
    const double sy = double(area.height()) / model.height();
    auto scaled = [&](const QRect& r) {
        const int left = area.left() + qRound(r.left() * sx);
        const int top = area.top() + qRound(r.top() * sy);
        // QRect's right() and bottom() are inclusive, so the edge after them is scaled and 1 taken
        // off. Windows that touch in the model then touch here: columns 0-119 end at x = 31, and a
        // neighbour from 120 starts at 32.
        return QRect(QPoint(left, top), QPoint(area.left() + qRound((r.right() + 1) * sx) - 1,
                                               area.top() + qRound((r.bottom() + 1) * sy) - 1));
    };

    QPixmap picture(kPictureSize);
    // A new QPixmap has undefined contents until it is filled.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(90, 90, 90));
    painter.setBrush(QColor(200, 212, 226));
    // A one-pixel outline falls one pixel beyond the rectangle's width and height, hence the -1.
    painter.drawRect(screen.adjusted(0, 0, -1, -1));

    for (int k = 0; k < arrangement.rects.size(); ++k) {
        QRect window = scaled(arrangement.rects.at(k));
        if (stacked) {
            const int perPlace = layout == Layout::Pile ? count : count / 2;
            const int step = layout == Layout::Pile ? k : k / 2;
            // Each window is shrunk by the largest shift in its place, so the stack stays inside
            // the original rectangle. A pile of 4 shifts by 0, 2, 4 and 6 and shrinks by 6; a pair
            // shifts by 0 and 2 and shrinks by 2.
            const int spread = 2 * (perPlace - 1);
            window = QRect(window.topLeft() + QPoint(2 * step, 2 * step), window.size() - QSize(spread, spread));
        }
        window.adjust(1, 1, -1, -1);
        painter.setPen(QColor(40, 40, 40));
        painter.setBrush(Qt::white);
        painter.drawRect(window.adjusted(0, 0, -1, -1));
        painter.fillRect(QRect(window.left() + 1, window.top() + 1, window.width() - 2, 3),
                         QColor(70, 110, 170));
    }
    return picture;
}

} // namespace

ArrangeDialog::ArrangeDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , ui(std::make_unique<Ui::ArrangeDialog>())
{
    // Creates the buttons, so it must run before the table below reads their pointers.
    ui->setupUi(this);
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);

    using WindowGeometry::Layout;
    const std::pair<QAbstractButton*, Layout> buttons[] = {
        {ui->cascade, Layout::Cascade},
        {ui->pile, Layout::Pile},
        {ui->tileHorizontal, Layout::TileHorizontal},
        {ui->pairHorizontal, Layout::PairHorizontal},
        {ui->pairVertical, Layout::PairVertical},
        {ui->tileVertical, Layout::TileVertical},
        {ui->tile, Layout::TileGrid},
        {ui->cascadeVertical, Layout::CascadeVertical},
    };
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const auto& [button, layout] : buttons) {
        button->setIcon(layoutPicture(layout));
        button->setIconSize(kPictureSize);
        group->addButton(button);
    }
    languageChange();
}

// Defined here, where ui_ArrangeDialog.h makes Ui::ArrangeDialog complete, as unique_ptr needs to
// delete it.
ArrangeDialog::~ArrangeDialog() = default;

void ArrangeDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    // The base class gets every event, including the language change handled above.
    QDialog::changeEvent(event);
}

void ArrangeDialog::languageChange()
{
    ui->retranslateUi(this);
}
