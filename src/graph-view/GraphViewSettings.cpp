// The settings record as a whole: defaults, copies between views and the exchange of the
// analysis options with the preferences.

#include "framework/MessageBox.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/ViewSettings.h"

namespace {

// Sets the member to its constant or preference default.
void applyDefault(GraphView& view, const ViewSetting& setting, const GraphPreferences& prefs)
{
    // The generic lambda is compiled once for each field type the variant can hold, so member,
    // constant and preference always match in type. A setting marked Preference whose preference
    // pointer is null keeps its present value; it does not fall back to the constant.
    std::visit(
        [&](const auto& field) {
            if (setting.defaultKind == ViewSetting::Default::Preference && field.preference)
                view.*field.member = prefs.*field.preference;
            else if (setting.defaultKind == ViewSetting::Default::Constant)
                view.*field.member = field.constant;
        },
        setting.field);
}

// A peakType or numberOfExponentials of 0 marks its group as empty. Settings that belong to no
// group always count as filled.
bool optionGroupFilled(const GraphView& view, ViewSetting::OptionGroup group)
{
    switch (group) {
    case ViewSetting::OptionGroup::Peak:
        return view.peakType != 0;
    case ViewSetting::OptionGroup::Exponential:
        return view.numberOfExponentials != 0;
    case ViewSetting::OptionGroup::None:
        break;
    }
    return true;
}

} // namespace

void GraphView::setViewStateDefaults()
{
    const GraphPreferences& prefs = graphPreferences();
    // Walks the whole table once per step, so the step number, not the table position, decides the
    // order. The switch runs after the table settings of its own step and before those of the
    // next. A setting with a step outside 1 to 8 gets no default here.
    for (int step = 1; step <= 8; ++step) {
        for (const ViewSetting& setting : viewSettings())
            if (setting.step == step)
                applyDefault(*this, setting, prefs);

        switch (step) {
        case 3:
            // Follows the current widget width: 600 gives a plot width of 520.
            plotWidth = width() - 80;
            break;
        case 5:
            if (graphWindow) {
                if (prefs.graphFileNameDisplayed)
                    graphWindow->showFileName();
                else
                    graphWindow->hideFileName();
            } else {
                // With no window to show or hide the name, the flag has to be set directly.
                fileNameDisplayed = prefs.graphFileNameDisplayed;
            }
            break;
        case 6:
            // Moving changes only the position; the rectangles keep their size.
            legendRect.move(75, 30);
            notesRect.move(250, 30);
            break;
        case 8:
            spreadsheetLocation = QPoint(prefs.spreadsheetLocationX, prefs.spreadsheetLocationY);
            break;
        default:
            break;
        }
    }
}

void GraphView::copyParametersFrom(GraphView* source)
{
    // A null source or the view itself leaves everything unchanged.
    if (!source || source == this)
        return;
    for (const ViewSetting& setting : viewSettings()) {
        if (!setting.copiedWithView)
            continue;
        std::visit([&](const auto& field) { this->*field.member = source->*field.member; }, setting.field);
    }
}

void GraphView::copyAnalysisSettings()
{
    const QString text =
        tr("'Copy Analysis Settings' also changes the default settings. \n\nThe analysis parameter "
           "settings of the front graph will now \nbe used as the default when creating new graph files "
           "or windows. \n\nFor existing graph files, use 'Paste Analysis Settings'.");
    WindowManagerApplication* app = wmApp();
    if (app)
        app->dialogShowing = true;
    // The answer is not looked at: the copy below goes ahead however the box is closed.
    showMessageBox(QMessageBox::Information, nullptr, tr("Analysis Settings"), text, QString(), QString(),
                   QString(), 0, -1);
    if (app) {
        // dialogShowing stays raised until this call returns, so updates handled in it still see
        // the flag set.
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }

    GraphPreferences& prefs = graphPreferences();
    for (const ViewSetting& setting : viewSettings()) {
        // Skipping empty groups keeps their stored defaults: with numberOfExponentials 0, the
        // exponential options already in the preferences survive the copy.
        if (!setting.analysisSetting || !optionGroupFilled(*this, setting.optionGroup))
            continue;
        std::visit(
            [&](const auto& field) {
                if (field.preference)
                    prefs.*field.preference = this->*field.member;
            },
            setting.field);
    }
}

// The reverse of copyAnalysisSettings, but without the group test, so a view with peakType 0
// receives the peak options too.
void GraphView::pasteAnalysisSettings()
{
    const GraphPreferences& prefs = graphPreferences();
    for (const ViewSetting& setting : viewSettings()) {
        if (!setting.analysisSetting)
            continue;
        std::visit(
            [&](const auto& field) {
                if (field.preference)
                    this->*field.member = prefs.*field.preference;
            },
            setting.field);
    }
}
