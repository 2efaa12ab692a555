/*
 * Shows a popup of macro programs and, beside it, the buttons that the chosen program asks for.
 * Choosing an entry runs that program with this toolbar as the interpreter's current one, and the
 * toolbar commands at the end of the file then call back into it to add, remove or clear buttons.
 * Clicking a button runs the program whose title it bears. The interpreter object holds the shared
 * state: the current and active toolbars, the next button position and the stop button on offer. A
 * toolbar is retired before its deferred deletion, so its choice is stored by the time a successor
 * reads it.
 */
#include "graph-commands/GraphMacroToolbar.h"

#include "framework/Settings.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/GraphMacro.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

constexpr int kToolbarProgram = 5;
constexpr int kRowHeight = 20;
constexpr int kMaxWidth = 32767;

Settings openStore() { return Settings(gDomainName, QString::fromLatin1(kVespolarProduct)); }

// The widget keeps its active colours while its window is inactive.
void keepActiveColours(QWidget *widget)
{
    QPalette palette = widget->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        palette.setBrush(QPalette::Inactive, r, palette.brush(QPalette::Active, r));
    }
    widget->setPalette(palette);
}

} // namespace

// ---- the window ----

GraphMacroToolbarWindow::GraphMacroToolbarWindow(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, (flags & Qt::Window) ? flags | Qt::WindowDoesNotAcceptFocus : flags)
{
    // The window never takes the focus from the window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void GraphMacroToolbarWindow::closeEvent(QCloseEvent *event)
{
    // Without an application object the close counts as one made by the user.
    const WindowManagerApplication *app = wmApp();
    if (!app || !app->quitting)
        emit closedOutsideQuit();
    QWidget::closeEvent(event);
}

void GraphMacroToolbarWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt has already switched the state when this event arrives, so the negated current state is
    // the former one: a window that has just become active passes false.
    if (event->type() == QEvent::ActivationChange)
        windowActivationChange(!isActiveWindow());
}

void GraphMacroToolbarWindow::windowActivationChange(bool oldActive)
{
    // Inside the main window it shares the main window's activations, which are not its own.
    if (!oldActive && isWindow())
        emit becameActive();
}

// ---- a toolbar ----

QString GraphMacroToolbar::popupKey(int index) { return QStringLiteral("/fDefaultPopupItem%1").arg(index); }

