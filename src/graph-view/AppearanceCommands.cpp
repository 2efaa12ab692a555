// The appearance commands: the axis style, the front trace's appearance, the log axes,
// the legend, the appearance dialogs with what the view does around them, and the
// in-place text editor.

#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "framework/MessageBox.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphAnalyzer.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OptionDialog.h"
#include "graph-view/ViewDialogs.h"
#include "graph-view/ViewEnvironment.h"

#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTextEdit>

#include <memory>
#include <vector>

namespace {

// Ties a view field to the preference of the same type through member pointers. The tables below
// are lists of such pairs, so a row added to one of them is picked up by every store and load over
// that table.
template <class T>
struct StylePair {
    T GraphView::*member;
    T GraphPreferences::*preference;
};

using V = GraphView;
using P = GraphPreferences;

// The axis style the axis dialog edits: eleven display flags, four tick sides and the
// title-font flag, three thicknesses, four tick lengths, five fonts.
const StylePair<bool> kStyleFlags[] = {
    {&V::groupAxisTitlesDisplayed, &P::groupAxisTitlesDisplayed},
    {&V::verticalYTitles, &P::verticalYTitles},
    {&V::axesDisplayed, &P::axesDisplayed},
    {&V::allXAxesDisplayed, &P::allXAxesDisplayed},
    {&V::xScaleBarsDisplayed, &P::xScaleBarsDisplayed},
    {&V::yScaleBarsDisplayed, &P::yScaleBarsDisplayed},
    {&V::xBarLockedToY, &P::xBarLockedToY},
    {&V::horizontalMajorGridDisplayed, &P::horizontalMajorGridDisplayed},
    {&V::horizontalMinorGridDisplayed, &P::horizontalMinorGridDisplayed},
    {&V::verticalMajorGridDisplayed, &P::verticalMajorGridDisplayed},
    {&V::verticalMinorGridDisplayed, &P::verticalMinorGridDisplayed},
    {&V::xTicksInside, &P::xTicksInside},
    {&V::xTicksOutside, &P::xTicksOutside},
    {&V::yTicksInside, &P::yTicksInside},
    {&V::yTicksOutside, &P::yTicksOutside},
    {&V::autoAdjustAxisTitleFont, &P::autoAdjustAxisTitleFont},
};
const StylePair<double> kStyleThicknesses[] = {
    {&V::axisLineThickness, &P::axisLineThickness},
    {&V::scaleBarThickness, &P::scaleBarThickness},
    {&V::gridLineThickness, &P::gridLineThickness},
};
const StylePair<int> kStyleTickLengths[] = {
    {&V::majorXTickLength, &P::majorXTickLength},
    {&V::minorXTickLength, &P::minorXTickLength},
    {&V::majorYTickLength, &P::majorYTickLength},
    {&V::minorYTickLength, &P::minorYTickLength},
};
const StylePair<QFont> kStyleFonts[] = {
    {&V::axisTitleFont, &P::axisTitleFont},
    {&V::axisLabelFont, &P::axisLabelFont},
    {&V::notesFont, &P::notesFont},
    {&V::scaleBarFont, &P::scaleBarFont},
    {&V::graphTitleFont, &P::graphTitleFont},
};
// What Copy and Paste Axis Style move besides the axis style.
const StylePair<bool> kCopiedDisplayFlags[] = {
    {&V::fileNameDisplayed, &P::graphFileNameDisplayed},
    {&V::eventsDisplayed, &P::eventsDisplayed},
    {&V::eventNotesDisplayed, &P::eventNotesDisplayed},
    {&V::eventNotesCascade, &P::eventNotesCascade},
    {&V::legendDisplayed, &P::legendDisplayed},
    {&V::notesDisplayed, &P::notesDisplayed},
};

// Copies from the view to the preferences; load goes the other way over the same table. The array
// size is deduced from the reference, so no count has to be kept in step with the rows.
template <class T, std::size_t N>
void store(const GraphView& view, GraphPreferences& prefs, const StylePair<T> (&pairs)[N])
{
    for (const StylePair<T>& pair : pairs)
        prefs.*pair.preference = view.*pair.member;
}

template <class T, std::size_t N>
void load(const GraphPreferences& prefs, GraphView& view, const StylePair<T> (&pairs)[N])
{
    for (const StylePair<T>& pair : pairs)
        view.*pair.member = prefs.*pair.preference;
}

// The target may be the live preferences or a scratch object: axisAndScaleBar uses the latter as
// its backup for Cancel. A new style table must be added both here and in loadAxisStyle, or Cancel
// and Paste would miss it.
void storeAxisStyle(const GraphView& view, GraphPreferences& prefs)
{
    store(view, prefs, kStyleFlags);
    store(view, prefs, kStyleThicknesses);
    store(view, prefs, kStyleTickLengths);
    store(view, prefs, kStyleFonts);
}

void loadAxisStyle(const GraphPreferences& prefs, GraphView& view)
{
    load(prefs, view, kStyleFlags);
    load(prefs, view, kStyleThicknesses);
    load(prefs, view, kStyleTickLengths);
    load(prefs, view, kStyleFonts);
}

// A null pointer or another kind of widget fails both casts and gives an empty string, so callers
// can pass the result of a lookup unchecked.
QString editorText(const QWidget* editor)
{
    if (const auto* rich = qobject_cast<const QTextEdit*>(editor))
        return rich->toPlainText();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(editor))
        return plain->toPlainText();
    return {};
}

