// A program reading a text window line by line ("i<tab>value" each) with
// Read in an EndOfFile loop, over 10^4 and 10^5 lines. Reading a line must
// not cost more as the text grows: the larger run may take at most 15 times
// the smaller. Each figure is the best of three runs on the steady clock.

#include "framework/TextWindow.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowManager.h"
#include "interpreter/Macro.h"

#include <QApplication>

#include "BenchTiming.h"

#include <cstdio>

namespace {

constexpr int runs = 3;

QString lines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QString::number(i) + QLatin1Char('\t') + QString::number(i * 0.25);
        if (i + 1 < count)
            text += QLatin1Char('\n');
    }
    return text;
}

// Seconds to read count lines; false in ok when the program did not read them all.
double readSeconds(TextWindow &window, int count, bool &ok)
{
    window.editor->setPlainText(lines(count));
    const QString program = QStringLiteral(
        "n = 0;\nReadFrom(1, 0);\nwhile (!EndOfFile(1)) { Read(i, v); n = n + 1; }\nprintf(n, i);\n");
    QString output;
    const double seconds = bench::bestSeconds(
        runs, [&] { output.clear(); },
        [&] {
            Macro macro;
            macro.defaultFlavour = Flavour::C;
            QObject::connect(&macro, &Macro::writeString,
                             [&output](short, short, QString &piece) { output += piece; });
            macro.Evaluate(program);
        });
    ok = ok && output.simplified() == QStringLiteral("%1 %2").arg(count).arg(count - 1);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    bench::keepSettingsApart();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WindowManager manager;
    gWindowManager = &manager;
    bench::timed("one Evaluate of the program reading every line of the text window with Read");
    bool ok = true;
    double small = 0.0;
    double large = 0.0;
    {
        TextWindow window(nullptr, QStringLiteral("data"));
        small = readSeconds(window, 10000, ok);
        large = readSeconds(window, 100000, ok);
    }
    gWindowManager = nullptr;
    std::printf("Read over a text window: %.2f us per line at 10^4 lines, %.2f us at 10^5\n",
                small / 1e4 * 1e6, large / 1e5 * 1e6);
    bench::require(ok, "the program read every line");
    const double ratio = small > 0 ? large / small : 0.0;
    bench::report("Read of 10^5 lines against 10^4", ratio, "<= 15x", ratio <= 15.0);
    return bench::exitStatus();
}
