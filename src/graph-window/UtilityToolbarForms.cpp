/*
 * Builds the three utility toolbars out of their generated Ui classes. Each constructor takes the
 * same path: setupUi creates the buttons, drawPictures turns their object names into icons,
 * languageChange sets the texts and blanks those on the buttons, and the clicks are then connected
 * to the form's own virtual slots. The order matters, because every step after setupUi reads
 * button pointers that only setupUi fills in. The list returned by buttons() feeds both the
 * picture and the text step, while the connections are written out button by button.
 */
#include "graph-window/UtilityToolbarForms.h"

#include "graph-window/ToolbarPictures.h"

#include <QBrush>
#include <QPainter>
#include <QToolButton>

namespace {

// Gives every button its picture; the form keeps the pixmaps.
QList<QPixmap> drawPictures(const QList<QToolButton*>& buttons)
{
    // Filled in the order of the list passed in, so picture i belongs to button i.
    QList<QPixmap> pictures;
    for (QToolButton* button : buttons) {
        // Both inputs come from the button itself, so the form must have named it and set its icon
        // size by now. Renaming a button in the form also changes which picture is asked for.
        pictures.append(toolbarPicture(button->objectName(), button->iconSize()));
        button->setIcon(QIcon(pictures.last()));
    }
    return pictures;
}

// Leaves the buttons with icons alone. It has to follow retranslateUi, which may write the form's
// texts back.
void clearTexts(const QList<QToolButton*>& buttons)
{
    for (QToolButton* button : buttons)
        button->setText(QString());
}

// Two rows of #f0f0f0 then two of #ececec, repeated down the frame.
QBrush stripes()
{
    // One pixel is wide enough because a texture brush repeats in both directions: rows 0 and 1
    // are the lighter grey, rows 2 and 3 the darker, and row 4 is row 0 again.
    QPixmap tile(1, 4);
    QPainter painter(&tile);
    painter.fillRect(0, 0, 1, 2, QColor(0xf0, 0xf0, 0xf0));
    painter.fillRect(0, 2, 1, 2, QColor(0xec, 0xec, 0xec));
    return QBrush(tile);
}

} // namespace

// ---- analysis ----