GraphMacroToolbar::GraphMacroToolbar(int index, QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , toolbarIndex(index)
    , selected(index)
{
    if (name)
        setObjectName(QString::fromLatin1(name));

    // A stored choice that is no number selects the first program.
    const Settings store = openStore();
    // With nothing stored, the toolbar's own index is the choice, so toolbar 2 starts on the third
    // program. A stored "1" selects the second, and "abc" falls back to 0.
    if (store.contains(popupKey(index))) {
        bool isNumber = false;
        selected = store.readString(popupKey(index), QString()).trimmed().toInt(&isNumber);
        if (!isNumber)
            selected = 0;
    }

    QFont own = font();
    own.setPointSize(11);
    setFont(own);
    setCursor(Qt::PointingHandCursor);

    QStringList titles;
    if (gGraphMacro) {
        for (const auto &program : gGraphMacro->programs) {
            // Ids and titles are appended in pairs, so a popup index is also an index into
            // toolbarPrograms.
            if (program && program->isProgram == kToolbarProgram) {
                toolbarPrograms.append(program->nameId);
                titles.append(program->menuTitle);
            }
        }
    }

    popupMenu = new QComboBox(this);
    popupMenu->setObjectName(QStringLiteral("popup menu"));
    popupMenu->setMaximumSize(kMaxWidth, kRowHeight);
    // With no programs the number stays as it was read, and saveChoice writes it back unchanged.
    if (!titles.isEmpty()) {
        popupMenu->addItems(titles);
        if (selected < 0 || selected >= titles.size())
            selected = 0;
        popupMenu->setCurrentIndex(selected);
    }
    keepActiveColours(popupMenu);
    connect(popupMenu, &QComboBox::activated, this, &GraphMacroToolbar::toolbarPopupChanged);

    toolbarLayout = new QHBoxLayout(this);
    toolbarLayout->setObjectName(QStringLiteral("toolbarLayout"));
    toolbarLayout->setContentsMargins(5, 5, 5, 5);
    toolbarLayout->setSpacing(5);
    toolbarLayout->addWidget(popupMenu);
    // The spacer stays the last layout item; addButton relies on that when it limits the position.
    toolbarLayout->addItem(new QSpacerItem(8, kRowHeight, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));

    // This runs a macro program from within the constructor, so the popup and the layout must
    // exist by now.
    loadToolbarButtons();
}

GraphMacroToolbar::~GraphMacroToolbar()
{
    // A retired toolbar has already saved. Saving again on its late deletion could overwrite a
    // newer choice stored under the same index.
    if (!retired)
        saveChoice();
}

void GraphMacroToolbar::saveChoice()
{
    Settings store = openStore();
    store.write(popupKey(toolbarIndex), selected);
}

void GraphMacroToolbar::retire()
{
    if (retired)
        return;
    saveChoice();
    retired = true;
    if (gGraphMacro && stopButton)
        gGraphMacro->withdrawStopButton(stopButton);
}

void GraphMacroToolbar::loadToolbarButtons()
{
    if (!gGraphMacro)
        return;
    // The commands of the program run below find their toolbar through this pointer, so it must be
    // set first. Position 0 belongs to the popup, hence the start at 1.
    gGraphMacro->currentToolbar = this;
    gGraphMacro->nextButtonPosition = 1;
    // The program may lead to this toolbar's deletion, so members are touched afterwards only if
    // the guard still holds.
    const QPointer<GraphMacroToolbar> self(this);
    if (selected >= 0 && selected < toolbarPrograms.size()) {
        if (Program *program = gGraphMacro->findProgramById(toolbarPrograms.at(selected)))
            gGraphMacro->runProgram(program);
    }
    if (self)
        repaint();
}

void GraphMacroToolbar::addButton(const QString &title, bool stop)
{
    if (!gGraphMacro || !gGraphMacro->findProgramByTitle(title))
        return;
    auto *button = new QToolButton(this);
    // The title serves as the key: removeButton and toolbarButtonClicked both look it up in the
    // object name.
    button->setObjectName(title);
    button->setMaximumSize(kMaxWidth, kRowHeight);
    button->setText(title);
    keepActiveColours(button);
    if (stop) {
        QFont bold = button->font();
        bold.setWeight(QFont::Bold);
        button->setFont(bold);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, QColor(Qt::red));
        button->setPalette(palette);
        button->adjustSize();
    }
    button->show();

    // Between the popup and the spacer, also after buttons went.
    const int position = std::clamp(gGraphMacro->nextButtonPosition, 1, std::max(1, toolbarLayout->count() - 1));
    // With only popup and spacer the count is 2 and the position is 1. With two buttons the count
    // is 4, so the highest position is 3, which pushes the spacer to 4.
    toolbarLayout->insertWidget(position, button);
    gGraphMacro->nextButtonPosition = position + 1;
    buttonList.append(button);
    connect(button, &QToolButton::clicked, this, &GraphMacroToolbar::toolbarButtonClicked);

    if (stop) {
        adjustSize();
        stopButton = button;
        gGraphMacro->handStopButton(button);
    }
}

bool GraphMacroToolbar::removeButton(const QString &name)
{
    // Titles may occur twice; one call takes away only the first match.
    for (qsizetype i = 0; i < buttonList.size(); ++i) {
        QToolButton *button = buttonList.at(i);
        if (!button || button->objectName() != name)
            continue;
        // The position must be read before dropButton, which takes the button out of the layout.
        // With buttons at 1, 2 and 3 the next position is 4; removing the one at 2 lowers it to 3,
        // right behind the remaining two. The counter is shared, so only the current toolbar may
        // adjust it.
        const int position = toolbarLayout->indexOf(button);
        if (gGraphMacro && gGraphMacro->currentToolbar == this && position >= 0
            && position < gGraphMacro->nextButtonPosition)
            --gGraphMacro->nextButtonPosition;
        buttonList.removeAt(i);
        dropButton(button);
        return true;
    }
    return false;
}

void GraphMacroToolbar::dropButton(QToolButton *button)
{
    // Deletion waits for the event loop, so the button leaves the layout and the screen at once.
    toolbarLayout->removeWidget(button);
    button->hide();
    if (button == stopButton && gGraphMacro)
        gGraphMacro->withdrawStopButton(button);
    // Its own click may be on the stack.
    button->deleteLater();
}

void GraphMacroToolbar::clearToolbar()
{
    // The list is emptied first, so code reached through the stop button's signal finds no button
    // that is on its way out. The next position is left alone: after three buttons it is still 4,
    // and addButton brings it back to 1.
    const QList<QPointer<QToolButton>> doomed = std::exchange(buttonList, {});
    for (const QPointer<QToolButton> &button : doomed) {
        if (button)
            dropButton(button);
    }
}

void GraphMacroToolbar::updateToolbar()
{
    const QPointer<GraphMacroToolbar> self(this);
    clearToolbar();
    loadToolbarButtons();
    if (self && parentWidget())
        parentWidget()->adjustSize();
}

