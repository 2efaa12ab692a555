#pragma once

// Text fields of the binary-format readers' headers.

#include <QByteArray>
#include <QString>

// The Latin-1 text of the size-byte field at: up to a zero byte, at most size - 1 characters,
// white space removed.
QString headerFieldText(const QByteArray& bytes, qsizetype at, qsizetype size);
