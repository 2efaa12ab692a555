#pragma once

// Progress of a long read or write. The default is a modal progress dialog (shown after
// 2000 ms) when the program has a widget application, and nothing otherwise.

#include <memory>

class QString;

class ProgressReport
{
public:
    virtual ~ProgressReport() = default;
    virtual void setValue(int value) = 0;
    // True once the user asked to stop; a report without a Cancel button never is.
    virtual bool wasCanceled() const { return false; }
};

// The progress dialog with its label and total, with a Cancel button when cancellable;
// null without a widget application.
std::unique_ptr<ProgressReport> startProgressDialog(const QString &label, int total, bool cancellable);
