#pragma once

// The options dialog of a graph window's Edit > Copy. The command finds its controls by
// object name: the radio buttons "drawing", "snapshot" and "tabText", the groups
// "tabTextGroup" and "vectorExportGroup", the check box "includeColumnTitles", the line edit
// "significantFigures", the radio buttons "optimizedLineDrawing" and "drawEveryDataPoint",
// and the buttons "ok" and "cancel".

#include <QDialog>

#include <functional>

class CopyGraphDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CopyGraphDialog(QWidget* parent);

    // Whether the graph has line plots drawn reduced per pixel.
    bool usesOptimizedLineDrawing = false;

    using Factory = std::function<QDialog*(QWidget* parent)>;
    // What the command builds its dialog with; the default builds this bare form.
    static Factory& factory();

public slots:
    void drawingToggled(bool on);
    void tabTextToggled(bool on);
};
