#pragma once

// A paint device that records what a painter draws on it as an extended version-2 QuickDraw
// picture, and the picture's own comments and text drawn outside the painter.

#include "framework/PictRecorder.h"

#include <QPaintDevice>
#include <QRect>

#include <memory>

class PictPaintEngine;

class PictRecordingDevice : public QPaintDevice, public PictRecorder
{
public:
    // The frame is the picture's rectangle at full resolution; dpi is that resolution.
    PictRecordingDevice(QRect frame, double dpi);
    ~PictRecordingDevice() override;

    QPaintEngine* paintEngine() const override;

    void comment(qint16 kind) override;
    void moveTo(int x, int y) override;
    void textSize(int pixels) override;
    void drawString(const QByteArray& latin1) override;
    QByteArray picture() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize frameSize;                         // the device's width and height
    std::unique_ptr<PictPaintEngine> engine; // the encoder and all recorded bytes
};
