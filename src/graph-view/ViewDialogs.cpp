#include "graph-view/ViewDialogs.h"

#include "graph-view/GraphView.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {

// Created at first use, so it is ready even for callers that run during static initialisation.
StandInViewDialog::Script& script()
{
    static StandInViewDialog::Script action;
    return action;
}

// A stand-in of that name, with the view as parent or without one.
ViewDialogs::Factory standIn(const char* name, bool viewIsParent)
{
    // The lambda keeps the pointer, not the text, so name must outlive the factory, as string
    // literals do. A dialog without a parent has to be deleted by whoever asked for it.
    return [name, viewIsParent](GraphView* view) -> QDialog* {
        return new StandInViewDialog(view, QString::fromLatin1(name), viewIsParent ? view : nullptr);
    };
}

} // namespace

ViewDialogs::ViewDialogs()
    : axisRange([](GraphView* view, bool) -> QDialog* {
        return new StandInViewDialog(view, QStringLiteral("AxisRangeDialog"), view);
    })
    , axisAndScaleBar(standIn("AxisAndScaleBar", false))
    , intervalBar([](GraphView* view, int precision) -> QDialog* {
        auto* dialog = new StandInViewDialog(view, QStringLiteral("IntervalBarDialog"), nullptr);
        dialog->setProperty("precision", precision);
        return dialog;
    })
    , symbolAndLine(standIn("symbolDialog", false))
    , columnAssignment(standIn("ColumnAssignmentDialog", false))
    , errorBarColumnAssignment(standIn("ErrorBarColumnAssignmentDialog", false))
    , group(standIn("GroupDialog", true))
    , hide(standIn("HideDialog", true))
    , deleteTraces(standIn("DeleteDialog", true))
    , notes(standIn("Notes", false))
    , eventMarkers(standIn("EventMarkers", false))
    , reviewEpisodes(standIn("ReviewEpisodesDialog", true))
    , maskSelected(standIn("MaskSelectedDialog", true))
{
}

ViewDialogs& viewDialogs()
{
    static ViewDialogs dialogs;
    return dialogs;
}

StandInViewDialog::StandInViewDialog(GraphView* owner, const QString& name, QWidget* parent)
    : QDialog(parent)
    , view(owner)
{
    setObjectName(name);
    setModal(true);
    setWindowTitle(name);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buttons);
}

void StandInViewDialog::setScript(Script action)
{
    script() = std::move(action);
}

void StandInViewDialog::done(int result)
{
    // Runs while the dialog is still open. The result is passed by value, so the action cannot
    // change how the dialog ends.
    if (script())
        script()(this, result);
    QDialog::done(result);
}
