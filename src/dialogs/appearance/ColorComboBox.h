#pragma once

#include <QColor>
#include <QComboBox>
#include <QPersistentModelIndex>

// A combo box of named colours, each shown with a swatch. An optional last entry "Other..."
// asks for any colour and keeps it as a new entry. activated(const QColor&) is emitted for
// the user's choices only, never for a selection made in code.
class ColorComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ColorComboBox(QWidget* parent = nullptr);

    // Appends the toolkit's named colours.
    void setStandardColors();
    // Adds or removes the last entry "Other...".
    void setColorDialogEnabled(bool enabled);
    bool colorDialogEnabled() const { return m_dialogEntry; }

    // Inserts the colour under that name before index (appended, before "Other...", when
    // the index is outside the colours).
    void insertColor(const QColor& color, const QString& name, int index = -1);
    void removeColor(int index);
    // Selects the first entry of that colour, appending it under its #rrggbb name when
    // there is none; emits nothing.
    void setCurrentColor(const QColor& color);
    QColor currentColor() const;
    QColor color(int index) const;
    // The entries that stand for colours ("Other..." excluded).
    int colorCount() const;

signals:
    void activated(const QColor& color);

private:
    void entryActivated(int index);

    bool m_dialogEntry = false;
    QPersistentModelIndex m_lastColor;  // the selection to bring back when "Other..." is cancelled
};
