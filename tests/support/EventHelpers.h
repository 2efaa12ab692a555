#pragma once

// Runs the deletions queued by deleteLater() (closed windows, dialogs).
void flushDeferredDeletes();
