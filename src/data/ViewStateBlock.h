#pragma once

// The graph view's view-state block, which follows the document records of a native graph
// file. The document writes it after the records when the view has set itself as the
// document's viewState; the view reads it back from the document's end of records.

class QDataStream;

class ViewStateBlock
{
public:
    virtual ~ViewStateBlock() = default;
    // Failures show in the stream's status.
    virtual void write(QDataStream &stream) = 0;
    virtual void read(QDataStream &stream) = 0;
};
