// Picture files, printing and page layout of a graph window. Every output draws the graph
// through one OutputMode; files are made in memory and written through CheckedSaveFile.

#include "graph-window/GraphWindow.h"

#include "data/CheckedSaveFile.h"
#include "framework/DialogButtonSwapper.h"
#include "framework/FileOpenFailure.h"
#include "framework/FourCharCode.h"
#include "framework/ModalStep.h"
#include "framework/PictRecordingDevice.h"
#include "framework/PrintDialogs.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-window/GraphWindowServices.h"
#include "graph-window/OutputMode.h"
#include "graph-window/PageLayoutDialog.h"
#include "graph-window/VespolarPreferences.h"

#include <QBuffer>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QStatusBar>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStatusMilliseconds = 4000;
// Pictures of this system are framed at this resolution.
constexpr double kPictDpi = 300.0;
// Above this minor version the compatibility notice comes first.
constexpr int kLastQuietMinorVersion = 6;

// The mode is built directly in the caller's variable, which its deleted copy constructor
// requires. The caller must hold it in a named variable until drawing has ended, because its
// destructor puts the view back.
OutputMode enterOutput(GraphView* view, QPrinter& printer, OutputKind kind)
{
    const VespolarPreferences& preferences = vespolarPreferences();
    int vertical = preferences.verticalFraction;
    int horizontal = preferences.horizontalFraction;
    // A snapshot copy is never larger than the page; printing and files take the layout as stored.
    if (kind == OutputKind::Snapshot) {
        // Stored fractions of 150 and 80 become 100 and 80 here, while a Pixmap output would keep
        // 150. There is no lower cap: zero or a negative fraction goes through and is refused by
        // GraphOutput::sizeAllowed.
        vertical = std::min(vertical, 100);
        horizontal = std::min(horizontal, 100);
    }
    return OutputMode(view, printer, kind, vertical, horizontal);
}

} // namespace

// Made on first use and then kept by the window, so page setup, printing and the file exports work
// from the same printer settings. Its page size and resolution also decide the size of exported
// pictures.
QPrinter* GraphWindow::printer()
{
    if (!ownPrinter) {
        ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Without a system printer the page would be rendered at 1200 dpi: hundreds of
        // megabytes for every pixmap.
        if (ownPrinter->outputFormat() == QPrinter::PdfFormat)
            ownPrinter->setResolution(300);
    }
    return ownPrinter.get();
}

// Call this with the output mode entered, since it centres the comment in the view's current
// width, which is then the output width. It draws the file name if that is displayed and the
// document's comment if there is one, both on a single line.
void GraphWindow::drawFileNameAndComment(QPainter* painter)
{
    GraphView* view = graphView;
    if (!painter || !view)
        return;
    view->setPainterFont(view->graphTitleFont, painter);
    const int p = view->getPainterFontPixelSize(painter);
    // Measured for the painter's device, because widths in screen metrics would not match text
    // drawn at the output's resolution.
    const QFontMetrics metrics(painter->font(), painter->device());
    const GroupView* first = view->groupViews.isEmpty() ? nullptr : view->groupViews.first();
    const int x0 = first ? first->x() + first->yAxisRect.right() : 0;
    // The baseline lies one and a half font sizes down, rounded to the nearest pixel: a 15 pixel
    // font gives 22.5 and so 23.
    const int y = int(std::floor(1.5 * p + 0.5));

    // commentX keeps the comment three font sizes clear of this point. Without a file name it is
    // one font size, so the comment starts no further left than 4 x p. With one it is the name's
    // right edge.
    int end = p;
    if (view->fileNameDisplayed) {
        const QString shown = windowName();
        view->drawText(x0, y, shown, painter);
        end = x0 + metrics.horizontalAdvance(shown);
    }
    const QString text = document ? document->comment : QString();
    if (text.isEmpty())
        return;
    const int x = GraphOutput::commentX(view->width(), x0, metrics.horizontalAdvance(text), p, end);
    view->drawText(x, y, text, painter);
}

// Without a view the width is 0, which makes the limit 0 points, so one visible line with a single
// point is then enough for true.
bool GraphWindow::graphUsesOptimizedLineDrawing() const
{
    return GraphOutput::usesOptimizedLineDrawing(document, graphView ? graphView->plotWidth : 0);
}

// ---- the writers ----

bool GraphWindow::noticeBeforeOutput()
{
    if (graphSystemMinorVersion() <= kLastQuietMinorVersion)
        return true;
    // The window may be destroyed while the notice is up, which turns self null and the result
    // false. Callers must then return at once without touching a member.
    const QPointer<GraphWindow> self(this);
    warnLion();
    return self;
}

