#pragma once

#include <QTextEdit>

class QMimeData;
class QMouseEvent;

// The text editor widget of every text window.
//
// It also carries the paragraph/index coordinates that the editor layer, find
// and replace and the language's text-window built-ins work in: a paragraph is
// a block of the document, numbered from 0, and an index counts UTF-16 code
// units within it. Values out of range are clamped: a negative value becomes
// 0, a paragraph past the end the last paragraph, an index past the end of its
// paragraph that paragraph's length. Making the cursor visible is the
// toolkit's ensureCursorVisible().
class VesEditorEdit : public QTextEdit
{
    Q_OBJECT

public:
    VesEditorEdit(QWidget* parent, const QString& name);

    int paragraphs() const;
    int paragraphLength(int paragraph) const;
    QString text(int paragraph) const;

    // Absolute document position of (paragraph, index), clamped, and back.
    int positionOf(int paragraph, int index) const;
    void paragraphIndexOf(int position, int* paragraph, int* index) const;

    void setCursorPosition(int paragraph, int index);
    void getCursorPosition(int* paragraph, int* index) const;

    // The anchor goes to the "from" end and the cursor to the "to" end.
    void setSelection(int paraFrom, int indexFrom, int paraTo, int indexTo);
    // The selection's start and end; false, and all four -1, when nothing is
    // selected.
    bool getSelection(int* paraFrom, int* indexFrom, int* paraTo, int* indexTo) const;

signals:
    // After a double-click has selected the word under the mouse: the
    // character that was clicked.
    void doubleClicked(int paragraph, int index);

public slots:
    virtual void cut();
    virtual void copy();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Copy, Cut and drags give plain text with LF line ends.
    QMimeData* createMimeDataFromSelection() const override;
    // Pasted and dropped plain text has its CR LF and lone CR line ends made LF.
    void insertFromMimeData(const QMimeData* source) override;
};
