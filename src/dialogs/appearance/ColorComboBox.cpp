/*
 * Offers a list of colours, each kept as item data beside its swatch and name, with an optional
 * last entry that opens a colour dialog. Index checks go through colorCount, which leaves that
 * entry out, so colours must stay ahead of it. A user's choice goes through entryActivated, which
 * emits activated with a colour; selections made in code do not emit it.
 */
#include "dialogs/appearance/ColorComboBox.h"

#include "framework/EditorDialogs.h"
#include "framework/ModalStep.h"

#include <QPainter>
#include <QPixmap>

namespace {

// insertItem stores its data argument under Qt::UserRole, so color() has to read the same role.
constexpr int kColorRole = Qt::UserRole;

QIcon swatch(const QColor& color)
{
    QPixmap pixmap(24, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(color);
    // A one-pixel outline extends one pixel past the given size, hence the minus one to keep the
    // right and bottom edges inside the pixmap.
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}

} // namespace

ColorComboBox::ColorComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, qOverload<int>(&QComboBox::activated), this, &ColorComboBox::entryActivated);
    // Remembers the last real colour selected. By the time the dialog entry is activated it is
    // already the current one, so the earlier choice could not be read from currentIndex().
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < colorCount())
            m_lastColor = model()->index(index, modelColumn());
    });
}

void ColorComboBox::setStandardColors()
{
    const struct {
        Qt::GlobalColor color;
        const char* name;
    } colors[] = {
        {Qt::black, QT_TR_NOOP("Black")},         {Qt::white, QT_TR_NOOP("White")},
        {Qt::darkGray, QT_TR_NOOP("Dark Gray")},  {Qt::gray, QT_TR_NOOP("Gray")},
        {Qt::lightGray, QT_TR_NOOP("Light Gray")}, {Qt::red, QT_TR_NOOP("Red")},
        {Qt::green, QT_TR_NOOP("Green")},         {Qt::blue, QT_TR_NOOP("Blue")},
        {Qt::cyan, QT_TR_NOOP("Cyan")},           {Qt::magenta, QT_TR_NOOP("Magenta")},
        {Qt::yellow, QT_TR_NOOP("Yellow")},       {Qt::darkRed, QT_TR_NOOP("Dark Red")},
        {Qt::darkGreen, QT_TR_NOOP("Dark Green")}, {Qt::darkBlue, QT_TR_NOOP("Dark Blue")},
        {Qt::darkCyan, QT_TR_NOOP("Dark Cyan")},  {Qt::darkMagenta, QT_TR_NOOP("Dark Magenta")},
        {Qt::darkYellow, QT_TR_NOOP("Dark Yellow")},
    };
    for (const auto& entry : colors)
        insertColor(QColor(entry.color), tr(entry.name));
}

void ColorComboBox::setColorDialogEnabled(bool enabled)
{
    // Without this return a second enable would add another dialog entry, and a second disable
    // would remove a colour.
    if (enabled == m_dialogEntry)
        return;
    // Set before addItem, because adding to an empty box selects the new entry at once and
    // colorCount must already exclude it.
    m_dialogEntry = enabled;
    if (enabled)
        addItem(tr("Other..."));
    else
        removeItem(count() - 1);
}

int ColorComboBox::colorCount() const
{
    return count() - (m_dialogEntry ? 1 : 0);
}

void ColorComboBox::insertColor(const QColor& color, const QString& name, int index)
{
    if (index < 0 || index > colorCount())
        index = colorCount();
    insertItem(index, swatch(color), name, color);
    // If the dialog entry was added first, it is current. Inserting the first colour at 0 moves it
    // to index 1, which equals colorCount, so the selection passes to the colour.
    if (currentIndex() < 0 || currentIndex() >= colorCount())
        setCurrentIndex(index);
}

void ColorComboBox::removeColor(int index)
{
    if (index < 0 || index >= colorCount())
        return;
    removeItem(index);
}

QColor ColorComboBox::color(int index) const
{
    if (index < 0 || index >= colorCount())
        return {};
    return itemData(index, kColorRole).value<QColor>();
}

QColor ColorComboBox::currentColor() const
{
    return color(currentIndex());
}

void ColorComboBox::setCurrentColor(const QColor& wanted)
{
    for (int i = 0; i < colorCount(); ++i) {
        if (color(i) == wanted) {
            setCurrentIndex(i);
            return;
        }
    }
    // A colour not in the list is added after the others, named by its hex code.
    insertColor(wanted, wanted.name());
    setCurrentIndex(colorCount() - 1);
}

void ColorComboBox::entryActivated(int index)
{
    if (index >= 0 && index < colorCount()) {
        emit activated(color(index));
        return;
    }
    if (!m_dialogEntry || index != count() - 1)
        return;
    // With no earlier colour this is -1, for which color() returns an invalid colour and the
    // dialog starts at black.
    const int previous = m_lastColor.isValid() ? m_lastColor.row() : -1;
    const QColor initial = color(previous);
    const QColor chosen = runModal([&] { return EditorDialogs::getColor(initial.isValid() ? initial : QColor(Qt::black), this); });
    if (!chosen.isValid()) {
        // On cancel the selection leaves the dialog entry and no colour is emitted.
        setCurrentIndex(previous);
        return;
    }
    // Taken before the insertion, so it is the slot just ahead of the dialog entry.
    const int at = colorCount();
    insertColor(chosen, chosen.name(), at);
    setCurrentIndex(at);
    emit activated(chosen);
}
