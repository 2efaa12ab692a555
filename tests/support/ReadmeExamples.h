#pragma once
// The examples of the project's README: its indented code blocks, read from the
// source tree, so that the tests run what a new user copies.

#include <QFile>
#include <QString>
#include <QStringList>

namespace readme {

// Every indented block of README.md, its lines without the indentation.
inline QStringList codeBlocks()
{
    QFile file(QStringLiteral(VESPOLAR_SOURCE_DIR "/README.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList blocks;
    QString block;
    bool afterBlank = true;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("    ")) && (afterBlank || !block.isEmpty())) {
            block += line.mid(4) + QLatin1Char('\n');
            continue;
        }
        if (!block.isEmpty())
            blocks << block;
        block.clear();
        afterBlank = line.trimmed().isEmpty();
    }
    if (!block.isEmpty())
        blocks << block;
    return blocks;
}

// The blocks that are whole program files: those that start with a language directive.
inline QStringList programFiles()
{
    QStringList files;
    for (const QString &block : codeBlocks()) {
        if (block.startsWith(QLatin1String("LocalLanguage ")))
            files << block;
    }
    return files;
}

} // namespace readme
