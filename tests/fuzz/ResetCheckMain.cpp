// Runs the given inputs through a fuzz target in order and then in reverse order, in one
// process, and fails when an input's outcome differs between its two runs: the first input
// runs alone, the others after different predecessors, so state one input leaves behind
// shows up in the next. Under the address sanitizer it also fails when an input's second run
// ends with more allocations made than freed: the fuzzer runs a leak check after every such
// input, which slows it many times over.
#include "FuzzOutcome.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_COUNTS_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_COUNTS_ALLOCATIONS 1
#endif
#endif

#ifdef FUZZ_COUNTS_ALLOCATIONS
// From the sanitizer's allocator interface (GCC installs no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void *, size_t),
                                                         void (*onFree)(const volatile void *));

namespace {

// Allocations made and freed on the thread that runs the inputs while it counts.
thread_local bool counting = false;
long long mallocs = 0;
long long frees = 0;

void countMalloc(const volatile void *, size_t)
{
    if (counting)
        ++mallocs;
}

void countFree(const volatile void *)
{
    if (counting)
        ++frees;
}

} // namespace
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    QList<QByteArray> inputs;
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        inputs.append(file.readAll());
    }
    if (inputs.size() < 2) {
        std::fprintf(stderr, "give at least two inputs\n");
        return 1;
    }
    // Runs one input; kept gets the allocations it made and did not free, when counted.
    long long kept = 0;
    const auto run = [&kept](const QByteArray& input) {
#ifdef FUZZ_COUNTS_ALLOCATIONS
        mallocs = frees = 0;
        counting = true;
#endif
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
#ifdef FUZZ_COUNTS_ALLOCATIONS
        counting = false;
        kept = mallocs - frees;
#endif
        // A copy of its own: a shared one would make the next input's outcome allocate anew.
        const QByteArray outcome = fuzzOutcome();
        return QByteArray(outcome.constData(), outcome.size());
    };
    QList<QByteArray> first;
    for (const QByteArray& input : inputs)
        first.append(run(input));
    int failures = 0;
#ifdef FUZZ_COUNTS_ALLOCATIONS
    // Counted from the second runs on, once every one-time set-up has been made.
    __sanitizer_install_malloc_and_free_hooks(countMalloc, countFree);
#endif
    for (qsizetype i = inputs.size() - 1; i >= 0; --i) {
        const QByteArray again = run(inputs[i]);
        if (kept > 0) {
            ++failures;
            std::fprintf(stderr, "%s: keeps %lld allocations past its end\n", argv[i + 1], kept);
        }
        if (again != first[i]) {
            ++failures;
            std::fprintf(stderr, "%s: a second run differs\nfirst:\n%s\nsecond:\n%s\n", argv[i + 1],
                         first[i].constData(), again.constData());
        }
    }
    std::printf("%lld inputs, %d failed (outcome changed by earlier inputs or allocations kept)\n",
                static_cast<long long>(inputs.size()), failures);
    return failures == 0 ? 0 : 1;
}
