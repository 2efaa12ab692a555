// Runs program texts on an interpreter of its own and gathers what they write.
#pragma once

#include "interpreter/Macro.h"

#include <QList>
#include <QString>
#include <QStringList>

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

    // Runs a text of the C flavour with a line "after" written at its end:
    // the first line of its report, or "went on" when the run wrote "after".
    QString reportOf(const QString &text)
    {
        run(text + QStringLiteral("printf(\"after\");\n"));
        if (output.split(QLatin1Char('\n')).contains(QLatin1String("after")))
            return QStringLiteral("went on");
        return reportLine();
    }
    // Runs a text in a flavour: what it wrote when expected ends a line, else
    // the first line of its report, to be compared with expected.
    QString resultFor(int flavour, const QString &text, const QString &expected)
    {
        macro.defaultFlavour = qint16(flavour);
        run(text);
        return expected.endsWith(QLatin1Char('\n')) ? output : reportLine();
    }

    // The global variable of that name that the runs left; null when there is none.
    Variable *global(const char *name)
    {
        int id = -1;
        macro.GetSymbolID(QByteArray(name), &id);
        for (qint32 i = 0; i < macro.globalCount; ++i) {
            if (macro.globalStack[std::size_t(i)].nameId == id)
                return &macro.globalStack[std::size_t(i)].variable;
        }
        return nullptr;
    }
    // Its kind; -1 when there is none.
    int kindOf(const char *name)
    {
        const Variable *v = global(name);
        return v ? v->type.code : -1;
    }
    // Its elements, or its value as one element.
    QList<double> elementsOf(const char *name)
    {
        QList<double> values;
        const Variable *v = global(name);
        if (!v)
            return values;
        if (!v->isArray()) {
            values.append(v->type.code == VariableType::Int ? v->value.intValue : v->value.doubleValue);
            return values;
        }
        for (unsigned i = 0; i < v->size(); ++i)
            values.append(v->at(i));
        return values;
    }
    // Its text: a string, or a string array's elements joined by "|".
    QString textOf(const char *name)
    {
        const Variable *v = global(name);
        if (!v)
            return QString();
        if (v->type.code == VariableType::String)
            return v->value.string ? *v->value.string : QString();
        QStringList pieces;
        for (unsigned i = 0; i < v->size(); ++i)
            pieces.append(v->stringAt(i));
        return pieces.join(QLatin1Char('|'));
    }

    Macro macro;
    QString output;
};
