// Builds the program's documents: each Markdown file given is laid out and written as a PDF.
//
//   vespolar_docbuild INPUT.md OUTPUT.pdf [INPUT.md OUTPUT.pdf ...]

#include "documentation/DocumentBuilder.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Text layout needs a platform, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() % 2 != 0) {
        std::fprintf(stderr, "usage: vespolar_docbuild INPUT.md OUTPUT.pdf [INPUT.md OUTPUT.pdf ...]\n");
        return 2;
    }
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        QString error;
        if (!buildPdfFromMarkdown(arguments.at(i), arguments.at(i + 1), error)) {
            std::fprintf(stderr, "vespolar_docbuild: %s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
