#pragma once

// An observer of the drawing steps of the graph view, for tests that check which steps a
// paint runs and in what order. Nothing observes by default.

#include <functional>

using DrawingHookObserver = std::function<void(const char* step)>;

// An empty function removes the observer.
void setDrawingHookObserver(DrawingHookObserver observer);
void noteDrawingHook(const char* step);
