// The Pascal program corpus.

#include "tst_golden_support.h"

// Runs the .vptx programs of the pascal folder in name order, and fails if the folder has none.
class TestGoldenPascal : public QObject
{
    Q_OBJECT

private slots:
    void programsWriteTheirExpectedOutput_data() { golden::addCases("pascal"); }
    void programsWriteTheirExpectedOutput() { golden::checkCase("pascal"); }
};

QTEST_GUILESS_MAIN(TestGoldenPascal)
#include "tst_golden_pascal.moc"
