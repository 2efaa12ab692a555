#pragma once

// The results log: whatever emits the four results-log signals (writeString, writeFileName,
// writeColumnHeader, finishedAnalysis) is connected to the global text buffer.

class QObject;

// Direct connections, since the buffer edits the caller's strings; the file-name and
// column-header signals only when the buffer has their slots. Nothing without a buffer.
void connectToResultsLog(QObject* source);
