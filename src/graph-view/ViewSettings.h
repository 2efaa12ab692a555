#pragma once

// The descriptor table of the view's settings record: for each member its name, type,
// default (a constant or a preference) and its part in "Copy/Paste Analysis Settings".
// setViewStateDefaults, copyParametersFrom and both analysis-settings commands walk it.

#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"

#include <QList>

#include <variant>

template <class T>
struct ViewSettingField {
    T GraphView::*member = nullptr;           // the member of the view
    T GraphPreferences::*preference = nullptr; // its preference, null when it has none
    T constant{};                             // the default when it is a constant
};

using ViewSettingVariant = std::variant<
    ViewSettingField<bool>, ViewSettingField<int>, ViewSettingField<double>, ViewSettingField<QFont>,
    ViewSettingField<QString>, ViewSettingField<SIUnits>, ViewSettingField<QPoint>,
    ViewSettingField<QSize>, ViewSettingField<GraphRect>, ViewSettingField<QList<bool>>,
    ViewSettingField<QList<qint32>>, ViewSettingField<QStringList>, ViewSettingField<QList<IntervalBar>>>;

struct ViewSetting {
    enum class Default {
        Constant,   // the field's constant
        Preference, // the field's preference
        Kept,       // the constructor's value stays
        Binding,    // set when the view is bound to its document
        Step        // set by its step of setViewStateDefaults itself
    };
    // Options filled from the preferences at the first use of their command; while the
    // sentinel member is still 0, "Copy Analysis Settings" leaves their preferences alone.
    enum class OptionGroup { None, Peak, Exponential };

    const char* name;              // the member's name
    ViewSettingVariant field;
    Default defaultKind;
    const char* preferenceKey;     // the settings key of the preference, or null
    int step;                      // the step of setViewStateDefaults that sets it; 0 none
    bool copiedWithView;           // copied by copyParametersFrom
    bool analysisSetting;          // exchanged by Copy and Paste Analysis Settings
    OptionGroup optionGroup;
};

// Every member of the record, in the order setViewStateDefaults sets them.
const QList<ViewSetting>& viewSettings();
// The entry of a member, or null.
const ViewSetting* findViewSetting(const char* name);
