// The Fortran program corpus.

#include "tst_golden_support.h"

// Runs the .vptx programs of the fortran folder, one row each, passing the folder name as the
// tool's flavour.
class TestGoldenFortran : public QObject
{
    Q_OBJECT

private slots:
    void programsWriteTheirExpectedOutput_data() { golden::addCases("fortran"); }
    void programsWriteTheirExpectedOutput() { golden::checkCase("fortran"); }
};

QTEST_GUILESS_MAIN(TestGoldenFortran)
#include "tst_golden_fortran.moc"
