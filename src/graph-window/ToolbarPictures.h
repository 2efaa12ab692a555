#pragma once

#include <QPixmap>
#include <QString>

// The picture of a utility toolbar button, drawn at `size`, named after the button's object
// name. An unknown name gives an empty picture of that size.
QPixmap toolbarPicture(const QString& buttonName, const QSize& size);
