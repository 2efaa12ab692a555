#pragma once

// The text form of an episode selection, such as "1-3 5 7-8". Episode k is flag k - 1.

#include <QList>

class QString;

// "-" or ".." opens a range, a single "." is skipped, any other character separates;
// numbers above the episode count select the last episode, and an open range runs to it.
void convertStringToEpisodeList(const QString& text, QList<bool>* flags);
void convertEpisodeListToString(const QList<bool>* flags, QString& text);
