#pragma once

// The message of a file that cannot be opened, shared by every open route.

class QFileInfo;
class QString;

// Names the file whole and says why it cannot be opened: it does not exist, it is a folder,
// or else the caller's unreadable-file message (%1 the file name).
QString cannotOpenText(const QFileInfo& file, const QString& unreadableText);
