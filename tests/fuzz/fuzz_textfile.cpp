// libFuzzer target: decoding and line ends of text files.
#include "framework/TextFile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = TextFile::decode(bytes);

    // No carriage return survives, and a file that is not UTF-8 keeps one
    // character per byte that is not part of a line end.
    if (text.contains(QLatin1Char('\r')))
        std::abort();
    if (!bytes.isValidUtf8() && text.size() > bytes.size())
        std::abort();

    // What is saved reads back as the same text.
    if (!text.startsWith(QChar(0xFEFF)) && TextFile::decode(TextFile::encode(text)) != text)
        std::abort();
    return 0;
}
