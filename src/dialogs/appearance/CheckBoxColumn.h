#pragma once

// The scrolling column of check boxes shared by the hide and delete dialogs, and the fill
// rules' reading of N. The boxes are kept in creation order, which is the row order.

#include <QList>
#include <QString>

class GroupView;
class QCheckBox;
class QFrame;
class QVBoxLayout;
class Trace;

// A field read as a decimal integer; text that is no such number reads as 0.
int readDecimal(const QString& text);

// "number : title" for a group row; "n : title" (or "Unnamed Trace") for trace row n.
QString groupRowText(const GroupView* panel);
QString traceRowText(int number, const Trace* trace);

class CheckBoxColumn
{
public:
    // Builds the scroll view inside the frame; the boxes go into its inner frame.
    void build(QFrame* frame);
    QCheckBox* add(const QString& text, bool checked);
    // Deletes every box at once, so that no later walk sees one.
    void clear();
    void setAll(bool checked);
    // Box k (from 1) gets onAtMultiples when k is a multiple of n, the opposite otherwise;
    // n = 0 changes nothing.
    void setEveryNth(int n, bool onAtMultiples);

    QFrame* innerFrame = nullptr;
    QList<QCheckBox*> boxes;  // in row order

private:
    QVBoxLayout* column = nullptr;
};
