// Starts the calculator layer, runs a program that poses a user dialog (a
// two-line introduction, a real, an integer, a boolean and a string item)
// and a radio dialog of three items, and saves a picture of each as it shows.
//
//   xvfb-run -a posedialog_screenshot [<folder>]

#include "CalcTestLayer.h"

#include <QDialog>
#include <QApplication>
#include <QDir>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    VesCalcApplication app(QStringLiteral("Vespolar"), argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    app.createTextSearch();
    calclayer::start();

    const QStringList pictures = { folder.filePath(QStringLiteral("posedialog-user.png")),
                                   folder.filePath(QStringLiteral("posedialog-radio.png")) };
    int taken = 0;
    bool saved = true;
    // Each dialog is photographed once it has been laid out, then accepted.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || taken >= pictures.size())
            return;
        QTimer::singleShot(300, dialog, [&, dialog] {
            const bool ok = dialog->grab().save(pictures[taken]);
            std::fprintf(stderr, "%s %s\n", ok ? "Saved" : "Could not save", qPrintable(pictures[taken]));
            saved = saved && ok;
            ++taken;
            dialog->accept();
        });
        watcher.stop();
        QTimer::singleShot(400, &watcher, qOverload<>(&QTimer::start));
    });
    watcher.start(50);

    gMacro->defaultFlavour = Flavour::C;
    gMacro->Evaluate(QStringLiteral(
        "double rate = 12.5; int sweeps = 20; bool filtered = true; string label = \"control\";\n"
        "bool fast = false, medium = false, slow = false;\n"
        "PoseDialog(\"Settings of the next recording.\\nValues are kept for the next run.\",\n"
        "  \"Rate (kHz)\", rate, \"Sweeps\", sweeps, \"Filtered\", filtered, \"Label\", label);\n"
        "medium = true;\n"
        "RadioDialog(\"Speed of the protocol\", \"Fast\", fast, \"Medium\", medium, \"Slow\", slow);\n"));
    watcher.stop();
    app.logWindow->editor->document()->setModified(false);
    app.quitViaMenu();
    return saved && taken == pictures.size() ? 0 : 1;
}
