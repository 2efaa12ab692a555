/*
 * Builds the form of a graph window: the button icons are painted in code, setupUi creates the
 * widgets, and the constructor then adds icons, connections and texts. The widgets exist only
 * after setupUi, so nothing may touch them earlier. The file-name switch ends in virtual slots
 * that only log a warning here, leaving the effect to a subclass. A language change reported by Qt
 * sets the form's texts again through languageChange.
 */
#include "graph-window/GraphLayout.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

QPixmap transparentPixmap(int size)
{
    // A new QPixmap has undefined content, so it must be filled before anything is painted on it.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap triangle(bool pointingRight)
{
    QPixmap pixmap = transparentPixmap(11);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x40, 0x40, 0x40));
    QPolygonF shape;
    if (pointingRight)
        shape << QPointF(2, 0.5) << QPointF(10, 5.5) << QPointF(2, 10.5);
    else
        shape << QPointF(0.5, 9) << QPointF(5.5, 1) << QPointF(10.5, 9);
    painter.drawPolygon(shape);
    return pixmap;
}

QPixmap informationIcon()
{
    QPixmap pixmap = transparentPixmap(23);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1a, 0x3f, 0x9c), 1.0));
    painter.setBrush(QColor(0x2f, 0x6f, 0xe0));
    painter.drawEllipse(QRectF(1.5, 1.5, 20, 20));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(10, 5, 3, 3));
    painter.drawRect(QRectF(10, 9.5, 3, 8));
    return pixmap;
}

QPixmap gridIcon()
{
    QPixmap pixmap = transparentPixmap(19);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    painter.setBrush(Qt::white);
    // Two columns of three cells.
    for (int row = 0; row < 3; ++row) {
        // The steps of 8 and 5 equal the cell size, so neighbours share a border line. The last
        // outline ends at 17 in both directions (1 + 8 + 8 and 2 + 10 + 5), inside the 19-pixel
        // pixmap.
        for (int column = 0; column < 2; ++column)
            painter.drawRect(1 + column * 8, 2 + row * 5, 8, 5);
    }
    return pixmap;
}

// Widest the comment field grows to show its whole text.
constexpr int kCommentFieldMaximum = 420;

// Widens the comment field to its text, within the bound; a text set for the field (not
// typed into it) shows from its start.
void fitCommentField(QLineEdit* field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    const QMargins margins = field->textMargins() + field->contentsMargins();
    // Blanks that pad a recording's fixed-width comment take no room.
    QString shown = field->text();
    // Only the measured copy is shortened; the field keeps its blanks.
    while (!shown.isEmpty() && shown.back().isSpace())
        shown.chop(1);
    // The line edit keeps a margin of 2 pixels on each side of its text.
    const int text = field->fontMetrics().horizontalAdvance(shown) + 4 + margins.left() + margins.right()
        + field->fontMetrics().averageCharWidth();
    const QSize size
        = field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, field->sizeHint().height()), field);
    // This is a minimum, so the layout may still give the field more room. A text needing 600
    // pixels asks for 420, one needing 100 asks for 100, and a shorter text lowers the minimum
    // again.
    field->setMinimumWidth(std::min(size.width(), kCommentFieldMaximum));
    // Typing marks the field as modified and setText clears that mark, so the cursor does not jump
    // to the start under the user's hands.
    if (!field->isModified())
        field->setCursorPosition(0);
}

} // namespace

GraphLayout::GraphLayout(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("GraphLayout") : name);
    image0 = triangle(true);
    image1 = triangle(false);
    image2 = informationIcon();
    image3 = gridIcon();

    setupUi(this);
    // setupUi names the window after the form; the given name stays.
    setObjectName(name.isEmpty() ? QStringLiteral("GraphLayout") : name);
    fileNameShownButton->setIcon(QIcon(image0));
    fileNameHiddenButton->setIcon(QIcon(image1));
    showGraphInformationButton->setIcon(QIcon(image2));
    showSpreadsheetButton->setIcon(QIcon(image3));
    comment->setCursorPosition(comment->text().size());
    // Connected before languageChange runs below, so a text change made there is fitted as well.
    connect(comment, &QLineEdit::textChanged, this, [this] { fitCommentField(comment); });

    setMinimumSize(362, 151);
    // During construction this virtual call reaches GraphLayout's own version, not a subclass
    // override.
    languageChange();
    // Each dimension takes the larger value: at least 647 by 557, more where the layout needs it.
    resize(minimumSizeHint().expandedTo(QSize(647, 557)));

    // Each button stands for the present state, so a click on it asks for the opposite one. The
    // lambdas make virtual calls, so a subclass override runs.
    connect(fileNameHiddenButton, &QToolButton::clicked, this, [this] { showFileName(); });
    connect(fileNameShownButton, &QToolButton::clicked, this, [this] { hideFileName(); });
}

GraphLayout::~GraphLayout() = default;

void GraphLayout::showFileName()
{
    qWarning("GraphLayout::showFileName(): Not implemented yet");
}

void GraphLayout::hideFileName()
{
    qWarning("GraphLayout::hideFileName(): Not implemented yet");
}

void GraphLayout::languageChange()
{
    retranslateUi(this);
}

void GraphLayout::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}
