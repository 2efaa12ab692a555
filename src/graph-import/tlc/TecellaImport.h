#pragma once

// Tecella TLC files as graph documents: a time column and one column per channel in
// physical units. The import reads the file only through the tlcr_ handle functions.

#include <QString>

#include <functional>

class GraphDocument;
class QFile;
class QFileDevice;

// The read result for a TLC file that cannot be read whole.
constexpr int kTecellaReadError = 8;

// Fills document from the file; 0, or kTecellaReadError (the dispatch shows its message).
int readTecella(GraphDocument& document, QFile& file);

// Shows a warning: caption and text.
using TecellaWarning = std::function<void(const QString& caption, const QString& text)>;

// TLC files are not written: shows why and returns -1 (nothing written, no file kept).
int writeTecella(QFileDevice& file, const TecellaWarning& showWarning);
