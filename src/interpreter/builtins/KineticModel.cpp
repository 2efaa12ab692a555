// "run_kineticmodel": a population of ion channels moving between the states
// of a kinetic scheme, with voltage-dependent, ligand-gated and linked rates
// and detailed balance around cycles, run deterministically or with binomial
// draws, under voltage clamp or current clamp.

#include "interpreter/Macro.h"

#include "data/Rounding.h"
#include "numerics/RandomNumbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr qint64 kMaxStates = 200;
constexpr qint64 kMaxTransitions = 200;
constexpr qint64 kMaxCycles = 100;
constexpr double kThermalVoltage = 0.025;
constexpr double kRestingVoltage = -0.06;
constexpr qint32 kMostVoltageSteps = 20000;

// The argument numbers (1-based) of the arrays and the kind each must have.
enum : int {
    kOccupancy = 1,
    kConductance,
    kReversal,
    kFromState,
    kToState,
    kForward,
    kBackward,
    kLigandTransition,
    kLigandRow,
    kVoltageTransition,
    kValence,
    kDelta,
    kBeta,
    kHalfVoltage,
    kLinkDestination,
    kLinkSource,
    kLinkForward,
    kLinkBackward,
    kCycle1,
    kCycle2,
    kCycle3,
    kCycle4,
    kCycleFlag,
    // Arguments 24 to 28 are the scalars dt, subSteps, stochastic, voltageClamp and capacitance,
    // which go to Settings, so the array numbers resume at 29.
    kDrive = 29,
    kConcentration,
    kOutput,
    kRecord,
};

qint32 expectedKind(int argument)
{
    switch (argument) {
    case kFromState:
    case kToState:
    case kLigandTransition:
    case kLigandRow:
    case kVoltageTransition:
    case kLinkDestination:
    case kLinkSource:
    case kCycle1:
    case kCycle2:
    case kCycle3:
    case kCycle4:
        return VariableType::IntArray;
    case kCycleFlag:
        return VariableType::BoolArray;
    default:
        return VariableType::DoubleArray;
    }
}

// The model's arrays, argument n at arrays[n]; element 0 and 24 to 28 unused.
using Arrays = std::array<Variable, 33>;

qint64 sizeOf(const Arrays &a, int argument) { return a[std::size_t(argument)].size(); }

const qint32 *ints(const Arrays &a, int argument) { return a[std::size_t(argument)].intData(); }

const double *doubles(const Arrays &a, int argument) { return a[std::size_t(argument)].doubleData(); }

// True when the first count elements of an int array lie in lo .. hi.
bool allWithin(const Arrays &a, int argument, qint64 count, qint64 lo, qint64 hi)
{
    const qint32 *v = ints(a, argument);
    for (qint64 i = 0; i < count; ++i)
        if (v[i] < lo || v[i] > hi)
            return false;
    return true;
}

struct Settings
{
    double dt = 0.0;
    int subSteps = 1;
    bool stochastic = false;
    bool voltageClamp = true;
    double capacitance = 0.0;
};

