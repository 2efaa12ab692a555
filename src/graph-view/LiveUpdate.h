#pragma once

// The update after each edit of a live dialog: nothing while the dialog loads (its signals
// blocked); otherwise one change counted on the document and, when the last drawing was
// quick, a redraw and a short spell of event processing.

class GraphView;
class QObject;

enum class LiveRedraw { Resize, Full };

// Drawing at least this long (milliseconds) makes an edit count its change only.
constexpr int kLiveRedrawLimit = 500;

void liveUpdate(const QObject* dialog, GraphView* view, LiveRedraw redraw);
