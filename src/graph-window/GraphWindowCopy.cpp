// Edit > Copy of a graph window: a drawing, a snapshot or tab-delimited text of the
// displayed data on the clipboard. Pictures are drawn through one OutputMode each.

#include "graph-window/GraphWindow.h"

#include "framework/DialogButtonSwapper.h"
#include "framework/PictRecordingDevice.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-window/CopyGraphDialog.h"
#include "graph-window/GraphTabText.h"
#include "graph-window/OutputMode.h"
#include "graph-window/VespolarPreferences.h"
#include "framework/FourCharCode.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>

#include <memory>

namespace {

constexpr int kDoneMilliseconds = 3000;
constexpr int kFailureMilliseconds = 4000;
constexpr double kPictDpi = 300.0;
const QString kPictMime = QStringLiteral("image/x-pict");
const QString kSvgMime = QStringLiteral("image/svg+xml");

// These numbers are stored in the preference fCopyGraphFormat, so they must keep their values.
// Another stored number, such as 1, checks none of the format buttons in editCopy, and accepting
// the dialog in that state stores and copies a drawing.
enum CopyFormat { kDrawing = 0, kSnapshot = 2, kTabText = 5 };

template<typename Widget>
Widget* child(QDialog* dialog, const char* name)
{
    return dialog->findChild<Widget*>(QLatin1String(name));
}

void setChecked(QDialog* dialog, const char* name, bool on)
{
    // A dialog without a button of this name is left as it is, and isChecked reads such a button
    // as unchecked.
    if (auto* button = child<QAbstractButton>(dialog, name))
        button->setChecked(on);
}

bool isChecked(QDialog* dialog, const char* name)
{
    auto* button = child<QAbstractButton>(dialog, name);
    return button && button->isChecked();
}

} // namespace

void GraphWindow::editCopy()
{
    // The pointer is guarded because exec() runs an event loop in which the dialog can be deleted;
    // it is tested again before any button is read.
    const QPointer<QDialog> dialog = CopyGraphDialog::factory()(this);
    if (!dialog)
        return;
    DialogButtonSwapper().swapButtonsInDialog(dialog);
    const bool optimized = graphUsesOptimizedLineDrawing();
    if (auto* form = qobject_cast<CopyGraphDialog*>(dialog.data()))
        form->usesOptimizedLineDrawing = optimized;

    VespolarPreferences& preferences = vespolarPreferences();
    const int format = preferences.fCopyGraphFormat;
    setChecked(dialog, "drawing", format == kDrawing);
    setChecked(dialog, "snapshot", format == kSnapshot);
    setChecked(dialog, "tabText", format == kTabText);
    setChecked(dialog, "includeColumnTitles", preferences.fCopyIncludeColumnTitles);
    auto* digits = child<QLineEdit>(dialog, "significantFigures");
    if (digits)
        digits->setText(QString::number(preferences.fCopySignificantFigures));
    const bool drawEvery = graphPreferences().drawEveryLineSegment;
    setChecked(dialog, "optimizedLineDrawing", !drawEvery);
    setChecked(dialog, "drawEveryDataPoint", drawEvery);
    if (auto* group = child<QGroupBox>(dialog, "tabTextGroup"))
        group->setVisible(format == kTabText);
    // How lines are drawn matters only for a drawing, and only when some trace has enough points
    // for the reduction to apply.
    if (auto* group = child<QGroupBox>(dialog, "vectorExportGroup"))
        group->setVisible(format == kDrawing && optimized);
    dialog->adjustSize();

    // The window itself can also be destroyed while the dialog runs, so no member may be used
    // after exec() before this pointer is tested.
    const QPointer<GraphWindow> self(this);
    WindowManagerApplication* app = wmApp();
    if (app)
        app->dialogShowing = true;
    const int result = dialog->exec();
    if (self && dialog && result == QDialog::Accepted) {
        preferences.fCopyGraphFormat = isChecked(dialog, "snapshot") ? kSnapshot
                                       : isChecked(dialog, "tabText") ? kTabText
                                                                      : kDrawing;
        preferences.fCopyIncludeColumnTitles = isChecked(dialog, "includeColumnTitles");
        // Text that is not a whole number is stored as 0: "6" gives 6, while an empty field gives
        // 0.
        if (digits)
            preferences.fCopySignificantFigures = digits->text().toInt(nullptr, 10);
        graphPreferences().drawEveryLineSegment = isChecked(dialog, "drawEveryDataPoint");
        // All answers are in the preferences by now. The dialog goes before the copy starts, and
        // the copy methods read their options from the preferences alone.
        delete dialog.data();
        switch (preferences.fCopyGraphFormat) {
        case kSnapshot:
            copyGraphToPixmap();
            break;
        case kTabText:
            copyGraphToTabText();
            break;
        default:
            copyGraphToNativeFormat();
            break;
        }
    } else {
        delete dialog.data();
    }
    // This part runs on every path after exec(), even when the window is gone, so it uses only the
    // application object and no member.
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
}

