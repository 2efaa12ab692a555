#pragma once

// The export dialog of the modern flow and the line-drawing question for vector pictures,
// as plain forms: the option widgets by their object names, OK and Cancel. The caller loads
// the options, poses the dialog and stores them back. A replaceable factory builds them.

#include <QDialog>

#include <functional>

class BareExportDialog : public QDialog
{
    Q_OBJECT

public:
    // objectName "ExportDialog" builds every option group and the format list;
    // "ExportVectorImageDialog" only the line-drawing group.
    BareExportDialog(QWidget *parent, const QString &objectName);

    bool usesOptimizedLineDrawing = false; // the graph reduces its line drawing per pixel

    using Factory = std::function<BareExportDialog *(QWidget *parent, const QString &objectName)>;
    // What the export flows build their dialogs with; the default makes this form.
    static Factory &factory();

public slots:
    void fileFormatChanged(int index);
    void saveExportedChanged(int state);
};
