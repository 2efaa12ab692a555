#pragma once

#include "framework/NumberFields.h"

#include <QDialog>
#include <QList>

#include <memory>

class GraphView;
class QFrame;
class QLineEdit;
class QVBoxLayout;
struct IntervalBar;

namespace Ui {
class IntervalBarDialog;
}

// "Interval Bars": one row of title, from, to and vertical position per bar of the view.
// Add and Delete change the view's list at once; the fields and the two check boxes are
// stored on OK.
class IntervalBarDialog : public QDialog
{
    Q_OBJECT

public:
    IntervalBarDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {});
    ~IntervalBarDialog() override;

    GraphView* graphView = nullptr;  // not owned
    int precision = 6;               // significant digits of the number fields
    QFrame* scrollingFrame = nullptr;
    // Entry i of each list is row i, which edits bar i of the view.
    QList<QLineEdit*> titleEdits;
    QList<QLineEdit*> fromEdits;
    QList<QLineEdit*> toEdits;
    QList<QLineEdit*> positionEdits;

public slots:
    void accept() override;
    virtual void initialize(GraphView* view);
    virtual void initializeScroller();
    virtual void loadIntervalBars();
    virtual void addNewIntervalBar();
    virtual void addIntervalBar(IntervalBar* bar);
    virtual void deleteIntervalBar();

protected:
    void changeEvent(QEvent* event) override;

protected slots:
    virtual void languageChange();

private:
    void focusRow(int row);

    std::unique_ptr<Ui::IntervalBarDialog> ui;
    QVBoxLayout* columns[4] = {};  // title, from, to, vertical position
    // The stored values behind the number fields of each row.
    struct RowNumbers {
        BoundNumber from;
        BoundNumber to;
        BoundNumber position;
    };
    QList<RowNumbers> rowNumbers;
};
