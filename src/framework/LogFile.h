#pragma once

#include <QString>

// Append-only plain-text diagnostic log in the user's application data folder.
class LogFile
{
public:
    explicit LogFile(const QString& name);

    // Path = application data folder + "/" + name + ".log".
    void generatePathName(const QString& name);

    // Appends message and detail as two lines; on failure prints two debug lines.
    void append(const QString& message, const QString& detail);

    const QString& path() const { return m_path; }

private:
    QString m_path;  // full path of the log file
};