// Every check that keeps the simulation inside the arrays it indexes.
bool modelIsSound(const Arrays &a, const Settings &s)
{
    // Kinds come first, because the checks below read the elements through typed pointers.
    for (int arg = kOccupancy; arg <= kRecord; ++arg) {
        if (arg > kCycleFlag && arg < kDrive)
            continue;
        if (a[std::size_t(arg)].type.code != expectedKind(arg))
            return false;
    }
    const qint64 n = sizeOf(a, kOccupancy);
    const qint64 t = sizeOf(a, kForward);
    const qint64 ligands = sizeOf(a, kLigandTransition);
    const qint64 voltages = sizeOf(a, kVoltageTransition);
    const qint64 links = sizeOf(a, kLinkDestination);
    const qint64 cycles = sizeOf(a, kCycle1);
    const qint64 p = sizeOf(a, kOutput);
    if (n > kMaxStates || t > kMaxTransitions || cycles > kMaxCycles)
        return false;
    if (s.subSteps < 1 || (!s.voltageClamp && !(s.capacitance > 0.0)))
        return false;
    auto atLeast = [&](std::initializer_list<int> arguments, qint64 count) {
        for (int arg : arguments)
            if (sizeOf(a, arg) < count)
                return false;
        return true;
    };
    if (!atLeast({ kConductance, kReversal }, n) || !atLeast({ kFromState, kToState, kBackward }, t)
        || !atLeast({ kLigandRow }, ligands) || !atLeast({ kValence, kDelta, kBeta, kHalfVoltage }, voltages)
        || !atLeast({ kLinkSource, kLinkForward, kLinkBackward }, links)
        || !atLeast({ kCycle2, kCycle3, kCycle4, kCycleFlag }, cycles) || !atLeast({ kDrive }, p))
        return false;
    // An empty scheme is covered too: with t = 0 the upper bound is -1, so a single ligand,
    // voltage or link entry fails.
    if (!allWithin(a, kFromState, t, 0, n - 1) || !allWithin(a, kToState, t, 0, n - 1)
        || !allWithin(a, kLigandTransition, ligands, 0, t - 1) || !allWithin(a, kVoltageTransition, voltages, 0, t - 1)
        || !allWithin(a, kLinkDestination, links, 0, t - 1) || !allWithin(a, kLinkSource, links, 0, t - 1)
        || !allWithin(a, kLigandRow, ligands, 0, INT32_MAX))
        return false;
    // Cycle references are 1-based and signed, the sign giving the direction, so 0 cannot name a
    // transition. Widening before llabs keeps the most negative int from overflowing.
    for (int arg : { kCycle1, kCycle2, kCycle3, kCycle4 }) {
        const qint32 *refs = ints(a, arg);
        for (qint64 c = 0; c < cycles; ++c)
            if (refs[c] == 0 || std::llabs(qint64(refs[c])) > t)
                return false;
    }
    if (ligands > 0) {
        const qint32 *rows = ints(a, kLigandRow);
        // Concentrations lie row after row with p samples each: a largest row of 2 and p = 100
        // need 300 elements. max_element needs a non-empty range here, hence the test on ligands.
        const qint64 largest = *std::max_element(rows, rows + ligands);
        if (sizeOf(a, kConcentration) < (largest + 1) * p)
            return false;
    }
    return !s.voltageClamp || sizeOf(a, kRecord) >= n * p;
}

// Steps the occupancies through the samples of the drive. The arrays must have passed
// modelIsSound, since no index is checked here, and the arrays, settings and seed are held by
// reference and must outlive the object. The private methods share f, b, norm, occ and v, so their
// order in run matters.
class Simulation
{
public:
    Simulation(const Arrays &a, const Settings &s, unsigned int &seed)
        : a(a)
        , s(s)
        , seed(seed)
        , n(std::size_t(sizeOf(a, kOccupancy)))
        , t(std::size_t(sizeOf(a, kForward)))
        , p(std::size_t(sizeOf(a, kOutput)))
        , h(s.dt / s.subSteps)
        , cm(1e-12 * s.capacitance)
        , occ(doubles(a, kOccupancy), doubles(a, kOccupancy) + n)
        , delta(n)
        , g(doubles(a, kConductance), doubles(a, kConductance) + n)
        , e(doubles(a, kReversal), doubles(a, kReversal) + n)
        , from(ints(a, kFromState), ints(a, kFromState) + t)
        , to(ints(a, kToState), ints(a, kToState) + t)
        , forwardConstant(doubles(a, kForward), doubles(a, kForward) + t)
        , backwardConstant(doubles(a, kBackward), doubles(a, kBackward) + t)
        , f(t)
        , b(t)
        , norm(t)
    {
        // f and b are rates per sub-step. Transitions that no ligand, voltage, link or cycle entry
        // touches keep these values for the whole run.
        for (std::size_t i = 0; i < t; ++i) {
            f[i] = h * forwardConstant[i];
            b[i] = h * backwardConstant[i];
            renormalise(i);
        }
        // maxDegree is the largest number of transition ends at one state: in a chain 0-1-2 the
        // middle state has two. It stays at least 1, so dividing by it is defined even without
        // transitions.
        std::vector<int> degree(n, 0);
        for (std::size_t i = 0; i < t; ++i) {
            ++degree[std::size_t(from[i])];
            ++degree[std::size_t(to[i])];
        }
        for (int d : degree)
            maxDegree = std::max(maxDegree, d);
        // cycle references as 0-based indexes with their direction
        const std::size_t cycles = std::size_t(sizeOf(a, kCycle1));
        // The signed 1-based numbers are stored as given, the four arrays one after another, so
        // reference r of cycle c is at r * cycles + c; balanceCycles takes off the sign and the 1.
        for (int arg : { kCycle1, kCycle2, kCycle3, kCycle4 }) {
            const qint32 *refs = ints(a, arg);
            for (std::size_t c = 0; c < cycles; ++c)
                cycleRefs.push_back(refs[c]);
        }
    }

