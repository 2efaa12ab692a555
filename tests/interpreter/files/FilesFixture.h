// A temporary folder made current for one test, with small files in it, and
// a program runner whose runs stand in it.
#pragma once

#include "../tst_runner_support.h"

#include "support/CurrentFolderGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

struct FilesFixture
{
    FilesFixture() { QVERIFY(QDir::setCurrent(dir.path())); }

    // The folder's canonical path.
    QString path() const { return QDir(dir.path()).canonicalPath(); }

    // Writes a file of the given bytes, relative to the folder.
    void write(const QString &name, const QByteArray &bytes = QByteArray()) const
    {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QByteArray read(const QString &name) const
    {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void folder(const QString &name) const { QVERIFY(QDir(dir.path()).mkdir(name)); }
    bool exists(const QString &name) const { return QFileInfo::exists(dir.filePath(name)); }

    CurrentFolderGuard guard;
    QTemporaryDir dir;
    ProgramRunner runner;
};
