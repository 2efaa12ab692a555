/*
 * Declares three widgets that each combine the common toolbar base with a generated Ui class, so
 * the button pointers are members of the form itself. The form's constructor connects clicks to
 * the empty virtual slots below, and a subclass gives a button its action by overriding the slot,
 * with no connecting of its own.
 */
#pragma once

// The forms of the graph program's three utility toolbars: a sunken frame holding a column of
// tool buttons. Their slots are placeholders; the Ves* subclasses forward them to the front graph.

#include "graph-window/UtilityToolbarWidget.h"

#include "ui_AnalysisToolbar.h"
#include "ui_AppearanceToolbar.h"
#include "ui_BrowseToolbar.h"

class QToolButton;

class AnalysisToolbar : public UtilityToolbarWidget, public Ui::AnalysisToolbar
{
    Q_OBJECT

public:
    explicit AnalysisToolbar(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    // The buttons belong to the widget tree; the list only points to them, in the same order as
    // pictures.
    QList<QToolButton*> buttons() const;

public slots:
    virtual void mouseMeasure() {}
    virtual void cursorMeasure() {}
    virtual void peakMeasure() {}
    virtual void normalize() {}
    virtual void subtractBaseline() {}
    virtual void resetXZero() {}
    virtual void scaleAndOffset() {}
    virtual void fitLine() {}
    virtual void fitExponential() {}
    virtual void fitGeneral() {}

protected slots:
    // Sets the texts again and then blanks the buttons; the constructor also calls it, at which
    // point only this class's version can run.
    virtual void languageChange();

private:
    // One pixmap for each entry of buttons(), drawn once in the constructor.
    QList<QPixmap> pictures;
};

class AppearanceToolbar : public UtilityToolbarWidget, public Ui::AppearanceToolbar
{
    Q_OBJECT

public:
    explicit AppearanceToolbar(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    QList<QToolButton*> buttons() const;

public slots:
    virtual void changeColor() {}
    virtual void changeSymbol() {}
    virtual void changeSymbolSize() {}
    virtual void changeLineThickness() {}
    virtual void changePlotType() {}
    virtual void linearToLog() {}
    virtual void symbolsAndLines() {}
    // Unlike its neighbours, this slot has no button connected to it by the form's constructor.
    virtual void editText() {}
    virtual void editNotes() {}
    virtual void axisAndScaleBar() {}

protected slots:
    virtual void languageChange();

private:
    QList<QPixmap> pictures;
};

class BrowseToolbar : public UtilityToolbarWidget, public Ui::BrowseToolbar
{
    Q_OBJECT

public:
    explicit BrowseToolbar(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    QList<QToolButton*> buttons() const;

public slots:
    virtual void scrollRight() {}
    virtual void scrollLeft() {}
    virtual void scrollUp() {}
    virtual void scrollDown() {}
    virtual void reviewEpisodes() {}
    virtual void firstEpisode() {}
    virtual void lastEpisode() {}
    virtual void previousEpisode() {}
    virtual void nextEpisode() {}

protected slots:
    virtual void languageChange();

private:
    QList<QPixmap> pictures;
};