    void run()
    {
        const double *drive = doubles(a, kDrive);
        double *output = a[kOutput].doubleData();
        double *record = a[kRecord].doubleData();
        for (std::size_t i = 0; i < p; ++i) {
            // The rates must come first: startingEquilibrium and integrate work from f and b, and
            // under voltage clamp this also sets v for current().
            setRates(i);
            if (i == 0)
                startingEquilibrium(drive[0]);
            // Each pass moves only 1/maxDegree of the flux, so maxDegree passes make up one
            // sub-step. The product is taken in 64 bits because it could overflow an int.
            for (qint64 pass = 0; pass < qint64(s.subSteps) * maxDegree; ++pass)
                integrate();
            if (s.voltageClamp) {
                output[i] = current();
                for (std::size_t k = 0; k < n; ++k)
                    record[k * p + i] = occ[k];
            } else {
                stepVoltage(drive[i]);
                output[i] = v;
            }
        }
        if (n > 0)
            std::copy(occ.begin(), occ.end(), a[kOccupancy].doubleData());
    }

private:
    // Bounds the share one transition can move when rates are fast: f = 3 and b = 1 give 4, so
    // three quarters go forward, not three times the occupancy. While the sum is at most 1 the
    // rates act unchanged. Call it after changing f or b.
    void renormalise(std::size_t i) { norm[i] = std::max(1.0, f[i] + b[i]); }

    void setRates(std::size_t sample)
    {
        const qint32 *ligandTransitions = ints(a, kLigandTransition);
        const qint32 *rows = ints(a, kLigandRow);
        const qint32 *voltageTransitions = ints(a, kVoltageTransition);
        const std::size_t ligands = std::size_t(sizeOf(a, kLigandTransition));
        const std::size_t voltages = std::size_t(sizeOf(a, kVoltageTransition));
        // The resets come before any factor is applied. A transition that is both ligand-gated and
        // voltage-dependent, or listed twice, then gathers all its factors, and none carry over
        // from the previous sample.
        for (std::size_t l = 0; l < ligands; ++l)
            f[std::size_t(ligandTransitions[l])] = h * forwardConstant[std::size_t(ligandTransitions[l])];
        for (std::size_t l = 0; l < voltages; ++l) {
            const auto i = std::size_t(voltageTransitions[l]);
            f[i] = h * forwardConstant[i];
            b[i] = h * backwardConstant[i];
        }
        const double *concentration = doubles(a, kConcentration);
        for (std::size_t l = 0; l < ligands; ++l) {
            const auto i = std::size_t(ligandTransitions[l]);
            f[i] = 1e6 * f[i] * concentration[std::size_t(rows[l]) * p + sample];
            renormalise(i);
        }
        if (s.voltageClamp)
            v = doubles(a, kDrive)[sample];
        const double *z = doubles(a, kValence);
        const double *d = doubles(a, kDelta);
        const double *beta = doubles(a, kBeta);
        const double *half = doubles(a, kHalfVoltage);
        for (std::size_t l = 0; l < voltages; ++l) {
            const auto i = std::size_t(voltageTransitions[l]);
            // With v = -0.01 and half = -60, u is 0.05. Valence 1, delta 0.5 and beta 1 then
            // multiply f by e and divide b by e; delta cancels out of their ratio, which depends
            // on valence and beta.
            const double u = v - 0.001 * half[l];
            f[i] *= std::exp(u * z[l] * d[l] / kThermalVoltage);
            b[i] *= std::exp(-u * z[l] * (beta[l] - d[l]) / kThermalVoltage);
            renormalise(i);
        }
        const qint32 *destination = ints(a, kLinkDestination);
        const qint32 *source = ints(a, kLinkSource);
        const double *forwardFactor = doubles(a, kLinkForward);
        const double *backwardFactor = doubles(a, kLinkBackward);
        const std::size_t links = std::size_t(sizeOf(a, kLinkDestination));
        // Links copy rates from other transitions, so they follow the ligand and voltage factors.
        // They run in list order, and a link may take as its source the destination of an earlier
        // one.
        for (std::size_t m = 0; m < links; ++m) {
            const auto to = std::size_t(destination[m]);
            const auto from = std::size_t(source[m]);
            f[to] = f[from] * forwardFactor[m];
            b[to] = b[from] * backwardFactor[m];
            renormalise(to);
        }
        balanceCycles();
    }

