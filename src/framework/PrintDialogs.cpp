/*
 * Sends each print or page-setup request to an installed replacement function or, when there is
 * none, to Qt's own modal dialog. The two replacements sit in function-local statics shared by the
 * run and set functions, so they are program-wide and start out empty.
 */
#include "framework/PrintDialogs.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace PrintDialogs {

namespace {

Runner& printRunner()
{
    static Runner runner;
    return runner;
}

Runner& pageSetupRunner()
{
    static Runner runner;
    return runner;
}

} // namespace

bool runPrintDialog(QPrinter& printer, QWidget* parent)
{
    // Copy: a runner may replace itself while it runs.
    const Runner runner = printRunner();
    if (runner)
        return runner(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool runPageSetupDialog(QPrinter& printer, QWidget* parent)
{
    const Runner runner = pageSetupRunner();
    if (runner)
        return runner(printer, parent);
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

Runner setPrintDialogRunner(Runner runner)
{
    // Take the old runner out before the new one is stored; passing the returned value back later
    // restores it, even an empty one.
    Runner previous = std::move(printRunner());
    printRunner() = std::move(runner);
    return previous;
}

Runner setPageSetupRunner(Runner runner)
{
    Runner previous = std::move(pageSetupRunner());
    pageSetupRunner() = std::move(runner);
    return previous;
}

} // namespace PrintDialogs
