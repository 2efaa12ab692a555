#include "framework/LogFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

LogFile::LogFile(const QString& name)
{
    generatePathName(name);
}

void LogFile::generatePathName(const QString& name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    m_path = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name + QLatin1String(".log");
}

void LogFile::append(const QString& message, const QString& detail)
{
    bool written = false;
    if (!m_path.isEmpty()) {
        // A fresh account has no application data folder yet.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QTextStream out(&file);
            out << message << '\n' << detail << '\n';
            out.flush();
            written = true;
        }
    }
    if (!written) {
        // nospace: the first line's own trailing blank must survive.
        qDebug().nospace().noquote() << "writeToLog could not open log file : ";
        qDebug().nospace().noquote() << m_path;
    }
}
