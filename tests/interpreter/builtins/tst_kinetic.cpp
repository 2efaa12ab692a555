// "run_kineticmodel" run through the interpreter: small schemes checked
// against their closed forms, stochastic counts, current clamp, and models
// that would index outside their arrays, which are refused untouched.

#include "../tst_runner_support.h"

#include <QtTest>

#include <array>
#include <cmath>

using Values = QList<double>;

namespace {

// The 32 arguments of a model; arrays at their argument number.
struct Model
{
    struct Array
    {
        // An array that no one fills keeps this kind and no values, so the program still declares
        // it, with size 0.
        int kind = VariableType::DoubleArray;
        Values values;
    };
    // One slot more than there are arguments, so that a slot's index is its argument number. Slot
    // 0 is unused, and slots 24 to 28 are ignored because those arguments are the scalars below.
    std::array<Array, 33> arrays;
    double dt = 1e-4;
    int subSteps = 1;
    bool stochastic = false;
    bool voltageClamp = true;
    double capacitance = 10;

    // The index is not checked, so the argument must lie in 0 to 32.
    Array &operator[](int argument) { return arrays[std::size_t(argument)]; }

    // Two states, closed and open (conductance 1e-9, reversal 0), one transition
    // with both rates 100, clamped at -0.06 V over samples samples.
    static Model twoState(int samples)
    {
        Model m;
        // The kinds matter as much as the values: a model with another kind in one of these places
        // is refused. Arguments not named here stay double arrays.
        for (int arg : { 4, 5, 8, 9, 10, 15, 16, 19, 20, 21, 22 })
            m[arg].kind = VariableType::IntArray;
        m[23].kind = VariableType::BoolArray;
        m[1].values = { 1, 0 };
        // At -0.06 V the fully open state carries 1e-9 x (-0.06 - 0) = -6e-11, the unit the
        // expected outputs below are built from.
        m[2].values = { 0, 1e-9 };
        m[3].values = { 0, 0 };
        m[4].values = { 0 };
        m[5].values = { 1 };
        m[6].values = { 100 };
        m[7].values = { 100 };
        m[29].values = Values(samples, -0.06);
        // The 7s mark elements not yet written. A run replaces them, and a refused model must
        // leave them standing.
        m[31].values = Values(samples, 7);
        // One block of samples per state: the closed state fills elements 0 to samples - 1, the
        // open state the block after it.
        m[32].values = Values(2 * samples, 7);
        return m;
    }

    QString program() const
    {
        // Builds the text in two parts, first the arrays with their elements, then the call that
        // names them. Argument n is called "an", which is how simulate() finds its results again.
        QString text;
        for (int arg = 1; arg <= 32; ++arg) {
            // These five arguments are scalars and are written as literals into the call, so they
            // get no array.
            if (arg >= 24 && arg <= 28)
                continue;
            const Array &a = arrays[std::size_t(arg)];
            const QString name = QStringLiteral("a%1").arg(arg);
            const char *maker = a.kind == VariableType::IntArray ? "NewIntArray"
                : a.kind == VariableType::BoolArray              ? "NewBoolArray"
                : a.kind == VariableType::FloatArray             ? "NewFloatArray"
                                                                 : "NewDoubleArray";
            text += QStringLiteral("%1(%2, %3);\n").arg(QLatin1String(maker), name).arg(a.values.size());
            // Only elements other than zero are assigned, which relies on a new array starting out
            // as zeros. Seventeen digits bring each double back unchanged.
            for (qsizetype i = 0; i < a.values.size(); ++i)
                if (a.values[i] != 0)
                    text += QStringLiteral("%1[%2] = %3;\n").arg(name).arg(i).arg(a.values[i], 0, 'g', 17);
        }
        QStringList args;
        for (int arg = 1; arg <= 32; ++arg)
            args << QStringLiteral("a%1").arg(arg);
        // The list counts from 0 and the arguments from 1, so argument 24 stands at index 23. The
        // array names put there by the loop are replaced.
        args[23] = QString::number(dt, 'g', 17);
        args[24] = QString::number(subSteps);
        args[25] = QLatin1String(stochastic ? "true" : "false");
        args[26] = QLatin1String(voltageClamp ? "true" : "false");
        args[27] = QString::number(capacitance, 'g', 17);
        return text + QStringLiteral("run_kineticmodel(") + args.join(QStringLiteral(", ")) + QStringLiteral(");\n");
    }
};

using Change = void (*)(Model &);

// Runs the model; its report (empty when it ran) and what it left.
struct Run
{
    QString report;
    Values occupancy;
    Values output;
    Values record;
};

Run simulate(const Model &m, unsigned int seed = 1)
{
    // A fresh runner for each model, so no array of an earlier run can be taken for a result of
    // this one.
    ProgramRunner r;
    // Has to be set before the run, so that a stochastic model draws the same numbers each time
    // the test is run.
    r.macro.randomSeed = seed;
    Run result;
    r.run(m.program());
    result.report = r.reportLine();
    // The occupancies are read from the input array because the model writes its final state back
    // into argument 1.
    result.occupancy = r.elementsOf("a1");
    result.output = r.elementsOf("a31");
    result.record = r.elementsOf("a32");
    return result;
}

double largestGap(const Values &got, double want)
{
    double gap = 0;
    for (double v : got)
        gap = std::max(gap, std::fabs(v - want));
    // An empty result counts as infinitely far off. Otherwise a run that produced nothing would
    // pass any tolerance.
    return got.isEmpty() ? INFINITY : gap;
}

} // namespace

