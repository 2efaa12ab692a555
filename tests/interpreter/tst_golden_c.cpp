// The C program corpus.

#include "tst_golden_support.h"

// Runs the .vptx programs of the c folder, one row each, against their .out files.
class TestGoldenC : public QObject
{
    Q_OBJECT

private slots:
    void programsWriteTheirExpectedOutput_data() { golden::addCases("c"); }
    void programsWriteTheirExpectedOutput() { golden::checkCase("c"); }
};

QTEST_GUILESS_MAIN(TestGoldenC)
#include "tst_golden_c.moc"
