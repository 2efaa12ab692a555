// The sample recordings and reference sets live beside the repository, not in it. A test
// that needs one passes over when it is missing, unless VESPOLAR_REQUIRE_TESTDATA is set to
// anything but 0 (CI sets it): then a missing file fails the test instead of skipping it.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace testdata {

inline bool required()
{
    const QByteArray value = qgetenv("VESPOLAR_REQUIRE_TESTDATA");
    return !value.isEmpty() && value != "0";
}

} // namespace testdata

// Ends the test function: a skip, or a failure when the sample data are required.
#define SKIP_WITHOUT_TESTDATA(reason)                                                              \
    do {                                                                                           \
        if (testdata::required())                                                                  \
            QFAIL("sample data missing (VESPOLAR_REQUIRE_TESTDATA is set): " reason);              \
        QSKIP(reason);                                                                             \
    } while (false)
