#pragma once

// A save file that commits only when every byte written has reached the disk. A buffered
// write cut short at flush time (file-size limit, disk full) is not always reported by
// QSaveFile::commit(); this one flushes, compares the file's size with the furthest byte
// written, and only then commits. Every writer of whole files goes through it.

#include <QSaveFile>

class CheckedSaveFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

    // Flushes and checks the size, then commits; on any failure the temporary file is
    // dropped and the previous file stays as it was. False when the file was not replaced.
    bool commitChecked();

    // Furthest offset written so far.
    qint64 bytesReached() const { return m_reached; }

protected:
    qint64 writeData(const char* data, qint64 length) override;

private:
    qint64 m_reached = 0; // end of the furthest write accepted
};