// The writers share one pattern: the notice first, then a picture made in memory, where empty
// bytes mean failure, then commitExport, which saves it or reports. The drawing is finished and
// the view put back before the file is opened.
bool GraphWindow::writeSVGFile(QString& path)
{
    if (!noticeBeforeOutput())
        return false;
    statusBar()->showMessage(tr("Exporting to SVG..."));
    return commitExport(path, drawSvg());
}

bool GraphWindow::writePICTFile(QString& path)
{
    if (!noticeBeforeOutput())
        return false;
    statusBar()->showMessage(tr("Exporting to PICT..."));
    const QByteArray picture = recordPicture(OutputKind::Pict);
    // A PICT file starts with a 512-byte header that is not part of the recorded picture. An empty
    // picture stays empty, because with the header added commitExport would take it for a success
    // and save 512 zero bytes.
    return commitExport(path, picture.isEmpty() ? picture : QByteArray(512, '\0') + picture);
}

// Like renderForOutput, but with a recording device whose bytes can be fetched only after
// painting. The kind must be one of the PICT kinds for the recording flag to be set in the output
// state.
QByteArray GraphWindow::recordPicture(OutputKind kind)
{
    // Declared before the device and the painter so that it is destroyed after them: the view
    // returns to its own size only when nothing paints any more.
    const OutputMode mode = enterOutput(graphView, *printer(), kind);
    if (!mode.entered())
        return QByteArray();
    PictRecordingDevice device(QRect(QPoint(0, 0), mode.size()), kPictDpi);
    QPainter painter;
    if (!painter.begin(&device))
        return QByteArray();
    PictRecorder& recorder = PictRecorder::of(&painter);
    // The begin and end comments must enclose everything drawn, including the file name line, so
    // drawing added later belongs between them.
    recorder.comment(PictRecorder::kBeginPicture);
    drawFileNameAndComment(&painter);
    graphView->drawForOutput(painter);
    recorder.comment(PictRecorder::kEndPicture);
    // end() is evaluated first, so the picture is taken only from a recording that was closed
    // successfully.
    return painter.end() ? device.picture() : QByteArray();
}

// The callback is asked for its device only once the mode is entered, because the size and
// resolution it needs come from the mode. It may return null to give up. The device stays the
// caller's and must live until this returns.
bool GraphWindow::renderForOutput(OutputKind kind, const std::function<QPaintDevice*(const OutputMode&)>& device)
{
    const OutputMode mode = enterOutput(graphView, *printer(), kind);
    if (!mode.entered())
        return false;
    QPaintDevice* target = device(mode);
    QPainter painter;
    if (!target || !painter.begin(target))
        return false;
    drawFileNameAndComment(&painter);
    graphView->drawForOutput(painter);
    return painter.end();
}

// The generator writes through the buffer into svg while painting, so a failed drawing can leave
// part of a document there. That part is dropped and an empty array returned.
QByteArray GraphWindow::drawSvg()
{
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    const bool drawn = renderForOutput(OutputKind::Svg, [&](const OutputMode& mode) {
        GraphOutput::prepareSvg(generator, &buffer, mode.size(), mode.resolution());
        return &generator;
    });
    return drawn ? svg : QByteArray();
}

QImage GraphWindow::drawPixmap(OutputKind kind)
{
    QImage image;
    const bool drawn = renderForOutput(kind, [&](const OutputMode& mode) -> QPaintDevice* {
        // The image is null when its memory cannot be had, and painting is then given up. A new
        // QImage has undefined pixels, so it must be filled before the graph is drawn over it.
        image = QImage(mode.size(), QImage::Format_RGB32);
        if (image.isNull())
            return nullptr;
        image.fill(Qt::white);
        return &image;
    });
    return drawn ? image : QImage();
}

// The type selects an entry of the table, whose name goes to the image writer and whose label goes
// to the status line. To add a format, add an entry with its four-character code.
bool GraphWindow::writePixmapFile(QString& path, unsigned type)
{
    struct Format {
        unsigned type;
        const char* name;   // the image writer's format
        const char* label;  // as the status line names it
    };
    static const Format formats[] = {{fourCharCode("PNG "), "png", "PNG"},
                                     {fourCharCode("JPEG"), "jpeg", "JPEG"},
                                     {fourCharCode("BMP "), "bmp", "BMP"},
                                     {fourCharCode("PPM "), "ppm", "PPM"}};
    const Format* format = nullptr;
    for (const Format& candidate : formats)
        if (candidate.type == type)
            format = &candidate;
    // An unknown type goes through commitExport with no bytes, so that the user sees the usual
    // failure message and nothing is written.
    if (!format)
        return commitExport(path, QByteArray());

    statusBar()->showMessage(tr("Exporting to %1...").arg(QLatin1String(format->label)));
    const QImage image = drawPixmap(OutputKind::Pixmap);
    QByteArray bytes;
    if (!image.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format->name);
        // -1 leaves the quality to the default of the format's writer.
        writer.setQuality(-1);
        // A failed write may leave the start of a file in the buffer, and commitExport would save
        // any bytes that are not empty.
        if (!writer.write(image))
            bytes.clear();
    }
    return commitExport(path, bytes);
}

