"""What the python sides of the benchmarks share: the best wall-clock time of a piece of work."""
import time


def best_of(runs, work):
    """The best time of RUNS runs of work(), in milliseconds."""
    best = float('inf')
    for _ in range(runs):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    return best * 1000.0
