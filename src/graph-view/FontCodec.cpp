#include "graph-view/FontCodec.h"

#include "data/GraphFileStreams.h"

#include <QDataStream>
#include <QFont>

#include <array>
#include <cstdlib>
#include <utility>

namespace {

// (toolkit weight, old weight)
constexpr std::array<std::pair<int, int>, 9> kWeights{{
    {100, 0}, {200, 12}, {300, 25}, {400, 50}, {500, 57}, {600, 63}, {700, 75}, {800, 81}, {900, 87}}};

constexpr quint8 kItalic = 0x01;
constexpr quint8 kUnderline = 0x02;
constexpr quint8 kStrikeOut = 0x04;
constexpr quint8 kFixedPitch = 0x08;
constexpr quint8 kOverline = 0x40;

} // namespace

// Any stored value may come in, INT_MIN included.
static qint64 distance(int a, int b) { return std::llabs(qint64(a) - qint64(b)); }

int legacyFontWeight(int weight)
{
    auto best = kWeights.front();
    for (const auto& entry : kWeights)
        if (distance(entry.first, weight) < distance(best.first, weight))
            best = entry;
    return best.second;
}

int fontWeightFromLegacy(int legacyWeight)
{
    auto best = kWeights.front();
    for (const auto& entry : kWeights)
        if (distance(entry.second, legacyWeight) < distance(best.second, legacyWeight))
            best = entry;
    return best.first;
}

void writeFontRecord(QDataStream& stream, const QFont& font)
{
    stream << font.family();
    const double points = font.pointSizeF();
    stream << qint16(points > 0 ? qRound(points * 10) : -1) << qint16(font.pixelSize());
    stream << quint8(font.styleHint()) << quint8(font.styleStrategy() & 0xFF) << quint8(0);
    stream << quint8(legacyFontWeight(font.weight()));
    quint8 bits = 0;
    if (font.italic())
        bits |= kItalic;
    if (font.underline())
        bits |= kUnderline;
    if (font.strikeOut())
        bits |= kStrikeOut;
    if (font.fixedPitch())
        bits |= kFixedPitch;
    if (font.overline())
        bits |= kOverline;
    stream << bits;
}

bool readFontRecord(QDataStream& stream, QFont& font)
{
    QString family;
    if (!readCheckedString(stream, family))
        return false;
    qint16 points = 0;
    qint16 pixels = 0;
    quint8 hint = 0;
    quint8 strategy = 0;
    quint8 unused = 0;
    quint8 weight = 0;
    quint8 bits = 0;
    stream >> points >> pixels >> hint >> strategy >> unused >> weight >> bits;
    if (stream.status() != QDataStream::Ok)
        return false;
    if (points <= 0 && pixels <= 0)
        return true;

    QFont read(family);
    if (points > 0)
        read.setPointSizeF(points / 10.0);
    else
        read.setPixelSize(pixels);
    read.setStyleHint(QFont::StyleHint(hint), QFont::StyleStrategy(strategy));
    read.setWeight(QFont::Weight(fontWeightFromLegacy(weight)));
    read.setItalic(bits & kItalic);
    read.setUnderline(bits & kUnderline);
    read.setStrikeOut(bits & kStrikeOut);
    read.setFixedPitch(bits & kFixedPitch);
    read.setOverline(bits & kOverline);
    font = read;
    return true;
}