    // Multiplies the rates met going round three transitions of a cycle, and those met going the
    // other way, then sets one rate of the fourth so that both full products agree. A negative
    // reference is passed backwards, which swaps its f and b. A later cycle sees the rates an
    // earlier one changed.
    void balanceCycles()
    {
        const std::size_t cycles = cycleRefs.size() / 4;
        const bool *flags = a[kCycleFlag].boolData();
        for (std::size_t c = 0; c < cycles; ++c) {
            double forward = 1.0;
            double backward = 1.0;
            for (std::size_t r = 0; r < 3; ++r) {
                const qint32 ref = cycleRefs[r * cycles + c];
                const auto i = std::size_t(std::abs(ref) - 1);
                forward *= ref > 0 ? f[i] : b[i];
                backward *= ref > 0 ? b[i] : f[i];
            }
            const qint32 fourthRef = cycleRefs[3 * cycles + c];
            const auto fourth = std::size_t(std::abs(fourthRef) - 1);
            if (fourthRef < 0)
                std::swap(forward, backward);
            // The flag picks whether f or b is derived. With forward 6, backward 3 and b = 4, f
            // becomes 3 * 4 / 6 = 2, and 6 * 2 equals 3 * 4. A zero divisor leaves the rate as it
            // was.
            if (flags[c] && forward != 0.0)
                f[fourth] = backward * b[fourth] / forward;
            else if (!flags[c] && backward != 0.0)
                b[fourth] = forward * f[fourth] / backward;
            renormalise(fourth);
        }
    }

    // Relaxes the occupancies towards the steady state of the first sample's rates, for at most
    // 5000 rounds. Each flux leaves one state and enters another, which keeps the total.
    void startingEquilibrium(double injected)
    {
        for (int round = 0; round < 5000; ++round) {
            std::fill(delta.begin(), delta.end(), 0.0);
            for (std::size_t i = 0; i < t; ++i) {
                const double sum = f[i] + b[i];
                if (sum == 0.0)
                    continue; // a transition that never moves carries no flux
                const auto from = std::size_t(this->from[i]);
                const auto to = std::size_t(this->to[i]);
                // This amount would balance the two states by themselves: f = 3, b = 1 with
                // occupancies 100 and 0 give 75. Only a third is applied below, as neighbouring
                // transitions draw on the same states.
                const double flux = (f[i] * occ[from] - b[i] * occ[to]) / sum;
                delta[from] -= flux;
                delta[to] += flux;
            }
            double largest = 0.0;
            for (std::size_t k = 0; k < n; ++k) {
                occ[k] += delta[k] / 3.0;
                if (occ[k] > 0.0)
                    largest = std::max(largest, std::fabs(delta[k] / occ[k]));
            }
            if (largest <= 1e-9)
                break;
        }
        if (s.stochastic) {
            // The binomial draws need whole channels. Each state is rounded by itself, so the
            // total can shift: three states of 33.3 become 99. The passes that follow give the
            // start a random spread around the steady state.
            for (double &o : occ)
                o = roundToInt(o);
            for (int step = 0; step < 1000; ++step)
                stochasticPass();
        }
        if (!s.voltageClamp) {
            double conducting = 0.0;
            double driving = 0.0;
            for (std::size_t k = 0; k < n; ++k) {
                conducting += occ[k] * g[k];
                driving += occ[k] * g[k] * e[k];
            }
            // Solves sum of occ * g * (v - e) = injected for v: a conductance sum of 2, a driving
            // sum of -0.1 and no injected current give -0.05.
            if (conducting != 0.0) // without a conducting state the membrane stays at rest
                v = (driving + injected) / conducting;
        }
    }

