#include "framework/VesEditorEdit.h"

VesEditorEdit::VesEditorEdit(QWidget* parent, const QString& name)
    : QTextEdit(parent)
{
    setObjectName(name);
}

void VesEditorEdit::cut()
{
    QTextEdit::cut();
}

void VesEditorEdit::copy()
{
    QTextEdit::copy();
}
