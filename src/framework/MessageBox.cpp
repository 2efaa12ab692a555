#include "framework/MessageBox.h"

#include <QPushButton>

int showMessageBox(QMessageBox::Icon icon, QWidget* parent, const QString& caption, const QString& text,
                   const QString& button0Text, const QString& button1Text, const QString& button2Text,
                   int defaultButton, int escapeButton)
{
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);

    // buttons[i] belongs to text i; a missing text leaves its slot empty.
    QPushButton* buttons[3] = {nullptr, nullptr, nullptr};
    const QString texts[3] = {button0Text, button1Text, button2Text};
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        if (texts[i].isEmpty())
            continue;
        buttons[i] = box.addButton(texts[i], QMessageBox::ActionRole);
        any = true;
    }
    if (!any)
        buttons[0] = box.addButton(QMessageBox::tr("OK"), QMessageBox::ActionRole);

    if (defaultButton >= 0 && defaultButton < 3 && buttons[defaultButton])
        box.setDefaultButton(buttons[defaultButton]);
    if (escapeButton >= 0 && escapeButton < 3 && buttons[escapeButton])
        box.setEscapeButton(buttons[escapeButton]);

    box.exec();

    const QAbstractButton* clicked = box.clickedButton();
    for (int i = 0; i < 3; ++i) {
        if (buttons[i] && buttons[i] == clicked)
            return i;
    }
    // Closed without a button (the box was torn down): count it as the escape.
    return escapeButton >= 0 && escapeButton < 3 ? escapeButton : 0;
}
