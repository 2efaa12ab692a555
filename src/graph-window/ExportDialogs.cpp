/*
 * Decides which parts of the export form suit a file format and applies that to the widgets. The
 * rules are a free function of the entry's index, the list's texts and a flag, so they work
 * without a dialog; fileFormatChanged gathers these from the combo box and carries out the result.
 * The line-drawing question is a separate, simpler form, and makeForm picks between the two by
 * object name.
 */
#include "graph-window/ExportDialogs.h"

ExportFormatVisibility exportFormatVisibility(int index, const QStringList& items, bool usesOptimizedLineDrawing)
{
    ExportFormatVisibility shown;
    shown.writeToDisk = index == 0;
    shown.checkWriteToDisk = index != 0;
    // An index outside the list, such as -1 for no selection, shows no group but still asks for
    // "Write to disk" to be checked.
    if (index < 0 || index >= items.size())
        return shown;
    qsizetype abfItem = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).contains(QLatin1String("ABF"))) {
            abfItem = i;
            break;
        }
    }
    const QString& text = items.at(index);
    shown.abfFormat = index == abfItem;
    // With the entries "Text", "ABF", "SVG", abfItem is 1: entries 0 and 1 show the data range,
    // entry 1 also the ABF group, and entry 2 neither.
    shown.dataRange = index <= abfItem;
    shown.exportOptions = shown.dataRange && !text.contains(QLatin1String("Igor Binary"));
    shown.largeGraphOptions = usesOptimizedLineDrawing
                              && (text.contains(QLatin1String("SVG")) || text.contains(QLatin1String("PICT"))
                                  || text.contains(QLatin1String("Meta")));
    return shown;
}

ModernExportDialog::ModernExportDialog(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags)
    : FormDialog(parent, flags)
{
    setupUi(this);
    finishForm(name, modal);
    connect(OK, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(saveExportedGraph, &QCheckBox::stateChanged, this, &ModernExportDialog::saveExportedChanged);
    // activated reports only the user's choices, so an entry selected in code needs its own call
    // of fileFormatChanged.
    connect(exportFormatCombo, qOverload<int>(&QComboBox::activated), this, &ModernExportDialog::fileFormatChanged);
}

void ModernExportDialog::fileFormatChanged(int index)
{
    QStringList items;
    for (int i = 0; i < exportFormatCombo->count(); ++i)
        items << exportFormatCombo->itemText(i);
    const ExportFormatVisibility shown = exportFormatVisibility(index, items, usesOptimizedLineDrawing);
    // Checked before it is hidden, since the user can't reach it afterwards. If this changes the
    // state, saveExportedChanged also enables "Open in a new window" again.
    if (shown.checkWriteToDisk)
        saveExportedGraph->setChecked(true);
    saveExportedGraph->setVisible(shown.writeToDisk);
    ABFFormatGroup->setVisible(shown.abfFormat);
    exportGroup->setVisible(shown.dataRange);
    exportOptionsGroup->setVisible(shown.exportOptions);
    SVGFormatGroup->setVisible(shown.largeGraphOptions);
    // Comes last, so that the size fits the groups now visible.
    adjustSize();
}

void ModernExportDialog::saveExportedChanged(int state)
{
    ::saveExportedChanged(showExportedGraph, state);
}

void ModernExportDialog::languageChange()
{
    retranslateUi(this);
}

ExportVectorImageDialog::ExportVectorImageDialog(QWidget* parent, const QString& name, bool modal,
                                                 Qt::WindowFlags flags)
    : FormDialog(parent, flags)
{
    setupUi(this);
    finishForm(name, modal);
    connect(OK, &QAbstractButton::clicked, this, &QDialog::accept);
}

void ExportVectorImageDialog::languageChange()
{
    retranslateUi(this);
}

namespace ExportDialogs {

Factory& factory()
{
    static Factory make = makeForm;
    return make;
}

QDialog* makeForm(QWidget* parent, const QString& objectName)
{
    if (objectName == QLatin1String("ExportVectorImageDialog"))
        return new ExportVectorImageDialog(parent, objectName);
    return new ModernExportDialog(parent, objectName);
}

} // namespace ExportDialogs
