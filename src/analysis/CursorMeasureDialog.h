#pragma once

// The options of cursor measurement: which statistics to compute, and whether the analysis
// toolbar's button skips this dialog. A plain modal form; a dialog library may give its own
// through viewDialogs().cursorMeasure, with the same object names.

#include <QDialog>

class CursorMeasureDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CursorMeasureDialog(QWidget* parent = nullptr, const char* name = "CursorMeasure", bool modal = true,
                                 Qt::WindowFlags flags = {});
};
