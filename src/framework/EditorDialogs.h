#pragma once

#include <QColor>
#include <QFont>

#include <functional>

class QWidget;

// The font and colour dialogs of the Format menu, replaceable so that tests
// can answer them.
namespace EditorDialogs {

// Shows a font dialog; *accepted tells whether the user chose a font.
using FontRunner = std::function<QFont(const QFont& initial, QWidget* parent, bool* accepted)>;
// Shows a colour dialog; an invalid colour means cancelled.
using ColorRunner = std::function<QColor(const QColor& initial, QWidget* parent)>;

QFont getFont(const QFont& initial, QWidget* parent, bool* accepted);
QColor getColor(const QColor& initial, QWidget* parent);

// Replace the dialogs; an empty runner restores the toolkit's. Each returns
// the runner installed before.
FontRunner setFontRunner(FontRunner runner);
ColorRunner setColorRunner(ColorRunner runner);

} // namespace EditorDialogs
