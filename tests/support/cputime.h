#ifndef BX_TESTS_SUPPORT_CPUTIME_H
#define BX_TESTS_SUPPORT_CPUTIME_H

#include <algorithm>
#include <functional>
#include <time.h>

namespace bxtest
{

// The processor time the calling thread has used, in seconds. The program
// does its work on the thread that calls it, so this is what a timed test
// compares: other processes on the machine delay the clock on the wall but
// hardly change it.
inline double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Measures from construction (or Restart) to Seconds() in thread
// processor time.
class CpuStopWatch
{
public:
    CpuStopWatch() : m_Start(ThreadCpuSeconds()) {}
    void Restart() { m_Start = ThreadCpuSeconds(); }
    double Seconds() const { return ThreadCpuSeconds() - m_Start; }
    double Milliseconds() const { return Seconds() * 1e3; }

private:
    double m_Start;
};

// The least processor time of 'runs' runs of 'work': a run slowed by a
// busy machine (caches, a shared core) does not count against the code.
inline double BestCpuSeconds(int runs, const std::function<void()>& work)
{
    double best = 1e30;
    for (int run = 0; run < runs; ++run)
    {
        const CpuStopWatch watch;
        work();
        best = std::min(best, watch.Seconds());
    }
    return best;
}

// The same where each run needs its own set-up, which is not timed.
inline double BestCpuSeconds(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    double best = 1e30;
    for (int run = 0; run < runs; ++run)
    {
        prepare();
        const CpuStopWatch watch;
        work();
        best = std::min(best, watch.Seconds());
    }
    return best;
}

} // namespace bxtest

#endif
