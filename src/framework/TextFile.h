#pragma once

// The one way text files are read and written: program texts, plug-ins and
// text windows all decode and end their lines alike, so line numbers in error
// reports agree with what a text window shows.

#include <QByteArrayView>

class QByteArray;
class QIODevice;
class QString;

namespace TextFile {

// The bytes of a device from its position to its end, as QIODevice::readAll
// gives them.
QByteArray readAll(QIODevice& device);

// The text of a file's bytes: UTF-8 when they are valid UTF-8 (a leading
// byte-order mark is dropped), otherwise Mac OS Roman, with line ends made LF.
QString decode(QByteArrayView bytes);

// Each CR LF becomes one LF, then each remaining CR becomes LF.
QString toLineFeeds(QString text);

// The bytes written for a text: UTF-8, line ends as they are.
QByteArray encode(const QString& text);

} // namespace TextFile
