#pragma once

// The graph program's Help menu: its documentation files, a mail to technical support and
// the about box.

#include "calculator/VesCalcMenus.h"

class VespolarHelpMenu : public VesCalcHelpMenu
{
    Q_OBJECT

public:
    VespolarHelpMenu(QWidget* parent, const QString& name);

    void initialize(QString applicationName) override;

    // The folder the documentation files are looked for in: "Documentation" beside the
    // executable, or VESPOLAR_DOCUMENTATION_FOLDER when set.
    static QString documentationFolder();

public slots:
    void about() override;
    void contact_tech_support() override;
    virtual void openVespolarIntroduction();
    virtual void openVespolarUserManual();
    virtual void openDataAcquisitionUserManual();

private:
    // Opens the file of the documentation folder, after the work-in-progress warning when
    // asked; a missing file is named in a warning. The current folder does not change.
    void openDocument(const QString& fileName, bool warnFirst);
};
