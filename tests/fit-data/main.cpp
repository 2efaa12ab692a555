// fit-data [--method general|exponential] [--equation TEXT] [--start v1,v2,...]
//          [--exponentials N] [--constant] [--faster] FILE
// Builds a graph of the points of FILE (one x and one y per line, or a NIST reference
// file's data section) and runs the general or the exponential fit on it, headless, as the
// Analyze menu runs it. Prints one JSON object: parameters, criterion, evaluations,
// converged, reason, milliseconds. Exits 0 after a fit; 1 with a message on standard error
// when the file, the equation or the options are refused; 2 on a wrong command line.

#include "FitRun.h"

#include "graph-commands/GraphMacro.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: fit-data [--method general|exponential] [--equation TEXT] [--start v1,v2,...] "
                         "[--exponentials N] [--constant] [--faster] FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    FitRequest request;
    QString path;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--method") && hasValue) {
            const QString method = args.at(++i);
            if (method != QLatin1String("general") && method != QLatin1String("exponential"))
                return usage();
            request.exponential = method == QLatin1String("exponential");
        } else if (arg == QLatin1String("--equation") && hasValue) {
            request.equation = args.at(++i);
        } else if (arg == QLatin1String("--start") && hasValue) {
            for (const QString& field : args.at(++i).split(QLatin1Char(','))) {
                bool ok = false;
                request.start.push_back(field.trimmed().toDouble(&ok));
                if (!ok) {
                    std::fprintf(stderr, "fit-data: \"%s\" is not a number.\n", qUtf8Printable(field));
                    return 2;
                }
            }
        } else if (arg == QLatin1String("--exponentials") && hasValue) {
            bool ok = false;
            request.exponentials = args.at(++i).toInt(&ok);
            if (!ok || request.exponentials < 1)
                return usage();
        } else if (arg == QLatin1String("--constant")) {
            request.constant = true;
        } else if (arg == QLatin1String("--faster")) {
            request.faster = true;
        } else if (!arg.startsWith(QLatin1String("--")) && path.isEmpty()) {
            path = arg;
        } else {
            return usage();
        }
    }
    if (path.isEmpty() || (!request.exponential && request.equation.isEmpty()))
        return usage();

    FitPoints points;
    QString error;
    if (!readFitPoints(path, points, error)) {
        std::fprintf(stderr, "fit-data: %s\n", qUtf8Printable(error));
        return 1;
    }
    auto macro = std::make_unique<GraphMacro>();
    gMacro = macro.get();
    const FitRunResult result = runFit(points, request);
    gMacro = nullptr;
    if (!result.ok) {
        std::fprintf(stderr, "fit-data: %s\n", qUtf8Printable(result.error));
        return 1;
    }
    std::printf("%s\n", qUtf8Printable(fitResultJson(result)));
    return 0;
}
