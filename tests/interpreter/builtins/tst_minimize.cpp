// "Minimize" run through the interpreter: the program's function minimised
// over its own variables, the lines it writes when it stops early, and the
// calls it refuses.

#include "../tst_evaluator_support.h"
#include "../tst_runner_support.h"

#include <QtTest>

namespace {

const char *const kSquare = "double f(double x) { return (x - 3) * (x - 3); }\n";

// Asks to stop at every poll once the run has an error, as if an abort key were down.
class StopWhileMinimizing : public BusyState
{
public:
    explicit StopWhileMinimizing(const Macro &macro)
        : m_macro(macro)
    {
    }
    bool spinCursor() override
    {
        if (m_macro.currentCode != Token::Aborted)
            return false;
        ++pollsAfterTheError;
        return true;
    }
    int pollsAfterTheError = 0;

private:
    const Macro &m_macro;
};

} // namespace

class TestMinimize : public QObject
{
    Q_OBJECT

private slots:
    void oneParameterFindsTheMinimum()
    {
        ProgramRunner r;
        QCOMPARE(r.run(QString::fromLatin1(kSquare) + "x = 1;\nMinimize 1e-10 f(x);\n"), QString());
        QVERIFY2(qAbs(r.elementsOf("x").value(0) - 3.0) < 1e-4, qPrintable(QString::number(r.elementsOf("x").value(0))));
    }

    // Two parameters as the elements of an array, and a real beside them.
    void arrayAndRealParameters()
    {
        ProgramRunner r;
        const QString out = r.run(QStringLiteral(
            "double p[2]; p[0] = 1; p[1] = 1; y = 2;\n"
            "double g(double a, double b) { return sqr(p[0] - 2) + sqr(p[1] + 1) + sqr(y - 0.5) + 1; }\n"
            "Minimize 1e-12 g(p, y);\n"));
        QCOMPARE(out, QString());
        const QList<double> p = r.elementsOf("p");
        QVERIFY(qAbs(p.value(0) - 2.0) < 1e-3);
        QVERIFY(qAbs(p.value(1) + 1.0) < 1e-3);
        QVERIFY(qAbs(r.elementsOf("y").value(0) - 0.5) < 1e-3);
    }

    // The function reads the elements of an array parameter of each numeric
    // kind; a series, which holds no free elements, becomes a double array.
    void arrayKinds_data()
    {
        QTest::addColumn<QString>("declaration");
        QTest::addColumn<int>("kind");
        QTest::newRow("doubles") << "double p[2];\n" << 7;
        QTest::newRow("floats") << "float p[2];\n" << 6;
        QTest::newRow("a series becomes doubles") << "NewSeriesArray(p, 2);\n" << 7;
    }
    void arrayKinds()
    {
        QFETCH(QString, declaration);
        QFETCH(int, kind);
        ProgramRunner r;
        const QString out = r.run(declaration
            + QStringLiteral("FillArray(p, 1, 1);\n"
                             "double g(double a) { return sqr(p[0] - 2) + sqr(p[1] + 1) + 1; }\n"
                             "Minimize 1e-12 g(p);\n"));
        QCOMPARE(out, QString());
        QCOMPARE(r.kindOf("p"), kind);
        const QList<double> p = r.elementsOf("p");
        QVERIFY2(qAbs(p.value(0) - 2.0) < 1e-3 && qAbs(p.value(1) + 1.0) < 1e-3,
            qPrintable(QString::number(p.value(0)) + ", " + QString::number(p.value(1))));
    }

    void functionWithoutAMinimum()
    {
        ProgramRunner r;
        const QString out = r.run(QStringLiteral("double down(double x) { return x; }\nx = 1;\nMinimize down(x);\nprintf(\"after\");\n"));
        QCOMPARE(out, QStringLiteral("Too many calls to function - optimization not converging\nafter\n"));
        QVERIFY(r.elementsOf("x").value(0) < -1000.0);
    }

