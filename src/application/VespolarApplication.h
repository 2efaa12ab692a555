#pragma once

#include "graph-window/VespolarPreferences.h"
#include "interpreter/VesCalcApplication.h"

// Margins in pixels that the program toolbars take off the usable screen area.
struct ToolbarMargins {
    int top;
    int bottom;
};

// The toolbar count a store may give, brought into the range the preferences offer.
int clampedToolbarCount(int count);
ToolbarMargins toolbarMargins(int count, bool atBottom);

// The graph program's application object. It is the running preference record: the fields of
// VespolarPreferences are its own, and its blocks are what the lower layers read.
class VespolarApplication : public VesCalcApplication, public VespolarPreferences
{
    Q_OBJECT

public:
    VespolarApplication(const QString& identifier, int& argc, char** argv);
    // Writes the preferences when the interpreter was created.
    ~VespolarApplication() override;

    // Global defaults, state defaults, then the stored preferences, through the virtual table.
    void setGlobalValues();

    // Keep in this order: later layers add their virtuals after these.
    virtual void setGlobalDefaults();
    virtual void setStateDefaults();
    virtual void readPreferences();
    virtual void writePreferences();

    // The two program-toolbar keys, read and written apart from the other preferences.
    void loadToolbarSettings();
    void saveToolbarSettings();
};

// The application object when it is the graph program, else none.
VespolarApplication* vespolarApp();
