#ifndef VESPOLAR_NUMERICS_SIMPLEX_H
#define VESPOLAR_NUMERICS_SIMPLEX_H

// Nelder-Mead downhill simplex minimiser.

// Anything minimised by Simplex. The function may change the parameters it is
// handed (to keep them within bounds); the changed values are what the
// minimiser keeps. A non-zero *error stops the minimisation with that code.
class SimplexFunction
{
public:
    virtual ~SimplexFunction() = default;

    // Test function: 25 x (x - 10) + 5 of the first parameter, never an error.
    virtual double functionToMinimize(double *parameters, int *error);
};

// One minimisation: build it on the stack, call minimize() once.
//
// Result codes of minimize():
//    0  finished (converged, or stopped by the shrink counters)
//   -2  evaluation limit reached; result holds the best vertex so far
//   -3  no memory for the work arrays; result and best value untouched
//   -5  bad argument (fewer than one parameter); nothing evaluated or touched
//   any other value: the function's own error; result holds the best vertex
//   found so far when one has been ranked.
//
// `start` is overwritten during the run: it serves as the reference point of
// the convergence test. `steps`, `start` and `result` hold n values each.
class Simplex
{
public:
    Simplex(SimplexFunction *function, double *start, double *steps, double *result, int n,
        int evaluationLimit, double tolerance);
    ~Simplex();
    Simplex(const Simplex &) = delete;
    Simplex &operator=(const Simplex &) = delete;

    int minimize(double *bestValue);

    int initializeSimplex();
    void NewSimplex();
    void ProcessVertices();
    void Reflect(int *outcome);
    void Expand();
    void Contract(int *outcome);

private:
    double *vertex(int i) const { return vertices + static_cast<long long>(i) * n; }
    double evaluate(double *point);
    bool countEvaluation();
    void replaceWorst(const double *point, double value);
    void freeArrays();

    SimplexFunction *function = nullptr; // not owned
    double *start = nullptr; // caller's; reference point of the convergence test
    double *steps = nullptr; // caller's; a step of 0 keeps that parameter fixed
    double *result = nullptr; // caller's; receives the best vertex
    int n = 0; // number of parameters
    int evaluationLimit = 0; // reached when the count is at least this
    double tolerance = 0.0; // in units of the steps; 0 or less: no convergence test

    double *vertices = nullptr; // (n + 1) x n, vertex i at i * n
    double *centroid = nullptr; // mean of all vertices but the worst
    double *trial = nullptr; // copy of a vertex handed to the function
    double *reflected = nullptr; // work points
    double *expanded = nullptr;
    double *contracted = nullptr;
    double *values = nullptr; // function value at each vertex

    int error = 0; // 0, -2, -3 or the function's error
    int vertexCount = 0; // n + 1
    int shrinksSinceExpansion = 0; // reset by an expansion
    int shrinksInAll = 0;
    int evaluations = 0; // reflections, expansions and contractions
    int best = -1; // -1 before the first ranking
    int worst = 0;
    int nextWorst = 0;
    int staleFrom = 0; // values from here on (but the best's) await re-evaluation
    bool finished = false;
    bool functionFailed = false; // the function reported an error
    double lastRelativeChange = 0.0;
    double reflectedValue = 0.0;
    double contractedValue = 0.0;
    double expandedValue = 0.0;
};

#endif
