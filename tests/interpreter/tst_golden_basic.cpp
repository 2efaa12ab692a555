// The Basic program corpus.

#include "tst_golden_support.h"

// Runs the .vptx programs of the basic folder as separate rows and compares their output with the
// expected text.
class TestGoldenBasic : public QObject
{
    Q_OBJECT

private slots:
    void programsWriteTheirExpectedOutput_data() { golden::addCases("basic"); }
    void programsWriteTheirExpectedOutput() { golden::checkCase("basic"); }
};

QTEST_GUILESS_MAIN(TestGoldenBasic)
#include "tst_golden_basic.moc"
