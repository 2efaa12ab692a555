#pragma once

// The notice of a newer version at start-up. The latest version known comes from a text file
// in the program's data folder, which some other program (an update script, the installer)
// writes; nothing is fetched from the network.

#include <QByteArrayView>
#include <QString>

class Settings;

struct LatestVersionRecord
{
    QString version;  // dotted digits, or empty when no newer version is known
    QString note;     // shown above the versions; "\n" pairs become line breaks
};

namespace VersionNotice {

// The largest record file read.
inline constexpr qsizetype kMaxRecordBytes = 64 * 1024;

// Each part is added at one tenth of the weight of the one before it, so a part of two
// digits spills into the place before it ("1.10" gives 2.0). Kept in this form because
// skipped versions are stored as its result.
double versionStringToNumber(QString& text);

// Compares two versions part by part as whole numbers, missing parts counting as 0: less
// than, equal to or greater than zero as a is older, the same or newer.
int compareVersions(const QString& a, const QString& b);

// Digits separated by single ".".
bool isVersionText(const QString& text);

// The record in a file's bytes: its first line, trimmed, is the version and the rest is the
// note. Empty when the bytes are too many or the first line is no version.
LatestVersionRecord parseRecord(QByteArrayView bytes);

// "latest-version.txt" in the program's data folder.
QString recordPath();
// The record of that file; empty when it is missing, unreadable or too large.
LatestVersionRecord readRecord(const QString& path);

// Whether the notice is due for a running version, given what the user skipped.
bool isDue(const QString& running, const QString& latest, const Settings& store);

// The text of the notice.
QString noticeText(const QString& note, const QString& running, const QString& latest);

// Shows the notice when it is due and acts on the answer: the download page, a skip stored,
// or nothing.
void offer(const QString& running, const LatestVersionRecord& record, Settings& store);

} // namespace VersionNotice
