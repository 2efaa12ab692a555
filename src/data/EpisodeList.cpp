/*
 * Converts episode flags to text and back. Parsing walks the characters once, gathering digits
 * into a running number that a separator turns into a single flag or the end of a range; writing
 * joins neighbouring set flags into ranges. The list's size sets the episode count and is not
 * changed.
 */
#include "data/EpisodeList.h"

#include <QString>

#include <algorithm>
#include <limits>

void convertStringToEpisodeList(const QString& text, QList<bool>* flags)
{
    if (!flags)
        return;
    flags->fill(false);
    const qsizetype n = flags->size();
    if (n == 0)
        return;

    // Running numbers saturate rather than wrap.
    constexpr qint64 kLimit = std::numeric_limits<qint32>::max();
    qint64 running = 0;
    bool rangeOpen = false;
    qint64 rangeStart = 1;
    bool previousWasDot = false;

    // The added space is a final separator, without which a number or range ending the text would
    // be lost.
    const QString input = text + QLatin1Char(' ');
    for (QChar c : input) {
        const bool dot = c == QLatin1Char('.');
        const bool dash = c == QLatin1Char('-') || (dot && previousWasDot);
        previousWasDot = dot;

        if (c.isDigit() && c.digitValue() >= 0) {
            running = std::min(kLimit, running * 10 + c.digitValue());
        } else if (dash) {
            // In "1...4" the third dot counts as a dash again; the range is already open, so it is
            // ignored.
            if (rangeOpen)
                continue;
            // A dash with no number before it opens no range: "-3" selects episode 3 alone.
            if (running != 0) {
                rangeOpen = true;
                rangeStart = running;
            }
            running = 0;
        } else if (dot) {
            // A single dot joins the digits on both sides.
        } else {
            // With 10 episodes, "8-20" gives m = 10 and sets indices 7 to 9; "8-" leaves m = 0,
            // and last becomes 10 as well.
            const qint64 m = std::min<qint64>(running, n);
            if (rangeOpen) {
                qint64 first = std::clamp<qint64>(rangeStart, 1, n);
                qint64 last = m != 0 ? m : n;
                if (last < first)
                    std::swap(first, last);
                for (qint64 k = first; k <= last; ++k)
                    (*flags)[k - 1] = true;
                rangeOpen = false;
            } else if (m != 0) {
                (*flags)[m - 1] = true;
            }
            running = 0;
        }
    }
}

void convertEpisodeListToString(const QList<bool>* flags, QString& text)
{
    if (!flags)
        return;
    text.clear();
    const qsizetype n = flags->size();
    qsizetype i = 0;
    while (i < n) {
        if (!flags->at(i)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end + 1 < n && flags->at(end + 1))
            ++end;
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QString::number(i + 1);
        // Flags 1, 1, 1, 0, 1 come out as "1-3 5".
        if (end > i)
            text += QLatin1Char('-') + QString::number(end + 1);
        i = end + 1;
    }
}
