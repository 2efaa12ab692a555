#include "framework/PictRecorder.h"

#include <QPaintDevice>
#include <QPainter>

PictRecorder::~PictRecorder() = default;

void PictRecorder::comment(qint16) {}

void PictRecorder::moveTo(int, int) {}

void PictRecorder::textSize(int) {}

void PictRecorder::drawString(const QByteArray&) {}

QByteArray PictRecorder::picture() const
{
    return {};
}

QByteArray PictRecorder::fileBytes() const
{
    return QByteArray(512, '\0') + picture();
}

PictRecorder& PictRecorder::none()
{
    static PictRecorder nothing;
    return nothing;
}

PictRecorder& PictRecorder::of(QPainter* painter)
{
    if (painter)
        if (auto* recorder = dynamic_cast<PictRecorder*>(painter->device()))
            return *recorder;
    return none();
}
