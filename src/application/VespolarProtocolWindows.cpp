// The graph windows that "Extract Stimulus Protocol" opens.

#include "application/VespolarApplication.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-import/StimulusProtocolWindows.h"
#include "graph-window/GraphWindow.h"

#include <QFileInfo>
#include <QStatusBar>

namespace {

// Gives null for a null window as well as for a window of another class, so each caller below
// needs only one test.
GraphWindow* graphWindowOf(QWidget* window) { return qobject_cast<GraphWindow*>(window); }

// Lets the protocol importer open graph windows while knowing them only as QWidget pointers. The
// two creating calls go to the application; the others cast the pointer back to a GraphWindow and
// leave other windows alone.
class VespolarProtocolWindows final : public StimulusProtocolWindows {
public:
    explicit VespolarProtocolWindows(VespolarApplication* app) : app(app) {}

    GraphDocumentImport* newGraphDocument() override { return app->newGraphDocument(); }
    QWidget* createGraphWindow(const QString& name) override { return app->createGraphWindow(name); }
    void setDocument(QWidget* window, GraphDocumentImport* document) override
    {
        // The document must match too: if either cast fails, the document is deleted here, so a
        // caller must not touch it after a mismatch.
        auto* analyzer = dynamic_cast<GraphDocumentAnalyzer*>(document);
        if (GraphWindow* w = graphWindowOf(window); w && analyzer)
            w->setDocument(analyzer);
        else
            delete document;
    }
    void initializeGraphWindow(QWidget* window, const QFileInfo& info) override
    {
        if (GraphWindow* w = graphWindowOf(window))
            w->initializeGraphWindow(info);
    }
    void setupGroupPopup(QWidget* window) override
    {
        if (GraphWindow* w = graphWindowOf(window))
            w->setupGroupPopup();
    }
    void createMenus(QWidget* window) override
    {
        if (GraphWindow* w = graphWindowOf(window))
            w->createMenus();
    }
    void showStatusMessage(QWidget* window, const QString& text, int milliseconds) override
    {
        if (GraphWindow* w = graphWindowOf(window))
            w->statusBar()->showMessage(text, milliseconds);
    }

private:
    VespolarApplication* app;
};

} // namespace

void VespolarApplication::installProtocolWindows(bool install)
{
    if (install) {
        // Repeated installs reuse the one object, so a pointer handed out earlier stays valid.
        if (!protocolWindows)
            protocolWindows = new VespolarProtocolWindows(this);
        StimulusProtocolWindows::install(protocolWindows);
        return;
    }
    // Withdraws the object before deleting it, and only if it is still the installed one; a
    // replacement installed by others is left in place.
    if (StimulusProtocolWindows::installed() == protocolWindows)
        StimulusProtocolWindows::install(nullptr);
    delete protocolWindows;
    protocolWindows = nullptr;
}
