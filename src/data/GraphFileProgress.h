#pragma once

// Progress of reading or writing a large graph file. The default shows a modal progress
// dialog (after 2000 ms) when the program has a widget application, and nothing otherwise;
// tests install a recorder.

#include <memory>

class QString;

class GraphFileProgress
{
public:
    virtual ~GraphFileProgress() = default;
    virtual void setValue(int value) = 0;
    // True once the user asked to stop; a report without a Cancel button never is.
    virtual bool wasCanceled() const { return false; }
};

// Starts a progress report with its label and total; null reports nothing.
using GraphFileProgressFactory
    = std::unique_ptr<GraphFileProgress> (*)(const QString &label, int total);

// Null restores the default.
void setGraphFileProgressFactory(GraphFileProgressFactory factory);
std::unique_ptr<GraphFileProgress> startGraphFileProgress(const QString &label, int total);
