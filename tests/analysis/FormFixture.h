#pragma once

// Comparing the texts of an analysis form with a list of expected ones (the probes
// themselves are in FormProbes.h).

#include "FormProbes.h"

#include <QStringList>

// The first child whose text, or tool tip, differs from the one given, as
// "name: shown, not expected"; empty when all match. pairs holds child names and texts.
inline QString firstMismatch(QWidget* dialog, const QStringList& pairs, bool toolTips = false)
{
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        QWidget* widget = dialog->findChild<QWidget*>(pairs.at(i));
        const QString shown = !toolTips ? textOf(dialog, pairs.at(i))
                              : widget  ? widget->toolTip()
                                        : QStringLiteral("<none>");
        if (shown != pairs.at(i + 1))
            return pairs.at(i) + QStringLiteral(": \"") + shown + QStringLiteral("\", not \"") + pairs.at(i + 1)
                   + QLatin1Char('"');
    }
    return {};
}
