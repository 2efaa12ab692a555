#pragma once

// The plain forms of the general fit's two dialogs: the choice of the equation from the
// library with the criterion and the precision, and the start values with a test curve
// drawn after every edit. A dialog library may give its own through viewDialogs(), with
// the same object names.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class GeneralOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GeneralOptionsDialog(QWidget* parent = nullptr, const char* name = "GeneralOptionsDialog",
                                  bool modal = true, Qt::WindowFlags flags = {});

    QComboBox* equationList;
    QLabel* equation;
    QFrame* descriptionFrame;
    QLabel* description;
    QGroupBox* goodnessOfFitGroup;
    QRadioButton* SSE;
    QRadioButton* chiSquared;
    QGroupBox* convergenceGroup;
    QRadioButton* bestFit;
    QRadioButton* fasterFit;
    QPushButton* cancel;
    QPushButton* OK;

public slots:
    // Shows the equation and the description of the library entry at index.
    void equationChanged(int index);
};

class GuessDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GuessDialog(QWidget* parent = nullptr, const char* name = "GuessDialog", bool modal = true,
                         Qt::WindowFlags flags = {});

    // One labelled field per name showing the stored start values to 5 significant
    // figures, which are stored as shown.
    void initializeDialog(QStringList& names);

    QLabel* equation;
    QPushButton* cancel;
    QPushButton* OK;

signals:
    void updateGeneralFit();

public slots:
    // Every field, read as a double (0 when it does not parse), into the start values.
    void parametersChanged();

private:
    void storeFields();

    QVBoxLayout* fields;
    int fieldCount = 0;
};
