#pragma once

// Looking into the analysis forms: children by object name, their shown texts, and the
// folder the pictures of the forms go to.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

template <class Widget>
Widget* child(QWidget* dialog, const char* name)
{
    return dialog->findChild<Widget*>(QString::fromLatin1(name));
}

// The text of a child: a label, button, line edit or group box title.
inline QString textOf(QWidget* dialog, const QString& name)
{
    QWidget* widget = dialog->findChild<QWidget*>(name);
    if (!widget)
        return QStringLiteral("<none>");
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* field = qobject_cast<QLineEdit*>(widget))
        return field->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title();
    return QStringLiteral("<other>");
}

// The build tree's screenshots folder.
inline QDir screenshotFolder()
{
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots"));
    folder.mkpath(QStringLiteral("."));
    return folder;
}

// The first child whose text, or tool tip, differs from the one given, as
// "name: shown, not expected"; empty when all match. pairs holds child names and texts.
inline QString firstMismatch(QWidget* dialog, const QStringList& pairs, bool toolTips = false)
{
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        QWidget* widget = dialog->findChild<QWidget*>(pairs.at(i));
        const QString shown = !toolTips ? textOf(dialog, pairs.at(i))
                              : widget  ? widget->toolTip()
                                        : QStringLiteral("<none>");
        if (shown != pairs.at(i + 1))
            return pairs.at(i) + QStringLiteral(": \"") + shown + QStringLiteral("\", not \"") + pairs.at(i + 1)
                   + QLatin1Char('"');
    }
    return {};
}
