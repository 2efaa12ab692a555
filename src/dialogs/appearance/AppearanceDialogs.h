#pragma once

// Installs the appearance dialogs of this library into the view's dialog factory, in place
// of its stand-ins.
void registerAppearanceDialogs();
