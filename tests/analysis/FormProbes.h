#pragma once

// Looking into the analysis forms from tests: children by object name, the text a child
// shows, tables of the texts and tool tips a form is built with, and pictures of a dialog
// over its graph window.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

using Factory = std::function<QDialog*()>;
Q_DECLARE_METATYPE(Factory)

template <class Widget>
Widget* child(QWidget* dialog, const char* name)
{
    return dialog->findChild<Widget*>(QString::fromLatin1(name));
}

// The text of a child: a label, button, line edit, group box title or the current item of a
// combo box.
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
    if (auto* list = qobject_cast<QComboBox*>(widget))
        return list->currentText();
    return QStringLiteral("<other>");
}

inline QDir screenshotFolder()
{
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots"));
    folder.mkpath(QStringLiteral("."));
    return folder;
}

// The graph window with the dialog drawn into its lower right corner.
inline bool saveOver(QWidget* host, QWidget* dialog, const QString& file)
{
    QImage picture = host->grab().toImage();
    QPainter painter(&picture);
    const QImage box = dialog->grab().toImage();
    painter.drawImage(std::max(0, picture.width() - box.width() - 10), std::max(0, picture.height() - box.height() - 10),
                      box);
    painter.end();
    return picture.save(screenshotFolder().filePath(file));
}

// A table of forms as built: the factory, the object name, the caption, and child names
// each followed by its text.
inline void addBuiltTextColumns()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("texts");
}

inline void addBuiltTextRow(const char* name, Factory make, const char* objectName, const char* caption,
                            const QStringList& texts)
{
    QTest::newRow(name) << make << QString::fromLatin1(objectName) << QString::fromUtf8(caption) << texts;
}

// The current row of that table; option boxes use a 9-point font, and one button is the default.
inline void compareBuiltTexts()
{
    QFETCH(Factory, make);
    QFETCH(QString, objectName);
    QFETCH(QString, caption);
    QFETCH(QStringList, texts);
    std::unique_ptr<QDialog> dialog(make());
    QCOMPARE(dialog->objectName(), objectName);
    QCOMPARE(dialog->windowTitle(), caption);
    for (qsizetype i = 0; i + 1 < texts.size(); i += 2)
        QCOMPARE(texts.at(i) + QLatin1Char('=') + textOf(dialog.get(), texts.at(i)),
                 texts.at(i) + QLatin1Char('=') + texts.at(i + 1));
    if (auto* bypass = child<QCheckBox>(dialog.get(), "bypass"))
        QCOMPARE(bypass->font().pointSize(), 9);
    const auto buttons = dialog->findChildren<QPushButton*>();
    const auto isDefault = [](QPushButton* button) { return button->isDefault(); };
    QCOMPARE(std::count_if(buttons.begin(), buttons.end(), isDefault), 1);
}

// A table of tool tips: the factory, the child's name and its tip.
inline void addToolTipColumns()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
}

inline void compareToolTip()
{
    QFETCH(Factory, make);
    QFETCH(QString, name);
    QFETCH(QString, tip);
    std::unique_ptr<QDialog> dialog(make());
    QWidget* widget = dialog->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->toolTip(), tip);
}
