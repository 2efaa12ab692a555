#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCursor>

#include <functional>

class FindReplaceDialog;
class QTextEdit;
class QWidget;
class SearchMenu;
class VesEditorEdit;

// The one find-and-replace engine. It always works in one bound editor: the
// editor of the most recently activated text window of any layer. It owns the
// search state, the Search menu that every menu bar shows, and poses the
// find-and-replace dialog, which edits the same state.
class TextSearch : public QObject
{
    Q_OBJECT

public:
    enum FindReplace { Find = 0, Replace = 1 };

    // Replaces the system beep; an empty hook restores it. Returns the
    // previous hook.
    using BeepHook = std::function<void()>;
    static BeepHook setBeepHook(BeepHook hook);
    static void beep();

    TextSearch();
    ~TextSearch() override;

    // Makes the one Search menu (no parent; shared by every menu bar).
    void createSearchMenu();
    // Puts the Search menu into a main window's menu bar.
    void addSearchMenu(QWidget* window);
    void updateSearchMenu();

    // The bound editor, or none.
    QTextEdit* textEditor() const;
    // The open dialog, or none.
    FindReplaceDialog* findDialog() const;

    void findDialogClosing();
    void poseFindOrReplace(FindReplace kind);

    // One search with the current state; selects the match.
    bool findText();
    void doFind();
    void doReplace();
    // Replaces the selection by the replace text. The cursor stays where the
    // next search in the current direction continues: after the inserted
    // text, or before it when searching backward.
    void replaceText();
    // Between these the editor neither repaints nor lays out, and every
    // replacement is one Undo step.
    void startReplaceAll();
    void finishReplaceAll();
    // Scrolls so that lines around the selection show; the selection stays.
    void ensureSelectionVisible();

    SearchMenu* searchMenu = nullptr;  // owned
    bool optionsShown = false;         // the dialog shows its options panel
    QString findString;                // the text searched for
    QString replaceString;             // the replacement
    bool startAtBeginning = false;     // next search starts at the start (backward: end) of the text
    bool replacePending = false;       // next search starts at the selection's start (backward: end)
    bool startOfLine = false;          // "Only match at" options
    bool endOfLine = false;
    bool startOfWord = false;
    bool endOfWord = false;
    bool forward = true;               // search direction
    bool caseSensitive = false;
    bool wholeWords = false;           // the toolkit find's whole-word option

public slots:
    // Binds the editor of a text window of any layer; any other widget, or
    // none, leaves no editor bound.
    void setTextEditor(QWidget* window);

protected slots:
    void textFind();
    void textReplace();
    void textUseSelectionForFind();
    void textFindNext();
    void textFindPrevious();
    void textReplaceNext();
    void textReplacePrevious();

private:
    friend class SearchMenu;

    QTextCursor currentCursor() const;
    void setCurrentCursor(const QTextCursor& cursor);
    QTextCursor searchFrom(int position) const;
    bool matchAllowed(const QTextCursor& match) const;

    QPointer<VesEditorEdit> editor;           // where searches run; not owned
    QPointer<FindReplaceDialog> dialog;       // deletes itself when closed
    QPointer<VesEditorEdit> replaceAllEditor; // the editor of a running Replace All
    QTextCursor replaceAllCursor;             // stands in for the editor's cursor during Replace All
};

extern TextSearch* gTextSearch;
