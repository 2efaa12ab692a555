/*
 * Sends font and colour requests to an installed runner, or to Qt's own dialogs while the runner
 * is empty. Each runner sits in a function-local static, built on first use.
 */
#include "framework/EditorDialogs.h"

#include <QColorDialog>
#include <QFontDialog>

namespace EditorDialogs {

namespace {

FontRunner& fontRunner()
{
    static FontRunner runner;
    return runner;
}

ColorRunner& colorRunner()
{
    static ColorRunner runner;
    return runner;
}

} // namespace

QFont getFont(const QFont& initial, QWidget* parent, bool* accepted)
{
    if (fontRunner())
        return fontRunner()(initial, parent, accepted);
    return QFontDialog::getFont(accepted, initial, parent);
}

QColor getColor(const QColor& initial, QWidget* parent)
{
    if (colorRunner())
        return colorRunner()(initial, parent);
    return QColorDialog::getColor(initial, parent);
}

FontRunner setFontRunner(FontRunner runner)
{
    // The old runner is moved out before the new one takes its place, so the caller can hand it
    // back later.
    FontRunner previous = std::move(fontRunner());
    fontRunner() = std::move(runner);
    return previous;
}

ColorRunner setColorRunner(ColorRunner runner)
{
    ColorRunner previous = std::move(colorRunner());
    colorRunner() = std::move(runner);
    return previous;
}

} // namespace EditorDialogs
