#pragma once

// Catches the URLs handed to the URL handler while it lives, and puts the handler back.

#include "calculator/VesCalcMenus.h"

#include <QStringList>

class UrlCatcher
{
public:
    UrlCatcher()
        : previous(CalcLinks::launcher())
    {
        CalcLinks::launcher() = [this](const QString& url, QWidget*) {
            urls << url;
            return 0;
        };
    }
    ~UrlCatcher() { CalcLinks::launcher() = previous; }
    UrlCatcher(const UrlCatcher&) = delete;
    UrlCatcher& operator=(const UrlCatcher&) = delete;

    QStringList urls;  // in the order handed over

private:
    CalcLinks::Launcher previous;
};
