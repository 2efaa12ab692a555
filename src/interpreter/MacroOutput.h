#pragma once
// What the interpreter asks of the program's output window, apart from the
// text itself (which leaves through Macro::writeString).

class QProgressDialog;

// The default does nothing; the calculator application supplies one over the
// text buffer and the window manager through Macro::setOutput.
class MacroOutput
{
public:
    virtual ~MacroOutput();

    // Makes the text buffer's write-to window, when there is one, the front window.
    virtual void bringWriteToWindowToFront();
    // Makes the log window the text buffer's write-to window.
    virtual void makeLogTheWriteToWindow();
    // Writes the pending output at the end of the write-to window's text.
    virtual void flushBufferToEndOfText();
    // Gives the plug-in loading panel the application's label font and place.
    virtual void preparePlugInProgress(QProgressDialog &dialog);

    // The shared instance that does nothing.
    static MacroOutput &none();
};