    // A user abort ends the minimisation with its line, leaves the best point
    // found, and the run ends there.
    void userAbort()
    {
        ProgramRunner r;
        testRuns::FakeBusyState busy(5);
        r.macro.setBusyState(&busy);
        const QString out = r.run(QString::fromLatin1(kSquare) + "x = 1;\nMinimize 1e-10 f(x);\nprintf(\"after\");\n");
        r.macro.setBusyState(nullptr);
        QCOMPARE(out, QStringLiteral("User interrupted optimization \n"));
        const double x = r.elementsOf("x").value(0);
        QVERIFY2(x >= 1.0 && x < 3.0 + 2.0, qPrintable(QString::number(x)));
    }

    // An error in the function is no user abort, even with an abort key down: the abort
    // keys are not polled after it.
    void errorInTheFunctionIsNoUserAbort()
    {
        ProgramRunner r;
        StopWhileMinimizing busy(r.macro);
        r.macro.setBusyState(&busy);
        const QString out = r.run(QStringLiteral("double bad(double x) { return x + missing; }\nx = 1;\nMinimize bad(x);\n"));
        r.macro.setBusyState(nullptr);
        QVERIFY2(!out.contains(QLatin1String("User interrupted optimization")), qPrintable(out));
        QCOMPARE(busy.pollsAfterTheError, 0);
        QVERIFY(!r.reportLine().isEmpty());
    }

    // A minimised function that calls Minimize stops the run; the outer
    // minimisation ends with its empty line.
    void nestedMinimize()
    {
        ProgramRunner r;
        const QString report = r.reportOf(QStringLiteral(
            "double inner(double y) { return y * y; }\n"
            "double outer(double x) { y = 1; Minimize inner(y); return x * x; }\n"
            "x = 1;\nMinimize outer(x);\n"));
        QVERIFY2(report.startsWith(QLatin1String("Minimize cannot be called from the function being minimized")),
            qPrintable(r.output));
        QCOMPARE(r.elementsOf("x"), QList<double> { 1.0 });
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("report");
        QTest::newRow("start at zero") << QString::fromLatin1(kSquare) + "x = 0;\nMinimize f(x);\n"
                                       << "Cannot use zero as a parameter starting guess";
        QTest::newRow("an array element at zero") << QString::fromLatin1(kSquare) + "double a[2]; a[0] = 1;\nMinimize f(a);\n"
                                                  << "Cannot use zero as a parameter starting guess";
        QTest::newRow("no function") << "x = 1;\nMinimize sqrt(x);\n"
                                     << "Numeric function with at least one variable expected";
        QTest::newRow("a procedure") << "void p(double x) { }\nx = 1;\nMinimize p(x);\n"
                                     << "Numeric function with at least one variable expected";
        QTest::newRow("a string function") << "string s(double x) { return \"a\"; }\nx = 1;\nMinimize s(x);\n"
                                           << "Numeric function with at least one variable expected";
        QTest::newRow("a number as parameter") << QString::fromLatin1(kSquare) + "Minimize f(2);\n"
                                               << "Numeric variable expected";
        QTest::newRow("a string parameter") << QString::fromLatin1(kSquare) + "t = \"a\";\nMinimize f(t);\n"
                                            << "Numeric variable expected";
        QTest::newRow("an integer parameter") << QString::fromLatin1(kSquare) + "int k; k = 1;\nMinimize f(k);\n"
                                              << "Numeric variable expected";
        QTest::newRow("bad punctuation") << QString::fromLatin1(kSquare) + "x = 1;\nMinimize f(x;\n"
                                         << "\"]\" or \")\" expected";
        QString names;
        QString declarations;
        for (int i = 0; i < 257; ++i) {
            declarations += QStringLiteral("v%1 = 1;\n").arg(i);
            names += (i ? QStringLiteral(", v") : QStringLiteral("v")) + QString::number(i);
        }
        QTest::newRow("257 parameters") << QString::fromLatin1(kSquare) + declarations + "Minimize f(" + names + ");\n"
                                        << "Too many parameters were passed";
    }
    void refusals()
    {
        QFETCH(QString, program);
        QFETCH(QString, report);
        ProgramRunner r;
        QCOMPARE(r.reportOf(program), report);
        QCOMPARE(r.macro.minimizerScanPosition, nullptr);
    }
};

QTEST_GUILESS_MAIN(TestMinimize)
#include "tst_minimize.moc"
