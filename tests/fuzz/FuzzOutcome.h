#pragma once
// What a fuzz target's last input did (its output and the state it left), for the check
// that an input's outcome does not depend on the inputs run before it in the process.

#include <QByteArray>

QByteArray fuzzOutcome();
