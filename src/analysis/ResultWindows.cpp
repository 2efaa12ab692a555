/*
 * Keeps one pointer, null at first, in a function-local static that setter and getter share.
 */
#include "analysis/ResultWindows.h"

namespace {

ResultWindows*& installed()
{
    static ResultWindows* windows = nullptr;
    return windows;
}

} // namespace

ResultWindows* resultWindows()
{
    return installed();
}

void installResultWindows(ResultWindows* windows)
{
    installed() = windows;
}