// Does nothing for null or another kind of widget, as with editorText. The text goes in as plain
// text, so markup in it is not interpreted.
void setEditorText(QWidget* editor, const QString& text)
{
    if (auto* rich = qobject_cast<QTextEdit*>(editor))
        rich->setPlainText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        plain->setPlainText(text);
}

void incrementChangeCount(GraphDocument* document)
{
    if (document)
        document->incrementChangeCount();
}

} // namespace

// ---- Axis style. ----

void GraphView::axisAndScaleBar()
{
    // A local preferences object serves as the backup; only the axis style fields in it are filled
    // and read back.
    GraphPreferences kept;
    storeAxisStyle(*this, kept);
    QPointer<QDialog> dialog = viewDialogs().axisAndScaleBar(this);
    if (!dialog)
        return;
    // Qt does not shrink a widget below its minimum size, so this asks for the smallest size the
    // dialog allows.
    dialog->resize(10, 10);
    // The view can be destroyed while the dialog runs. The guarded pointer then turns null, and no
    // member may be touched after that.
    QPointer<GraphView> self(this);
    const int result = runOptionDialog(dialog, this, OptionDialogPlacement{});
    delete dialog;
    if (!self)
        return;
    // Accepting also makes the view's style the default in the preferences. Any other result puts
    // the backup into the view and leaves the preferences alone.
    if (result == QDialog::Accepted)
        storeAxisStyle(*this, graphPreferences());
    else
        loadAxisStyle(kept, *this);
    // Fonts and tick lengths change the margins.
    resizeRedraw();
}

void GraphView::copyAxisStyle()
{
    const QString text = tr("'Copy Axis Style' also sets the default style. \n\nThe axis style of the front graph "
                            "will now be used \nas the default when creating new graph files or windows. \n\nFor "
                            "existing graph files, use 'Paste Axis Style'.");
    WindowManagerApplication* app = wmApp();
    if (app)
        app->dialogShowing = true;
    // The answer is not used: the style is copied however the box is closed.
    showMessageBox(QMessageBox::Information, nullptr, tr("Axis Style"), text, QString(), QString(), QString(), 0,
                   -1);
    // The flag is cleared only after the update events have been processed, so whatever runs
    // during that call still finds it set.
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
    GraphPreferences& prefs = graphPreferences();
    storeAxisStyle(*this, prefs);
    store(*this, prefs, kCopiedDisplayFlags);
}

// The reverse of copyAxisStyle, over the same tables. It changes the view and so marks the
// document, where copying writes only to the preferences.
void GraphView::pasteAxisStyle()
{
    const GraphPreferences& prefs = graphPreferences();
    loadAxisStyle(prefs, *this);
    // Only the member: the window's file-name label stays as it is.
    load(prefs, *this, kCopiedDisplayFlags);
    incrementChangeCount(document);
    resizeRedraw();
}

