// Placeholders until the native and legacy graph file readers and the writer exist:
// every read fails with the "not a recognized format" alert and every write fails.

#include "data/GraphDocument.h"

#include <QFile>

int GraphDocument::readVespolar(QFile&)
{
    AlertDialog(10);
    return 10;
}

int GraphDocument::readVespolar_4(QFile&)
{
    AlertDialog(10);
    return 10;
}

bool GraphDocument::writeVespolarX(QFile&)
{
    return false;
}
