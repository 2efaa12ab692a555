#pragma once

// The options form of Edit > Copy in graph and spreadsheet windows: the clipboard format, the
// tab-text options and the line drawing of large plots. The commands find its controls by
// object name, load them from the preferences and store them back on OK.

#include "graph-window/ClassicExportDialog.h"
#include "graph-window/FormDialog.h"
#include "ui_CopyGraphDialog.h"

#include <functional>

class CopyGraphDialog : public FormDialog, public Ui::CopyGraphDialog
{
    Q_OBJECT
public:
    explicit CopyGraphDialog(QWidget* parent = nullptr, const QString& name = QString(), bool modal = true,
                             Qt::WindowFlags flags = ClassicExportDialog::kWindowFlags);

    // Whether the graph has line plots drawn reduced per pixel.
    bool usesOptimizedLineDrawing = false;

    using Factory = std::function<QDialog*(QWidget* parent)>;
    // What the commands build their dialog with; the default builds this form.
    static Factory& factory();

public slots:
    void drawingToggled(bool on);
    void tabTextToggled(bool on);
    void languageChange() override;
};
