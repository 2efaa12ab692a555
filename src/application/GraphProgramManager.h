#pragma once

#include "calculator/ProgramManager.h"

// The graph program's Program menu and its plug-in reload, which also renews the plug-in
// filters and the program toolbars.
class GraphProgramManager : public ProgramManager
{
    Q_OBJECT

public:
    void createProgramMenu() override;

public slots:
    void LoadPlugIns() override;
};
