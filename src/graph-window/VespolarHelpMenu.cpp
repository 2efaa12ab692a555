/*
 * Fills a Help menu and carries out its entries: three PDF documents, a mail to support and an
 * about box. The three document slots each name a file for openDocument(), which looks for it in
 * documentationFolder() and hands it to CalcLinks::openOrWarn(). The mail entry gives its link to
 * that same function. initialize() only wires the actions; nothing is opened until one is
 * triggered.
 */
#include "graph-window/VespolarHelpMenu.h"

#include "calculator/VesCalcApplication.h"
#include "framework/PlatformUtilities.h"
#include "framework/WindowManagerApplication.h"
#include "graph-window/AboutVespolarDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QShortcut>

VespolarHelpMenu::VespolarHelpMenu(QWidget* parent, const QString& name)
    : VesCalcHelpMenu(parent, name)
{
}

void VespolarHelpMenu::initialize(QString applicationName)
{
    // A false answer leaves the menu without these entries and connections.
    if (!beginMenu(applicationName))
        return;

    // The slots connected here are virtual, so a derived menu that overrides one is called without
    // any change to this wiring.
    connect(addAction(tr("Introduction to Vespolar")), &QAction::triggered, this,
            &VespolarHelpMenu::openVespolarIntroduction);
    connect(addAction(tr("Vespolar User Manual")), &QAction::triggered, this,
            &VespolarHelpMenu::openVespolarUserManual);
    connect(addAction(tr("Data Acquisition User Manual")), &QAction::triggered, this,
            &VespolarHelpMenu::openDataAcquisitionUserManual);
    addSeparator();
    connect(addAction(tr("E-mail Tech Support")), &QAction::triggered, this, &VespolarHelpMenu::contact_tech_support);
    addSeparator();
    QAction* aboutItem = addAction(tr("About"));
    aboutItem->setShortcut(QKeySequence(Qt::Key_F1));
    connect(aboutItem, &QAction::triggered, this, &VespolarHelpMenu::about);
}

QString VespolarHelpMenu::documentationFolder()
{
    // A variable that is set but empty counts as not set. A relative folder is accepted as it
    // stands and is later resolved against the current folder.
    const QString chosen = qEnvironmentVariable("VESPOLAR_DOCUMENTATION_FOLDER");
    if (!chosen.isEmpty())
        return chosen;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Documentation");
}

void VespolarHelpMenu::openDocument(const QString& fileName, bool warnFirst)
{
    // Found by its full path: the current folder stays where it is.
    const QString folder = documentationFolder();
    // With the program in /opt/graph, "Vespolar User Manual.pdf" becomes
    // "/opt/graph/Documentation/Vespolar User Manual.pdf".
    const QFileInfo file(QDir(folder).absoluteFilePath(fileName));
    WindowManagerApplication* app = wmApp();
    // A folder of that name fails this test too. Without an application object the call ends
    // silently.
    if (!file.isFile()) {
        if (app)
            app->warning(nullptr, tr("Warning"),
                         tr("The document \"%1\" is not in the folder \"%2\".")
                             .arg(fileName.trimmed(), QDir::toNativeSeparators(folder)));
        return;
    }
    // The notice does not decide anything: the document is opened after it in either case.
    if (warnFirst && app)
        app->warning(nullptr, tr("Warning"),
                     tr("Documentation is currently a work-in-progress. \nMost information was copied directly "
                        "from version 4.9. \nSome documented features are not active in Vespolar."));
    CalcLinks::openOrWarn(QStringLiteral("file://") + file.absoluteFilePath());
}

void VespolarHelpMenu::openVespolarIntroduction()
{
    // The leading space is part of the file name that is looked up; the missing-file warning trims
    // it for display only.
    openDocument(QStringLiteral(" Introduction to Vespolar.pdf"), false);
}

void VespolarHelpMenu::openVespolarUserManual()
{
    openDocument(QStringLiteral("Vespolar User Manual.pdf"), true);
}

void VespolarHelpMenu::openDataAcquisitionUserManual()
{
    openDocument(QStringLiteral("Data Acquisition Manual.pdf"), true);
}

void VespolarHelpMenu::contact_tech_support()
{
    CalcLinks::openOrWarn(QString::fromLatin1(CalcLinks::kSupportMailUrl));
}

void VespolarHelpMenu::about()
{
    // No parent and no stored pointer: each trigger makes a new dialog, which must free itself.
    auto* dialog = new AboutVespolarDialog(nullptr, QStringLiteral("AboutWindow"), false,
                                           Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* close = new QShortcut(QKeySequence(tr("CTRL+W", "Standard 'Close' Cmd key")), dialog);
    // reject() ends in done(), which honours WA_DeleteOnClose, so the key frees the dialog as
    // closing it does. The shortcut is a child of the dialog and goes with it.
    connect(close, &QShortcut::activated, dialog, &QDialog::reject);
    dialog->setBackgroundPicture(VesCalcApplication::resourcesFolder() + QStringLiteral("/vespolar-splash.png"));
    dialog->setVersionText(tr("Version ") + vespolarVersion(), VesCalcApplication::dialogFont(0));
    // show() returns at once, so the dialog outlives this call and has to be on the heap.
    dialog->show();
}
