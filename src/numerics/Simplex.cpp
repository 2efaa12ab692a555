/*
 * Moves a simplex of n + 1 points downhill in n dimensions. minimize() allocates and fills the
 * vertices, evaluates them in NewSimplex, then alternates one move (Reflect, followed by Expand,
 * Contract or a plain replacement) with a ranking in ProcessVertices. Moves rely on the best,
 * worst, nextWorst and centroid left by that ranking. A shrink outdates the stored values, so
 * control returns to NewSimplex unless the run is over. The shared finished and error flags end
 * the run, after which the best point is copied to the caller.
 */
#include "numerics/Simplex.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

// The parabola has its minimum at x = 5, where it gives 25 * 5 * (-5) + 5 = -620.
double SimplexFunction::functionToMinimize(double *parameters, int *error)
{
    *error = 0;
    const double x = parameters[0];
    return 25.0 * x * (x - 10.0) + 5.0;
}

// Keeps the pointers without copying, so the function and the three arrays must outlive the run.
Simplex::Simplex(SimplexFunction *function, double *start, double *steps, double *result, int n,
    int evaluationLimit, double tolerance)
    : function(function)
    , start(start)
    , steps(steps)
    , result(result)
    , n(n)
    , evaluationLimit(evaluationLimit)
    , tolerance(tolerance)
{ }

Simplex::~Simplex() { freeArrays(); }

void Simplex::freeArrays()
{
    std::free(vertices);
    std::free(centroid);
    std::free(trial);
    std::free(reflected);
    std::free(expanded);
    std::free(contracted);
    std::free(values);
    // Nulling the pointers lets initializeSimplex and the destructor both call this, since free
    // accepts null.
    vertices = centroid = trial = reflected = expanded = contracted = values = nullptr;
}

int Simplex::initializeSimplex()
{
    error = 0;
    vertexCount = n + 1;
    shrinksSinceExpansion = 0;
    shrinksInAll = 0;
    evaluations = 0;
    best = -1;
    staleFrom = 0;
    finished = false;
    functionFailed = false;

    freeArrays();
    // The malloc family, so that an impossible size fails instead of aborting.
    const auto count = static_cast<std::size_t>(n);
    vertices = static_cast<double *>(std::calloc((count + 1) * count, sizeof(double)));
    centroid = static_cast<double *>(std::calloc(count, sizeof(double)));
    trial = static_cast<double *>(std::calloc(count, sizeof(double)));
    reflected = static_cast<double *>(std::calloc(count, sizeof(double)));
    expanded = static_cast<double *>(std::calloc(count, sizeof(double)));
    contracted = static_cast<double *>(std::calloc(count, sizeof(double)));
    values = static_cast<double *>(std::calloc(count + 1, sizeof(double)));
    if (!vertices || !centroid || !trial || !reflected || !expanded || !contracted || !values) {
        freeArrays();
        error = -3;
        return error;
    }

    for (int i = 0; i < vertexCount; ++i) {
        double *v = vertex(i);
        std::memcpy(v, start, count * sizeof(double));
        // Vertex 0 is the start, vertex i is offset along parameter i - 1 only: start (1, 2) with
        // steps (0.5, 0.1) gives (1, 2), (1.5, 2), (1, 2.1).
        if (i > 0)
            v[i - 1] += steps[i - 1];
    }
    return 0;
}

int Simplex::minimize(double *bestValue)
{
    // Requiring n >= 1 also keeps the remainder by n in ProcessVertices defined.
    if (n < 1 || !function)
        return -5;
    if (initializeSimplex() != 0)
        return error;

    for (;;) {
        NewSimplex();
        if (error != 0)
            break;
        ProcessVertices();

        int outcome = 4;
        while (!finished) {
            Reflect(&outcome);
            if (functionFailed)
                break;
            switch (outcome) {
            case 1:
            case 2:
                Contract(&outcome);
                break;
            case 3:
                replaceWorst(reflected, reflectedValue);
                break;
            default:
                Expand();
                break;
            }
            if (error != 0)
                break;
            // Ranks even after a shrink, so that the shrink counters can end the run before the
            // vertices are evaluated again.
            ProcessVertices();
            if (outcome == 0)
                break;
        }
        if (finished || error != 0)
            break;
    }

    if (best >= 0) {
        // The last steps may have found a better point than the last ranking
        // saw; vertices from staleFrom on (but the best) await re-evaluation.
        int chosen = best;
        for (int i = 0; i < staleFrom && i < vertexCount; ++i) {
            if (values[i] < values[chosen])
                chosen = i;
        }
        std::memcpy(result, vertex(chosen), static_cast<std::size_t>(n) * sizeof(double));
        if (bestValue)
            *bestValue = values[chosen];
    }
    return error;
}

double Simplex::evaluate(double *point)
{
    int code = 0;
    double value = function->functionToMinimize(point, &code);
    // The infinity returned here is no real value: functionFailed tells the callers to discard the
    // point.
    if (code != 0) {
        error = code;
        finished = true;
        functionFailed = true;
        return std::numeric_limits<double>::infinity();
    }
    // A point where the function is undefined ranks below every other.
    if (std::isnan(value))
        value = std::numeric_limits<double>::infinity();
    return value;
}

bool Simplex::countEvaluation()
{
    // Saturates instead of overflowing; even a limit of INT_MAX is still reached.
    if (evaluations < INT_MAX)
        ++evaluations;
    // The point just evaluated is still used: error stops minimize() only after the current move
    // has been completed.
    if (evaluations >= evaluationLimit) {
        error = -2;
        finished = true;
        return false;
    }
    return true;
}

