#pragma once

// The one interface of picture recording. A paint device that records a picture also
// implements this interface; drawing code asks for the recorder behind its painter and
// calls it unconditionally, since the default recorder does nothing.

#include <QByteArray>
#include <QtGlobal>

class QPainter;

class PictRecorder
{
public:
    virtual ~PictRecorder();

    // A picture comment without data: 130 and 131 around a whole picture, 140 and 141
    // around one group of drawing commands.
    virtual void comment(qint16 kind);
    // Text as the picture's own text: a pen position, a size and Latin-1 bytes. Points are
    // in the coordinates of the painter open on the device, its transform applied.
    virtual void moveTo(int x, int y);
    virtual void textSize(int pixels);
    virtual void drawString(const QByteArray& latin1);
    // The recorded bytes, complete once the painter has ended.
    virtual QByteArray picture() const;

    void beginDrawingGroup() { comment(kBeginDrawingGroup); }
    void endDrawingGroup() { comment(kEndDrawingGroup); }
    // A picture file: 512 zero bytes, then the picture.
    QByteArray fileBytes() const;

    static constexpr qint16 kBeginPicture = 130;
    static constexpr qint16 kEndPicture = 131;
    static constexpr qint16 kBeginDrawingGroup = 140;
    static constexpr qint16 kEndDrawingGroup = 141;

    // The shared do-nothing recorder.
    static PictRecorder& none();
    // The recorder behind the painter's device, or none().
    static PictRecorder& of(QPainter* painter);
};
