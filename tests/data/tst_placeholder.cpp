/*
 * Runs one Qt Test case that expects vespolarPlaceholder() to return 1.
 */
#include <QtTest>
int vespolarPlaceholder();
class TestPlaceholder : public QObject { Q_OBJECT
private slots:
    void works() { QCOMPARE(vespolarPlaceholder(), 1); }
};
QTEST_GUILESS_MAIN(TestPlaceholder)
#include "tst_placeholder.moc"
