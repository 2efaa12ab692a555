#pragma once

// The form of Edit > Preferences...: program toolbars, default colours, axis-title units, log
// output and the style of file panels. The caller loads and stores every control but the
// colour buttons, which store their colour in the preference record the moment it is chosen.

#include "graph-window/FormDialog.h"
#include "ui_VespolarPreferencesDialog.h"

class VespolarPreferencesDialog : public FormDialog, public Ui::VespolarPreferencesDialog
{
    Q_OBJECT

public:
    explicit VespolarPreferencesDialog(QWidget* parent = nullptr, const QString& name = QString(),
                                       bool modal = true, Qt::WindowFlags flags = {});

public slots:
    void setGraphTraceColor();
    void setAxisLineColor();
    void setExponentialFitColor();
    void setGraphPaperColor();
    void setAxisLabelColor();
    void setLinearFitColor();
    void setGraphTitleColor();
    void setGraphNotesColor();
    void setGeneralFitColor();
    void languageChange() override;

private:
    // Asks for a colour starting from the field's; a chosen one is stored at once, and a
    // colour every graph draws with marks the graphs for a redraw.
    void chooseColor(QColor& field, bool drawnByEveryGraph);
};