AnalysisToolbar::AnalysisToolbar(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : UtilityToolbarWidget(parent, flags)
{
    // Set before setupUi, since the generated code gives the form's default name only to a widget
    // whose name is still empty.
    if (name)
        setObjectName(QString::fromLatin1(name));
    setupUi(this);
    pictures = drawPictures(buttons());
    languageChange();

    // These point to virtual slots, so a click runs the override of a subclass although the
    // connection is made here, before the subclass part is constructed.
    connect(mouseMeasureButton, &QToolButton::clicked, this, &AnalysisToolbar::mouseMeasure);
    connect(cursorMeasureButton, &QToolButton::clicked, this, &AnalysisToolbar::cursorMeasure);
    connect(peakMeasureButton, &QToolButton::clicked, this, &AnalysisToolbar::peakMeasure);
    connect(subtractBaselineButton, &QToolButton::clicked, this, &AnalysisToolbar::subtractBaseline);
    connect(resetXZeroButton, &QToolButton::clicked, this, &AnalysisToolbar::resetXZero);
    connect(scaleAndOffsetButton, &QToolButton::clicked, this, &AnalysisToolbar::scaleAndOffset);
    connect(normalizeButton, &QToolButton::clicked, this, &AnalysisToolbar::normalize);
    connect(fitLineButton, &QToolButton::clicked, this, &AnalysisToolbar::fitLine);
    connect(fitExponentialButton, &QToolButton::clicked, this, &AnalysisToolbar::fitExponential);
    connect(fitGeneralButton, &QToolButton::clicked, this, &AnalysisToolbar::fitGeneral);
}

// Valid only after setupUi. A new button must be added here to get its picture and lose its text,
// and connected separately in the constructor.
QList<QToolButton*> AnalysisToolbar::buttons() const
{
    return {mouseMeasureButton, cursorMeasureButton, peakMeasureButton, subtractBaselineButton,
            resetXZeroButton,   scaleAndOffsetButton, normalizeButton,  fitLineButton,
            fitExponentialButton, fitGeneralButton};
}

void AnalysisToolbar::languageChange()
{
    retranslateUi(this);
    setWindowTitle(tr("."));
    // Comes last, to clear what retranslateUi has just set.
    clearTexts(buttons());
}

// ---- appearance ----

AppearanceToolbar::AppearanceToolbar(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : UtilityToolbarWidget(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setupUi(this);
    QPalette palette = toolbarFrame->palette();
    // Without a colour group, setBrush changes the active, inactive and disabled groups together,
    // so the stripes stay the same when the window loses focus.
    palette.setBrush(QPalette::Window, stripes());
    toolbarFrame->setPalette(palette);
    // A child frame normally lets its parent's background show through; this makes it paint the
    // striped Window brush itself.
    toolbarFrame->setAutoFillBackground(true);
    pictures = drawPictures(buttons());
    languageChange();

    connect(changeLineThicknessButton, &QToolButton::clicked, this, &AppearanceToolbar::changeLineThickness);
    connect(changeSymbolSizeButton, &QToolButton::clicked, this, &AppearanceToolbar::changeSymbolSize);
    connect(changeColorButton, &QToolButton::clicked, this, &AppearanceToolbar::changeColor);
    connect(changeSymbolButton, &QToolButton::clicked, this, &AppearanceToolbar::changeSymbol);
    connect(changePlotTypeButton, &QToolButton::clicked, this, &AppearanceToolbar::changePlotType);
    connect(linearToLogButton, &QToolButton::clicked, this, &AppearanceToolbar::linearToLog);
    connect(symbolsAndLinesButton, &QToolButton::clicked, this, &AppearanceToolbar::symbolsAndLines);
    connect(axisAndScaleBarButton, &QToolButton::clicked, this, &AppearanceToolbar::axisAndScaleBar);
    connect(editNotesButton, &QToolButton::clicked, this, &AppearanceToolbar::editNotes);
}

QList<QToolButton*> AppearanceToolbar::buttons() const
{
    return {changeLineThicknessButton, changeSymbolSizeButton, changeColorButton,
            changeSymbolButton,        changePlotTypeButton,   linearToLogButton,
            symbolsAndLinesButton,     axisAndScaleBarButton,  editNotesButton};
}

void AppearanceToolbar::languageChange()
{
    retranslateUi(this);
    setWindowTitle(tr("."));
    clearTexts(buttons());
}

// ---- browse ----

BrowseToolbar::BrowseToolbar(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : UtilityToolbarWidget(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setupUi(this);
    // Reserves 3 pixels inside each edge of the frame, which setupUi must have created first.
    scrollerFrame->setContentsMargins(3, 3, 3, 3);
    pictures = drawPictures(buttons());
    languageChange();

    connect(reviewButton, &QToolButton::clicked, this, &BrowseToolbar::reviewEpisodes);
    connect(previousButton, &QToolButton::clicked, this, &BrowseToolbar::previousEpisode);
    connect(firstButton, &QToolButton::clicked, this, &BrowseToolbar::firstEpisode);
    connect(nextButton, &QToolButton::clicked, this, &BrowseToolbar::nextEpisode);
    connect(lastButton, &QToolButton::clicked, this, &BrowseToolbar::lastEpisode);
    connect(scrollLeftButton, &QToolButton::clicked, this, &BrowseToolbar::scrollLeft);
    connect(scrollUpButton, &QToolButton::clicked, this, &BrowseToolbar::scrollUp);
    connect(scrollDownButton, &QToolButton::clicked, this, &BrowseToolbar::scrollDown);
    connect(scrollRightButton, &QToolButton::clicked, this, &BrowseToolbar::scrollRight);
}

QList<QToolButton*> BrowseToolbar::buttons() const
{
    return {reviewButton,     previousButton, firstButton,      nextButton,       lastButton,
            scrollLeftButton, scrollUpButton, scrollDownButton, scrollRightButton};
}

void BrowseToolbar::languageChange()
{
    retranslateUi(this);
    setWindowTitle(tr("."));
    clearTexts(buttons());
}
