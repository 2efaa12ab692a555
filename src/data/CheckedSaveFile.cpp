#include "data/CheckedSaveFile.h"

#include <algorithm>

bool CheckedSaveFile::commitChecked()
{
    const bool complete = isOpen() && error() == QFileDevice::NoError && flush()
                          && error() == QFileDevice::NoError && size() >= m_reached;
    if (!complete) {
        cancelWriting();
        // Without a commit the temporary file would otherwise linger until destruction.
        commit();
        return false;
    }
    return commit();
}

qint64 CheckedSaveFile::writeData(const char* data, qint64 length)
{
    // pos() is still the offset this write starts at.
    const qint64 start = pos();
    const qint64 written = QSaveFile::writeData(data, length);
    if (written > 0)
        m_reached = std::max(m_reached, start + written);
    return written;
}
