/*
 * Builds a dialog form from its generated layout and, in the derived form, adds a disabled Edit
 * menu, a borrowed window menu and a close key. The base constructor connects the buttons to
 * accept and reject; both are virtual, so a click on the derived form lands in its overrides,
 * which tell the owner first and then close the form. Texts are set in languageChange, apart from
 * the layout.
 */
#include "interpreter/builtins/PoseDialog.h"

#include "framework/BorrowedMenu.h"
#include "framework/WindowManager.h"
#include "framework/WindowMenu.h"
#include "interpreter/builtins/UserDialog.h"

#include "ui_PoseDialog.h"

#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>

PoseDialog::PoseDialog(QWidget *parent, const char *name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , ui(new Ui::PoseDialog)
{
    ui->setupUi(this);
    IntroText = ui->IntroText;
    ParameterList = ui->ParameterList;
    cancel = ui->cancel;
    ok = ui->ok;
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("PoseDialog"));
    setModal(modal);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    QPalette colours = IntroText->palette();
    colours.setColor(QPalette::WindowText, QColor(0, 0, 96));
    colours.setColor(QPalette::Window, QColor(222, 224, 236));
    IntroText->setPalette(colours);
    IntroText->setBackgroundRole(QPalette::Window);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // A virtual call made in a constructor stops at this class, so an override in a derived form
    // does not run here.
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(226, 117)));
}

// Defaulted here, where Ui::PoseDialog is a complete type, because the unique_ptr must be able to
// delete it.
PoseDialog::~PoseDialog() = default;

void PoseDialog::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(QString());
    // Follows retranslateUi so that these texts replace whatever the layout set.
    IntroText->setText(tr("Some text explaining dialog"));
    cancel->setText(tr("Cancel"));
    ok->setText(tr("OK"));
}

VesPoseDialog::VesPoseDialog(QWidget *parent, const char *name, bool modal, Qt::WindowFlags flags)
    : PoseDialog(parent, name, modal, flags)
{
    auto *bar = new QMenuBar(this);
    QMenu *edit = bar->addMenu(tr("&Edit"));
    const auto addDisabled = [edit](const QString &text) { edit->addAction(text)->setEnabled(false); };
    addDisabled(tr("&Undo"));
    addDisabled(tr("&Redo..."));
    edit->addSeparator();
    addDisabled(tr("&Cut"));
    addDisabled(tr("Copy..."));
    addDisabled(tr("&Paste..."));
    addDisabled(tr("Select &All"));
    bar->addSeparator();
    // Without a window manager or a window menu the bar simply has no such entry.
    if (gWindowManager && gWindowManager->getWindowMenu()) {
        WindowMenu *window = gWindowManager->getWindowMenu();
        borrowItems(bar, tr("Window"), window, [window] { window->updateWindowMenu(); });
    }
    bar->addSeparator();
    layout()->setMenuBar(bar);

    closeShortcut = new QShortcut(this);
    closeShortcut->setKey(QKeySequence(tr("CTRL+W", "Standard 'Close' Cmd key")));
    connect(closeShortcut, &QShortcut::activated, this, &VesPoseDialog::reject);
}

void VesPoseDialog::accept()
{
    // A form without an owner, such as a modal one, just closes itself.
    if (owner)
        owner->accept();
    QDialog::accept();
}

void VesPoseDialog::reject()
{
    if (owner)
        owner->reject();
    QDialog::reject();
}
