/*
 * Remembers the folder at construction, so create it before changing folders.
 */
#include "support/CurrentFolderGuard.h"

#include <QDir>

CurrentFolderGuard::CurrentFolderGuard()
    : m_saved(QDir::currentPath())
{
}

CurrentFolderGuard::~CurrentFolderGuard()
{
    QDir::setCurrent(m_saved);
}
