#pragma once

// Deciding the kind of a file on disk from its Mac type, its name and its first bytes, and
// the lines and choices of the Import dialog. The application object's versions add the
// remembered open filter.

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <optional>

namespace FileKinds {

// What the remembered open filter says about files the name rules leave undecided.
enum class RememberedFilter { Other, OtherTextData, TextEdit };

// The part of the file name (never of a folder) after its last "."; empty when none.
QString extensionOf(const QFileInfo& file);

// "ABF" or "abf", or three characters beginning with "DA" or "da".
bool hasPClampExtension(const QFileInfo& file);

// The kind the Mac file type of the file's sidecar gives; 0 when there is none.
quint32 kindFromMacType(const QFileInfo& file);

// The extension, remembered-filter, content and signature rules; 0 when undecided.
quint32 kindFromNameAndContent(const QFileInfo& file, RememberedFilter remembered);

// Both, the Mac type first.
quint32 fileKind(const QFileInfo& file, RememberedFilter remembered = RememberedFilter::Other);

// The Import dialog's lines: the open filters from the fifth on, then an empty line and the
// import filter texts when there are any; each cut before its "(", "-" shown empty.
QStringList importDialogItems(const QStringList& openFilters, const QStringList& importFilters);

// The line showing `remembered`; 0 when none does.
int importDialogPreselection(const QStringList& openFilters, const QStringList& importFilters,
                             const QString& remembered);

// The filter text behind line `line`; none for separator and empty lines.
std::optional<QString> importDialogChoice(int line, const QStringList& openFilters,
                                          const QStringList& importFilters);

} // namespace FileKinds
