#pragma once

// The classic export options form: the ABF sample format, the data range, and whether the
// exported file opens in a new window and stays on disk. It only collects options; the caller
// loads them from the preferences and stores them back on OK.

#include "graph-window/FormDialog.h"
#include "ui_ClassicExportDialog.h"

class QAbstractButton;

// "Write to disk" turned off leaves "Open in a new window" checked and disabled; turned on,
// it enables it again. Shared by every export dialog with these two check boxes.
void saveExportedChanged(QAbstractButton* showExportedGraph, int state);

class ClassicExportDialog : public FormDialog, public Ui::ClassicExportDialog
{
    Q_OBJECT

public:
    // No title bar: a dialog frame with the customised hints and no title hint.
    static constexpr Qt::WindowFlags kWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint;

    explicit ClassicExportDialog(QWidget* parent = nullptr, const QString& name = QString(), bool modal = true,
                                 Qt::WindowFlags flags = kWindowFlags);

public slots:
    void saveExportedChanged(int state);
    void languageChange() override;
};