// ---- The front trace. ----

namespace {

// The trace of the front episode in the front group, or null.
Trace* frontEpisodeTrace(const GraphView& view)
{
    // A trace is returned only when there is a front group view, which lets changeFrontTrace use
    // that pointer without testing it again.
    return view.frontGroupView ? view.getFrontEpisode() : nullptr;
}

// Shared frame of the trace commands: find the trace, apply the step, update the front group view
// and mark the document. Without a front trace nothing happens, and the document is not marked
// either.
template <class Step>
void changeFrontTrace(GraphView& view, Step step)
{
    Trace* trace = frontEpisodeTrace(view);
    if (!trace)
        return;
    step(trace);
    view.frontGroupView->update();
    incrementChangeCount(view.document);
}

} // namespace

void GraphView::changeColor()
{
    // The step runs before changeFrontTrace returns, so capturing this is enough and shiftDown has
    // its value at the time of the command.
    changeFrontTrace(*this, [this](Trace* trace) { trace->changeColor(shiftDown); });
}

void GraphView::changeSymbol()
{
    changeFrontTrace(*this, [this](Trace* trace) { trace->changeSymbol(shiftDown); });
}

void GraphView::incrementSymbolSize()
{
    changeFrontTrace(*this, [](Trace* trace) { trace->incrementSymbolSize(); });
}

void GraphView::decrementSymbolSize()
{
    changeFrontTrace(*this, [](Trace* trace) { trace->decrementSymbolSize(); });
}

void GraphView::changeSymbolSize()
{
    // The size has two separate trace calls instead of one taking a flag, so Shift is evaluated
    // here.
    if (shiftDown)
        decrementSymbolSize();
    else
        incrementSymbolSize();
}

void GraphView::changeLineThickness()
{
    changeFrontTrace(*this, [this](Trace* trace) { trace->changeLineThickness(shiftDown); });
}

void GraphView::changePlotType()
{
    changeFrontTrace(*this, [this](Trace* trace) { trace->changePlotType(shiftDown); });
}

// ---- Axes and legend. ----

void GraphView::linearToLog()
{
    // The cycle as a two-bit number: X the high bit, Y the low one.
    const int state = (xLogAxis ? 2 : 0) + (yLogAxis ? 1 : 0);
    // Adding 3 modulo 4 is one step back. From state 1, X linear and Y log, the plain command goes
    // to 2, X log and Y linear; with Shift it goes to (1 + 3) % 4 = 0, both linear.
    const int next = (state + (shiftDown ? 3 : 1)) % 4;
    xLogAxis = (next & 2) != 0;
    yLogAxis = (next & 1) != 0;
    // Both axes return to automatic scaling, since a range chosen on a linear axis may reach zero
    // or below, where no logarithm exists.
    autoScaleX = true;
    autoScaleY = true;
    fullRedraw();
    incrementChangeCount(document);
}

void GraphView::showSymbolLegend()
{
    legendDisplayed = !legendDisplayed;
    fullRedraw();
    incrementChangeCount(document);
}

// ---- The appearance dialogs. ----

