#pragma once

// File-name rules of graph windows: the extensions a window name drops and the extension
// each file kind is saved with.

#include <QString>

// The name without one known graph or export extension, matched case-insensitively at its
// end; the rest keeps its case. Other endings (".tlc", ".paf") stay part of the name.
QString stripGraphFileNameExtension(const QString& name);

// The extension (".abf", ".vplx") files of this kind are written with; empty for kinds
// without one.
QString fileNameExtensionForKind(quint32 kind);

// Appends the kind's extension when `name` does not already end with it (compared
// case-sensitively). A given `refused` is set to false.
void checkFileNameExtension(QString& name, quint32 kind, bool* refused = nullptr);
