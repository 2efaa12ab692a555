#pragma once

#include <QTextEdit>

// The text editor widget of every text window.
class VesEditorEdit : public QTextEdit
{
    Q_OBJECT

public:
    VesEditorEdit(QWidget* parent, const QString& name);

public slots:
    virtual void cut();
    virtual void copy();
};
