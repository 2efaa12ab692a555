/*
 * Fills a Format menu for the window that owns it and connects the items straight to that window's
 * slots. Construction only names the menu; initialize() must follow to create the items. Before
 * each showing the menu emits a signal asking the owner for the active text window, then enables
 * the style items from that window's state.
 */
#include "framework/TextFormatMenu.h"

#include "framework/VesEditorEdit.h"
#include "framework/VesEditorMainWindow.h"
#include "framework/VesEditorTextWindow.h"

#include <QMenuBar>

TextFormatMenu::TextFormatMenu(QWidget* parent, const QString& name)
    : QMenu(parent)
{
    setObjectName(name);
}

// The parent's class picks the instantiation of addItems. With any other parent, the menu stays
// empty and the item pointers stay null.
void TextFormatMenu::initialize()
{
    if (auto* mainWindow = qobject_cast<VesEditorMainWindow*>(parentWidget()))
        addItems(mainWindow);
    else if (auto* textWindow = qobject_cast<VesEditorTextWindow*>(parentWidget()))
        addItems(textWindow);
}

// Each window class used here must offer all the slots connected below under the same names.
template <typename Window>
void TextFormatMenu::addItems(Window* window)
{
    setTitle(tr("F&ormat"));
    window->menuBar()->addMenu(this);
    // Drops the items of an earlier call, along with their connections, so calling initialize()
    // again does not double them.
    clear();

    auto item = [this](const QString& text, const QKeySequence& key) {
        QAction* action = addAction(text);
        action->setShortcut(key);
        return action;
    };

    fontItem = item(tr("&Font..."), QKeySequence(tr("CTRL+T", "Text--Font Cmd key")));
    addSeparator();
    boldItem = item(tr("&Bold"), QKeySequence(tr("CTRL+B", "Text--Bold Cmd key")));
    italicItem = item(tr("&Italic"), QKeySequence(tr("CTRL+I", "Text--Italic Cmd key")));
    underlineItem = item(tr("&Underline"), QKeySequence(tr("CTRL+U", "Text--Underline Cmd key")));
    addSeparator();
    biggerItem = item(tr("Bi&gger"), QKeySequence(Qt::CTRL | Qt::Key_Plus));
    smallerItem = item(tr("&Smaller"), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    addSeparator();
    textColorItem = item(tr("&Text Color..."), QKeySequence());
    paperColorItem = item(tr("&Paper Color..."), QKeySequence());
    addSeparator();
    indentLeftItem = item(tr("Indent &Left"), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    indentRightItem = item(tr("Indent &Right"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    addSeparator();
    repairItem = item(tr("Repair"), QKeySequence());
    tabAndWrapItem = item(tr("Tab and &Wrap..."), QKeySequence());
    addSeparator();
    saveAsDefaultItem = item(tr("&Save As Default Format..."), QKeySequence());

    connect(fontItem, &QAction::triggered, window, &Window::textFamily);
    connect(boldItem, &QAction::triggered, window, &Window::textBold);
    connect(italicItem, &QAction::triggered, window, &Window::textItalic);
    connect(underlineItem, &QAction::triggered, window, &Window::textUnderline);
    connect(biggerItem, &QAction::triggered, window, &Window::textSizeIncrement);
    connect(smallerItem, &QAction::triggered, window, &Window::textSizeDecrement);
    connect(textColorItem, &QAction::triggered, window, &Window::setTextColor);
    connect(paperColorItem, &QAction::triggered, window, &Window::setPaperColor);
    connect(indentLeftItem, &QAction::triggered, window, &Window::blockIndentLeft);
    connect(indentRightItem, &QAction::triggered, window, &Window::blockIndentRight);
    connect(repairItem, &QAction::triggered, window, &Window::repairText);
    // The slot is overloaded; qOverload<>() selects the version without parameters.
    connect(tabAndWrapItem, &QAction::triggered, window, qOverload<>(&Window::textAppearancePreferences));
    connect(saveAsDefaultItem, &QAction::triggered, window, &Window::makeDefaultFormat);

    // These two connections belong to the menu and survive clear(), so UniqueConnection keeps a
    // repeated call from adding them twice.
    connect(this, &QMenu::aboutToShow, this, &TextFormatMenu::updateFormatMenu, Qt::UniqueConnection);
    connect(this, &TextFormatMenu::getActiveTextWindowForFormatMenu, window,
            &Window::setActiveTextWindowForFormatMenu, Qt::UniqueConnection);
    updateFormatMenu();
}

void TextFormatMenu::updateFormatMenu()
{
    // Within one thread the owner's slot runs before emit returns, so activeTextWindow is read
    // below only after the owner has had its chance to set it.
    emit getActiveTextWindowForFormatMenu();
    // The items are created together, so a null fontItem means that none exist yet.
    if (!fontItem)
        return;
    bool enabled = false;
    // A rich-text window without a selection gives false; a plain-text window gives true either
    // way, as does rich text with a selection. No window, or one already destroyed, leaves the
    // items disabled.
    if (activeTextWindow && activeTextWindow->editor)
        enabled = activeTextWindow->editor->textCursor().hasSelection() || !activeTextWindow->richText;
    // Paper color, indenting, repair, tab and wrap, and saving the default are left out and keep
    // their enabled state.
    for (QAction* item : {fontItem, boldItem, italicItem, underlineItem, biggerItem, smallerItem, textColorItem})
        item->setEnabled(enabled);
}