void GraphView::symbolsAndLines(int page)
{
    // One spare per trace, in document order, taken before the dialog is made. They are the state
    // that Cancel returns to, and the unique pointers free them on every way out.
    std::vector<std::unique_ptr<Trace>> spares;
    if (document) {
        for (const Trace* trace : std::as_const(document->traces)) {
            spares.push_back(std::make_unique<Trace>(0, trace->xColumn, trace->yColumn, trace->positiveErrorColumn,
                                                     trace->negativeErrorColumn));
            spares.back()->copyParametersFrom(trace);
        }
    }
    QPointer<QDialog> dialog = viewDialogs().symbolAndLine(this);
    if (!dialog)
        return;
    // Any other page number leaves the dialog on the tab it opens with.
    if (page >= 0 && page <= 3)
        if (auto* tabs = dialog->findChild<QTabWidget*>())
            tabs->setCurrentIndex(page);
    dialog->resize(10, 10);
    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::symbolDialogLocationX;
    placement.locationY = &GraphPreferences::symbolDialogLocationY;
    placement.origin = OptionDialogPlacement::Origin::ParentWidget;
    QPointer<GraphView> self(this);
    const int result = runOptionDialog(dialog, this, placement);
    delete dialog;
    if (!self)
        return;
    if (result != QDialog::Accepted && document) {
        // Traces and spares are matched by position, and the list may have changed length while
        // the dialog ran. With 5 spares and 4 traces left, the first 4 are restored; traces beyond
        // the spares stay as they are.
        const qsizetype restored = std::min<qsizetype>(document->traces.size(), qsizetype(spares.size()));
        for (qsizetype i = 0; i < restored; ++i) {
            Trace* trace = document->traces.at(i);
            const Trace* spare = spares.at(std::size_t(i)).get();
            trace->copyParametersFrom(spare);
            // The spare received its error columns through its constructor, so they are put back
            // explicitly beside the copied parameters.
            trace->positiveErrorColumn = spare->positiveErrorColumn;
            trace->negativeErrorColumn = spare->negativeErrorColumn;
        }
    }
    fullRedraw();
}

namespace {

// Takes over the dialog it is given and deletes it after the run; null means there is nothing to
// show. Both column dialogs come through here and therefore share one pair of location
// preferences.
void runColumnDialog(GraphView& view, QDialog* made)
{
    QPointer<QDialog> dialog = made;
    if (!dialog)
        return;
    dialog->adjustSize();
    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::assignTraceColumnsDialogLocationX;
    placement.locationY = &GraphPreferences::assignTraceColumnsDialogLocationY;
    placement.origin = OptionDialogPlacement::Origin::View;
    QPointer<GraphView> shown(&view);
    const int result = runOptionDialog(dialog, &view, placement);
    delete dialog;
    // The view reference may be dead by now, so the guarded pointer is tested before it is used.
    if (shown && result == QDialog::Accepted)
        view.fullRedraw();
}

} // namespace

void GraphView::assignXYColumns()
{
    runColumnDialog(*this, viewDialogs().columnAssignment(this));
}

void GraphView::assignErrorBarColumns()
{
    runColumnDialog(*this, viewDialogs().errorBarColumnAssignment(this));
}

void GraphView::editNotes()
{
    if (!document)
        return;
    QPointer<QDialog> dialog = viewDialogs().notes(this);
    if (!dialog)
        return;
    auto* showNotes = dialog->findChild<QCheckBox*>(QStringLiteral("showNotesCheckBox"));
    QWidget* editor = dialog->findChild<QWidget*>(QStringLiteral("notes"));
    if (showNotes)
        showNotes->setChecked(notesDisplayed);
    // Filled before the dialog runs; a dialog without an editor is accepted, because setEditorText
    // ignores null.
    setEditorText(editor, document->notes);

    GraphPreferences& prefs = graphPreferences();
    dialog->adjustSize();
    dialog->resize(prefs.notesDialogWidth, prefs.notesDialogHeight);
    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::notesDialogLocationX;
    placement.locationY = &GraphPreferences::notesDialogLocationY;
    placement.origin = OptionDialogPlacement::Origin::View;
    // The document is held apart from the view, so the text goes to the one whose notes were
    // loaded, and is dropped if that document or the view has gone.
    QPointer<GraphDocument> shown = document;
    QPointer<GraphView> self(this);
    const int result = runOptionDialog(dialog, this, placement);
    // The size and the child widgets are read from the dialog after it closes, so it must still
    // exist here and is deleted only at the end.
    if (!dialog)
        return;
    // The size is remembered after Cancel as well.
    prefs.notesDialogWidth = dialog->width();
    prefs.notesDialogHeight = dialog->height();
    if (result == QDialog::Accepted && shown && self) {
        shown->notes = editorText(editor);
        // Empty notes are never displayed, even with the box checked. A dialog without the check
        // box also turns the display off.
        notesDisplayed = showNotes && showNotes->isChecked() && !shown->notes.isEmpty();
        fullRedraw();
        shown->incrementChangeCount();
    }
    delete dialog;
}

