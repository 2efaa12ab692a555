// Picture recording on the path of large vector exports: a 10^6-point polyline and 10^6
// separate lines drawn through QPainter onto a picture recording device, against appending the
// same number of 6-byte records to a pre-reserved QByteArray. Each figure is the best of five.

#include "framework/PictRecordingDevice.h"

#include <QGuiApplication>
#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <QScopeGuard>

#include "BenchTiming.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int kPoints = 1000000;
constexpr int kRuns = 5;
const QRect kFrame(0, 0, 2400, 1800);

QPolygonF trace()
{
    QPolygonF points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i)
        points.append(QPointF(i * 2400.0 / kPoints, 900 + 800 * std::sin(i / 3000.0) + (i % 7)));
    return points;
}

// Records one drawing on a fresh device and returns the picture's size.
template<typename Draw>
double recordingSeconds(Draw draw, qsizetype& bytes)
{
    std::unique_ptr<PictRecordingDevice> device;
    const double seconds = bench::bestSeconds(
        kRuns, [&] { device = std::make_unique<PictRecordingDevice>(kFrame, 300); },
        [&] {
            QPainter painter(device.get());
            painter.translate(10, 20);
            draw(painter);
            painter.end();
            bytes = device->picture().size();
        });
    return seconds;
}

double baselineSeconds()
{
    QByteArray records;
    const auto check = qScopeGuard([&] {
        bench::require(records.size() == 6 * qsizetype(kPoints), "the baseline appended every record");
    });
    const char record[6] = {0, 0x22, 1, 2, 3, 4};
    return bench::bestSeconds(
        kRuns,
        [&] {
            records = QByteArray();
            records.reserve(6 * qsizetype(kPoints) + 64);
        },
        [&] {
            for (int i = 0; i < kPoints; ++i)
                records.append(record, 6);
        });
}

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QPolygonF points = trace();
    QList<QLineF> lines;
    lines.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i)
        lines.append(QLineF(points[i], points[i] + QPointF(1.5, (i % 5) - 2)));

    bench::timed("QPainter drawPolyline or drawLines on a fresh picture recording device, up to the picture\n"
                 "made; its baseline appends as many 6-byte records to a reserved QByteArray");
    const double baseline = baselineSeconds();
    qsizetype polylineBytes = 0;
    const double polyline = recordingSeconds([&](QPainter& p) { p.drawPolyline(points); }, polylineBytes);
    qsizetype lineBytes = 0;
    const double separate = recordingSeconds([&](QPainter& p) { p.drawLines(lines); }, lineBytes);

    std::printf("6-byte records baseline: %.4f s; polyline %.4f s (%lld bytes); lines %.4f s (%lld bytes)\n",
                baseline, polyline, static_cast<long long>(polylineBytes), separate,
                static_cast<long long>(lineBytes));
    // Every point or line leaves at least a few bytes of the picture.
    bench::require(polylineBytes > 2 * qsizetype(kPoints), "the polyline was recorded");
    bench::require(lineBytes > 2 * qsizetype(kPoints), "the lines were recorded");
    bench::report("picture recording: 10^6-point polyline vs 6-byte records", polyline / baseline,
                  "< 5", polyline / baseline < 5);
    bench::report("picture recording: 10^6 separate lines vs 6-byte records", separate / baseline,
                  "< 5", separate / baseline < 5);
    return bench::exitStatus();
}
