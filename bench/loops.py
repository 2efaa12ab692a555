# The interpreter benchmark's three computations in Python, with the same sizes:
#   python3 loops.py <loop count N> <array passes M> <fibonacci n>
# Prints the seconds each took, one per line: loop, array, fibonacci.
import sys
import time


def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


def main():
    count, passes, n = (int(a) for a in sys.argv[1:4])

    start = time.perf_counter()
    s = 0.0
    for i in range(count):
        s = s + i * 0.5
    print(time.perf_counter() - start)

    start = time.perf_counter()
    a = [0.0] * 1000
    for k in range(passes):
        for j in range(1000):
            a[j] = a[j] + j
    print(time.perf_counter() - start)

    start = time.perf_counter()
    fib(n)
    print(time.perf_counter() - start)


main()
