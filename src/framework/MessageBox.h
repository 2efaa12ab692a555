#pragma once

#include <QMessageBox>

class QWidget;

// The program's message box with up to three button texts. Each non-empty
// text gives a button, in order; with no text at all the box shows a single
// "OK". Returns the index (0, 1 or 2) of the text whose button closed the box.
// An escape index of -1 sets no escape button. The caller runs the modal
// protocol around it (WindowManagerApplication::warning does).
int showMessageBox(QMessageBox::Icon icon, QWidget* parent, const QString& caption, const QString& text,
                   const QString& button0Text, const QString& button1Text, const QString& button2Text,
                   int defaultButton, int escapeButton);
