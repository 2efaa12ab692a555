#pragma once
// What the stimulus-protocol extraction needs of the window layer, which this library does not
// link: the window layer installs an implementation at start-up; tests install a fake.

#include <QString>

#include <functional>

class GraphDocument;
class GraphDocumentImport;
class QFileInfo;
class QWidget;

class StimulusProtocolWindows {
public:
    virtual ~StimulusProtocolWindows();

    // A new, empty document of the class every graph window holds, of kind 'vplx'; the caller
    // owns it until it is handed to a window.
    virtual GraphDocumentImport *newGraphDocument() = 0;
    // A new graph window with that name; null when none could be made.
    virtual QWidget *createGraphWindow(const QString &name) = 0;
    // The window takes the document.
    virtual void setDocument(QWidget *window, GraphDocumentImport *document) = 0;
    virtual void initializeGraphWindow(QWidget *window, const QFileInfo &info) = 0;
    virtual void setupGroupPopup(QWidget *window) = 0;
    virtual void createMenus(QWidget *window) = 0;
    // Through the window manager.
    virtual void forceOnscreen(QWidget *window);
    virtual void show(QWidget *window);
    virtual void showStatusMessage(QWidget *window, const QString &text, int milliseconds) = 0;

    // The implementation in use (not owned); null: extraction does nothing.
    static void install(StimulusProtocolWindows *windows);
    static StimulusProtocolWindows *installed();
};

// "Extract Stimulus Protocol" of a graph window holding document: an ABF file's stimulus opens
// in a new window; for any other kind the plug-in procedure FileMenuExtractProtocol runs and
// showStatus receives the message and its duration. Nothing happens without a document.
void extractDocumentStimulusProtocol(const GraphDocument *document, const QString &fullPath,
                                     const QString &windowName,
                                     const std::function<void(const QString &, int)> &showStatus);
