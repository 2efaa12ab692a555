// Pictures of the text import dialog: with the first-start preferences, and with Automatic
// off and "Y columns only" chosen.
//
//   xvfb-run -a textimport_screenshot [<folder>]   (default: screenshots/ in the build tree)

#include "calculator/VesCalcApplication.h"
#include "graph-import/TextImport.h"

#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QTest>

#include <cstdio>

namespace {

bool save(TextImport& dialog, const QString& path)
{
    dialog.show();
    QTest::qWait(300);
    if (!dialog.grab().save(path)) {
        std::fprintf(stderr, "Could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    VesCalcApplication app(QStringLiteral("Vespolar"), argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SCREENSHOT_DIR);
    if (!QDir().mkpath(folder))
        return 2;

    const TextImportOptions firstStart = otherTextImportOptions();
    TextImport first(nullptr, "textImportDialog");
    loadTextImportDialog(first, firstStart, app.significantFigures);
    if (!save(first, QDir(folder).filePath(QStringLiteral("text-import.png"))))
        return 1;

    TextImport yOnly(nullptr, "textImportDialog");
    loadTextImportDialog(yOnly, firstStart, app.significantFigures);
    yOnly.findChild<QCheckBox*>(QStringLiteral("Automatic"))->click();
    yOnly.findChild<QRadioButton*>(QStringLiteral("YOnly"))->click();
    return save(yOnly, QDir(folder).filePath(QStringLiteral("text-import-y-only.png"))) ? 0 : 1;
}
