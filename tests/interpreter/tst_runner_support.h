// Runs program texts on an interpreter of its own and gathers what they write.
#pragma once

#include "interpreter/Macro.h"

#include <QString>

struct ProgramRunner
{
    ProgramRunner()
    {
        macro.defaultFlavour = Flavour::C;
        QObject::connect(
            &macro, &Macro::writeString, [this](short before, short after, QString &piece) {
                output += QString(qMax<int>(before, 0), QLatin1Char('\n')) + piece
                    + QString(qMax<int>(after, 0), QLatin1Char('\n'));
            });
    }
    ProgramRunner(const ProgramRunner &) = delete;
    ProgramRunner &operator=(const ProgramRunner &) = delete;

    QString run(const QString &text)
    {
        output.clear();
        macro.Evaluate(text);
        return output;
    }
    // The first line of the first report.
    QString reportLine() const { return output.section(QLatin1Char('\n'), 1, 1); }

    Macro macro;
    QString output;
};
