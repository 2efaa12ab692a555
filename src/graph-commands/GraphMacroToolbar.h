#pragma once

// The program toolbar window and its toolbars: each toolbar offers the loaded toolbar
// programs in a popup and holds the buttons that the chosen one adds.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QToolButton;

// The window that holds the program toolbars. It never takes the focus, and it tells its
// owner when the user closed it and when it became active.
class GraphMacroToolbarWindow : public QWidget
{
    Q_OBJECT

public:
    explicit GraphMacroToolbarWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

signals:
    // Closed while no quit runs: the window is to stay hidden from now on.
    void closedOutsideQuit();
    // The window has just become active.
    void becameActive();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    virtual void windowActivationChange(bool oldActive);
};

class GraphMacroToolbar : public QWidget
{
    Q_OBJECT

public:
    // Reads its popup choice, lists the toolbar programs and loads the chosen one's buttons.
    GraphMacroToolbar(int index, QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    // Writes the popup choice back.
    ~GraphMacroToolbar() override;

    // The popup's settings key for a toolbar index.
    static QString popupKey(int index);

    // Makes this the toolbar being built and runs the selected toolbar program.
    void loadToolbarButtons();
    // A button running the loaded program of that title; nothing when none is tokenized.
    void addButton(const QString &title, bool stopButton);
    // Removes the first button of that name; false when there is none.
    bool removeButton(const QString &name);
    // Writes the popup choice now and takes no more clicks; the toolbar is going.
    void retire();

    int index() const { return toolbarIndex; }
    int selectedItem() const { return selected; }
    QComboBox *popup() const { return popupMenu; }
    const QList<QPointer<QToolButton>> &buttons() const { return buttonList; }
    // Name ids of the toolbar programs, in the popup's order.
    const QList<int> &programIds() const { return toolbarPrograms; }

public slots:
    void toolbarPopupChanged(int item);
    void toolbarButtonClicked();
    void clearToolbar();
    void updateToolbar();

private:
    // Takes the button out of the layout and the list and deletes it once its events are done.
    void dropButton(QToolButton *button);
    void saveChoice();

    QList<int> toolbarPrograms;
    QList<QPointer<QToolButton>> buttonList;
    int toolbarIndex = 0;
    int selected = 0;
    QComboBox *popupMenu = nullptr;
    QHBoxLayout *toolbarLayout = nullptr;
    QPointer<QToolButton> stopButton; // the one this toolbar handed out last
    bool retired = false; // replaced by a reload; deleted once its events are done
};