// Each step runs only if the one before it succeeded. A write that takes fewer bytes than given
// counts as a failure and is never committed. Every failure, including an empty array from the
// drawing, ends in the same report.
bool GraphWindow::commitExport(const QString& path, const QByteArray& bytes)
{
    if (!bytes.isEmpty()) {
        CheckedSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commitChecked()) {
            statusBar()->showMessage(tr("Export completed"), kStatusMilliseconds);
            return true;
        }
    }
    reportExportFailure(path);
    return false;
}

void GraphWindow::reportExportFailure(const QString& path)
{
    statusBar()->showMessage(tr("Could not export to '%1'").arg(path), kStatusMilliseconds);
    // Without the application object the message in the status line is the only report.
    if (WindowManagerApplication* app = wmApp())
        app->warning(this, tr("Warning"),
                     tr("Could not export to '%1':\n%2.").arg(path, cannotWriteCause(path)));
}

// ---- page setup, page layout and printing ----

bool GraphWindow::pageSetup()
{
    // The dialog changes the window's own printer, so the page chosen here also sets the size of
    // later exports.
    QPrinter* target = printer();
    return runModal([&] { return PrintDialogs::runPageSetupDialog(*target, this); });
}

void GraphWindow::pageLayout()
{
    // exec() runs its own event loop, in which the dialog can be destroyed. The guarded pointer
    // then reads null, and the raw field pointers, which belong to the dialog, must not be used.
    const QPointer<QDialog> dialog = PageLayoutDialog::factory()(this);
    if (!dialog)
        return;
    DialogButtonSwapper().swapButtonsInDialog(dialog);
    VespolarPreferences& preferences = vespolarPreferences();
    auto* vertical = dialog->findChild<QLineEdit*>(QStringLiteral("vertical"));
    auto* horizontal = dialog->findChild<QLineEdit*>(QStringLiteral("horizontal"));
    if (vertical)
        vertical->setText(QString::number(preferences.verticalFraction));
    if (horizontal)
        horizontal->setText(QString::number(preferences.horizontalFraction));

    WindowManagerApplication* app = wmApp();
    // Stays set until the pending updates have been processed after the dialog is gone, so that
    // processing still runs with the flag on.
    if (app)
        app->dialogShowing = true;
    const int result = dialog->exec();
    if (dialog && result == QDialog::Accepted) {
        if (vertical)
            preferences.verticalFraction = vertical->text().toInt(nullptr, 10);
        if (horizontal)
            preferences.horizontalFraction = horizontal->text().toInt(nullptr, 10);
    }
    // If the dialog was already destroyed the pointer is null and the delete does nothing.
    delete dialog.data();
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
}

void GraphWindow::print()
{
    if (!noticeBeforeOutput())
        return;
    // The print dialog can outlive the window, so self is tested before the status bar or another
    // member is touched.
    const QPointer<GraphWindow> self(this);
    QPrinter* target = printer();
    const bool accepted = runModal([&] { return PrintDialogs::runPrintDialog(*target, this); });
    if (!self)
        return;
    if (!accepted) {
        statusBar()->showMessage(tr("Printing aborted"), kStatusMilliseconds);
        return;
    }
    statusBar()->showMessage(tr("Printing..."));
    // Stays false when the mode refuses the size, or when the painter cannot begin or end. Each of
    // these is announced as an aborted printing.
    bool printed = false;
    {
        // The inner block destroys the mode before the final message, so the view is back at its
        // own size when the result is shown.
        const OutputMode mode = enterOutput(graphView, *target, OutputKind::Printing);
        if (mode.entered()) {
            QPainter painter;
            if (painter.begin(target)) {
                drawFileNameAndComment(&painter);
                graphView->drawForOutput(painter);
                printed = painter.end();
            }
        }
    }
    statusBar()->showMessage(printed ? tr("Printing completed") : tr("Printing aborted"), kStatusMilliseconds);
}