void GraphView::eventMarkers()
{
    QPointer<QDialog> dialog = viewDialogs().eventMarkers(this);
    if (!dialog)
        return;
    // One row per check box: its object name, the view flag it shows, the matching preference and
    // the widget once found. The same rows drive both the filling and the reading back.
    struct Box {
        const char* name;
        bool GraphView::*member;
        bool GraphPreferences::*preference;
        QCheckBox* box;
    };
    Box boxes[] = {
        {"showEventMarkers", &GraphView::eventsDisplayed, &GraphPreferences::eventsDisplayed, nullptr},
        {"showEventNotes", &GraphView::eventNotesDisplayed, &GraphPreferences::eventNotesDisplayed, nullptr},
        {"cascadeEventNotes", &GraphView::eventNotesCascade, &GraphPreferences::eventNotesCascade, nullptr},
    };
    for (Box& box : boxes) {
        box.box = dialog->findChild<QCheckBox*>(QLatin1String(box.name));
        if (box.box)
            box.box->setChecked(this->*box.member);
    }
    QPointer<GraphView> self(this);
    const int result = runOptionDialog(dialog, this, OptionDialogPlacement{});
    // The rows point to children of the dialog, so they can be read only while it exists; deletion
    // waits until after the loop.
    if (!dialog)
        return;
    if (result == QDialog::Accepted && self) {
        GraphPreferences& prefs = graphPreferences();
        for (const Box& box : boxes) {
            // A partly checked box counts as on. If a box was not found, the view keeps its flag,
            // and that current value is still written to the preference.
            if (box.box)
                this->*box.member = box.box->checkState() != Qt::Unchecked;
            prefs.*box.preference = this->*box.member;
        }
        fullRedraw();
    }
    delete dialog;
}

void GraphAnalyzer::intervalBars()
{
    // The dialog adds and deletes bars at once; Cancel puts the list back as it was.
    const QList<IntervalBar> before = view->intervalBars;
    QPointer<QDialog> dialog = viewDialogs().intervalBar(view, viewEnvironment().significantFigures());
    if (!dialog)
        return;
    dialog->adjustSize();
    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::intervalBarDialogLocationX;
    placement.locationY = &GraphPreferences::intervalBarDialogLocationY;
    placement.origin = OptionDialogPlacement::Origin::View;
    // The analyzer goes with its view.
    QPointer<GraphView> shown(view);
    // From here on the code goes through the guarded pointer and not through the analyzer's own
    // members, which may be gone once the dialog returns.
    const int result = runOptionDialog(dialog, shown, placement);
    delete dialog;
    if (!shown)
        return;
    if (result != QDialog::Accepted) {
        shown->intervalBars = before;
        return;
    }
    shown->fullRedraw();
    incrementChangeCount(shown->document);
    // The title position becomes the default only when the dialog is accepted.
    graphPreferences().titleBelowIntervalBar = shown->titleBelowIntervalBar;
}

// ---- The in-place text editor. ----

QTextEdit* GraphView::editText()
{
    // While an editor is open, a further call returns that same one with its text and position
    // untouched, so at most one is tracked at a time.
    if (auto* existing = qobject_cast<QTextEdit*>(textEdit.data()))
        return existing;
    // The view is the parent, so Qt deletes the editor along with it.
    auto* editor = new QTextEdit(this);
    editor->setObjectName(QStringLiteral("textEdit"));
    QPalette paper = editor->palette();
    // Base colours the text area and Window the general background; both are set so the editor
    // matches the graph paper.
    paper.setColor(QPalette::Base, graphPreferences().graphPaperColor);
    paper.setColor(QPalette::Window, graphPreferences().graphPaperColor);
    editor->setPalette(paper);
    editor->setFrameShadow(QFrame::Sunken);
    editor->setLineWidth(3);
    editor->setMidLineWidth(2);
    editor->setContentsMargins(4, 4, 4, 4);
    editor->setText(tr("A text label"));
    editor->move(100, 100);
    // Comes after the text and margins are set, because the size is worked out from the contents.
    editor->adjustSize();
    editor->show();
    // Recording the editor here is what lets the next call find it.
    textEdit = editor;
    return editor;
}
