// Vespolar: the graph program.

#include "application/VespolarApplication.h"

// The application object comes first because startVespolar builds widgets, which need it.
int main(int argc, char** argv)
{
    VespolarApplication app(QStringLiteral("Vespolar"), argc, argv);
    startVespolar(app);
    return app.exec();
}
