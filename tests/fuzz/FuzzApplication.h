#pragma once
// The graph application for fuzz targets: made once and never destroyed, so
// that no settings are written.

#include "application/VespolarApplication.h"

#include <QByteArray>

inline VespolarApplication &fuzzApplication(const char *targetName)
{
    static VespolarApplication *app = [targetName] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static QByteArray name(targetName);
        static char *argv[] = { name.data(), nullptr };
        auto *made = new VespolarApplication(QStringLiteral("Vespolar"), argc, argv);
        made->setQuitOnLastWindowClosed(false);
        made->setGlobalValues();
        made->createWindowManager();
        made->createInterpreter();
        made->createTextBuffer();
        return made;
    }();
    return *app;
}
