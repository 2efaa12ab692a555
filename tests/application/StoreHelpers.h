#pragma once

// The settings store that the application's preferences live in, for the tests of this folder.

#include "framework/Settings.h"
#include "framework/WindowManagerApplication.h"

inline Settings store()
{
    return Settings(gDomainName, QString::fromLatin1(kVespolarProduct));
}

inline void clearStore()
{
    Settings settings = store();
    settings.clear();
    settings.sync();
}
