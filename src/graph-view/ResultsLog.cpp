/*
 * Joins a source to the global text buffer by signal and slot names, so the source can be any
 * QObject that declares the signals.
 */
#include "graph-view/ResultsLog.h"

#include "calculator/TextBuffer.h"

void connectToResultsLog(QObject* source)
{
    // The buffer is looked up only now, so a source passed in before one exists stays unconnected.
    // Connecting a source twice would log its strings twice.
    if (!gTextBuffer)
        return;
    QObject::connect(source, SIGNAL(writeString(short, short, QString&)), gTextBuffer,
                     SLOT(addStringToBuffer(short, short, QString&)), Qt::DirectConnection);
    QObject::connect(source, SIGNAL(finishedAnalysis()), gTextBuffer, SLOT(flushBufferToEndOfText()),
                     Qt::DirectConnection);
    const QMetaObject* buffer = gTextBuffer->metaObject();
    if (buffer->indexOfSlot("writeFileNameToBuffer(QString&,QString&)") >= 0)
        QObject::connect(source, SIGNAL(writeFileName(QString&, QString&)), gTextBuffer,
                         SLOT(writeFileNameToBuffer(QString&, QString&)), Qt::DirectConnection);
    if (buffer->indexOfSlot("writeColumnHeaderToBuffer(QString&)") >= 0)
        QObject::connect(source, SIGNAL(writeColumnHeader(QString&)), gTextBuffer,
                         SLOT(writeColumnHeaderToBuffer(QString&)), Qt::DirectConnection);
}
