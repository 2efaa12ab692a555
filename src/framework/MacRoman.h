#pragma once

#include <QByteArrayView>
#include <QStringView>

class QByteArray;
class QString;

// Decodes Mac OS Roman text (resource names, old text files that are not UTF-8).
QString decodeMacRoman(QByteArrayView bytes);
// Encodes text as Mac OS Roman, the inverse of decodeMacRoman; a character it lacks becomes '?'.
QByteArray encodeMacRoman(QStringView text);