void Simplex::replaceWorst(const double *point, double value)
{
    std::memcpy(vertex(worst), point, static_cast<std::size_t>(n) * sizeof(double));
    values[worst] = value;
}

void Simplex::NewSimplex()
{
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(double);
    for (int i = 0; i < vertexCount; ++i) {
        // After a shrink the best vertex has not moved and its value still holds; on the first
        // pass best is -1, so every vertex is evaluated.
        if (i != best) {
            std::memcpy(trial, vertex(i), bytes);
            const double value = evaluate(trial);
            if (functionFailed)
                return;
            // Copied back because the function may have changed the parameters, and only after
            // success, so a failure leaves the vertex as it was.
            std::memcpy(vertex(i), trial, bytes);
            values[i] = value;
        }
        staleFrom = i + 1;
    }
}

void Simplex::ProcessVertices()
{
    best = 0;
    worst = 0;
    for (int i = 1; i < vertexCount; ++i) {
        if (values[i] < values[best])
            best = i;
        if (values[i] > values[worst])
            worst = i;
    }
    // Starting from best gives a valid index even when n = 1 leaves no vertex between best and
    // worst.
    nextWorst = best;
    for (int i = 0; i < vertexCount; ++i) {
        if (i != worst && values[i] > values[nextWorst])
            nextWorst = i;
    }

    // Mean relative to the first vertex used, so that a coordinate shared by
    // all vertices (a fixed parameter) comes out exactly.
    const int first = worst == 0 ? 1 : 0;
    const double count = n;
    const double *reference = vertex(first);
    for (int k = 0; k < n; ++k) {
        double sum = 0.0;
        for (int i = 0; i < vertexCount; ++i) {
            if (i != worst)
                sum += vertex(i)[k] - reference[k];
        }
        centroid[k] = reference[k] + sum / count;
    }

    finished = false;
    // The fifth shrink without an expansion in between, or the ninth in all, ends the run.
    if (shrinksSinceExpansion > 4 || shrinksInAll > 8) {
        finished = true;
        return;
    }
    // Tests only when the count is a multiple of n, so the change covers the moves since the
    // previous test. With step 0.5 and tolerance 0.01, a shift of 0.004 is 0.008 steps and passes.
    // A best vertex that has not moved at all does not count as convergence.
    if (tolerance > 0.0 && evaluations % n == 0) {
        const double *bestVertex = vertex(best);
        double largest = 0.0;
        bool within = true;
        for (int k = 0; k < n; ++k) {
            if (steps[k] == 0.0)
                continue;
            const double change = std::fabs(bestVertex[k] - start[k]) / std::fabs(steps[k]);
            start[k] = bestVertex[k];
            if (change > largest)
                largest = change;
            // Written as a negation so that a NaN change counts as not converged.
            if (!(change <= tolerance))
                within = false;
        }
        lastRelativeChange = largest;
        // Before the first reflection the best vertex has moved by exactly its
        // step; that records the reference but never ends the run.
        finished = within && largest != 0.0 && evaluations > 0;
    }
}

void Simplex::Reflect(int *outcome)
{
    const double *worstVertex = vertex(worst);
    for (int k = 0; k < n; ++k)
        reflected[k] = 2.0 * centroid[k] - worstVertex[k];
    reflectedValue = evaluate(reflected);
    if (functionFailed)
        return;
    countEvaluation();

    // With values 1 (best), 3 (next worst) and 5 (worst), a reflected value of 6 gives outcome 1,
    // 4 gives 2, 2 gives 3 and 0.5 gives 4. Ties fall to the lower outcome.
    if (reflectedValue >= values[worst])
        *outcome = 1;
    else if (reflectedValue >= values[nextWorst])
        *outcome = 2;
    else if (reflectedValue >= values[best])
        *outcome = 3;
    else
        *outcome = 4;
}

void Simplex::Expand()
{
    // Goes twice as far from the centroid: worst at -1 and centroid at 0 put the reflection at 1
    // and this point at 2. It starts from the reflected point as the function left it.
    for (int k = 0; k < n; ++k)
        expanded[k] = 2.0 * reflected[k] - centroid[k];
    expandedValue = evaluate(expanded);
    if (!functionFailed)
        countEvaluation();
    if (!functionFailed && expandedValue < reflectedValue)
        replaceWorst(expanded, expandedValue);
    else
        replaceWorst(reflected, reflectedValue);
    shrinksSinceExpansion = 0;
}

void Simplex::Contract(int *outcome)
{
    // Adopting the reflected point first puts the contraction on its side: worst at -1 and
    // centroid at 0 give 0.5 for outcome 2, but -0.5 for outcome 1. The comparison below then also
    // uses the reflected value.
    if (*outcome == 2)
        replaceWorst(reflected, reflectedValue);

    const double *worstVertex = vertex(worst);
    for (int k = 0; k < n; ++k)
        contracted[k] = (worstVertex[k] + centroid[k]) * 0.5;
    contractedValue = evaluate(contracted);
    if (functionFailed) {
        *outcome = 4;
        return;
    }
    countEvaluation();

    if (contractedValue >= values[worst]) {
        const double *bestVertex = vertex(best);
        for (int i = 0; i < vertexCount; ++i) {
            if (i == best)
                continue;
            double *v = vertex(i);
            for (int k = 0; k < n; ++k)
                v[k] = (v[k] + bestVertex[k]) * 0.5;
        }
        ++shrinksSinceExpansion;
        ++shrinksInAll;
        // The moved vertices no longer match their values; 0 keeps minimize() from choosing among
        // them if the run ends now.
        staleFrom = 0;
        *outcome = 0;
    } else {
        replaceWorst(contracted, contractedValue);
        *outcome = 4;
    }
}
