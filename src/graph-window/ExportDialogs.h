#pragma once

// The export options forms of the modern flow and the line-drawing question for vector
// pictures. They only collect options: the caller loads them from the preferences, poses the
// dialog and stores them back. A replaceable factory builds them.

#include "graph-window/ClassicExportDialog.h"
#include "graph-window/FormDialog.h"
#include "ui_ExportVectorImageDialog.h"
#include "ui_ModernExportDialog.h"

#include <QStringList>

#include <functional>

// Which parts of the modern export form a format entry shows.
struct ExportFormatVisibility
{
    bool writeToDisk = false;         // "Write to disk" shown
    bool checkWriteToDisk = false;    // "Write to disk" is to be checked
    bool abfFormat = false;           // ABFFormatGroup
    bool dataRange = false;           // exportGroup
    bool exportOptions = false;       // exportOptionsGroup
    bool largeGraphOptions = false;   // SVGFormatGroup

    bool operator==(const ExportFormatVisibility&) const = default;
};

// The format rules for the entry at index of the shown format list. The ABF entry is the
// first whose text contains "ABF", else entry 0; the entries up to it are data formats.
ExportFormatVisibility exportFormatVisibility(int index, const QStringList& items, bool usesOptimizedLineDrawing);

class ModernExportDialog : public FormDialog, public Ui::ModernExportDialog
{
    Q_OBJECT

public:
    explicit ModernExportDialog(QWidget* parent = nullptr, const QString& name = QString(), bool modal = true,
                                Qt::WindowFlags flags = ClassicExportDialog::kWindowFlags);

    // Set by the caller before the first format rule is applied.
    bool usesOptimizedLineDrawing = false;

public slots:
    void fileFormatChanged(int index);
    void saveExportedChanged(int state);
    void languageChange() override;
};

class ExportVectorImageDialog : public FormDialog, public Ui::ExportVectorImageDialog
{
    Q_OBJECT

public:
    explicit ExportVectorImageDialog(QWidget* parent = nullptr, const QString& name = QString(), bool modal = true,
                                     Qt::WindowFlags flags = ClassicExportDialog::kWindowFlags);

public slots:
    void languageChange() override;
};

namespace ExportDialogs {

// objectName "ExportVectorImageDialog" makes the line-drawing question; any other name the
// modern export form, named so.
using Factory = std::function<QDialog*(QWidget* parent, const QString& objectName)>;
// What the export flows build their dialogs with; the default is makeForm.
Factory& factory();

QDialog* makeForm(QWidget* parent, const QString& objectName);

} // namespace ExportDialogs
