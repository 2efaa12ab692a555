#pragma once

// The text import dialog: the options of the delimited-text parser, posed before a text
// file or a text selection becomes a graph.

#include "graph-import/TextImportOptions.h"

#include <QDialog>

#include <memory>

class QButtonGroup;

namespace Ui {
class TextImport;
}

class TextImport : public QDialog
{
    Q_OBJECT

public:
    // Without a name the dialog is called "TextImport".
    explicit TextImport(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                        Qt::WindowFlags flags = {});
    ~TextImport() override;

    // Checks the delimiter radio of the type (1 tab ... 6 other); any other type leaves none on.
    void setDelimiterType(int type);
    // The type of the delimiter radio that is on; 0 when none is.
    int delimiterType() const;

public slots:
    virtual void languageChange();
    // The delimiter and title groups are enabled exactly while Automatic is off.
    virtual void setManualActive(int state);
    // Names the X field for an X column (state not 0) or a sample interval (0).
    virtual void setXColumnActive(int state);
    // The controls after the title line are enabled exactly while titles are read.
    virtual void setReadTitles(int state);

protected:
    void changeEvent(QEvent* event) override;

private:
    friend void loadTextImportDialog(TextImport&, const TextImportOptions&, int);
    friend void storeTextImportDialog(const TextImport&, TextImportOptions&);

    std::unique_ptr<Ui::TextImport> ui;  // the designer form's widgets
    QButtonGroup* delimiterButtons;      // the six delimiter radios, ids 1 to 6
    QButtonGroup* layoutButtons;         // Y only and Y versus X
};

// Fills the controls from options through their setters, so the slots see every change.
// With Y versus X the X field shows the X column number, otherwise the sample interval in
// 'g' form with significantFigures digits.
void loadTextImportDialog(TextImport& dialog, const TextImportOptions& options, int significantFigures);
// Reads the controls back. A count or number that does not convert as a whole gives 0; with
// no delimiter radio on the delimiter type is kept. The new Y-versus-X choice decides whether
// the X field is the column number or the sample interval.
void storeTextImportDialog(const TextImport& dialog, TextImportOptions& options);

// Poses the dialog inside the modal protocol: no parent, the name "textImportDialog", the
// dialog-showing flag up while it runs. Without a widget application nothing can be posed and
// the options are answered as given.
class TextImportDialogAsker : public TextImportAsker
{
public:
    bool ask(TextImportOptions& options) override;
};