bool GraphWindow::copyGraphToNativeFormat()
{
    statusBar()->showMessage(tr("Copying drawing as PICT..."));
    const QByteArray picture = recordPicture(OutputKind::PictClipboard);
    // Without a PICT there is no copy at all, and the null data makes placeCopy report the
    // failure. The SVG below is an extra: if it comes out empty, the PICT is still placed.
    if (picture.isEmpty())
        return placeCopy(nullptr, QString());
    auto* data = new QMimeData;
    data->setData(kPictMime, picture);
    const QByteArray svg = drawSvg();
    if (!svg.isEmpty())
        data->setData(kSvgMime, svg);
    return placeCopy(data, tr("Copy drawing as PICT complete"));
}

bool GraphWindow::copyGraphToPixmap()
{
    statusBar()->showMessage(tr("Copying snapshot..."));
    const QImage image = drawPixmap(OutputKind::Snapshot);
    if (image.isNull())
        return placeCopy(nullptr, QString());
    // The picture holds the image alone, copied onto its frame.
    const QRect frame(QPoint(0, 0), image.size());
    PictRecordingDevice device(frame, kPictDpi);
    QPainter painter;
    if (!painter.begin(&device))
        return placeCopy(nullptr, QString());
    painter.setClipRect(frame);
    // Source mode writes the image's pixels over the frame without blending them with what is
    // there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(frame, image);
    // The painter must be ended before the recording is read. A failing end() counts as an empty
    // picture, so the clipboard keeps its content.
    const QByteArray picture = painter.end() ? device.picture() : QByteArray();
    if (picture.isEmpty())
        return placeCopy(nullptr, QString());
    auto* data = new QMimeData;
    data->setImageData(image);
    data->setData(kPictMime, picture);
    return placeCopy(data, tr("Copy snapshot complete"));
}

bool GraphWindow::copyGraphToTabText()
{
    statusBar()->showMessage(tr("Copying tab-delimited text data..."));
    auto* data = new QMimeData;
    data->setText(displayedTabText());
    return placeCopy(data, tr("Copy tab-delimited text data complete"));
}

QString GraphWindow::displayedTabText()
{
    // The temporary document owns its copies of the displayed data and is deleted on return, so
    // the text has to be complete by then.
    const auto temporary = std::make_unique<GraphDocumentAnalyzer>(fourCharCode("vplt"));
    copyDisplayedGraphData(temporary.get());
    const VespolarPreferences& preferences = vespolarPreferences();
    return GraphTabText::format(temporary.get(), preferences.fCopyIncludeColumnTitles,
                                preferences.fCopySignificantFigures);
}

bool GraphWindow::placeCopy(QMimeData* data, const QString& done)
{
    if (!data) {
        statusBar()->showMessage(tr("Could not copy the graph"), kFailureMilliseconds);
        return false;
    }
    // The clipboard takes ownership of the data, so callers must neither delete nor change it
    // after this call.
    QGuiApplication::clipboard()->setMimeData(data);
    statusBar()->showMessage(done, kDoneMilliseconds);
    return true;
}