// QTest stores a data column as a metatype, so the function pointer type has to be declared as one
// before addColumn and QFETCH use it. The macro must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TestKinetic : public QObject
{
    Q_OBJECT

private slots:
    void twoStatesSettleHalfOpen()
    {
        // The model starts fully closed, yet the first sample must already be at 0.5. One step of
        // 1e-4 at rate 100 would only move 0.01, so the check also covers the settling that comes
        // before the first sample.
        const Run run = simulate(Model::twoState(20));
        QCOMPARE(run.report, QString());
        // Half the channels open gives 0.5 x 1e-9 x -0.06 = -3e-11.
        QVERIFY2(largestGap(run.output, -3e-11) < 1e-19, qPrintable(QString::number(run.output.value(0), 'g', 17)));
        QVERIFY(largestGap(run.occupancy, 0.5) < 1e-9);
        QVERIFY(largestGap(run.record, 0.5) < 1e-9);
    }

    void stochasticCountsStayWhole()
    {
        Model m = Model::twoState(50);
        m.stochastic = true;
        // In a stochastic model the occupancies are numbers of channels, here 100, all closed at
        // the start.
        m[1].values = { 100, 0 };
        m.subSteps = 20;
        const Run run = simulate(m, 12345);
        QCOMPARE(run.report, QString());
        bool moved = false;
        for (int i = 0; i < 50; ++i) {
            const double closed = run.record[i];
            const double open = run.record[50 + i];
            QCOMPARE(closed, std::floor(closed));
            QCOMPARE(open, std::floor(open));
            QCOMPARE(closed + open, 100.0);
            // One open channel carries -6e-11, so the output divided by that is the number open
            // and has to agree with the recorded count.
            const double units = run.output[i] / -6e-11;
            QVERIFY2(std::fabs(units - std::round(units)) < 1e-9, qPrintable(QString::number(units)));
            QCOMPARE(std::round(units), open);
            // A run that never changed state would satisfy the whole-number checks as well, so at
            // least one sample must differ from the first.
            moved = moved || open != run.record[50];
        }
        QVERIFY(moved);
    }

    // z = 1, delta = 0.5, beta = 1 at 25 mV: forward x e^0.5, backward x e^-0.5.
    void voltageShiftsTheEquilibrium()
    {
        Model m = Model::twoState(50);
        m.subSteps = 10;
        m[10].values = { 0 };
        m[11].values = { 1 };
        m[12].values = { 0.5 };
        m[13].values = { 1 };
        // The offset is zero but must be present: a voltage entry without one is refused.
        m[14].values = { 0 };
        m[29].values = Values(50, 0.025);
        const Run run = simulate(m);
        QCOMPARE(run.report, QString());
        // The two factors make the forward rate e times the backward one, so the open share is e /
        // (e + 1) = 1 / (1 + e^-1), about 0.731.
        QVERIFY2(std::fabs(run.occupancy[1] - 1 / (1 + std::exp(-1.0))) < 1e-9,
            qPrintable(QString::number(run.occupancy[1], 'g', 17)));
    }

    void noLigandNoOpening()
    {
        Model m = Model::twoState(10);
        // Starting half open makes the closed result something the model has to bring about. Over
        // 10 samples of 1e-4 the backward rate of 100 would still leave about 0.45 open, so the
        // steady state must be reached before the first sample.
        m[1].values = { 0.5, 0.5 };
        // Transition 0 takes its concentration from row 0 of the table in argument 30. At zero
        // concentration its forward rate is zero and only the way back to closed remains.
        m[8].values = { 0 };
        m[9].values = { 0 };
        m[30].values = Values(10, 0);
        const Run run = simulate(m);
        QCOMPARE(run.report, QString());
        QVERIFY(run.occupancy[1] < 1e-12);
        QVERIFY(std::fabs(run.occupancy[0] - 1) < 1e-12);
    }

    // The concentration steps to 1e-6 at sample 10: the open occupancy follows
    // the sub-step rule exactly and the exponential as the sub-steps shrink.
    void ligandStepFollowsTheSubStepRule()
    {
        const double forward = 1000, backward = 500, dt = 1e-4;
        const int samples = 40, stepAt = 10;
        double errors[2] = {};
        for (int pass = 0; pass < 2; ++pass) {
            Model m = Model::twoState(samples);
            m.dt = dt;
            m.subSteps = pass == 0 ? 5 : 50;
            m[6].values = { forward };
            m[7].values = { backward };
            m[8].values = { 0 };
            m[9].values = { 0 };
            m[30].values = Values(samples, 0);
            for (int i = stepAt; i < samples; ++i)
                m[30].values[i] = 1e-6;
            const Run run = simulate(m);
            QCOMPARE(run.report, QString());
            // 2e-5 in the first pass and 2e-6 in the second.
            const double h = dt / m.subSteps;
            const double settled = forward / (forward + backward);
            // The last sample before the step, from which the rise is reckoned.
            const double start = run.record[samples + stepAt - 1];
            for (int i = stepAt; i < samples; ++i) {
                // Sample stepAt already includes its own sub-steps at the new concentration, so
                // with 5 sub-steps it has k = 5, not 0.
                const int k = m.subSteps * (i - stepAt + 1);
                // Each sub-step shortens the distance to the settled value by the factor 1 - 1500
                // h, which is 0.97 in the first pass and 0.997 in the second. The settled value is
                // 1000 / 1500 = 2/3.
                const double rule = settled + (start - settled) * std::pow(1 - (forward + backward) * h, k);
                const double exact = settled + (start - settled) * std::exp(-(forward + backward) * k * h);
                QVERIFY2(std::fabs(run.record[samples + i] - rule) < 1e-12, qPrintable(QString::number(i)));
                errors[pass] = std::max(errors[pass], std::fabs(run.record[samples + i] - exact));
            }
        }
        // The error of the rule is of first order in h, so a tenfold smaller sub-step should make
        // it about ten times smaller. The limits of 5 and 20 bracket that.
        QVERIFY2(errors[1] < errors[0] / 5 && errors[1] > errors[0] / 20,
            qPrintable(QStringLiteral("%1 %2").arg(errors[0]).arg(errors[1])));
    }

    // A four-state ring whose fourth forward rate is recomputed for detailed
    // balance: 1 x 2 x 3 x f = 4 x 5 x 6 x 1 needs f = 20, and then no flux circulates.
    void cycleIsBalanced()
    {
        Model m = Model::twoState(10);
        m.dt = 1e-3;
        m.subSteps = 10;
        m[1].values = { 1, 0, 0, 0 };
        m[2].values = { 0, 1e-9, 0, 0 };
        m[3].values = { 0, 0, 0, 0 };
        // Transition t leads from state t to state t + 1, and the last one closes the ring back to
        // state 0.
        m[4].values = { 0, 1, 2, 3 };
        m[5].values = { 1, 2, 3, 0 };
        // The 7 is deliberately out of balance and has to give way to 20 for the fluxes below to
        // vanish.
        m[6].values = { 1, 2, 3, 7 };
        m[7].values = { 4, 5, 6, 1 };
        // The cycle names its transitions 1 to 4, counted from 1, unlike the states, which count
        // from 0.
        for (int arg = 19; arg <= 22; ++arg)
            m[arg].values = { double(arg - 18) };
        m[23].values = { 1 };
        m[32].values = Values(40, 0);
        const Run run = simulate(m);
        QCOMPARE(run.report, QString());
        const Values &occ = run.occupancy;
        const double f[] = { 1, 2, 3, 20 }, b[] = { 4, 5, 6, 1 };
        for (int t = 0; t < 4; ++t) {
            // In balance each pair obeys occ[t + 1] / occ[t] = f / b, so the occupancies stand as
            // 1 : 0.25 : 0.1 : 0.05, and 20 x 0.05 = 1 x 1 closes the ring. Dividing by the sum of
            // the rates makes the tolerance independent of their size.
            const double flux = (f[t] * occ[t] - b[t] * occ[(t + 1) % 4]) / (f[t] + b[t]);
            QVERIFY2(std::fabs(flux) < 1e-8, qPrintable(QStringLiteral("%1: %2").arg(t).arg(flux)));
        }
        QVERIFY(std::fabs(occ[0] + occ[1] + occ[2] + occ[3] - 1) < 1e-12);
    }

    void currentClamp_data()
    {
        QTest::addColumn<double>("conductance");
        QTest::addColumn<double>("voltage");
        QTest::newRow("an open state at 0 V") << 1e-9 << 0.0;
        QTest::newRow("no conducting state stays at rest") << 0.0 << -0.06;
    }
    void currentClamp()
    {
        QFETCH(double, conductance);
        QFETCH(double, voltage);
        Model m = Model::twoState(5);
        m.voltageClamp = false;
        m[1].values = { 1 };
        m[2].values = { conductance };
        m[3].values = { 0 };
        // With a single state left, the transition to state 1 would point past the states and the
        // model would be refused, so the transition arrays are emptied too.
        m[4].values = {};
        m[5].values = {};
        m[6].values = {};
        m[7].values = {};
        // Zero drive, so that the voltage in the output is set by the channel alone: its reversal
        // of 0 V, or rest when nothing conducts.
        m[29].values = Values(5, 0);
        m[32].values = {};
        const Run run = simulate(m);
        QCOMPARE(run.report, QString());
        QCOMPARE(run.output, Values(5, voltage));
    }

    // A model that would reach outside its arrays is refused and changes nothing.
    void refusedModels_data()
    {
        QTest::addColumn<Change>("change");
        // Takes the change as a function pointer, so the lambdas passed in must not capture
        // anything.
        auto row = [](const char *name, Change c) { QTest::newRow(name) << c; };
        row("a 32-bit array for conductances", [](Model &m) { m[2].kind = VariableType::IntArray; });
        row("a double array for from-states", [](Model &m) { m[4].kind = VariableType::DoubleArray; });
        row("a float array for the output", [](Model &m) { m[31].kind = VariableType::FloatArray; });
        row("an int array for the cycle flags", [](Model &m) { m[23].kind = VariableType::IntArray; });
        // The other arrays grow along with the states, and the record has more than the 201 x 2
        // elements needed, so only the number of states is left to object to.
        row("201 states", [](Model &m) {
            for (int arg : { 1, 2, 3 })
                m[arg].values = Values(201, 0);
            m[32].values = Values(201 * 4, 0);
        });
        row("201 transitions", [](Model &m) {
            for (int arg : { 4, 5, 6, 7 })
                m[arg].values = Values(201, 0);
        });
        row("101 cycles", [](Model &m) {
            for (int arg = 19; arg <= 23; ++arg)
                m[arg].values = Values(101, 1);
        });
        row("a from-state past the states", [](Model &m) { m[4].values = { 2 }; });
        row("a negative to-state", [](Model &m) { m[5].values = { -1 }; });
        // The rate constants now describe two transitions and the to-states follow, while the
        // from-states keep their single entry.
        row("from-states shorter than the transitions", [](Model &m) {
            m[6].values = { 100, 100 };
            m[7].values = { 100, 100 };
            m[5].values = { 1, 0 };
        });
        row("a ligand transition past the transitions", [](Model &m) {
            m[8].values = { 1 };
            m[9].values = { 0 };
            m[30].values = Values(4, 0);
        });
        row("a negative row", [](Model &m) {
            m[8].values = { 0 };
            m[9].values = { -1 };
            m[30].values = Values(4, 0);
        });
        row("rows shorter than the ligand transitions", [](Model &m) {
            m[8].values = { 0 };
            m[30].values = Values(4, 0);
        });
        // Row 1 of a table with 2 samples per row ends at element 3, so 4 values are needed and 3
        // are given.
        row("a concentration table short of its last row", [](Model &m) {
            m[8].values = { 0 };
            m[9].values = { 1 };
            m[30].values = Values(3, 0);
        });
        row("a voltage transition past the transitions", [](Model &m) {
            m[10].values = { 1 };
            for (int arg = 11; arg <= 14; ++arg)
                m[arg].values = { 1 };
        });
        row("voltage offsets shorter than the entries", [](Model &m) {
            m[10].values = { 0 };
            for (int arg = 11; arg <= 13; ++arg)
                m[arg].values = { 1 };
        });
        row("a link source past the transitions", [](Model &m) {
            m[15].values = { 0 };
            m[16].values = { 1 };
            m[17].values = { 1 };
            m[18].values = { 1 };
        });
        row("link factors shorter than the links", [](Model &m) {
            m[15].values = { 0 };
            m[16].values = { 0 };
            m[17].values = { 1 };
        });
        row("a cycle reference of 0", [](Model &m) {
            for (int arg = 19; arg <= 23; ++arg)
                m[arg].values = { 1 };
            m[21].values = { 0 };
        });
        // A reference may not escape the check by its sign: -2 is as far outside a single
        // transition as 2.
        row("a cycle reference past the transitions", [](Model &m) {
            for (int arg = 19; arg <= 23; ++arg)
                m[arg].values = { 1 };
            m[22].values = { -2 };
        });
        row("cycle flags shorter than the cycles", [](Model &m) {
            for (int arg = 19; arg <= 22; ++arg)
                m[arg].values = { 1 };
        });
        row("conductances shorter than the states", [](Model &m) { m[2].values = { 0 }; });
        row("backward constants shorter than the transitions", [](Model &m) { m[7].values = {}; });
        row("drive shorter than the samples", [](Model &m) { m[29].values = { -0.06 }; });
        // Two states over two samples need 4 elements.
        row("record shorter than states x samples", [](Model &m) { m[32].values = Values(3, 7); });
        row("no sub-steps", [](Model &m) { m.subSteps = 0; });
        row("current clamp without capacitance", [](Model &m) {
            m.voltageClamp = false;
            m.capacitance = 0;
        });
    }
    void refusedModels()
    {
        QFETCH(Change, change);
        Model m = Model::twoState(2);
        change(m);
        const Run run = simulate(m);
        // The same report for each row, whatever the reason for the refusal.
        QCOMPARE(run.report, QStringLiteral("At least one parameter was not of the expected type"));
        // Compared with the changed model, not with fixed values, because some rows resize these
        // arrays. A run that had started would have moved the occupancies 1, 0 towards 0.5.
        QCOMPARE(run.occupancy, m[1].values);
        QCOMPARE(run.output, m[31].values);
        QCOMPARE(run.record, m[32].values);
    }

    // The record may be short in current clamp, where it is not written.
    void currentClampIgnoresTheRecord()
    {
        Model m = Model::twoState(2);
        m.voltageClamp = false;
        m[32].values = {};
        QCOMPARE(simulate(m).report, QString());
    }
};

// The test class is declared in this source file, so its moc output has to be included after it
// for the slots to be found.
QTEST_GUILESS_MAIN(TestKinetic)
#include "tst_kinetic.moc"
