#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class TextWindow;

// Collects the text that programs and analysis commands write and puts it
// into the write-to window in one step, at the end of its text or right after
// its selection. Output returns to the log window whenever the write-to window
// goes away; with no window able to take it, it stays pending.
class TextBuffer : public QObject
{
    Q_OBJECT

public:
    TextBuffer();
    ~TextBuffer() override;

    void setWriteToWindow(TextWindow* window);
    void setLogWindow(TextWindow* window);
    // The write-to window, or the log window when the write-to window has closed.
    TextWindow* getWriteToWindow() const;
    TextWindow* makeLogTheWriteToWindow();

    const QString& pending() const { return pendingText; }

public slots:
    // Appends linesBefore newlines, the text and linesAfter newlines; with
    // lines after, trailing tabs are first cut from the caller's string.
    void addStringToBuffer(short linesBefore, short linesAfter, QString& text);
    // Inserts the pending text right after the write-to window's selection.
    void flushBuffer();
    // Appends the pending text at the end of the write-to window's text.
    void flushBufferToEndOfText();

private:
    QPointer<TextWindow> writeToWindow;  // receives the output; none at first
    QPointer<TextWindow> logWindow;      // the log window; none at first
    QString pendingText;                 // output not yet shown
};

extern TextBuffer* gTextBuffer;
