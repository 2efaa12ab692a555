// The graph program's busy state, the zoom cursor and output state it hands the graph view, and
// the place of the program toolbar window.

#include "application/VespolarApplication.h"

#include "framework/WindowManager.h"
#include "graph-view/ViewEnvironment.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A magnifying glass with a cross in its lens; the hot spot is the lens centre.
QCursor makeZoomCursor()
{
    // QBitmap contents are undefined until filled, so both start at color0. A pixel left clear in
    // picture and mask is transparent in the finished cursor.
    QBitmap picture(32, 32);
    QBitmap mask(32, 32);
    picture.fill(Qt::color0);
    mask.fill(Qt::color0);

    const QPoint centre(13, 13);
    {
        // The mask is drawn slightly larger than the picture: the lens reaches 11.5 pixels from
        // the centre against 10, and the handle is 6 wide against 4. Where the mask is set and the
        // picture is not, the cursor is white, so the black lines get a white rim and stay visible
        // on dark graphs. The block ends the painter before the bitmap is used.
        QPainter painter(&mask);
        painter.setPen(QPen(Qt::color1, 3));
        painter.setBrush(Qt::color1);
        painter.drawEllipse(centre, 10, 10);
        painter.setPen(QPen(Qt::color1, 6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(21, 21, 29, 29);
    }
    {
        QPainter painter(&picture);
        painter.setPen(QPen(Qt::color1, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 9, 9);
        painter.drawLine(9, 13, 17, 13);
        painter.drawLine(13, 9, 13, 17);
        painter.setPen(QPen(Qt::color1, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(21, 21, 29, 29);
    }
    return QCursor(picture, mask, centre.x(), centre.y());
}

} // namespace

QPoint macroToolbarPositionIn(const QRect& screen, int toolbars, bool atBottom)
{
    // Allows 30 pixels for each toolbar plus a gap of 5: with screen.bottom() at 1079 and 3
    // toolbars, y is 1079 - 90 - 5 = 984. At the top the number of toolbars plays no part.
    const int y = atBottom ? screen.bottom() - 30 * toolbars - 5 : screen.top() + 2;
    return {screen.left() + 6, y};
}

class VespolarApplication::Environment : public ViewEnvironment
{
public:
    explicit Environment(const VespolarApplication& application)
        : app(application)
    {
    }

    QCursor zoomCursor() const override { return app.zoomCursor; }

private:
    const VespolarApplication& app;  // owns this environment
};

void VespolarApplication::installGraphEnvironment()
{
    windowNamePrefix = QStringLiteral("Vespolar - ");
    // The cursor is made before the environment is installed, because Environment reads this field
    // through its reference on each call and keeps no copy.
    zoomCursor = makeZoomCursor();
    installOutputState(&output);
    environment = new Environment(*this);
    installViewEnvironment(environment);
}

void VespolarApplication::removeGraphEnvironment()
{
    // Uninstalls only what is still installed, so an environment or output state that something
    // else has put in place since is left alone. This has to come before the delete, or the view
    // would keep a reference to a dead object.
    if (&viewEnvironment() == environment)
        installViewEnvironment(nullptr);
    delete environment;
    environment = nullptr;
    if (&outputState() == &output)
        installOutputState(nullptr);
}

void VespolarApplication::startSpinCursor()
{
    VesCalcApplication::startSpinCursor();
    // Forgets modifiers from an earlier run, so that what eventFilter records belongs to this busy
    // period.
    modifierState = Qt::NoModifier;
    busyFilter = true;
}

void VespolarApplication::stopSpinCursor()
{
    VesCalcApplication::stopSpinCursor();
    busyFilter = false;
}

QPoint VespolarApplication::macroToolbarPosition() const
{
    const QRect screen = gWindowManager ? gWindowManager->maxScreen() : QRect();
    return macroToolbarPositionIn(screen, fNumberOfToolbars, fToolbarsAtBottom);
}

bool VespolarApplication::eventFilter(QObject* watched, QEvent* event)
{
    // Outside a busy period, or while one of the program's dialogs is up, the base class handles
    // events alone and modifierState stays as it is.
    if (!busyFilter || dialogShowing)
        return VesCalcApplication::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* press = static_cast<QMouseEvent*>(event);
        // A mouse press records its modifiers whether or not the base filter swallows it; a key
        // press, below, does so only when it is swallowed.
        modifierState = press->modifiers();
        const bool swallowed = VesCalcApplication::eventFilter(watched, event);
        // A click on a program's stop button reads as the space bar, without an abort.
        if (stopButtonRect().contains(press->globalPosition().toPoint())) {
            // Stored after the base filter has run, so these values replace anything it left in
            // the two fields. With no visible stop button stopButtonRect is empty and contains no
            // point, so this is not reached.
            lastKey = 32;
            keyDown = 32;
        }
        return swallowed;
    }
    case QEvent::KeyPress: {
        const Qt::KeyboardModifiers modifiers = static_cast<QKeyEvent*>(event)->modifiers();
        const bool swallowed = VesCalcApplication::eventFilter(watched, event);
        if (swallowed)
            modifierState = modifiers;
        return swallowed;
    }
    default:
        return VesCalcApplication::eventFilter(watched, event);
    }
}
