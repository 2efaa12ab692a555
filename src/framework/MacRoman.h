#pragma once

#include <QByteArrayView>

class QString;

// Decodes Mac OS Roman text (resource names, old text files that are not UTF-8).
QString decodeMacRoman(QByteArrayView bytes);
