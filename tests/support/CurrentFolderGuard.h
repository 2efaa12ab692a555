#pragma once

#include <QString>

// Restores the process's current folder when it goes out of scope.
class CurrentFolderGuard
{
public:
    CurrentFolderGuard();
    ~CurrentFolderGuard();
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

private:
    QString m_saved;  // the folder current at construction
};
