#pragma once

// The slow-drawing progress dialog of the episode loop.

#include <QtGlobal>

class GraphView;
class QProgressDialog;

// Whether a drawing that has taken elapsed milliseconds for drawn of total traces shows the
// dialog: after 250 ms, when the whole is projected to take more than 2 seconds.
bool drawingProgressWanted(qint64 elapsed, int drawn, int total);
// The dialog is updated at most this often, in milliseconds.
constexpr qint64 kDrawingProgressInterval = 50;

// The modal dialog with its total, a child of the view, shown at once.
QProgressDialog* createDrawingProgress(GraphView* view, int total);