    void integrate()
    {
        if (s.stochastic) {
            stochasticPass();
            return;
        }
        // Fluxes are all taken from the old occupancies and applied together, so the order of the
        // transitions makes no difference.
        std::fill(delta.begin(), delta.end(), 0.0);
        for (std::size_t i = 0; i < t; ++i) {
            const auto from = std::size_t(this->from[i]);
            const auto to = std::size_t(this->to[i]);
            const double flux = (occ[from] * f[i] - occ[to] * b[i]) / norm[i];
            delta[from] -= flux;
            delta[to] += flux;
        }
        for (std::size_t k = 0; k < n; ++k)
            occ[k] += delta[k] / maxDegree;
    }

    // The random counterpart of integrate, with the same mean movement per pass. Moves in the two
    // directions are drawn separately from the old occupancies, and their difference is a whole
    // number of channels, so occ stays whole and its total constant.
    void stochasticPass()
    {
        std::fill(delta.begin(), delta.end(), 0.0);
        for (std::size_t i = 0; i < t; ++i) {
            const auto from = std::size_t(this->from[i]);
            const auto to = std::size_t(this->to[i]);
            const double scale = maxDegree * norm[i];
            const double forward = randomBinomial(f[i] / scale, roundToInt(occ[from]), &seed);
            const double backward = randomBinomial(b[i] / scale, roundToInt(occ[to]), &seed);
            delta[from] -= forward - backward;
            delta[to] += forward - backward;
        }
        for (std::size_t k = 0; k < n; ++k)
            occ[k] += delta[k];
    }

    double current() const
    {
        double sum = 0.0;
        for (std::size_t k = 0; k < n; ++k)
            if (g[k] > 0.0)
                sum += occ[k] * g[k] * (v - e[k]);
        return sum;
    }

    // Current clamp: the voltage moves in steps of about 0.5 mV at most.
    void stepVoltage(double injected)
    {
        const double change = (injected - current()) * s.dt / cm;
        // Changes beyond 10 V a sample (a model that has run away) take larger
        // steps rather than billions of them; an infinite change is taken whole.
        const qint32 steps = std::min(roundToInt(std::fabs(change) / 0.0005), kMostVoltageSteps);
        if (steps <= 1 || !std::isfinite(change)) {
            v += change;
            return;
        }
        v += change / steps;
        // The first step used the change already worked out; the remaining ones recompute the
        // current at the voltage just reached, with the occupancies held fixed. A change of 0.004
        // is split into 8 steps.
        for (qint32 k = 1; k < steps; ++k)
            v += (injected - current()) * s.dt / cm / steps;
    }

    const Arrays &a;
    const Settings &s;
    unsigned int &seed;
    // Members are initialised in this order, so the counts must stand before the vectors built
    // with them, and a and s before the counts.
    const std::size_t n;
    const std::size_t t;
    const std::size_t p;
    const double h;
    const double cm;
    std::vector<double> occ;
    std::vector<double> delta;
    const std::vector<double> g;
    const std::vector<double> e;
    const std::vector<qint32> from;
    const std::vector<qint32> to;
    const std::vector<double> forwardConstant;
    const std::vector<double> backwardConstant;
    std::vector<double> f;
    std::vector<double> b;
    std::vector<double> norm;
    std::vector<qint32> cycleRefs; // first, second, third, fourth references, each cycles long
    int maxDegree = 1;
    double v = kRestingVoltage;
};

} // namespace

void Macro::DoRunKineticModel()
{
    Arrays arrays;
    Settings settings;
    GetLeftParen();
    for (int arg = kOccupancy; arg <= kCycleFlag; ++arg) {
        if (arg > kOccupancy)
            GetComma();
        if (arg == kCycleFlag)
            GetArray(arrays[std::size_t(arg)]);
        else
            GetNumericArray(arrays[std::size_t(arg)]);
    }
    GetComma();
    GetNumber(settings.dt);
    GetComma();
    GetInt(settings.subSteps);
    GetComma();
    GetBool(settings.stochastic);
    GetComma();
    GetBool(settings.voltageClamp);
    GetComma();
    GetNumber(settings.capacitance);
    for (int arg = kDrive; arg <= kRecord; ++arg) {
        GetComma();
        GetNumericArray(arrays[std::size_t(arg)]);
    }
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    if (!modelIsSound(arrays, settings)) {
        MacroError(tr("At least one parameter was not of the expected type"), true);
        return;
    }
    // randomSeed is passed by reference, so the draws work on the macro's own seed. run returns
    // nothing; its results are in the output, record and occupancy arrays.
    Simulation(arrays, settings, randomSeed).run();
}