void GraphMacroToolbar::toolbarPopupChanged(int item)
{
    const QPointer<GraphMacroToolbar> self(this);
    clearToolbar();
    // The new choice lives only in memory until the toolbar is retired or destroyed.
    selected = item;
    loadToolbarButtons();
    if (self && parentWidget())
        parentWidget()->adjustSize();
}

void GraphMacroToolbar::toolbarButtonClicked()
{
    auto *button = qobject_cast<QToolButton *>(sender());
    GraphMacro *macro = gGraphMacro;
    // Clicks made while a program is running are dropped.
    if (!button || !macro || retired || macro->programs.empty() || macro->runNesting > 0)
        return;
    macro->clickedToolbarName = objectName();
    const QString title = button->objectName();
    if (!macro->findProgramByTitle(title))
        return;
    macro->activeToolbar = this;

    // The click and any window changes are drawn first; a reload meanwhile may retire this
    // toolbar or replace the program.
    const QPointer<GraphMacroToolbar> self(this);
    if (WindowManagerApplication *app = wmApp())
        app->processUpdateEvents(1000);
    // The saved pointer is compared with the global one before it is used, because the interpreter
    // may have been replaced while events were processed.
    if (!self || retired || gGraphMacro != macro || macro->runNesting > 0)
        return;
    // Looked up afresh, since the program found before the events may be gone.
    Program *program = macro->findProgramByTitle(title);
    if (!program)
        return;
    // Set again because the processed events may have changed or cleared it.
    macro->activeToolbar = this;
    macro->runProgram(program);
}

// ---- the interpreter's side ----

void GraphMacro::deleteProgramToolbars()
{
    // Retiring comes before the list is cleared, as it stores each choice and withdraws a stop
    // button still on offer.
    for (const QPointer<GraphMacroToolbar> &toolbar : std::as_const(programToolbars)) {
        if (toolbar)
            toolbar->retire();
    }
    programToolbars.clear();
    currentToolbar = nullptr;
    activeToolbar = nullptr;
    if (!toolbarWindow)
        return;
    QWidget *window = toolbarWindow;
    // Cleared before closing, so code reached from the close finds no toolbar window.
    toolbarWindow = nullptr;
    // Going for good: it does not count as the user closing it.
    QObject::disconnect(window, nullptr, nullptr, nullptr);
    window->close();
    // In the main window the tool bar that holds it goes with it.
    QWidget *doomed = qobject_cast<QToolBar *>(window->parentWidget()) ? window->parentWidget() : window;
    doomed->hide();
    doomed->deleteLater();
}

void GraphMacro::handStopButton(QWidget *button)
{
    handedStopButton = button;
    emit stopButtonChanged(button);
}

void GraphMacro::withdrawStopButton(QWidget *button)
{
    // Only the button handed over last can be withdrawn. If A was handed over and then B,
    // withdrawing A changes nothing and B stays on offer.
    if (!button || handedStopButton != button)
        return;
    handedStopButton = nullptr;
    emit stopButtonChanged(nullptr);
}

void GraphMacro::DoClearToolbar()
{
    NoParameters();
    if (currentCode == Token::Aborted || !currentToolbar)
        return;
    currentToolbar->clearToolbar();
}

namespace {

// Reads "(text)"; the toolbar being built, or null after an abort or while there is none.
GraphMacroToolbar *readToolbarText(GraphMacro &macro, QString &text)
{
    // The argument is read even when there is no toolbar, so the interpreter still moves past it.
    macro.GetLeftParen();
    macro.GetStringExpression(text);
    macro.GetRightParen();
    return macro.currentCode == Token::Aborted ? nullptr : macro.currentToolbar.data();
}

} // namespace

void GraphMacro::DoSetToolbarName()
{
    QString name;
    if (GraphMacroToolbar *toolbar = readToolbarText(*this, name))
        toolbar->setObjectName(name);
}

void GraphMacro::DoUpdateActiveToolbar()
{
    NoParameters();
    if (currentCode == Token::Aborted || !activeToolbar)
        return;
    // This reruns the program chosen in the popup of the toolbar last clicked, which also becomes
    // the current one for later commands.
    activeToolbar->updateToolbar();
}

void GraphMacro::DoAddToToolbar()
{
    QString title;
    if (GraphMacroToolbar *toolbar = readToolbarText(*this, title))
        toolbar->addButton(title, false);
}

void GraphMacro::DoAddStopButtonToToolbar()
{
    QString title;
    if (GraphMacroToolbar *toolbar = readToolbarText(*this, title))
        toolbar->addButton(title, true);
}

void GraphMacro::DoRemoveFromToolbar()
{
    QString name;
    // A name that matches no button is passed over silently; the result is not used.
    if (GraphMacroToolbar *toolbar = readToolbarText(*this, name))
        toolbar->removeButton(name);
}
