#pragma once

// The graph window's form: the group chooser and the title strip above the graph view, the
// group-tag column with the hide button at its left. It only builds and names the widgets;
// the graph window gives them their behaviour.

#include "ui_GraphLayout.h"

#include <QMainWindow>
#include <QPixmap>

class GraphLayout : public QMainWindow, public Ui::GraphLayout
{
    Q_OBJECT

public:
    explicit GraphLayout(QWidget* parent = nullptr, const QString& name = QString(), Qt::WindowFlags flags = {});
    ~GraphLayout() override;

public slots:
    virtual void showFileName();
    virtual void hideFileName();
    virtual void languageChange();

protected:
    void changeEvent(QEvent* event) override;

    // The icons of the four tool buttons, drawn here.
    QPixmap image0;  // triangle pointing right: the file name is shown
    QPixmap image1;  // triangle pointing up: the file name is hidden
    QPixmap image2;  // white "i" on a blue disc
    QPixmap image3;  // grid of six cells
};
